/*
 * Prints the income and expense statement and feeds the chart page beside it. The constructor lays
 * out the template, the quick options and the chart sheet; a report build then loads the sorted
 * items, places the columns and walks the items once, refilling the memos of a single data band
 * for each printed row. Group breaks are found by comparing an item with the current group values,
 * so the printing depends on the sort order of the items. Negative amounts are noted by memo name
 * while a row is filled, and the note is used up when that memo is formatted. The chart build
 * reads its own lines from the same options and turns them into paired bars, pie slices and
 * totals.
 */
#include "reports/RptIncExp.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/ProgressUnit.h"
#include "model/DicTableUT.h"
#include "reports/IncExpGraph.h"
#include "reports/ReportDateBar.h"
#include "shell/platform/FontSubstitution.h"
#include "store/BusiSetting.h"

namespace {

// The template's 宋体 10: the substitute font's digits are wider, at 9 points they take 宋体's room.
constexpr double BodyPointSize = 9;

// Texts put into a memo keep their brackets away from the report's expressions.
QString memoText(QString text)
{
    // The square brackets become the full-width 【 and 】, so an account named "A[DATE]" prints as
    // "A【DATE】" instead of having its middle evaluated like the template's own [DATE].
    return text.replace(QLatin1Char('['), QChar(0x3010)).replace(QLatin1Char(']'), QChar(0x3011));
}

QString flag(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// A function call "Name(a, b)" as its name and trimmed arguments (quotes removed).
bool parseCall(const QString &call, QString &name, QStringList &args)
{
    // For example "GetCurrencyName('3')" gives the name GetCurrencyName and the one argument 3. On
    // false the name and the arguments are left as the caller passed them.
    const int open = call.indexOf(QLatin1Char('('));
    // The test for zero or less turns away both a text without a parenthesis and one that starts
    // with it and so has no name.
    if (open <= 0 || !call.trimmed().endsWith(QLatin1Char(')')))
        return false;
    name = call.left(open).trimmed();
    const QString inner = call.mid(open + 1, call.lastIndexOf(QLatin1Char(')')) - open - 1);
    args.clear();
    // Empty parts are kept, so "F()" yields one empty argument rather than none, and "F(1,,2)"
    // keeps 2 as the third.
    for (QString arg : inner.split(QLatin1Char(','))) {
        arg = arg.trimmed();
        // At least two characters are needed so that a lone quote is not taken for both the
        // opening and the closing one. Quotes of different kinds at the two ends stay in the
        // argument.
        if (arg.size() >= 2 && (arg.front() == QLatin1Char('\'') || arg.front() == QLatin1Char('"')) && arg.back() == arg.front())
            arg = arg.mid(1, arg.size() - 2);
        args << arg;
    }
    return true;
}

constexpr double RowHeight = 24;
constexpr double LabelWidth = 154;
// Both arrays are indexed by the column numbers of TIncExpLayout, so their entries must stay in
// step with each other and with the heading texts in BuildTemplate. The memo numbers do not follow
// that order: the description, fifth in the row, is md8, while the amount after it is md6.
const char *const ColumnHeads[] = {"mhAccount", "mhCategory", "mhPerson", "mhDate", "mhDescr", "mhAmount", "mhCurrName"};
const char *const ColumnMemos[] = {"md2", "md3", "md4", "md5", "md8", "md6", "md7"};

// The progress pop-up over a count of steps. It moves at most every tenth of a second, each move
// repainting it and answering the window's events, so that a short build does not pay for repaints.
class TProgressSteps
{
public:
    // The clock is looked at about 256 times in a long build: 10000 items give a stride of 39.
    // Totals below 512 give a stride of 1, and the lower bound keeps it there for an empty list.
    TProgressSteps(int total, const QString &text) : m_total(total), m_text(text), m_every(std::max(1, total / 256))
    {
        ShowProgress(total, 0, text);
        m_clock.start();
    }
    void Reach(int done)
    {
        if (done < m_next)
            return;
        // The next stop is set before the clock is asked, so a step that comes too early still
        // waits a whole stride before the clock is read again.
        m_next = done + m_every;
        if (m_clock.elapsed() < Pause)
            return;
        ShowProgress(m_total, done, m_text);
        // Restarting after the repaint leaves the time spent painting out of the pause, so a slow
        // repaint is not followed at once by another.
        m_clock.restart();
    }

private:
    static constexpr qint64 Pause = 100; // milliseconds
    int m_total;
    QString m_text;
    int m_every;
    int m_next = 0;
    QElapsedTimer m_clock;
};

// The width in template units the widest amount of a row needs, a sign and 12 digits before the
// point with their separators, in the body's bold face measured as the pages measure their texts
// (at 96 dots an inch), with the cell's inner margins.
double widestAmountWidth()
{
    // Measured on the first call and kept for the rest of the run, since neither the font size nor
    // the sample text changes between builds.
    static const double width = [] {
        // The image is never drawn on; it only lends the font metrics a fixed resolution, so the
        // result does not depend on the screen. At 96 units an inch the setting is 96 / 0.0254 =
        // 3779.5, rounded to 3780 dots a metre.
        QImage device(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(rpt::Report::UnitsPerInch / 0.0254));
        device.setDotsPerMeterX(dotsPerMeter);
        device.setDotsPerMeterY(dotsPerMeter);
        QFont font(ChineseFontFamily());
        font.setPointSizeF(BodyPointSize);
        font.setBold(true);
        constexpr double Margins = 4;
        return std::ceil(QFontMetricsF(font, &device).horizontalAdvance(QStringLiteral("-999,999,999,999.99")) + Margins);
    }();
    return width;
}

// An amount is never cut: the amount column takes the room it lacks from the widest text column
// shown to its left (the columns between move along), or from the free room of the row levels.
void fitAmountColumn(TIncExpLayout &layout)
{
    using L = TIncExpLayout;
    L::Col &amount = layout.Cols[L::Amount];
    // Worked example: with 130 needed and a width of 100 the lack is 30. A description column of
    // 120 shrinks to 90, the columns between it and the amount move 30 to the left, and the amount
    // starts 30 earlier and is 30 wider.
    const double lack = widestAmountWidth() - amount.W;
    if (!amount.Visible || lack <= 0)
        return;
    L::Col *donor = nullptr;
    // The strict comparison lets the first column in this list win a tie, so the description gives
    // way before an equally wide account, category or person.
    for (const int c : {L::Description, L::Account, L::Category, L::Person})
        if (layout.Cols[c].Visible && (!donor || layout.Cols[c].W > donor->W))
            donor = &layout.Cols[c];
    if (donor) {
        for (L::Col &col : layout.Cols)
            if (col.Visible && col.X > donor->X && col.X < amount.X)
                col.X -= lack;
        donor->W -= lack;
    }
    // Moving the left edge by the same figure as the width grows keeps the right edge in place, so
    // the currency column after it need not move.
    amount.X -= lack;
    amount.W += lack;
}

} // namespace

// The order matters: the chart views must exist before their viewports are watched, and
// FitQuickPanel needs both the boxes made by BuildQuickOptions and the tab control.
TRptIncExpFm::TRptIncExpFm(QWidget *parent) : TReportFormFm(parent)
{
    setWindowTitle(QStringLiteral("日常收支"));
    FormCreate();
    BuildTemplate();
    BuildQuickOptions();
    BuildChartSheet();
    WatchPie(Pie->viewport());
    Bar->viewport()->installEventFilter(this);
    HasChart = true;
    Report.UserFunction = [](const QString &call, QString &value) { return ReportUserFunction(call, value); };
    FitQuickPanel();
}

TRptIncExpFm::~TRptIncExpFm() = default;

void TRptIncExpFm::SetDefaultOptions()
{
    Options.ReportKind = 1;
    // The kind set names the securities, bond and fund accounts too; the statement reads the text.
    SetDefaultScopes(Options, QStringLiteral("1,2,3,4,5,8,9,10"));
    Options.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
    Options.DateSectIndex = 1;
    // The dates are worked out from the same section number that was just stored; changing one
    // without the other would show a section that does not match its dates.
    GetDateSectionRange(1, Options.BeginDate, Options.EndDate);
    Options.GroupByCategory = true;
    Options.GroupByObj = Options.GroupByAcct = Options.GroupByPerson = Options.GroupByDescri = Options.Showdescribe = false;
    Options.EnableGroupByAcct = Options.EnableGroupByCategory = Options.EnableGroupByPerson = true;
    Options.SortByDate = Options.SortBySum = Options.ShowCategoryRange = true;
    Options.EnableGroupByObj = Options.ShowDateGroupKind = false;
    HasChart = true;
}

// ---- controls ----

void TRptIncExpFm::BuildQuickOptions()
{
    // The group and list boxes are tied to members of Options through member pointers. The chart's
    // person box has no such member: BuildChart reads its check mark directly, which is why its
    // click is connected by hand to a rebuild.
    auto *quick = new QWidget(PnSimpleCustom);
    quick->setObjectName(QStringLiteral("QuickOptions"));
    auto *grid = new QGridLayout(quick);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    DateBar = new TReportDateBar(Options, quick);
    grid->addWidget(DateBar, 0, 0, 1, 2, Qt::AlignLeft);
    rzGpperchart = new QCheckBox(QStringLiteral("按人员分组"), quick);
    rzGpperchart->setObjectName(QStringLiteral("rzGpperchart"));
    grid->addWidget(rzGpperchart, 0, 2);

    auto *groups = new QWidget(quick);
    // FitQuickPanel looks this widget up by its object name and uses the result without a null
    // test, so the two spellings must stay the same.
    groups->setObjectName(QStringLiteral("QuickGroups"));
    auto *row = new QHBoxLayout(groups);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("分组："), groups));
    CkAcct = QuickOptionBox(groups, "CkAcct", QStringLiteral("账户"), Options, &TReportSet::GroupByAcct);
    CkPerson = QuickOptionBox(groups, "CkPerson", QStringLiteral("人员"), Options, &TReportSet::GroupByPerson);
    CkCategory = QuickOptionBox(groups, "CkCategory", QStringLiteral("收支类别"), Options, &TReportSet::GroupByCategory);
    ckbGroupByDescri = QuickOptionBox(groups, "ckbGroupByDescri", QStringLiteral("说明"), Options, &TReportSet::GroupByDescri);
    for (QCheckBox *box : {CkAcct, CkPerson, CkCategory, ckbGroupByDescri})
        row->addWidget(box);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("列表："), groups));
    ckbChild = QuickOptionBox(groups, "ckbChild", QStringLiteral("列子类别"), Options, &TReportSet::ListChild);
    ckbDetail = QuickOptionBox(groups, "ckbDetail", QStringLiteral("列明细"), Options, &TReportSet::ListDetail);
    ckbDescription = QuickOptionBox(groups, "ckbDescription", QStringLiteral("列说明"), Options, &TReportSet::Showdescribe);
    for (QCheckBox *box : {ckbChild, ckbDetail, ckbDescription})
        row->addWidget(box);
    grid->addWidget(groups, 1, 0, 1, 3, Qt::AlignLeft);
    // The cast relies on the panel's layout being a horizontal box; inserting at index 0 puts the
    // options ahead of whatever the panel already holds.
    static_cast<QHBoxLayout *>(PnSimpleCustom->layout())->insertWidget(0, quick);
    connect(rzGpperchart, &QCheckBox::clicked, this, [this] { SprefurbishClick(); });
}

