/*
 * Compares income and expense per category over two date ranges, as a report of rows with sums and
 * as a bar chart. The handlers of the range controls write the section numbers and dates into
 * Options and save them, and a later build reads the ranges from there. Both builds take their
 * entries from CompareEntries, each with a read of its own; the report adds parent entries to
 * them, the chart does not. While the second range stands on its "去年同期" item it is derived from
 * the first, so a change of the first must be followed by FollowFirstRange before Options are
 * saved.
 */
#include "reports/RptCompareIncExp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/fqDatetimePicker.h"
#include "model/DicTableUT.h"
#include "model/Statistic.h"
#include "reports/ChartKit.h"
#include "reports/ReportChartPanel.h"
#include "reports/ReportPageParts.h"

namespace {

// Ordering, parent insertion and row printing all split keys by this one layout, so they must keep
// sharing it. Field 1 is the kind ("1" prints as 收入, anything else as 支出) and field 4 the name
// printed.
const TEntryKey Layout{4, 2};
// Goes into mdbg on kind headings and entry rows; the sum rows pass an empty text there instead.
const QString TenSpaces(10, QLatin1Char(' '));
const QString FourSpaces(4, QLatin1Char(' '));

QString amountText(qint64 raw)
{
    return QString::number(Currency::fromRaw(raw).toDouble(), 'f', 4);
}


} // namespace

// The order matters: the controls exist before FormCreate, they are filled from Options after it,
// and the signals are connected last.
TRptCompareIncExpFm::TRptCompareIncExpFm(QWidget *parent)
    : TCategoryReportFm(parent)
{
    setWindowTitle(QStringLiteral("两段时间收支对比"));
    QWidget *lines = RangePanel(QStringLiteral("pnlRanges"));
    First = MakeRange(lines, {QStringLiteral("CbDateSect"), QStringLiteral("edBeginDate"), QStringLiteral("edEndDate")},
                      {QStringLiteral("把"), QStringLiteral("开始"), QStringLiteral("结束")});
    Second = MakeRange(lines, {QStringLiteral("CbDateSect2"), QStringLiteral("edBeginDate2"), QStringLiteral("edEndDate2")},
                       {QStringLiteral("与"), QStringLiteral("开始"), QStringLiteral("结束"), QStringLiteral("作比较")});
    // Only the second range has this item. The code recognises it by position, so its index must
    // equal LastYearSection.
    Second.Section->addItem(QStringLiteral("去年同期"));
    ckbListChild = new QCheckBox(QStringLiteral("列二级收支"), PnSimpleCustom);
    ckbListChild->setObjectName(QStringLiteral("ckbListChild"));
    AddQuickControl(PnSimpleCustom, ckbListChild);

    auto *tab = new QVBoxLayout(TabSheet2);
    tab->setContentsMargins(0, 0, 0, 0);
    pnlBar = new TReportChartPanel(TabSheet2, QStringLiteral("pnlBar"), QStringLiteral("两段时间收支对比图"), true);
    tab->addWidget(pnlBar);

    FormCreate();
    HasChart = true;
    ckbListChild->setChecked(Options.ListChild);
    CbDateSect->setCurrentIndex(std::max(0, Options.DateSectIndex));
    // A stored number outside the list is brought to its nearest end, so -1 selects the first
    // item.
    CbDateSect2->setCurrentIndex(std::clamp(Options.DateSectIndex2, 0, LastYearSection));
    ShowDates(First, Options.BeginDate, Options.EndDate);
    // A stored second range follows its section: "去年同期" the first range, the others their dates.
    if (CbDateSect2->currentIndex() == LastYearSection)
        FollowFirstRange();
    else if (CbDateSect2->currentIndex() != 11)
        GetDateSectionRange(CbDateSect2->currentIndex(), Options.BeginDate2, Options.EndDate2);
    // At index 11 the stored dates are shown unchanged; for the other items they have just been
    // worked out again above.
    ShowDates(Second, Options.BeginDate2, Options.EndDate2);

    // QComboBox::activated and QCheckBox::clicked come from the user only, so setting these
    // controls from code does not run their handlers.
    connect(CbDateSect, &QComboBox::activated, this, [this] { CbDateSectChange(); });
    connect(CbDateSect2, &QComboBox::activated, this, [this] { CbDateSect2Change(); });
    // Unlike those, dateChanged is also emitted when code sets a date. Connected before the
    // ShowDates calls above, it could store the dates while the page is still being set up.
    for (TLBDatetimePicker *picker : {First.Begin, First.End})
        connect(picker, &QDateEdit::dateChanged, this, [this] { FirstDateChange(); });
    for (TLBDatetimePicker *picker : {Second.Begin, Second.End})
        connect(picker, &QDateEdit::dateChanged, this, [this] { SecondDateChange(); });
    connect(ckbListChild, &QCheckBox::clicked, this, [this] { ckbListChildClick(); });
    pnlBar->ConnectAxisButtons();
    // All bars stand on one page: the paging buttons only undo a zoom.
    for (QToolButton *button : {pnlBar->btnChartLeft, pnlBar->btnChartRigth})
        connect(button, &QToolButton::clicked, this, [this] { pnlBar->Chart->zoomReset(); });
}

