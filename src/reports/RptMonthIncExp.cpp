/*
 * Computes the monthly averages of income and expense for a date range and presents them twice, as
 * a printed list with subtotals and as a bar chart with a pie. Both views start from
 * AverageEntries, which reads the book with the current Options; the list adds parent rows through
 * ReportEntries, while the chart works on the plain averages. The quick controls write their
 * choices into Options and save them for the next build. BuildReport hides the income and expense
 * radio buttons and BuildChart shows them, because the choice matters to the chart alone.
 */
#include "reports/RptMonthIncExp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/fqDatetimePicker.h"
#include "model/DicTableUT.h"
#include "model/Statistic.h"
#include "reports/ReportChartPanel.h"
#include "reports/ReportPageParts.h"

namespace {

// The keys are read by field number below: 1 is the person id, 2 the kind with "1" for income, 5
// the category text. ReportManualBuild and BuildChart depend on these positions, so the layout
// must match the keys that GetMonthAvgList makes.
const TEntryKey Layout{5, 3};
const QString TenSpaces(10, QLatin1Char(' '));
const QString FourSpaces(4, QLatin1Char(' '));
constexpr int BarsPerPage = 6;

// Amounts stay whole hundredths until they are shown, so adding them up causes no rounding drift;
// 12345 becomes "123.45" and -50 becomes "-0.50".
QString hundredths(qint64 value)
{
    return QString::number(double(value) / 100, 'f', 2);
}

// An id of 0 or less, a missing dictionary and an empty name all give the same text for "none", so
// callers get a printable label in each of these cases.
QString personName(int id)
{
    const QString name = id > 0 && DicTableList() ? DicPlainText(DicTableList()->GetPersonDicTable().GetText(id)) : QString();
    return name.isEmpty() ? QStringLiteral("无") : name;
}


} // namespace

// The controls are built first, then FormCreate runs, then Options is copied into the controls,
// and the option signals are connected last. With this order, filling the date pickers does not
// reach DateChange, which would write the dates back and save them.
TRptMonthIncExpfm::TRptMonthIncExpfm(QWidget *parent)
    : TCategoryReportFm(parent)
{
    setWindowTitle(QStringLiteral("月平均收支"));
    QWidget *line = RangePanel(QStringLiteral("pnlRange"));
    Range = MakeRange(line, {QStringLiteral("CbDateSect"), QStringLiteral("edBeginDate"), QStringLiteral("edEndDate")},
                      {QString(), QStringLiteral("开始"), QStringLiteral("结束")});
    CkPerson = new QCheckBox(QStringLiteral("按人员分组"), PnSimpleCustom);
    CkPerson->setObjectName(QStringLiteral("CkPerson"));
    ckbListChild = new QCheckBox(QStringLiteral("列二级收支"), PnSimpleCustom);
    ckbListChild->setObjectName(QStringLiteral("ckbListChild"));
    RzRBInc = new QRadioButton(QStringLiteral("收入"), PnSimpleCustom);
    RzRBInc->setObjectName(QStringLiteral("RzRBInc"));
    RzRBexp = new QRadioButton(QStringLiteral("支出"), PnSimpleCustom);
    RzRBexp->setObjectName(QStringLiteral("RzRBexp"));
    // BuildChart reads this button to choose between income and expense, so one of the pair has to
    // be checked before the first chart is drawn.
    RzRBInc->setChecked(true);
    for (QWidget *control : std::initializer_list<QWidget *>{CkPerson, ckbListChild, RzRBInc, RzRBexp})
        AddQuickControl(PnSimpleCustom, control);
    RzRBInc->hide();
    RzRBexp->hide();

    auto *tab = new QVBoxLayout(TabSheet2);
    tab->setContentsMargins(0, 0, 0, 0);
    tab->setSpacing(2);
    pnlBar = new TReportChartPanel(TabSheet2, QStringLiteral("pnlBar"), QStringLiteral("收入月平均对比图"), true);
    pnlPie = new TReportChartPanel(TabSheet2, QStringLiteral("pnlPie"), QStringLiteral("收入构成图"), false);
    tab->addWidget(pnlBar, 1);
    tab->addWidget(pnlPie, 1);
    BarPages = std::make_unique<chartkit::BarPager>(pnlBar->Chart, BarsPerPage);
    pnlBar->Chart->legend()->hide();
    Series2 = pnlPie->AddPie();
    WatchPie(pnlPie->View->viewport());
    pnlBar->ConnectAxisButtons();
    m_maximizer = std::make_unique<TChartMaximizer>(std::vector<TReportChartPanel *>{pnlBar, pnlPie});

    FormCreate();
    HasChart = true;
    CkPerson->setChecked(Options.GroupByPerson);
    ckbListChild->setChecked(Options.ListChild);
    // An index of -1 would leave the combo box without a selection, so a negative value shows the
    // first section instead.
    Range.Section->setCurrentIndex(std::max(0, Options.DateSectIndex));
    ShowDates(Range, Options.BeginDate, Options.EndDate);

    connect(Range.Section, &QComboBox::activated, this, [this] { CbDateSectChange(); });
    for (TLBDatetimePicker *picker : {Range.Begin, Range.End})
        connect(picker, &QDateEdit::dateChanged, this, [this] { DateChange(); });
    // The signal is clicked and not toggled: setChecked, as used in OptionsChanged, does not emit
    // clicked, so showing the options does not save them again.
    connect(CkPerson, &QCheckBox::clicked, this, [this] {
        Options.GroupByPerson = CkPerson->isChecked();
        SaveReportOptions(Options);
    });
    connect(ckbListChild, &QCheckBox::clicked, this, [this] {
        Options.ListChild = ckbListChild->isChecked();
        SaveReportOptions(Options);
    });
    for (QRadioButton *radio : {RzRBInc, RzRBexp})
        connect(radio, &QRadioButton::clicked, this, [this] { RzRBIncClick(); });
    // The zoom is undone before the page turns, so the new page is not drawn inside the enlarged
    // section of the previous one.
    connect(pnlBar->btnChartLeft, &QToolButton::clicked, this, [this] {
        pnlBar->Chart->zoomReset();
        BarPages->Prior();
    });
    connect(pnlBar->btnChartRigth, &QToolButton::clicked, this, [this] {
        pnlBar->Chart->zoomReset();
        BarPages->Next();
    });
    connect(pnlBar, &TReportChartPanel::ChartClicked, this, [this] { m_maximizer->Toggle(pnlBar); });
    connect(pnlPie, &TReportChartPanel::ChartClicked, this, [this] { m_maximizer->Toggle(pnlPie); });
}