// The chart tab, index 1, needs a single row, so the panel shrinks from 58 to 30 and the grouping
// row is hidden. The person box takes part on that tab only, because the statement groups by
// persons through its own option.
void TRptIncExpFm::FitQuickPanel()
{
    const bool chart = RzTabControl->currentIndex() == 1;
    PnSimpleCustom->setFixedHeight(chart ? 30 : 58);
    PnSimpleCustom->findChild<QWidget *>(QStringLiteral("QuickGroups"))->setVisible(!chart);
    rzGpperchart->setVisible(chart);
}

namespace {

// The bar comes back without a layout and the caption is handed out through the reference, because
// each caller places the caption among its own buttons.
QWidget *titleBar(QWidget *parent, const char *name, QLabel *&caption, const QString &text)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setAutoFillBackground(true);
    caption = new QLabel(text, bar);
    caption->setFont(ProgramFont(true));
    return bar;
}

QToolButton *chartButton(QWidget *parent, const char *name, Qt::ArrowType arrow)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    return button;
}

// A panel of the chart sheet: a title bar over its chart.
QWidget *chartPanel(QWidget *parent, const char *name, QVBoxLayout *&layout)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

// The view takes ownership of the chart, so the charts created without a parent in BuildChartSheet
// are deleted along with their views.
QChartView *chartView(QWidget *parent, const char *name, QChart *chart)
{
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

} // namespace

