/*
 * Supplies what category pages with date ranges share: the range controls, the page head and the
 * printing of rows. A range is built by MakeRange inside a panel from RangePanel; afterwards a
 * chosen section goes through TakeSection and typed dates through TakeDates, which both write the
 * caller's index and dates. For printing, BuildPageHead clears the report and sets up its head,
 * SetRowCell fills the memos of the data band, and ShowRow prints that band with whatever the
 * memos hold at that moment.
 */
#include "reports/CategoryReportForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/fqDatetimePicker.h"
#include "model/DicTableUT.h"
#include "reports/ReportPageParts.h"
#include "store/BusiSetting.h"

const QString TCategoryReportFm::DataBand = QStringLiteral("mdData");

TCategoryReportFm::TCategoryReportFm(QWidget *parent)
    : TReportFormFm(parent)
{
    // The call goes through the virtual TemplateFunction, so a derived page can answer more names
    // and hand the rest to this class.
    Report.UserFunction = [this](const QString &name, QString &value) { return TemplateFunction(name, value); };
}

bool TCategoryReportFm::TemplateFunction(const QString &name, QString &value)
{
    if (name.compare(QLatin1String("GetInfo()"), Qt::CaseInsensitive) != 0)
        return false;
    value = CurrencyNote();
    return true;
}

QDate TCategoryReportFm::SameDayLastYear(const QDate &day)
{
    // 29 February 2024 has no counterpart in 2023, and QDate(2023, 2, 29) would be an invalid
    // date.
    if (day.month() == 2 && day.day() == 29)
        return QDate(day.year() - 1, 2, 28);
    return QDate(day.year() - 1, day.month(), day.day());
}

void TCategoryReportFm::ShowDates(const TRangeControls &range, const QDate &begin, const QDate &end)
{
    for (auto [picker, date] : {std::pair{range.Begin, begin}, std::pair{range.End, end}}) {
        // Blocked signals keep a date set by the program from looking like a typed one; a handler
        // leading to TakeDates would switch the section to 11.
        picker->blockSignals(true);
        picker->SetDate(date);
        picker->blockSignals(false);
    }
}

void TCategoryReportFm::SetDateSectionPickers(int index, const TRangeControls &range)
{
    if (index == 11 || index == 13)
        return;
    QDate begin, end;
    GetDateSectionRange(index, begin, end);
    ShowDates(range, begin, end);
}

void TCategoryReportFm::SetCategoryDefaults(int reportKind)
{
    Options.ReportKind = reportKind;
    Options.ListChild = true;
    Options.AcctSetString.clear();
    Options.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
    Options.AcctTypeSet = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 10);
    Options.CategorySetStr.clear();
    Options.DateSectIndex = 1;
    Options.ObjectKind = 1;
    Options.EnableGroupByPerson = true;
    Options.EnableListDetail = false;
    Options.EnableListChild = true;
}

void TCategoryReportFm::TakeSection(const TRangeControls &range, int &index, QDate &begin, QDate &end)
{
    index = range.Section->currentIndex();
    // The pickers are set before they are read, so the dates returned are the ones on display; for
    // sections 11 and 13 those are the dates already there.
    SetDateSectionPickers(index, range);
    begin = range.Begin->date();
    end = range.End->date();
}

void TCategoryReportFm::TakeDates(const TRangeControls &range, int &index, QDate &begin, QDate &end)
{
    // A date whose text is no date is not taken: the range keeps the one before.
    if (range.Begin->date().isValid())
        begin = range.Begin->date();
    if (range.End->date().isValid())
        end = range.End->date();
    // Setting the combo can run its change handler at once. By then the index is 11, and
    // SetDateSectionPickers leaves the pickers alone for 11, so the typed dates are not
    // overwritten.
    index = 11;
    range.Section->setCurrentIndex(11);
}

void TCategoryReportFm::FramePanel(QWidget *panel)
{
    // The "#name" selector limits the border to the panel itself, without its child widgets, so
    // the panel needs its object name before this call.
    if (panel)
        panel->setStyleSheet(QStringLiteral("#%1{border:1px solid %2}")
                                 .arg(panel->objectName(), ToQColor(SchemeColor(scChartHeader)).name()));
}

QWidget *TCategoryReportFm::RangePanel(const QString &name)
{
    auto *panel = new QWidget(PnSimpleCustom);
    panel->setObjectName(name);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    AddQuickControl(PnSimpleCustom, panel);
    return panel;
}

QString TCategoryReportFm::CategoryName(int id)
{
    return DicTableList() ? DicPlainText(DicTableList()->GetCategoryDicTable().GetText(id)) : QString();
}

// The parent needs a box layout beforehand, as RangePanel gives it, for the row to be placed.
// Labels 0 to 2 stand before the combo, the begin picker and the end picker, label 3 after the
// last; a missing or empty one takes no space.
TRangeControls TCategoryReportFm::MakeRange(QWidget *parent, const QStringList &names, const QStringList &labels)
{
    TRangeControls range;
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    const auto label = [&](int i) {
        if (i < labels.size() && !labels[i].isEmpty())
            row->addWidget(new QLabel(labels[i], parent));
    };
    range.Section = new QComboBox(parent);
    range.Section->setObjectName(names.value(0));
    range.Section->addItems(DateSectionNames());
    range.Begin = new TLBDatetimePicker(parent);
    range.Begin->setObjectName(names.value(1));
    range.End = new TLBDatetimePicker(parent);
    range.End->setObjectName(names.value(2));
    for (TLBDatetimePicker *picker : {range.Begin, range.End})
        picker->setMinimumWidth(picker->fontMetrics().horizontalAdvance(QStringLiteral("2000-00-00")) + 40);
    label(0);
    row->addWidget(range.Section);
    label(1);
    row->addWidget(range.Begin);
    label(2);
    row->addWidget(range.End);
    label(3);
    row->addStretch();
    if (auto *box = qobject_cast<QBoxLayout *>(parent->layout()))
        box->addLayout(row);
    return range;
}