TRptMonthIncExpfm::~TRptMonthIncExpfm() = default;

void TRptMonthIncExpfm::SetDefaultOptions()
{
    SetCategoryDefaults(19);
}

void TRptMonthIncExpfm::ApplyColorScheme(int colorStyle)
{
    TCategoryReportFm::ApplyColorScheme(colorStyle);
    FramePanel(pnlBar);
    FramePanel(pnlPie);
}

void TRptMonthIncExpfm::OptionsChanged()
{
    // The quick controls show what the options dialog chose.
    CkPerson->setChecked(Options.GroupByPerson);
    ckbListChild->setChecked(Options.ListChild);
    // An index outside 0 to 12 is shown as the nearest end, for example 15 as 12; the value in
    // Options itself stays as it is.
    Range.Section->setCurrentIndex(std::clamp(Options.DateSectIndex, 0, 12));
    ShowDates(Range, Options.BeginDate, Options.EndDate);
}

void TRptMonthIncExpfm::CbDateSectChange()
{
    TakeSection(Range, Options.DateSectIndex, Options.BeginDate, Options.EndDate);
    SaveReportOptions(Options);
}

void TRptMonthIncExpfm::DateChange()
{
    TakeDates(Range, Options.DateSectIndex, Options.BeginDate, Options.EndDate);
    SaveReportOptions(Options);
}

void TRptMonthIncExpfm::RzRBIncClick()
{
    // The titles follow the chosen kind, and BuildChart then reads the averages again and splits
    // them by the same radio button.
    const bool income = RzRBInc->isChecked();
    pnlBar->Title->setText(income ? QStringLiteral("收入月平均对比图") : QStringLiteral("支出月平均对比图"));
    pnlPie->Title->setText(income ? QStringLiteral("收入构成图") : QStringLiteral("支出构成图"));
    BuildChart();
}

// ---- the report ----

std::vector<TReportEntry> TRptMonthIncExpfm::AverageEntries()
{
    std::vector<TReportEntry> entries;
    // A range that ends before it starts touches no month: nothing to average.
    if (Options.EndDate < Options.BeginDate)
        return entries;
    // The statistic gets its book access through Reader, which must be set before the query. Its
    // result is ordered with parents ahead of their sub-categories, an order the group breaks in
    // ReportManualBuild rely on.
    TStatistic statistic;
    statistic.Reader = BookReader();
    for (const TMonthAvgEntry &e : statistic.GetMonthAvgList(Options))
        entries.push_back({e.Key, e.Hundredths, 0});
    OrderParentFirst(entries, Layout);
    return entries;
}

