/*
 * Builds the income and expense statistics of one calendar year, as a table by month, quarter or
 * year and as a chart of monthly bars with a composition pie. LoadRows supplies both views and
 * first forces the range in Options to a whole year. For the table, MakeStatItems merges and sorts
 * the rows into StatItems, and ReportManualBuild walks them, opening and closing groups and taking
 * its sums from SumStatItems. For the charts, BuildChart keeps MonthTotals and GraphItems, so the
 * pie can switch sides without another read. Template, column layout and rows must be made in that
 * order.
 */
#include "reports/RptYearIncExp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "model/DicTableUT.h"
#include "reports/ReportChartPanel.h"
#include "reports/ReportPageParts.h"
#include "store/BusiSetting.h"

namespace {

// The number of period columns. In TYearSums the indexes 0 to 11 are the periods and the index
// Slots holds the whole year.
constexpr int Slots = 12;
const QString DataBand = QStringLiteral("mdData");
// The left edge of the report's frame in template units; the right edge mirrors it.
constexpr double FrameLeft = 36;
// Lies between the frame at 36 and the category heading at 57, so kind, person and category labels
// step inwards.
constexpr double PersonLeft = 50;

QString kindName(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("收入");
    case 2: return QStringLiteral("支出");
    case 3: return QStringLiteral("投资");
    default: return QStringLiteral("其他");
    }
}

// The number counts from 1, while the sums count from 0: mdDate1 shows Sum[0].
QString dateMemo(int n)
{
    return QStringLiteral("mdDate%1").arg(n);
}

QString headMemo(int n)
{
    return QStringLiteral("mhDate%1").arg(n);
}

QString dictionaryText(TDicTable &table, int id)
{
    return DicPlainText(table.GetText(id));
}

// Without settings the currency id falls back to 1.
int baseCurrency()
{
    return BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1;
}

} // namespace

// ---- the items ----

std::vector<RYearStatItem> MakeStatItems(const std::vector<TYearStatRow> &rows, int groupDateSect, bool byPerson,
                                         bool byCategory, bool listChild)
{
    // Merges the rows into one item per kind, person, parent and category, whatever grouping is
    // chosen; the flags affect just the sort order at the end. Each amount goes into its period
    // slot and into the year's total.
    std::vector<RYearStatItem> items;
    const auto find = [&](const TYearStatRow &row) -> RYearStatItem * {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (it->CType == row.CType && it->PersonID == row.PersonID && it->FatherID == row.FatherID
                && it->CategoryID == row.CategoryID)
                return &*it;
        return nullptr;
    };
    TDicTableList *dictionaries = DicTableList();
    for (const TYearStatRow &row : rows) {
        RYearStatItem *item = find(row);
        if (!item) {
            RYearStatItem made;
            made.CategoryID = row.CategoryID;
            made.TransObjectID = baseCurrency();
            made.PersonID = row.PersonID;
            made.PersonName = dictionaries ? dictionaryText(dictionaries->GetPersonDicTable(), row.PersonID) : QString();
            if (made.PersonName.isEmpty())
                made.PersonName = QStringLiteral("无");
            made.CType = row.CType;
            made.CName = row.CName;
            made.FatherID = row.FatherID;
            // A row without a parent id is listed under its own name, and so is each row when
            // there is no dictionary to look the parent up in.
            made.FatherName = row.FatherID == 0 || !dictionaries
                                  ? row.CName
                                  : dictionaryText(dictionaries->GetCategoryDicTable(), row.FatherID);
            // The pointer is taken after push_back, because growing the vector may move the items
            // and leave an earlier pointer dangling.
            items.push_back(made);
            item = &items.back();
        }
        // Months map to slots 0 to 11 and quarters to slots 0 to 3; August as a quarter is (8 - 1)
        // / 3 = 2, the third. Grouped by year, or with a month outside 1 to 12, an amount counts
        // in AllSum alone.
        if (groupDateSect == 0 && row.Month >= 1 && row.Month <= 12)
            item->SectSum[size_t(row.Month - 1)] += row.Amount;
        else if (groupDateSect == 1 && row.Month >= 1 && row.Month <= 12)
            item->SectSum[size_t((row.Month - 1) / 3)] += row.Amount;
        item->AllSum += row.Amount;
    }
    // The test is on the year's total, so an item with 100 in March and -100 in May is dropped as
    // well.
    items.erase(std::remove_if(items.begin(), items.end(), [](const RYearStatItem &i) { return i.AllSum.isZero(); }),
                items.end());
    // Levels that are not grouped are set to 0 and so do not influence the order; the stable sort
    // then keeps such items as they arrived. With sub-categories listed, the parent's own item
    // gets 0 ahead of the 1 of its children, so it comes first whatever its id. ReportManualBuild
    // needs the members of a group side by side.
    const auto key = [&](const RYearStatItem &i) {
        return std::make_tuple(i.CType, byPerson ? i.PersonID : 0, byCategory ? i.FatherID : 0,
                               byCategory && listChild ? (i.CategoryID == i.FatherID ? 0 : 1) : 0,
                               byCategory && listChild ? i.CategoryID : 0);
    };
    std::stable_sort(items.begin(), items.end(), [&](const RYearStatItem &a, const RYearStatItem &b) { return key(a) < key(b); });
    return items;
}