QString TCategoryReportFm::CurrencyNote()
{
    // Without settings the base currency is taken as 1. The dictionary's name comes first, the
    // settings' own name when that is empty.
    const int base = BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1;
    QString name = DicTableList() ? DicPlainText(DicTableList()->GetTransObjectDicTable().Currencies.GetText(base)) : QString();
    if (name.isEmpty() && BusiSetting())
        name = BusiSetting()->BaseCurrencyName();
    return QStringLiteral("【所有外币都折算成系统本币(") + name + QStringLiteral(")】");
}

void TCategoryReportFm::BuildPageHead(const std::vector<THead> &heads)
{
    // Bands from an earlier layout go first, so the head can be built again for each report.
    Report.ClearBands();
    Report.Margin = 0;
    Report.SetLandscape(false);
    // The band is 172 high and the framed row runs from 148 to 171, so a column head, 18 high,
    // stays inside the frame with Y from 148 to 153.
    rpt::Band &head = Report.AddBand(rpt::BandKind::PageHeader, QStringLiteral("PHBand"), 68 + 104);
    AddTemplateMemo(head, 0, QStringLiteral("Memo1"), 24, 105, 710, 45, QString(), QStringLiteral("2"));
    AddTemplateMemo(head, 0, QStringLiteral("Memo27"), 24, 148, 710, 23, QString(), QStringLiteral("3")).Style.Frame = true;
    rpt::Memo &title = AddTemplateMemo(head, 0, QStringLiteral("mTitle"), 24, 80, 710, 26, QStringLiteral("[Rptitle]"),
                                       QStringLiteral("1"));
    title.Style.PointSize = 16;
    title.Style.Bold = true;
    title.Style.Align = Qt::AlignCenter;
    AddTemplateMemo(head, 0, QStringLiteral("Memo2"), 591, 107, 141, 18, QStringLiteral("第[PAGE#]页"), QStringLiteral("2"))
        .Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    AddTemplateMemo(head, 0, QStringLiteral("Memo3"), 24, 128, 156, 18, QStringLiteral("制表日期[DATE]"), QStringLiteral("2"));
    AddTemplateMemo(head, 0, QStringLiteral("Memo4"), 504, 128, 228, 18, QStringLiteral("[RpDateArea]"), QStringLiteral("2"))
        .Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    AddTemplateMemo(head, 0, QStringLiteral("Memo5"), 218, 130, 289, 13, QStringLiteral("[GetInfo()]")).Style.PointSize = 8;
    for (const THead &h : heads) {
        rpt::Memo &memo = AddTemplateMemo(head, 0, QLatin1String(h.Name), h.X, h.Y, h.W, 18, h.Text, QStringLiteral("3"));
        memo.Style.Align = h.Align;
        memo.Style.Bold = true;
    }
    // The bottom margin of every page.
    Report.AddBand(rpt::BandKind::PageFooter, QStringLiteral("pfMargin"), 40);
}

// The data band must exist by now; a memo it does not have is skipped.
void TCategoryReportFm::SetRowCell(const QString &memoName, const QString &tag, const QString &text)
{
    rpt::Memo *memo = Report.FindBand(DataBand)->FindMemo(memoName);
    if (!memo)
        return;
    memo->Tag = tag;
    memo->Text = text;
    // md1 and mdbg keep their text even when it reads as a number. In the other memos "1234.5"
    // becomes "1,234.50", while text that is no plain number, such as "1,234.50", stays as given.
    const bool amount = memoName != QLatin1String("md1") && memoName != QLatin1String("mdbg");
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    if (amount && isNumber)
        memo->Text = FormatThousands(value);
    memo->Visible = memoName == QLatin1String("mdbg") || !text.trimmed().isEmpty();
}

void TCategoryReportFm::ShowRow(bool line)
{
    if (Report.SpaceLeft() <= 30)
        Report.NewPageNow();
    rpt::Memo *lineBg = Report.FindBand(DataBand)->FindMemo(QStringLiteral("LineBg"));
    // The memo belongs to the band and is used again for every row, so it is hidden after
    // printing; otherwise the line would carry over to the next row.
    lineBg->Visible = line;
    Report.ShowBand(DataBand);
    lineBg->Visible = false;
}

void TCategoryReportFm::FormatMemo(rpt::Memo &memo, const TReportFontEX &style, QString &text)
{
    // The base class formats first, since the sign is judged on the finished text. "-1,234.50"
    // loses its commas for the test, goes to ExportText whole and prints as "1,234.50"; "-0.00" is
    // not below 0 and stays unchanged.
    TReportFormFm::FormatMemo(memo, style, text);
    bool isNumber = false;
    const double value = QString(text).remove(QLatin1Char(',')).toDouble(&isNumber);
    if (isNumber && value < 0) {
        // Red shows the sign on the page; the exports keep it, where colour may not reach.
        memo.ExportText = text;
        text = FormatThousands(-value);
    }
}