std::vector<TReportEntry> TRptMonthIncExpfm::ReportEntries()
{
    // The parent rows are added here and not in AverageEntries, so they appear in the list but do
    // not become extra bars or slices in the chart.
    std::vector<TReportEntry> entries = AverageEntries();
    InsertParentEntries(entries, Layout, CategoryName);
    return entries;
}

void TRptMonthIncExpfm::BuildTemplate()
{
    // The person heading keeps its place when the report is not grouped by person and just has no
    // text, so the other columns do not move.
    BuildPageHead({{"mhPerson", 102, 151, 105, Options.GroupByPerson ? QStringLiteral("收支人") : QString(), Qt::AlignCenter},
                   {"mhCategory", 210, 151, 222, QStringLiteral("收支类目"), Qt::AlignCenter},
                   {"mhAmount", 436, 150, 211, QStringLiteral("金额"), Qt::AlignRight | Qt::AlignVCenter}});
    constexpr double top = 252;
    // One band serves for every row of the list. Row fills md1, md2, md3 and mdbg by name, so a
    // memo renamed here must be renamed there too.
    rpt::Band &data = Report.AddBand(rpt::BandKind::MasterData, DataBand, 24);
    AddTemplateMemo(data, top, QStringLiteral("mdbg"), 24, 252, 710, 24, QString(), QStringLiteral("4"));
    AddTemplateMemo(data, top, QStringLiteral("md1"), 99, 254, 110, 19, QString());
    AddTemplateMemo(data, top, QStringLiteral("md2"), 211, 254, 224, 19, QString());
    AddTemplateMemo(data, top, QStringLiteral("md3"), 439, 254, 212, 19, QString()).Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    AddTemplateLine(data, top, QStringLiteral("LineBg"), 24, 274, 710);
}

int TRptMonthIncExpfm::BuildReport()
{
    TCategoryReportFm::BuildReport();
    RzRBInc->hide();
    RzRBexp->hide();
    // The entries are read before the report is touched, and EndIfUnread then decides whether to
    // stop. The template must exist before Begin, because the rows written between Begin and End
    // fill its memos.
    const std::vector<TReportEntry> entries = ReportEntries();
    if (EndIfUnread())
        return 0;
    SetStandardVariables();
    BuildTemplate();
    Report.Begin();
    ReportManualBuild(entries);
    Report.End();
    ShowPrepared();
    return 0;
}

void TRptMonthIncExpfm::Row(const QString &label1, const QString &label2, const QString &amount, const QString &tag,
                            const QString &background, bool line)
{
    SetRowCell(QStringLiteral("md1"), tag, label1);
    SetRowCell(QStringLiteral("md2"), tag, label2);
    SetRowCell(QStringLiteral("md3"), tag, amount);
    SetRowCell(QStringLiteral("mdbg"), tag, background);
    ShowRow(line);
}