TYearSums SumStatItems(const std::vector<RYearStatItem> &items, int kind, int person, int parent, int category)
{
    // A negative filter value means "no restriction", and the given filters must all match. So (2,
    // -1, -1, -1) sums the whole of kind 2, and four times -1 gives the grand total.
    TYearSums sums;
    for (const RYearStatItem &item : items) {
        if ((kind >= 0 && item.CType != kind) || (person >= 0 && item.PersonID != person)
            || (parent >= 0 && item.FatherID != parent) || (category >= 0 && item.CategoryID != category))
            continue;
        for (int n = 0; n < Slots; ++n)
            sums.Sum[size_t(n)] += item.SectSum[size_t(n)];
        // The year's total is added from AllSum and not from the slots, which stay empty when the
        // report is grouped by year.
        sums.Sum[Slots] += item.AllSum;
    }
    return sums;
}

// ---- the page ----

TRptYearIncExpFm::TRptYearIncExpFm(QWidget *parent)
    : TReportFormFm(parent)
{
    // The controls must exist before FormCreate and before Options is copied into them. The spin
    // box is already connected by then, so its signals are blocked; otherwise setting the year
    // would run edtStatYearChange and overwrite the saved range.
    setWindowTitle(QStringLiteral("年度收支统计"));
    BuildQuickOptions();
    BuildChartTab();
    FormCreate();
    HasChart = true;
    edtStatYear->blockSignals(true);
    edtStatYear->setValue(Options.BeginDate.isValid() ? Options.BeginDate.year() : 2000);
    edtStatYear->blockSignals(false);
    ckbListChild->setChecked(Options.ListChild);
    // An unknown group number has no button; the null check then leaves the radios unchecked.
    if (QAbstractButton *b = DateGroupButtons->button(Options.GroupDateSect))
        b->setChecked(true);
}

TRptYearIncExpFm::~TRptYearIncExpFm() = default;

void TRptYearIncExpFm::BuildQuickOptions()
{
    Label2 = new QLabel(QStringLiteral("统计年度"), PnSimpleCustom);
    Label2->setObjectName(QStringLiteral("Label2"));
    edtStatYear = new QSpinBox(PnSimpleCustom);
    edtStatYear->setObjectName(QStringLiteral("edtStatYear"));
    // The spin box limits what setValue accepts, which LoadRows uses when it takes the year back
    // from it.
    edtStatYear->setRange(1980, 2999);
    ckbListChild = new QCheckBox(QStringLiteral("列出二级收支分类"), PnSimpleCustom);
    ckbListChild->setObjectName(QStringLiteral("ckbListChild"));
    RadBoxDateGroupKind = new QWidget(PnSimpleCustom);
    RadBoxDateGroupKind->setObjectName(QStringLiteral("RadBoxDateGroupKind"));
    auto *radios = new QHBoxLayout(RadBoxDateGroupKind);
    radios->setContentsMargins(8, 0, 8, 0);
    DateGroupButtons = new QButtonGroup(this);
    const QString captions[] = {QStringLiteral("按月分组"), QStringLiteral("按季分组"), QStringLiteral("按年分组")};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(captions[i], RadBoxDateGroupKind);
        radio->setObjectName(QStringLiteral("RadDateGroup%1").arg(i));
        // The button ids 0, 1 and 2 are stored as Options.GroupDateSect and mean month, quarter
        // and year in MakeStatItems and LayoutColumns; reordering the captions would change the
        // meaning of saved options.
        DateGroupButtons->addButton(radio, i);
        radios->addWidget(radio);
    }
    for (QWidget *control : {static_cast<QWidget *>(Label2), static_cast<QWidget *>(edtStatYear),
                             static_cast<QWidget *>(ckbListChild), RadBoxDateGroupKind})
        AddQuickControl(PnSimpleCustom, control);
    connect(edtStatYear, &QSpinBox::valueChanged, this, [this] { edtStatYearChange(); });
    connect(ckbListChild, &QCheckBox::clicked, this, [this] { ckbListChildClick(); });
    connect(DateGroupButtons, &QButtonGroup::idClicked, this, [this](int id) { RadBoxDateGroupKindClick(id); });
}