void TRptCompareIncExpFm::SetDefaultOptions()
{
    SetCategoryDefaults(18);
    Options.DateSectIndex2 = 0;
}

bool TRptCompareIncExpFm::TemplateFunction(const QString &name, QString &value)
{
    // The whole call is compared, brackets included and case ignored. BuildTemplate's column heads
    // use these two calls, so a rename must be made in both places.
    if (name.compare(QLatin1String("Getbegin()"), Qt::CaseInsensitive) == 0)
        value = RangeText(Options.BeginDate, Options.EndDate);
    else if (name.compare(QLatin1String("Getend()"), Qt::CaseInsensitive) == 0)
        value = RangeText(Options.BeginDate2, Options.EndDate2);
    else
        return TCategoryReportFm::TemplateFunction(name, value);
    return true;
}

void TRptCompareIncExpFm::OptionsChanged()
{
    // The quick controls show what the options dialog chose.
    ckbListChild->setChecked(Options.ListChild);
    CbDateSect->setCurrentIndex(std::clamp(Options.DateSectIndex, 0, 12));
    ShowDates(First, Options.BeginDate, Options.EndDate);
    // The first range may have changed in the dialog, so dates derived from it are derived again.
    if (CbDateSect2->currentIndex() == LastYearSection)
        FollowFirstRange();
}

void TRptCompareIncExpFm::ApplyColorScheme(int colorStyle)
{
    TCategoryReportFm::ApplyColorScheme(colorStyle);
    FramePanel(pnlBar);
}

// ---- the ranges ----

void TRptCompareIncExpFm::FollowFirstRange()
{
    // Replaces whatever second range Options held and shows it. Saving is left to the handlers
    // that call this.
    Options.BeginDate2 = SameDayLastYear(Options.BeginDate);
    Options.EndDate2 = SameDayLastYear(Options.EndDate);
    ShowDates(Second, Options.BeginDate2, Options.EndDate2);
}

void TRptCompareIncExpFm::CbDateSectChange()
{
    // Must come first: FollowFirstRange reads the first range from Options, and the single save
    // below then stores both ranges together.
    TakeSection(First, Options.DateSectIndex, Options.BeginDate, Options.EndDate);
    if (CbDateSect2->currentIndex() == LastYearSection)
        FollowFirstRange();
    SaveReportOptions(Options);
}

void TRptCompareIncExpFm::CbDateSect2Change()
{
    TakeSection(Second, Options.DateSectIndex2, Options.BeginDate2, Options.EndDate2);
    // For this item the dates come from the first range, replacing what TakeSection left in
    // Options.
    if (Options.DateSectIndex2 == LastYearSection)
        FollowFirstRange();
    SaveReportOptions(Options);
}

void TRptCompareIncExpFm::FirstDateChange()
{
    TakeDates(First, Options.DateSectIndex, Options.BeginDate, Options.EndDate);
    // A "去年同期" second range moves with the dates typed too.
    if (CbDateSect2->currentIndex() == LastYearSection)
        FollowFirstRange();
    SaveReportOptions(Options);
}

void TRptCompareIncExpFm::SecondDateChange()
{
    // The dependence runs one way: dates typed here leave the first range alone.
    TakeDates(Second, Options.DateSectIndex2, Options.BeginDate2, Options.EndDate2);
    SaveReportOptions(Options);
}

void TRptCompareIncExpFm::ckbListChildClick()
{
    // The tick is only stored here; it reaches the entries when a build next passes Options to the
    // statistics.
    Options.ListChild = ckbListChild->isChecked();
    SaveReportOptions(Options);
}

QString TRptCompareIncExpFm::RangeText(const QDate &begin, const QDate &end)
{
    // For example 2024年01月01日到2024年03月31日. The text serves both as a column head and as a bar
    // set's name in the chart.
    const QString format = QStringLiteral("yyyy年MM月dd日");
    return begin.toString(format) + QStringLiteral("到") + end.toString(format);
}