void TRptIncExpFm::BuildChartSheet()
{
    auto *sheet = new QVBoxLayout(TabSheet2);
    sheet->setContentsMargins(4, 4, 4, 4);

    QVBoxLayout *barLayout = nullptr;
    pnlBar = chartPanel(TabSheet2, "pnlBar", barLayout);
    QLabel *barCaption = nullptr;
    QWidget *barTitle = titleBar(pnlBar, "pnlBarTitle", barCaption, QStringLiteral("收支对比柱图"));
    auto *barTitleRow = new QHBoxLayout(barTitle);
    barTitleRow->setContentsMargins(4, 0, 4, 0);
    btnChartLeft = chartButton(barTitle, "btnChartLeft", Qt::LeftArrow);
    btnChartRigth = chartButton(barTitle, "btnChartRigth", Qt::RightArrow);
    btnChartDown = chartButton(barTitle, "btnChartDown", Qt::DownArrow);
    btnChartUp = chartButton(barTitle, "btnChartUp", Qt::UpArrow);
    barTitleRow->addWidget(btnChartLeft);
    barTitleRow->addWidget(btnChartRigth);
    barTitleRow->addStretch();
    barTitleRow->addWidget(barCaption);
    barTitleRow->addStretch();
    barTitleRow->addWidget(btnChartDown);
    barTitleRow->addWidget(btnChartUp);
    auto *barChart = new QChart;
    barChart->legend()->setAlignment(Qt::AlignTop);
    Bar = chartView(pnlBar, "Bar", barChart);
    // The two colours given next are matched to the series by position, so BuildChart has to pass
    // the income first and the expense second.
    m_bars = std::make_unique<chartkit::BarPager>(barChart, 6);
    // 收入 teal, 支出 orange.
    m_bars->SetLook({QColor(0, 128, 128), ToQColor(TColor(4227327))}, true);
    barLayout->addWidget(barTitle);
    barLayout->addWidget(Bar, 1);

    QVBoxLayout *pieLayout = nullptr;
    pnlPie = chartPanel(TabSheet2, "pnlPie", pieLayout);
    QWidget *pieTitle = titleBar(pnlPie, "pnlPieTitle", pnlPieTitleText, QStringLiteral("收入对比饼图"));
    auto *pieTitleRow = new QHBoxLayout(pieTitle);
    pieTitleRow->setContentsMargins(4, 0, 4, 0);
    RzRBIn = new QRadioButton(QStringLiteral("显示收入"), pieTitle);
    RzRBIn->setObjectName(QStringLiteral("RzRBIn"));
    // Radio buttons with the same parent exclude each other, so one of the two is always chosen
    // after this and the other methods need to ask only RzRBIn.
    RzRBIn->setChecked(true);
    RzRBout = new QRadioButton(QStringLiteral("显示支出"), pieTitle);
    RzRBout->setObjectName(QStringLiteral("RzRBout"));
    pieTitleRow->addWidget(RzRBIn);
    pieTitleRow->addWidget(RzRBout);
    pieTitleRow->addStretch();
    pieTitleRow->addWidget(pnlPieTitleText);
    pieTitleRow->addStretch();
    auto *pieChart = new QChart;
    // The slices carry their names and shares as labels, which BuildChart writes, so a legend
    // would only repeat them.
    pieChart->legend()->hide();
    Series2 = new QPieSeries(pieChart);
    Series2->setPieSize(0.62);
    pieChart->addSeries(Series2);
    Pie = chartView(pnlPie, "Pie", pieChart);
    RzPlTol = new QWidget(pnlPie);
    RzPlTol->setObjectName(QStringLiteral("RzPlTol"));
    RzPlTol->setAutoFillBackground(true);
    auto *totals = new QGridLayout(RzPlTol);
    // Adds a caption and a right-aligned figure as one row and returns the figure's label for
    // BuildChart to fill. Until the first chart build it reads 0.
    const auto total = [&](int row, const QString &caption, const char *name) {
        totals->addWidget(new QLabel(caption, RzPlTol), row, 0);
        auto *value = new QLabel(QStringLiteral("0"), RzPlTol);
        value->setObjectName(QLatin1String(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(110);
        totals->addWidget(value, row, 1);
        return value;
    };
    LBtolin = total(0, QStringLiteral("总收入"), "LBtolin");
    LBtolout = total(1, QStringLiteral("总支出"), "LBtolout");
    LBtol = total(2, QStringLiteral("总差额"), "LBtol");
    // The empty fourth row takes up the spare height and keeps the three totals together at the
    // top.
    totals->setRowStretch(3, 1);
    auto *pieBody = new QHBoxLayout;
    pieBody->addWidget(Pie, 1);
    pieBody->addWidget(RzPlTol);
    pieLayout->addWidget(pieTitle);
    pieLayout->addLayout(pieBody, 1);

    // Equal stretch factors share the height between the two panels, and when Enlarge hides one of
    // them the layout gives its room to the other.
    sheet->addWidget(pnlBar, 1);
    sheet->addWidget(pnlPie, 1);

    connect(btnChartLeft, &QToolButton::clicked, this, [this] { btnChartLeftClick(); });
    connect(btnChartRigth, &QToolButton::clicked, this, [this] { btnChartRigthClick(); });
    connect(btnChartUp, &QToolButton::clicked, this, [this] { btnChartUpClick(); });
    connect(btnChartDown, &QToolButton::clicked, this, [this] { btnChartDownClick(); });
    // The clicked signal comes from the user's click and not from setChecked, so choosing a button
    // in code does not start a rebuild.
    for (QRadioButton *button : {RzRBIn, RzRBout})
        connect(button, &QRadioButton::clicked, this, [this] { SprefurbishClick(); });
    // Comes last because the panels and the totals area it colours have just been made.
    ApplyColorScheme(0);
}

void TRptIncExpFm::ApplyColorScheme(int colorStyle)
{
    TReportFormFm::ApplyColorScheme(colorStyle);
    // The base class part can be applied before the chart sheet exists; the rest needs the totals
    // area and the two panels, which BuildChartSheet creates.
    if (!RzPlTol)
        return;
    const QColor color = palette().color(QPalette::Window);
    QPalette pal = RzPlTol->palette();
    pal.setColor(QPalette::Window, color);
    RzPlTol->setPalette(pal);
    // The selector by object name keeps the border on the panel itself; a rule without it would be
    // inherited by the labels and buttons inside. The line is the window colour darkened by a
    // factor of 1.3.
    for (QWidget *panel : {pnlBar, pnlPie})
        panel->setStyleSheet(QStringLiteral("#%1{border:1px solid %2}").arg(panel->objectName(), color.darker(130).name()));
}

// ---- template ----

void TRptIncExpFm::BuildTemplate()
{
    using L = TIncExpLayout;
    // Clearing first makes a repeated call start from an empty report instead of adding the bands
    // twice. The memo names given here are the keys by which ArrangeColumns and TRowPrinter find
    // the memos again, so they must change together.
    Report.ClearBands();
    rpt::Band &head = Report.AddBand(rpt::BandKind::PageHeader, QStringLiteral("PHBand"), 88);
    rpt::Memo &title = head.AddMemo(QStringLiteral("mTitle"), QRectF(L::Left, 0, L::Width, 30), QStringLiteral("[Rptitle]"),
                                    QStringLiteral("1"));
    title.Style.PointSize = 16;
    title.Style.Bold = true;
    title.Style.Align = Qt::AlignCenter;
    head.AddMemo(QStringLiteral("Memo1"), QRectF(L::Left, 36, L::Width, 20), QString(), QStringLiteral("2"));
    head.AddMemo(QStringLiteral("Memo3"), QRectF(L::Left, 36, 220, 20), QStringLiteral("制表日期[DATE]"), QStringLiteral("2"));
    head.AddMemo(QStringLiteral("Memo4"), QRectF(250, 36, 340, 20), QStringLiteral("[RpDateArea]"), QStringLiteral("2")).Style.Align =
        Qt::AlignRight | Qt::AlignVCenter;
    head.AddMemo(QStringLiteral("Memo2"), QRectF(600, 36, L::Width - 600, 20), QStringLiteral("第[PAGE#]页"), QStringLiteral("2"))
        .Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    head.AddMemo(QStringLiteral("Memo27"), QRectF(L::Left, 62, L::Width, 24), QString(), QStringLiteral("3")).Style.Frame = true;
    head.AddMemo(QStringLiteral("mhGroupName"), QRectF(L::Left, 62, LabelWidth + 40, 24), QStringLiteral("账户/收支类目/收支人"),
                 QStringLiteral("3"));
    const QString heads[] = {QStringLiteral("账户"), QStringLiteral("收支类目"), QStringLiteral("收支人"), QStringLiteral("日期"),
                             QStringLiteral("说明"), QStringLiteral("金额"), QStringLiteral("币种")};
    // Position 0 and width 60 are placeholders; ArrangeColumns sets the real ones from the options
    // before the rows are printed.
    for (int c = 0; c < L::ColumnCount; ++c) {
        rpt::Memo &memo = head.AddMemo(QLatin1String(ColumnHeads[c]), QRectF(0, 62, 60, 24), heads[c],
                                       c == L::Account ? QString() : QStringLiteral("3"));
        memo.Style.Bold = true;
        if (c == L::Date || c == L::Description || c == L::CurrencyName)
            memo.Style.Align = Qt::AlignCenter;
        if (c == L::Amount)
            memo.Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    }
    // Runs after the last heading memo has been added, since it reaches only the memos already in
    // the band. The title keeps its 16 points.
    for (rpt::Memo &memo : head.Memos)
        if (memo.Name != QLatin1String("mTitle"))
            memo.Style.PointSize = BodyPointSize;

    rpt::Band &data = Report.AddBand(rpt::BandKind::MasterData, QStringLiteral("mdData"), RowHeight);
    data.AddMemo(QStringLiteral("mdbg"), QRectF(L::Left, 0, L::Width, RowHeight), QString(), QStringLiteral("4"));
    data.AddMemo(QStringLiteral("md1"), QRectF(L::Left, 0, LabelWidth, RowHeight), QString(), QStringLiteral("4"));
    for (int c = 0; c < L::ColumnCount; ++c) {
        rpt::Memo &memo = data.AddMemo(QLatin1String(ColumnMemos[c]), QRectF(0, 0, 60, RowHeight), QString(), QStringLiteral("4"));
        if (c == L::Date || c == L::CurrencyName)
            memo.Style.Align = Qt::AlignCenter;
        if (c == L::Amount)
            memo.Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    }
    for (rpt::Memo &memo : data.Memos)
        memo.Style.PointSize = BodyPointSize;
    // A black strip one unit high on the lower edge of the row, at 23 of 24. It holds no text and
    // is added after the loop that sets the point size; TRowPrinter::show decides row by row
    // whether it is seen.
    rpt::Memo &line = data.AddMemo(QStringLiteral("LineBg"), QRectF(L::Left, RowHeight - 1, L::Width, 1), QString());
    line.Style.BackColor = Qt::black;
}

void TRptIncExpFm::ArrangeColumns()
{
    using L = TIncExpLayout;
    // The layout is computed afresh for each build, so the shift made by fitAmountColumn does not
    // add up from one build to the next.
    TIncExpLayout layout = ArrangeIncExpColumns(Options);
    fitAmountColumn(layout);
    rpt::Band &head = *Report.FindBand(QStringLiteral("PHBand"));
    rpt::Band &data = *Report.FindBand(QStringLiteral("mdData"));
    for (int c = 0; c < L::ColumnCount; ++c) {
        const L::Col &col = layout.Cols[c];
        for (rpt::Memo *memo : {head.FindMemo(QLatin1String(ColumnHeads[c])), data.FindMemo(QLatin1String(ColumnMemos[c]))}) {
            memo->Visible = col.Visible;
            // QRectF::setX moves the left edge and leaves the right one, which changes the width:
            // a memo at 0 with width 60 moved to 100 would be -40 wide. The width must therefore
            // be set after it.
            memo->Rect.setX(col.X);
            memo->Rect.setWidth(col.W);
        }
    }
    rpt::Memo &group = *head.FindMemo(QStringLiteral("mhGroupName"));
    group.Visible = !layout.GroupHead.isEmpty();
    group.Text = layout.GroupHead;
    group.Rect.moveLeft(layout.GroupHeadX);
    // ManualBuild indents its group labels by these positions, so this has to run before the rows
    // are printed.
    for (int level = 0; level < L::LevelCount; ++level)
        m_levelX[level] = layout.LevelX[level];
}

// ---- builds ----

int TRptIncExpFm::BuildReport()
{
    TReportFormFm::BuildReport();
    SetStandardVariables();
    Report.SetVariable(QStringLiteral("GroupByAcct"), flag(Options.GroupByAcct));
    Report.SetVariable(QStringLiteral("GroupByCategory"), flag(Options.GroupByCategory));
    Report.SetVariable(QStringLiteral("GroupByPerson"), flag(Options.GroupByPerson));
    Report.SetVariable(QStringLiteral("ListDetail"), flag(Options.ListDetail));
    Report.SetVariable(QStringLiteral("ListChild"), flag(Options.ListChild));
    m_items.Load(Options, BookReader());
    // Leaving here comes before Report.Begin, so nothing from this load is arranged or printed.
    if (EndIfUnread())
        return 0;
    ArrangeColumns();
    Report.Begin();
    ManualBuild();
    Report.End();
    // With no items ManualBuild prints no row at all, not even the grand total, because that is
    // written while the last item is handled.
    SetHasData(m_items.Count() > 0);
    ShowPrepared();
    return 0;
}

namespace {

// The rows of the manual build: the memos of the one data band, filled and shown row by row.
class TRowPrinter
{
public:
    TRowPrinter(rpt::Report &report, QString &redNames) : m_report(report), m_red(redNames)
    {
        // The band is looked up once and its pointer kept, so the template must not be rebuilt
        // while a printer is in use.
        m_band = report.FindBand(QStringLiteral("mdData"));
    }
    rpt::Memo &memo(const char *name) { return *m_band->FindMemo(QLatin1String(name)); }
    void clear()
    {
        // The same memos serve every row, so texts and the red colour of the row before would show
        // through without this. Tags and the label's position are not reset; the caller sets them
        // as needed.
        for (const char *name : {"md1", "md2", "md3", "md4", "md5", "md6", "md7", "md8"}) {
            memo(name).Text.clear();
            memo(name).Style.FontColor = Qt::black;
        }
    }
    void label(const QString &text, double x)
    {
        rpt::Memo &md1 = memo("md1");
        md1.Text = memoText(text);
        md1.Rect.moveLeft(x);
    }
    void amount(Currency value, const QString &currency)
    {
        // The sign is shown by colour instead of a minus: -12.5 is printed as the figure 12.5 in
        // red, and zero stays black.
        memo("md6").Text = FormatReportNumber(2, true, std::abs(value.toDouble()));
        if (value.raw() < 0) {
            memo("md6").Style.FontColor = Qt::red;
            // The colour set on the memo is not enough, as formatting applies a style again;
            // FormatMemo looks for this name and turns the amount red afterwards.
            m_red += QStringLiteral("md6,");
        }
        memo("md7").Text = memoText(currency);
    }
    void tag(const QString &tag)
    {
        // The rule is left out so that it does not take on the style of the row's tag.
        for (rpt::Memo &m : m_band->Memos)
            if (m.Name != QLatin1String("LineBg"))
                m.Tag = tag;
    }
    void show(bool rule = false)
    {
        // Set on each call, so a rule shown under a total does not carry over to the next row.
        memo("LineBg").Visible = rule;
        m_report.ShowBand(QStringLiteral("mddata"));
    }

private:
    rpt::Report &m_report;
    QString &m_red;
    rpt::Band *m_band;
};

} // namespace

void TRptIncExpFm::ManualBuild()
{
    using L = TIncExpLayout;
    using K = TIncExpKey;
    // Without settings the base currency's name is left blank and the sums are still printed.
    const QString base = BusiSetting() ? BusiSetting()->BaseCurrencyName() : QString();
    const TReportSet &o = Options;
    const TIncExpItems &items = m_items;
    TRowPrinter row(Report, RedMemoNames);
    // The current kind, account, parent and sub-category, and the ranks of the person and the
    // description (persons of one name share one); the first items of the kind and of the parent.
    constexpr int None = std::numeric_limits<int>::min();
    int c = None, a = None, f = None, s = None, p = None, t = None, n = 0;
    int kindFrom = 0, fatherFrom = 0;
    // Each group row sums the items that share its groups with the row's first item: a run of the
    // sorted items, summed once.
    const auto sumRow = [&](const QString &text, double x, Currency sum, const QString &tag) {
        row.clear();
        row.label(text, x);
        row.amount(sum, base);
        row.tag(tag);
        // Group rows, tagged 4, go without the rule; the totals, tagged 5 and 6, get it.
        row.show(tag != QLatin1String("4"));
    };
    // The end is exclusive: for a parent whose items are 3, 4 and 5 the start is 3 and the call at
    // item 5 passes 6.
    const auto parentTotal = [&](const TIncExpLine &item, int end) {
        sumRow(items.FatherCName(item) + QStringLiteral("合计"), m_levelX[L::CategoryLevel], items.SumBetween(fatherFrom, end),
               QStringLiteral("5"));
    };
    // Takes the label from the current kind, so it must be called before that variable moves on to
    // the next kind.
    const auto kindTotal = [&](int end) {
        sumRow(CategoryKindText(c) + QStringLiteral("小计："), m_levelX[L::Base], items.SumBetween(kindFrom, end), QStringLiteral("5"));
    };
    const int count = items.Count();
    TProgressSteps building(count, QStringLiteral("生成报表..."));
    for (int k = 0; k < count; ++k) {
        const TIncExpLine &item = items.Item(k);
        const TIncExpGroups &groups = items.Groups(k);
        building.Reach(k);
        if (item.CType != c) {
            c = item.CType;
            kindFrom = k;
            // Resetting every deeper level makes the first item of the new kind open its groups
            // again, even when its account or category is the same as that of the item before. The
            // account, person and category breaks below do the same for the levels under them.
            a = f = s = p = t = None;
            row.clear();
            row.label(CategoryKindText(c), m_levelX[L::Base]);
            row.memo("md1").Tag = row.memo("mdbg").Tag = QStringLiteral("5");
            row.show();
        }
        if (o.GroupByAcct && item.AcctID != a) {
            a = item.AcctID;
            p = t = f = s = None;
            sumRow(items.AcctName(item), m_levelX[L::AcctLevel], items.RunSum(k, K::Acct), QStringLiteral("4"));
        }
        // The group values are stored from index 0 while the key numbers start one higher, hence
        // the subtraction. Comparing ranks instead of ids keeps persons of one name in a single
        // group.
        if (o.GroupByPerson && groups[K::Person - 1] != p) {
            p = groups[K::Person - 1];
            t = f = s = None;
            sumRow(items.Person(item), m_levelX[L::PersonLevel], items.RunSum(k, K::Person), QStringLiteral("4"));
        }
        // A line whose category is its own parent was booked on the parent directly and gets no
        // sub-category row.
        const bool own = item.CategoryID == item.FatherID;
        if (o.GroupByCategory && item.FatherID != f) {
            f = item.FatherID;
            fatherFrom = k;
            s = t = None;
            n = 0;
            // With sub-categories listed the row sums only the lines booked on the parent itself,
            // which come first.
            const Currency sum = !o.ListChild ? items.RunSum(k, K::Father) : own ? items.RunSum(k, K::Own) : Currency();
            // Example with 100 booked on the parent and 40 and 60 on two sub-categories: with
            // sub-categories listed this row shows 100, their rows 40 and 60, and the parent's
            // total 200. Without the list this row shows 200 itself.
            sumRow(items.FatherCName(item), m_levelX[L::CategoryLevel], sum, QStringLiteral("4"));
        }
        if (o.GroupByCategory && o.ListChild && !own && item.CategoryID != s) {
            // Counts the sub-category rows under the current parent. While it is zero the parent's
            // row already holds the whole sum, so no separate total follows.
            ++n;
            s = item.CategoryID;
            t = None;
            sumRow(items.CName(item), m_levelX[L::SubLevel], items.RunSum(k, K::Category), QStringLiteral("4"));
        }
        if (o.GroupByDescri && groups[K::Description - 1] != t) {
            t = groups[K::Description - 1];
            sumRow(items.Description(item), m_levelX[L::DescrLevel], items.RunSum(k, K::Description), QStringLiteral("4"));
        }
        if (o.ListDetail) {
            row.clear();
            row.memo("md2").Text = memoText(items.AcctName(item));
            row.memo("md3").Text = memoText(items.CName(item));
            row.memo("md4").Text = memoText(items.Person(item));
            row.memo("md5").Text = QDate::fromJulianDay(item.Day).toString(QStringLiteral("yyyy-MM-dd"));
            row.memo("md8").Text = memoText(items.Description(item));
            // A single line shows its amount in its own currency, unlike the group rows and
            // totals, which are labelled with the base currency.
            row.amount(Currency::fromRaw(item.Quant), GetCurrencyName(item.TransObjectID));
            row.tag(QStringLiteral("4"));
            row.show();
        }
        // Evaluated after the group rows of this item, so a sub-category opened by this very item
        // is already counted.
        const bool parentRows = o.GroupByCategory && o.ListChild && n > 0;
        // The last item has no successor to compare with, so the open levels are closed here from
        // the inside out: parent, kind, then the grand total over all items.
        if (k == count - 1) {
            if (parentRows)
                parentTotal(item, count);
            kindTotal(count);
            sumRow(QStringLiteral("合计："), m_levelX[L::Base], items.SumBetween(0, count), QStringLiteral("6"));
        } else {
            const TIncExpLine &next = items.Item(k + 1);
            if (parentRows && next.FatherID != f)
                parentTotal(item, k + 1);
            if (next.CType != c)
                kindTotal(k + 1);
        }
    }
    // Also reached with no items, since the pop-up is opened by the constructor of TProgressSteps
    // before the loop starts.
    CloseProgress();
}

void TRptIncExpFm::FormatMemo(rpt::Memo &memo, const TReportFontEX &style, QString &text)
{
    // The base class goes first so that the back colour, the red and the bold set below have the
    // last word.
    TReportFormFm::FormatMemo(memo, style, text);
    memo.Style.BackColor = ToQColor(style.BackColor);
    // The comma ends the name, so that md1 is not found inside an entry such as "md10,".
    const QString key = memo.Name + QLatin1Char(',');
    if (RedMemoNames.contains(key, Qt::CaseInsensitive)) {
        memo.Style.FontColor = Qt::red;
        // The note serves once, and remove drops every occurrence of the name. A negative row must
        // therefore be formatted before the next one is filled, or the later amount would lose its
        // red.
        RedMemoNames.remove(key, Qt::CaseInsensitive);
    }
    memo.Style.Bold = style.Bolded;
}

int TRptIncExpFm::BuildChart()
{
    TReportFormFm::BuildChart();
    const std::vector<RIncExpItem> lines = ReadIncExpLines(Options, BookReader());
    const bool byPerson = rzGpperchart->isChecked();
    const TIncExpGraphList bars = IncExpBarPoints(lines, byPerson);
    QStringList names;
    // The first list holds the income and the second the expense, each with one value per name, so
    // the three lists must grow together.
    std::vector<std::vector<double>> values(2);
    for (const TIncExpGraphItem &point : bars.Items) {
        names << point.Name;
        values[0].push_back(point.InSum.toDouble());
        values[1].push_back(point.OutSum.toDouble());
    }
    m_bars->SetData(names, {QStringLiteral("收入"), QStringLiteral("支出")}, values);

    const TIncExpPie pie = IncExpPiePoints(lines, byPerson, RzRBIn->isChecked());
    Series2->clear();
    for (const auto &[name, value] : pie.Slices)
        Series2->append(chartkit::ChartText(name), value)->setLabelVisible(true);
    // The shares need a second pass because a slice's percentage depends on the sum of all slices:
    // 30 alone is 100%, and after 10 is added it is 75.0%.
    for (QPieSlice *slice : Series2->slices())
        slice->setLabel(QStringLiteral("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 1));
    LBtolin->setText(FormatReportNumber(2, true, pie.Income.toDouble()));
    LBtolout->setText(FormatReportNumber(2, true, pie.Expense.toDouble()));
    // The difference is taken in Currency and converted afterwards, so no rounding of binary
    // fractions gets into it.
    LBtol->setText(FormatReportNumber(2, true, (pie.Income - pie.Expense).toDouble()));
    if (!EndIfUnread())
        SetHasData(!lines.empty());
    return 0;
}

// ---- handlers ----

void TRptIncExpFm::SprefurbishClick()
{
    TReportFormFm::SprefurbishClick();
    // The same radio button decides in BuildChart which side the pie shows, so the caption and the
    // slices agree.
    pnlPieTitleText->setText(RzRBIn->isChecked() ? QStringLiteral("收入对比饼图") : QStringLiteral("支出对比饼图"));
}

void TRptIncExpFm::sbOptionClick()
{
    // The date and amount orders apply only while single lines are listed.
    Options.SortByDate = Options.SortBySum = Options.ListDetail;
    // Without a section or a file name there is nowhere to write to, and the changed sort flags
    // then stay in memory only.
    if (!Options.Section.isEmpty() && !Options.GetIniFile().FileName.isEmpty())
        Options.SaveToIni();
    TReportFormFm::sbOptionClick();
}

void TRptIncExpFm::OptionsChanged()
{
    DateBar->LoadFromOptions();
    ShowQuickOption(ckbDetail, Options.ListDetail);
    ShowQuickOption(ckbChild, Options.ListChild);
    ShowQuickOption(CkAcct, Options.GroupByAcct);
    ShowQuickOption(CkCategory, Options.GroupByCategory);
    ShowQuickOption(CkPerson, Options.GroupByPerson);
}

void TRptIncExpFm::RzTabControlChange()
{
    TReportFormFm::RzTabControlChange();
    // The tab page decides which of the quick options are shown and how high their panel is, so it
    // is fitted again on each change.
    FitQuickPanel();
}

void TRptIncExpFm::Enlarge(bool bar)
{
    // A reference, so that the flip below is stored in the member. Enlarging the bars hides the
    // pie panel and a second click on the bars brings it back; while a panel is hidden it cannot
    // be clicked itself.
    bool &large = bar ? m_barLarge : m_pieLarge;
    large = !large;
    (bar ? pnlPie : pnlBar)->setVisible(!large);
}

void TRptIncExpFm::BarClick()
{
    Enlarge(true);
}

void TRptIncExpFm::PieClick()
{
    Enlarge(false);
}

void TRptIncExpFm::btnChartLeftClick()
{
    m_bars->Prior();
}

void TRptIncExpFm::btnChartRigthClick()
{
    // On the last page the bars are shown again as they are, the axis put back.
    m_bars->Next();
}

void TRptIncExpFm::btnChartUpClick()
{
    // A chart without a value axis is left as it is.
    if (QValueAxis *axis = chartkit::ValueAxisOf(*Bar->chart()))
        chartkit::ShiftAxis(*axis, true);
}

void TRptIncExpFm::btnChartDownClick()
{
    if (QValueAxis *axis = chartkit::ValueAxisOf(*Bar->chart()))
        chartkit::ShiftAxis(*axis, false);
}

bool TRptIncExpFm::eventFilter(QObject *watched, QEvent *event)
{
    // Mouse presses on a chart view arrive at its viewport, so the viewports are compared and not
    // the views. The press is not swallowed: the base class decides whether it goes further.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Bar->viewport())
            BarClick();
        else if (watched == Pie->viewport())
            PieClick();
    }
    return TReportFormFm::eventFilter(watched, event);
}

// Answers the function calls met in the report's expressions, with names compared without regard
// to case. A call that cannot be parsed or is not known returns false and leaves the value
// untouched.
bool TRptIncExpFm::ReportUserFunction(const QString &call, QString &value)
{
    QString name;
    QStringList args;
    if (!parseCall(call, name, args))
        return false;
    const auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("GetCTypeName")) {
        // QStringList::value gives an empty text for a missing argument, and toInt turns that into
        // 0, so a short call does not read past the list.
        value = CategoryKindText(args.value(0).toInt());
    } else if (is("GetLocalQuant")) {
        Currency amount;
        Currency::tryParse(args.value(0), amount);
        value = QString::number(ToLocalAmount(args.value(1).toInt(), amount).toDouble(), 'f', 4);
    } else if (is("GetCurrencyName")) {
        const int id = args.value(0).toInt();
        // The base currency gives an empty text, so only foreign currencies are named; without
        // settings no id counts as the base and the name is looked up.
        value = BusiSetting() && id == BusiSetting()->GetBaseCurrency() ? QString() : GetCurrencyName(id);
    } else if (is("GetPersonName")) {
        value = args.value(0).isEmpty() ? QStringLiteral("无") : args.value(0);
    } else {
        return false;
    }
    return true;
}