void TRptYearIncExpFm::BuildChartTab()
{
    auto *column = new QVBoxLayout(TabSheet2);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    pnlBar = new TReportChartPanel(TabSheet2, QStringLiteral("pnlBar"), QStringLiteral("年度收支统计对比图"), true);
    pnlPie = new TReportChartPanel(TabSheet2, QStringLiteral("pnlPie"), QStringLiteral("收入构成图"), false);
    column->addWidget(pnlBar, 1);
    column->addWidget(pnlPie, 1);
    btnChangePieType = pnlPie->AddTitleButton(QStringLiteral("btnChangePieType"), QStringLiteral("点击显示支出"));

    // Series1 is income and Series3 expense in the bars, while Series2 is the pie. The sets pass
    // to the bar series, and the series to the chart, which then own them.
    BarSeries = new QBarSeries;
    Series1 = new QBarSet(QStringLiteral("收入"));
    Series1->setColor(QColor(160, 186, 207));
    Series3 = new QBarSet(QStringLiteral("支出"));
    Series3->setColor(QColor(228, 188, 148));
    BarSeries->append(Series1);
    BarSeries->append(Series3);
    BarSeries->setLabelsVisible(true);
    BarSeries->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    BarSeries->setLabelsFormat(QStringLiteral("@value"));
    BarSeries->setLabelsAngle(-90);
    for (QBarSet *set : {Series1, Series3})
        set->setLabelColor(Qt::black);
    pnlBar->Chart->addSeries(BarSeries);
    // Twelve categories match the twelve values that BuildChart appends to each set. An axis has
    // to be added to the chart before the series can be attached to it, hence the order of the
    // calls.
    auto *months = new QBarCategoryAxis;
    for (int n = 1; n <= Slots; ++n)
        months->append(QStringLiteral("第%1月").arg(n));
    pnlBar->Chart->addAxis(months, Qt::AlignBottom);
    BarSeries->attachAxis(months);
    auto *values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f"));
    pnlBar->Chart->addAxis(values, Qt::AlignLeft);
    BarSeries->attachAxis(values);

    Series2 = pnlPie->AddPie();
    WatchPie(pnlPie->View->viewport());
    pnlBar->ConnectAxisButtons();

    m_maximizer = std::make_unique<TChartMaximizer>(std::vector<TReportChartPanel *>{pnlBar, pnlPie});
    connect(btnChangePieType, &QToolButton::clicked, this, [this] { btnChangePieTypeClick(); });
    connect(pnlBar, &TReportChartPanel::ChartClicked, this, [this] { BarClick(); });
    connect(pnlPie, &TReportChartPanel::ChartClicked, this, [this] { PieClick(); });
}

void TRptYearIncExpFm::SetDefaultOptions()
{
    Options.ReportKind = 2;
    Options.AcctSetString.clear();
    Options.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
    // Bits 1 to 5 are set, the same account types as in the text above; the two forms have to be
    // changed together.
    Options.AcctTypeSet = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5);
    Options.CategorySetStr.clear();
    Options.ObjSetStr.clear();
    Options.SecuTypeStr.clear();
    Options.DateSectIndex = 3;
    Options.MaxSum = Options.MinSum = 0;
    Options.ObjectKind = 1;
    Options.GroupByObj = Options.GroupByAcct = Options.GroupByPerson = false;
    // By default the table groups by category and not by person; both choices stay open to the
    // user through the Enable flags below.
    Options.GroupByCategory = true;
    Options.DateOrderAscending = true;
    Options.SumOrderAscending = false;
    Options.ShowStatYear = true;
    Options.EnableGroupByObj = Options.EnableGroupByAcct = false;
    Options.EnableGroupByCategory = Options.EnableGroupByPerson = true;
    Options.ShowDateGroupKind = true;
    Options.SortByDate = false;
    Options.SortBySum = true;
    Options.ShowCategoryRange = true;
}

void TRptYearIncExpFm::GetPageTitle(QString &title)
{
    // Besides returning the title, this writes it to the caption label on the page.
    title = QStringLiteral("年度收支统计表");
    lbRPTCaption->setText(title);
}