void TRptMonthIncExpfm::ReportManualBuild(const std::vector<TReportEntry> &entries)
{
    SetHasData(!entries.empty());
    const bool byPerson = Options.GroupByPerson;
    // The closing comma ends the last field of the prefix, so that person "1," does not also match
    // the keys of person "12,".
    const auto group = [&](size_t r) { return Layout.Field(entries[r].Key, 1) + QLatin1Char(',') + Layout.Field(entries[r].Key, 2) + QLatin1Char(','); };
    const auto personField = [&](size_t r) { return Layout.Field(entries[r].Key, 1) + QLatin1Char(','); };
    const auto sum = [&](const QString &prefix, size_t last) { return hundredths(SumEntries(entries, prefix, last).First); };
    QString current;
    int lastPerson = -1;
    for (size_t r = 0; r < entries.size(); ++r) {
        const QString &key = entries[r].Key;
        // Control break on person and kind. A change first closes the old kind with its subtotal,
        // then the old person with a total, and only then opens the new person and kind. The group
        // text contains commas, so it differs from the empty start value and the first entry opens
        // its headings; r > 0 keeps it from closing a group that does not exist.
        if (group(r) != current) {
            if (r > 0)
                Row(FourSpaces, QString(12, QLatin1Char(' ')) + QStringLiteral("小计"), sum(group(r - 1), r), QStringLiteral("5"), QString(), true);
            if (byPerson) {
                const int person = Layout.Field(key, 1).toInt();
                if (r > 0 && person != lastPerson)
                    Row(FourSpaces, QStringLiteral("    合计"), sum(personField(r - 1), r), QStringLiteral("5"), QString(), true);
                if (person != lastPerson) {
                    Row(personName(person), QString(), QString(), QStringLiteral("5"), TenSpaces, true);
                    lastPerson = person;
                }
            }
            current = group(r);
            Row(Layout.Field(key, 2) == QLatin1String("1") ? QStringLiteral("    收入") : QStringLiteral("    支出"), QString(),
                QString(), QStringLiteral("5"), TenSpaces, false);
        }
        Row(QString(), Layout.Field(key, 5), hundredths(entries[r].First), QStringLiteral("4"), TenSpaces, false);
        const bool last = r + 1 == entries.size();
        // The parent's total follows the last of its sub-categories: the list ends, the next row
        // is not a sub-category, or it belongs to another parent. The name comes from the first
        // entry under the prefix, which is the parent row, since parents are ordered first.
        if (r > 0 && Layout.IsSub(key)
            && (last || !Layout.IsSub(entries[r + 1].Key) || Layout.ParentPrefix(entries[r + 1].Key) != Layout.ParentPrefix(key))) {
            const QString prefix = Layout.ParentPrefix(key);
            const auto head = std::find_if(entries.begin(), entries.end(), [&](const TReportEntry &e) { return e.Key.startsWith(prefix); });
            Row(QString(), FourSpaces + Layout.Field(head->Key, 5) + QStringLiteral("合计"), sum(prefix, r), QStringLiteral("5"),
                QString(), true);
        }
    }
    if (entries.empty())
        return;
    // No change of group follows the last entry, so its kind and person are closed here. The empty
    // prefix of the grand total matches every key; negative amounts reduce it, so it is a net
    // figure.
    const size_t end = entries.size();
    Row(FourSpaces, QString(12, QLatin1Char(' ')) + QStringLiteral("小计"), sum(group(end - 1), end), QStringLiteral("5"), QString(), true);
    if (byPerson)
        Row(FourSpaces, QStringLiteral("    合计"), sum(personField(end - 1), end), QStringLiteral("5"), QString(), false);
    Row(FourSpaces, QStringLiteral("总计"), sum(QString(), end), QStringLiteral("6"), QString(), false);
}

// ---- the charts ----

int TRptMonthIncExpfm::BuildChart()
{
    TCategoryReportFm::BuildChart();
    RzRBInc->show();
    RzRBexp->show();
    const bool income = RzRBInc->isChecked();
    // The sign decides the side: zero and positive amounts count as income, negative ones as
    // expense.
    const auto chosen = [&](qint64 amount) { return income ? amount >= 0 : amount < 0; };
    std::vector<std::pair<QString, qint64>> list;
    const std::vector<TReportEntry> entries = AverageEntries();
    EndIfUnread();
    for (const TReportEntry &entry : entries) {
        if (!Options.GroupByPerson) {
            if (chosen(entry.First))
                list.push_back({Layout.Field(entry.Key, 5).trimmed(), entry.First});
            continue;
        }
        const QString person = personName(Layout.Field(entry.Key, 1).toInt());
        // Persons are matched by their shown name, so ids without a name share one bar. A person
        // is entered with 0 before the sign is checked and so keeps a bar even without an amount
        // on the chosen side. The insert may move the list, hence the iterator is taken from its
        // result.
        auto it = std::find_if(list.begin(), list.end(), [&](const auto &e) { return e.first == person; });
        if (it == list.end())
            it = list.insert(list.end(), {person, 0});
        if (chosen(entry.First))
            it->second += entry.First;
    }
    // Largest first by size regardless of sign; entries of equal size keep the order they came in.
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return std::abs(a.second) > std::abs(b.second); });
    m_bars.clear();
    qint64 total = 0;
    for (const auto &[label, amount] : list) {
        m_bars.push_back({label, double(std::abs(amount)) / 100});
        total += std::abs(amount);
    }
    // The pie is filled before the total joins the bars, otherwise the total would become a slice
    // as large as all the others together. Expenses of -5000 and -12000 hundredths give bars of
    // 120 and 50, and then a last bar of 170.
    chartkit::FillPie(*Series2, m_bars);
    m_bars.push_back({income ? QStringLiteral("收入月平均总值") : QStringLiteral("支出月平均总值"), double(total) / 100});
    QStringList names;
    std::vector<double> values;
    for (const auto &[label, value] : m_bars) {
        names << label;
        values.push_back(value);
    }
    BarPages->SetData(names, {QStringLiteral("收支")}, {values});
    return 0;
}