// ---- the report ----

std::vector<TReportEntry> TRptCompareIncExpFm::CompareEntries()
{
    TStatistic statistic;
    statistic.Reader = BookReader();
    std::vector<TReportEntry> entries;
    // Amounts stay raw integers from here on, so sums and differences carry no floating-point
    // rounding; they become decimals only when printed or drawn.
    for (const TCompareEntry &e : statistic.GetCompareIncExpList(Options))
        entries.push_back({e.Key, e.First.raw(), e.Second.raw()});
    OrderParentFirst(entries, Layout);
    return entries;
}

std::vector<TReportEntry> TRptCompareIncExpFm::ReportEntries()
{
    std::vector<TReportEntry> entries = CompareEntries();
    // Gives sub-entries a parent to stand under. ReportManualBuild relies on this, and on the
    // parent coming first, when it names a parent's sum row.
    InsertParentEntries(entries, Layout, CategoryName);
    return entries;
}

void TRptCompareIncExpFm::BuildTemplate()
{
    const Qt::Alignment centre = Qt::AlignCenter;
    BuildPageHead({{"mhPerson", 24, 150, 105, QStringLiteral("收支类目"), centre},
                   {"mhCategory", 129, 150, 248, QStringLiteral("[Getbegin()]"), centre},
                   {"mhAmount", 378, 150, 244, QStringLiteral("[Getend()]"), centre},
                   {"Memo6", 624, 150, 105, QStringLiteral("差额"), centre}});
    constexpr double top = 252;
    rpt::Band &data = Report.AddBand(rpt::BandKind::MasterData, DataBand, 24);
    // The memos start empty and are filled row by row through SetRowCell, which finds them by
    // name. Heights are on the same scale as top: LineBg at 275 lies 23 below it, inside the
    // band's 24.
    AddTemplateMemo(data, top, QStringLiteral("mdbg"), 24, 252, 710, 22, QString(), QStringLiteral("4"));
    AddTemplateMemo(data, top, QStringLiteral("md1"), 26, 253, 110, 19, QString());
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    AddTemplateMemo(data, top, QStringLiteral("md2"), 135, 253, 205, 19, QString()).Style.Align = right;
    AddTemplateMemo(data, top, QStringLiteral("md3"), 377, 253, 225, 19, QString()).Style.Align = right;
    AddTemplateMemo(data, top, QStringLiteral("md4"), 603, 253, 118, 19, QString()).Style.Align = right;
    AddTemplateLine(data, top, QStringLiteral("LineBg"), 24, 275, 710);
}