void TRptYearIncExpFm::RefreshData()
{
    if (PageId == 0 || PageId == 1) {
        // The tab's signal is blocked so that setting it from here does not run the handler of a
        // tab change; the page behind it is therefore switched by hand.
        RzTabControl->blockSignals(true);
        RzTabControl->setCurrentIndex(PageId);
        RzTabControl->blockSignals(false);
        PageControl->setCurrentIndex(PageId);
    }
    TReportFormFm::RefreshData();
    // The call is made for its effect on the caption label; the returned text is not used.
    QString title;
    GetPageTitle(title);
}

void TRptYearIncExpFm::ApplyColorScheme(int colorStyle)
{
    TReportFormFm::ApplyColorScheme(colorStyle);
    // The colours can be asked for before BuildChartTab has made the panels; there is nothing to
    // paint then.
    if (!pnlBar)
        return;
    for (TReportChartPanel *panel : {pnlBar, pnlPie}) {
        panel->Chart->setBackgroundBrush(ToQColor(SchemeColor(scChart)));
        QPalette pal = panel->TitleBar->palette();
        pal.setColor(QPalette::Window, ToQColor(SchemeColor(scChartHeader)));
        panel->TitleBar->setPalette(pal);
    }
}

// ---- quick options ----

void TRptYearIncExpFm::SetStatYear(int year)
{
    // Sets both ends of the range, since the statistics expect exactly one calendar year, and
    // saves it with the other options.
    Options.BeginDate = QDate(year, 1, 1);
    Options.EndDate = QDate(year, 12, 31);
    SaveReportOptions(Options);
}

void TRptYearIncExpFm::edtStatYearChange()
{
    SetStatYear(edtStatYear->value());
}

void TRptYearIncExpFm::RadBoxDateGroupKindClick(int index)
{
    // The index is the button id: 0 for month, 1 for quarter, 2 for year.
    Options.GroupDateSect = index;
    SaveReportOptions(Options);
}

void TRptYearIncExpFm::ckbListChildClick()
{
    Options.ListChild = ckbListChild->isChecked();
    SaveReportOptions(Options);
}

std::vector<TYearStatRow> TRptYearIncExpFm::LoadRows()
{
    // A range of more than one year (from the options dialog or a saved section) would sum several
    // years into the same months: the report always covers the whole year of the range's start.
    const int year = Options.BeginDate.isValid() ? Options.BeginDate.year() : edtStatYear->value();
    // The spin box follows the range without its signal, which would save the options a second
    // time.
    edtStatYear->blockSignals(true);
    edtStatYear->setValue(year);
    edtStatYear->blockSignals(false);
    // A range from 10 May 2023 to 1 February 2024 becomes 1 January to 31 December 2023. The year
    // is read back from the spin box, so a range starting on 1 March 1975 is moved to 1980, the
    // lowest year it allows.
    if (Options.BeginDate != QDate(year, 1, 1) || Options.EndDate != QDate(year, 12, 31))
        SetStatYear(edtStatYear->value());
    TYearStatistic statistic;
    statistic.Reader = BookReader();
    return statistic.GetYearStatRows(Options);
}

// ---- the report ----

void TRptYearIncExpFm::BuildTemplate()
{
    // The template is made anew for each report, so the old bands have to go first or they would
    // pile up. The positions of the period columns are provisional here: LayoutColumns moves them
    // to suit the grouping and the paper.
    Report.ClearBands();
    Report.Margin = 0;
    rpt::Band &head = Report.AddBand(rpt::BandKind::PageHeader, QStringLiteral("phTitle"), 32 + 122);
    AddTemplateMemo(head, 0, QStringLiteral("Memo1"), 36, 80, 686, 55, QString(), QStringLiteral("2"));
    rpt::Memo &title = AddTemplateMemo(head, 0, QStringLiteral("mhTitle"), 36, 54, 686, 26, QStringLiteral("[rpTitle]"),
                                       QStringLiteral("1"));
    title.Style.PointSize = 16;
    title.Style.Bold = true;
    title.Style.Align = Qt::AlignCenter;
    AddTemplateMemo(head, 0, QStringLiteral("mhMakeDate"), 36, 108, 356, 18,
                    QStringLiteral("制表日期：[DATE] (按[LocalCurrency])"), QStringLiteral("2"));
    AddTemplateMemo(head, 0, QStringLiteral("Memo3"), 524, 87, 197, 18, QStringLiteral("第[PAGE#]页"), QStringLiteral("2"))
        .Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    AddTemplateMemo(head, 0, QStringLiteral("Memo4"), 448, 108, 269, 18, QStringLiteral("统计年度：[rpStatYear]年"),
                    QStringLiteral("2"))
        .Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    AddTemplateMemo(head, 0, QStringLiteral("Memo5"), 36, 129, 686, 24, QString(), QStringLiteral("3")).Style.Frame = true;
    rpt::Memo &category = AddTemplateMemo(head, 0, QStringLiteral("mhCategory"), 57, 131, 122, 18, QStringLiteral("收支类别"),
                                          QStringLiteral("3"));
    category.Style.Align = Qt::AlignCenter;
    for (int n = 1; n <= Slots; ++n)
        AddTemplateMemo(head, 0, headMemo(n), 160 + 40 * (n - 1), 131, 36, 18, QStringLiteral("%1月").arg(n), QStringLiteral("3"))
            .Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    AddTemplateMemo(head, 0, QStringLiteral("mhDateAll"), 684, 131, 36, 18, QStringLiteral("全年"), QStringLiteral("3"))
        .Style.Align = Qt::AlignRight | Qt::AlignVCenter;

    constexpr double top = 204;
    rpt::Band &data = Report.AddBand(rpt::BandKind::MasterData, DataBand, 23);
    AddTemplateMemo(data, top, QStringLiteral("mdbg"), 36, 204, 686, 23, QString());
    AddTemplateMemo(data, top, QStringLiteral("md1"), 56, 206, 120, 18, QString());
    // The cells start at x = 0 because LayoutColumns copies position and width from the heading of
    // the same number.
    for (int n = 1; n <= Slots; ++n) {
        rpt::Memo &cell = AddTemplateMemo(data, top, dateMemo(n), 0, 206, 36, 18, QString());
        cell.Style.PointSize = 8;
        cell.Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    }
    rpt::Memo &all = AddTemplateMemo(data, top, QStringLiteral("mdDateAll"), 684, 206, 36, 18, QString());
    all.Style.PointSize = 8;
    all.Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    AddTemplateLine(data, top, QStringLiteral("LineBg"), 36, 226, 686);
    // The bottom margin of every page.
    Report.AddBand(rpt::BandKind::PageFooter, QStringLiteral("pfMargin"), 36);
    // Bold is set by tag: column headings with tag 3 get it and other memos lose it. The title has
    // tag 1 and is skipped, so it keeps the bold set above.
    for (rpt::Band *band : {&head, &data})
        for (rpt::Memo &memo : band->Memos)
            if (memo.Name != QLatin1String("mhTitle"))
                memo.Style.Bold = memo.Tag == QLatin1String("3");
}

void TRptYearIncExpFm::LayoutColumns()
{
    rpt::Band &head = *Report.FindBand(QStringLiteral("phTitle"));
    rpt::Band &data = *Report.FindBand(DataBand);
    // All period headings are hidden first, and the loop below shows just those the grouping
    // needs.
    for (int n = 1; n <= Slots; ++n)
        head.FindMemo(headMemo(n))->Visible = false;
    const int group = std::clamp(Options.GroupDateSect, 0, 2);
    // Months need landscape paper. The page width is read after this call because turning the page
    // changes it.
    Report.SetLandscape(group == 0);
    const int right = int(Report.PageSize().width() - FrameLeft);
    const int left = group == 0 ? 160 : 244;
    // The number of columns includes the one for the year: 12 + 1 by month, 4 + 1 by quarter. By
    // year the space is cut in three, and the total takes the last third. With a right edge at
    // 758, a quarter column is (758 - 244) / 5 = 102 wide in whole units.
    const int columns = group == 0 ? 13 : group == 1 ? 5 : 3;
    const int w = (right - left) / columns;
    const int shown = group == 0 ? 12 : group == 1 ? 4 : 0;
    for (int n = 1; n <= shown; ++n) {
        rpt::Memo &memo = *head.FindMemo(headMemo(n));
        memo.Visible = true;
        memo.Text = group == 0 ? QStringLiteral("第%1月").arg(n) : QStringLiteral("第%1季度").arg(n);
        memo.Rect = QRectF(left + w * (n - 1), memo.Rect.y(), w, memo.Rect.height());
    }
    rpt::Memo &all = *head.FindMemo(QStringLiteral("mhDateAll"));
    all.Rect = QRectF(group == 2 ? left + 2 * w : left + shown * w, all.Rect.y(), w, all.Rect.height());
    // The data cells take visibility, x and width from their headings and keep their own y and
    // height, so the numbers stay under the right caption.
    for (int n = 1; n <= Slots; ++n) {
        const rpt::Memo &h = *head.FindMemo(headMemo(n));
        rpt::Memo &cell = *data.FindMemo(dateMemo(n));
        cell.Visible = h.Visible;
        cell.Rect = QRectF(h.Rect.x(), cell.Rect.y(), h.Rect.width(), cell.Rect.height());
    }
    rpt::Memo &cellAll = *data.FindMemo(QStringLiteral("mdDateAll"));
    cellAll.Rect = QRectF(all.Rect.x(), cellAll.Rect.y(), all.Rect.width(), cellAll.Rect.height());
    // The edge is taken from the total column and not from the page, since the whole-number width
    // can leave a few units over. The page number and year move to it at their own width; the
    // frames further down are stretched to it.
    const double edge = all.Rect.right();
    for (const char *name : {"Memo3", "Memo4"}) {
        rpt::Memo &memo = *head.FindMemo(QLatin1String(name));
        memo.Rect.moveRight(edge);
    }
    // The frame and the backgrounds reach the last column; the row label stops at the first.
    for (const char *name : {"Memo1", "Memo5", "mhTitle"})
        head.FindMemo(QLatin1String(name))->Rect.setRight(edge);
    for (const char *name : {"mdbg", "LineBg"})
        data.FindMemo(QLatin1String(name))->Rect.setRight(edge);
    rpt::Memo &label = *data.FindMemo(QStringLiteral("md1"));
    // Without period columns the label may run up to the total column.
    label.Rect.setRight(shown > 0 ? left : all.Rect.x());
}