int TRptCompareIncExpFm::BuildReport()
{
    TCategoryReportFm::BuildReport();
    const std::vector<TReportEntry> entries = ReportEntries();
    // Asked straight after the read, because an empty list alone does not tell a range without
    // entries from a read that ended without its rows. In the second case no page is laid out.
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

void TRptCompareIncExpFm::AmountRow(const QString &label, const QString &tag, const TReportEntry &sums,
                                    const QString &background, bool line)
{
    SetRowCell(QStringLiteral("md1"), tag, label);
    SetRowCell(QStringLiteral("md2"), tag, amountText(sums.First));
    SetRowCell(QStringLiteral("md3"), tag, amountText(sums.Second));
    // First minus second, so 1200 against 1500 prints -300.0000.
    SetRowCell(QStringLiteral("md4"), tag, amountText(sums.First - sums.Second));
    SetRowCell(QStringLiteral("mdbg"), tag, background);
    ShowRow(line);
}

void TRptCompareIncExpFm::ReportManualBuild(const std::vector<TReportEntry> &entries)
{
    SetHasData(!entries.empty());
    QString kind;
    // The comma closes the field, so kind "1" cannot match a key whose first field is "10". It
    // also makes the first prefix differ from the empty kind, which opens the first heading.
    const auto kindPrefix = [&](size_t i) { return Layout.Field(entries[i].Key, 1) + QLatin1Char(','); };
    for (size_t i = 0; i < entries.size(); ++i) {
        const TReportEntry &entry = entries[i];
        if (kindPrefix(i) != kind) {
            // The kind has changed, so the previous one is summed first, by the prefix of the
            // entry before and up to i. The first entry has no kind before it to close.
            if (i > 0)
                AmountRow(QStringLiteral("小计"), QStringLiteral("5"), SumEntries(entries, kindPrefix(i - 1), i), QString(), true);
            SetRowCell(QStringLiteral("md1"), QStringLiteral("5"),
                       Layout.Field(entry.Key, 1) == QLatin1String("1") ? QStringLiteral("收入") : QStringLiteral("支出"));
            for (const char *memo : {"md2", "md3", "md4"})
                SetRowCell(QLatin1String(memo), QStringLiteral("5"), QString());
            SetRowCell(QStringLiteral("mdbg"), QStringLiteral("5"), TenSpaces);
            ShowRow(false);
            kind = kindPrefix(i);
        }
        AmountRow(FourSpaces + Layout.Field(entry.Key, 4), QStringLiteral("4"), entry, TenSpaces, false);
        const bool last = i + 1 == entries.size();
        // A parent's sum follows its last sub-entry: at the end of the list, or when the next
        // entry is no sub-entry or belongs to another parent. With A, A1, A2, B the row comes
        // after A2, not after A1.
        if (i > 0 && Layout.IsSub(entry.Key)
            && (last || !Layout.IsSub(entries[i + 1].Key) || Layout.ParentPrefix(entries[i + 1].Key) != Layout.ParentPrefix(entry.Key))) {
            const QString prefix = Layout.ParentPrefix(entry.Key);
            // The first key with this prefix is the parent's own, as parents stand before their
            // sub-entries, so the sum row carries the parent's name.
            const auto head = std::find_if(entries.begin(), entries.end(), [&](const TReportEntry &e) { return e.Key.startsWith(prefix); });
            AmountRow(FourSpaces + Layout.Field(head->Key, 4) + QStringLiteral("合计"), QStringLiteral("5"),
                      SumEntries(entries, prefix, i), QString(), true);
        }
    }
    // Without entries, size() - 1 below would wrap round and index far outside the list.
    if (entries.empty())
        return;
    // The last kind has no change of kind after it to print its sum, so that is done here.
    AmountRow(QStringLiteral("小计"), QStringLiteral("5"), SumEntries(entries, kindPrefix(entries.size() - 1), entries.size()),
              QString(), true);
    AmountRow(QStringLiteral("总计"), QStringLiteral("6"), SumEntries(entries, QString(), entries.size()), QString(), true);
}

// ---- the chart ----

int TRptCompareIncExpFm::BuildChart()
{
    TCategoryReportFm::BuildChart();
    QChart &chart = *pnlBar->Chart;
    chart.removeAllSeries();
    // removeAxis hands the axis back to the caller, hence the delete; without it each rebuild
    // would leave axes behind. The loop runs over the list axes() returned, not over the chart's
    // own.
    for (QAbstractAxis *axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    auto *first = new QBarSet(RangeText(Options.BeginDate, Options.EndDate));
    first->setColor(Qt::blue);
    auto *second = new QBarSet(RangeText(Options.BeginDate2, Options.EndDate2));
    second->setColor(QColor(0, 255, 0));
    for (QBarSet *set : {first, second})
        set->setLabelColor(Qt::black);
    QStringList names;
    // Both start at 0, so the zero line stays in range even when all amounts have the same sign.
    double low = 0, high = 0;
    const std::vector<TReportEntry> entries = CompareEntries();
    EndIfUnread();
    // Each entry adds one name and one value to both sets, which keeps every pair of bars over its
    // own category.
    for (const TReportEntry &entry : entries) {
        names << chartkit::ChartText(Layout.Field(entry.Key, 4).trimmed());
        const double a = Currency::fromRaw(entry.First).toDouble(), b = Currency::fromRaw(entry.Second).toDouble();
        first->append(a);
        second->append(b);
        low = std::min({low, a, b});
        high = std::max({high, a, b});
    }
    auto *series = new QBarSeries;
    // Ownership passes along: the series takes the sets, and the chart takes the series and the
    // axes, so removeAllSeries frees the bars at the next build.
    series->append(first);
    series->append(second);
    series->setLabelsVisible(true);
    series->setLabelsAngle(-90);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart.addSeries(series);
    auto *axis = new QBarCategoryAxis;
    axis->append(names);
    chart.addAxis(axis, Qt::AlignBottom);
    // An axis can be attached only once both it and the series belong to the chart.
    series->attachAxis(axis);
    auto *values = new QValueAxis;
    // Leaves 30 percent beyond the longest bar: a high of 1000 gives 1300, a low of -200 gives
    // -260. With no positive amount the top is 1, so the range never shrinks to nothing.
    // applyNiceNumbers works on the range already set and so must follow.
    values->setRange(low < 0 ? low * 1.3 : 0, high > 0 ? high * 1.3 : 1);
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%.0f"));
    chart.addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    return 0;
}