int TRptYearIncExpFm::BuildReport()
{
    TReportFormFm::BuildReport();
    // A false result means the data was not read or the build was stopped, and then nothing new is
    // shown.
    if (PrepareReport())
        ShowPrepared();
    return 0;
}

bool TRptYearIncExpFm::PrepareReport()
{
    // BuildChart hides the list and grouping controls, so they are brought back here.
    for (QWidget *control : {static_cast<QWidget *>(Label2), static_cast<QWidget *>(edtStatYear),
                             static_cast<QWidget *>(ckbListChild), RadBoxDateGroupKind})
        control->setVisible(true);
    ckbListChild->setChecked(Options.ListChild);
    // This comes before the year variable is set, because LoadRows may correct the range in
    // Options that the variable is taken from.
    const std::vector<TYearStatRow> rows = LoadRows();
    if (QAbstractButton *b = DateGroupButtons->button(std::clamp(Options.GroupDateSect, 0, 2)))
        b->setChecked(true);
    if (EndIfUnread()) {
        // The items of an earlier build are removed so that they do not stand for data that could
        // not be read.
        StatItems.clear();
        return false;
    }
    SetStandardVariables();
    Report.SetVariable(QStringLiteral("RpStatYear"), QString::number(Options.BeginDate.year()));
    StatItems = MakeStatItems(rows, Options.GroupDateSect, Options.GroupByPerson, Options.GroupByCategory, Options.ListChild);
    BuildTemplate();
    LayoutColumns();
    Report.Begin();
    ReportManualBuild();
    Report.End();
    return true;
}

void TRptYearIncExpFm::ClearRowMemos()
{
    rpt::Band &data = *Report.FindBand(DataBand);
    // The one data band is reused for each row, so text and colour of the previous row must go.
    // The background memo also begins with "md" and is left out.
    for (rpt::Memo &memo : data.Memos)
        if (memo.Name.startsWith(QLatin1String("md"), Qt::CaseInsensitive) && memo.Name != QLatin1String("mdbg")) {
            memo.Text.clear();
            memo.Style.FontColor = Qt::black;
        }
}

void TRptYearIncExpFm::SetRowMemo(const QString &name, const QString &text, bool red)
{
    rpt::Memo &memo = *Report.FindBand(DataBand)->FindMemo(name);
    memo.Text = text;
    memo.Style.FontColor = red ? QColor(Qt::red) : QColor(Qt::black);
    // The name is noted as well as coloured: FormatMemo runs the base formatting first and then
    // uses this mark to make the memo red again. The comma keeps "mdDate1," from matching
    // "mdDate12,".
    if (red)
        RedMemoNames += name + QLatin1Char(',');
}

void TRptYearIncExpFm::ShowRow(const QString &label, double left, const QString &tag, const TYearSums *sums, bool line)
{
    rpt::Band &data = *Report.FindBand(DataBand);
    ClearRowMemos();
    rpt::Memo &md1 = *data.FindMemo(QStringLiteral("md1"));
    // An indent moves just the left edge of the label; the right edge stays where LayoutColumns
    // put it, in front of the first column.
    const double right = md1.Rect.right();
    md1.Rect.setLeft(left);
    md1.Rect.setRight(right);
    md1.Text = label;
    // The tag is the style of the row. A heading without sums gives it to the label and the
    // background alone.
    for (rpt::Memo &memo : data.Memos)
        if (memo.Name == QLatin1String("md1") || memo.Name == QLatin1String("mdbg") || sums)
            memo.Tag = tag;
    if (sums) {
        const auto cell = [&](const QString &name, Currency sum) {
            // Negative sums are printed without a sign and in red, so the colour carries the sign.
            SetRowMemo(name, FormatReportNumber(2, true, std::abs(sum.toDouble())), sum < Currency());
        };
        for (int n = 1; n <= Slots; ++n)
            cell(dateMemo(n), sums->Sum[size_t(n - 1)]);
        cell(QStringLiteral("mdDateAll"), sums->Sum[Slots]);
    }
    // The line is visible just while this row is output and is hidden again afterwards, so it does
    // not carry over to the next row. Texts, tags and line must be set before ShowBand.
    data.FindMemo(QStringLiteral("LineBg"))->Visible = line;
    Report.ShowBand(DataBand);
    data.FindMemo(QStringLiteral("LineBg"))->Visible = false;
}

void TRptYearIncExpFm::ReportManualBuild()
{
    // Walks the sorted items once and writes headings when a level changes and totals when it
    // ends. The sums are not carried along but taken from the whole list by SumStatItems, so they
    // do not depend on the position in the walk.
    SetHasData(!StatItems.empty());
    if (StatItems.empty())
        return;
    const bool byPerson = Options.GroupByPerson, byCategory = Options.GroupByCategory, listChild = Options.ListChild;
    const double categoryLeft = Report.FindBand(QStringLiteral("phTitle"))->FindMemo(QStringLiteral("mhCategory"))->Rect.x();
    // The value -1 means that no group is open yet, and as an argument to sums it means that the
    // level is not restricted.
    int kind = -1, person = -1, parent = -1, category = -1, subs = 0;
    const auto sums = [&](int k, int p, int f, int c) { return SumStatItems(StatItems, k, p, f, c); };
    for (size_t i = 0; i < StatItems.size(); ++i) {
        const RYearStatItem &item = StatItems[i];
        const int who = byPerson ? item.PersonID : -1;
        // A new kind also resets the levels below it, otherwise a person or parent that occurs
        // again under the next kind would get no heading.
        if (item.CType != kind) {
            kind = item.CType;
            person = parent = category = -1;
            ShowRow(kindName(kind), FrameLeft, QStringLiteral("5"), nullptr, false);
        }
        if (byPerson && item.PersonID != person) {
            person = item.PersonID;
            parent = category = -1;
            ShowRow(item.PersonName, PersonLeft, QStringLiteral("4"), nullptr, false);
        }
        if (byCategory && item.FatherID != parent) {
            parent = item.FatherID;
            category = -1;
            subs = 0;
            // With sub-categories listed, the parent's row shows just what was booked on the
            // parent itself; otherwise it shows the whole group. Parent 10 with 100 of its own and
            // children of 30 and 20 gives rows of 100, 30 and 20 and a total of 150.
            const TYearSums own = sums(kind, who, parent, listChild ? parent : -1);
            ShowRow(item.FatherName, categoryLeft, QStringLiteral("4"), &own, false);
        }
        // The parent's own item has no row of its own here. Items of several persons in one
        // category follow each other when persons are not grouped; they give a single row, whose
        // sum covers them all.
        if (byCategory && listChild && item.CategoryID != item.FatherID && item.CategoryID != category) {
            ++subs;
            category = item.CategoryID;
            const TYearSums sub = sums(kind, who, parent, category);
            ShowRow(item.CName, categoryLeft + 5, QStringLiteral("4"), &sub, false);
        }
        const bool last = i + 1 == StatItems.size();
        // There is no next item after the last one. The tests below check last, or a flag that
        // includes it, before they use the pointer.
        const RYearStatItem *next = last ? nullptr : &StatItems[i + 1];
        const bool kindEnds = last || next->CType != item.CType;
        const bool personEnds = byPerson && (kindEnds || next->PersonID != item.PersonID);
        // A parent group also ends where its person or kind does.
        const bool parentEnds = byCategory && listChild && subs > 0 && (personEnds || kindEnds || next->FatherID != item.FatherID);
        // Groups are closed from the inside out: parent, person, kind and then the grand total. A
        // parent without listed children gets no total, as it would repeat its own row.
        if (parentEnds) {
            const TYearSums total = sums(kind, who, parent, -1);
            ShowRow(item.FatherName + QStringLiteral("合计"), categoryLeft, QStringLiteral("5"), &total, true);
        }
        if (personEnds) {
            // The person's total covers the current kind alone, so the same person gets another
            // one under the next kind.
            const TYearSums total = sums(kind, person, -1, -1);
            ShowRow(item.PersonName + QStringLiteral("小计："), PersonLeft, QStringLiteral("5"), &total, true);
        }
        if (kindEnds) {
            const TYearSums total = sums(kind, -1, -1, -1);
            ShowRow(kindName(kind) + QStringLiteral("小计："), FrameLeft, QStringLiteral("5"), &total, true);
        }
        if (last) {
            const TYearSums total = sums(-1, -1, -1, -1);
            ShowRow(QStringLiteral("合计："), FrameLeft, QStringLiteral("6"), &total, true);
        }
    }
}

void TRptYearIncExpFm::FormatMemo(rpt::Memo &memo, const TReportFontEX &style, QString &text)
{
    // The base formatting runs first, so the red colour set afterwards is the one that remains.
    TReportFormFm::FormatMemo(memo, style, text);
    const QString mark = memo.Name + QLatin1Char(',');
    if (RedMemoNames.contains(mark, Qt::CaseInsensitive)) {
        memo.Style.FontColor = Qt::red;
        // The mark is used up by the first memo with this name and has to be set again for a later
        // row.
        RedMemoNames.remove(mark, Qt::CaseInsensitive);
    }
}

// ---- the charts ----

int TRptYearIncExpFm::BuildChart()
{
    TReportFormFm::BuildChart();
    Label2->setVisible(true);
    edtStatYear->setVisible(true);
    // These two choices shape the table and have no effect on the charts; PrepareReport shows them
    // again.
    ckbListChild->setVisible(false);
    RadBoxDateGroupKind->setVisible(false);
    const std::vector<TYearStatRow> rows = LoadRows();
    EndIfUnread();
    // Bars and pie come from the same rows, so both describe the same year.
    MonthTotals = LoadMonthTotals(rows);
    GraphItems = BuildGraphItems(rows);
    pnlBar->Title->setText(QString::number(Options.BeginDate.year()) + QStringLiteral("年收入/支出对比图"));
    // The old values are taken out first, otherwise the new twelve would be added behind them and
    // the bars would still show the previous year.
    Series1->remove(0, Series1->count());
    Series3->remove(0, Series3->count());
    double high = 0;
    for (int n = 0; n < Slots; ++n) {
        Series1->append(MonthTotals.Income[size_t(n)].toDouble());
        Series3->append(MonthTotals.Expense[size_t(n)].toDouble());
        high = std::max({high, MonthTotals.Income[size_t(n)].toDouble(), MonthTotals.Expense[size_t(n)].toDouble()});
    }
    if (QValueAxis *axis = chartkit::ValueAxisOf(*pnlBar->Chart)) {
        // The extra 30 percent leaves room for the labels above the bars: a highest value of 1000
        // gives 1300 before the axis is rounded. Without a positive value the range is 0 to 1, so
        // the axis does not collapse.
        axis->setRange(0, high > 0 ? high * 1.3 : 1);
        axis->applyNiceNumbers();
    }
    DrawCompositionPie();
    return 0;
}

void TRptYearIncExpFm::DrawCompositionPie()
{
    // Works on the stored GraphItems, so it can be repeated without reading the book. The slices
    // must all be in place before the labels are made, because a percentage depends on the whole
    // pie; a share of 0.256 is shown as 25.6%.
    chartkit::FillPie(*Series2, CompositionValues(GraphItems, PieKind));
    for (QPieSlice *slice : Series2->slices())
        slice->setLabel(QStringLiteral("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 1));
    const QString kind = PieKind == 1 ? QStringLiteral("收入") : QStringLiteral("支出");
    pnlPie->Title->setText(QString::number(Options.BeginDate.year()) + QStringLiteral("年") + kind + QStringLiteral("构成图"));
    // The button names the side that a click would bring up, not the one on view.
    btnChangePieType->setText(PieKind == 1 ? QStringLiteral("点击显示支出") : QStringLiteral("点击显示收入"));
}

void TRptYearIncExpFm::btnChangePieTypeClick()
{
    // Switches between 1 for income and 2 for expense; the choice is kept for the next BuildChart.
    PieKind = PieKind == 1 ? 2 : 1;
    DrawCompositionPie();
}

void TRptYearIncExpFm::BarClick()
{
    // Toggle works both ways, so one click enlarges the panel and the next one restores the two
    // charts.
    m_maximizer->Toggle(pnlBar);
}

void TRptYearIncExpFm::PieClick()
{
    m_maximizer->Toggle(pnlPie);
}
