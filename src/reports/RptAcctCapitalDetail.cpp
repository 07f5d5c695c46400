#include "reports/RptAcctCapitalDetail.h"

#include <QCheckBox>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <algorithm>

#include "model/DicTableUT.h"
#include "model/Statistic.h"
#include "reports/IncExpItems.h"
#include "reports/ReportDateBar.h"
#include "reports/ReportPreview.h"
#include "store/BaseObject.h"
#include "store/DateTime.h"
#include "store/GbkText.h"

namespace {

// The template's 宋体 10: the substitute font's digits are wider, at 9 points they take 宋体's room.
constexpr double BodyPointSize = 9;

const QString Inflow = QStringLiteral("流入");
const QString Outflow = QStringLiteral("流出");

// The statistics' statement with the direction of each line, summed per kind of transaction,
// currency and direction (and account) without ListDetail.
TSqlStatement capitalStatement(const TReportSet &o)
{
    TStatistic statistic;
    TSqlStatement s = statistic.GetAcctCapitalSQL(o);
    s.Text = QStringLiteral("select z.*, iif(z.Amount>=0, '%1', '%2') as Cashflow from (%3) as z").arg(Inflow, Outflow, s.Text);
    if (o.ListDetail)
        return s;
    const QString keys = o.GroupByAcct
        ? QStringLiteral("AcctID, TransName, TransObjectID, TransType, AcctCurrType, AcctType, AcctTypeName, Cashflow")
        : QStringLiteral("TransName, TransObjectID, TransType, AcctCurrType, Cashflow");
    const QString columns = o.GroupByAcct ? keys : keys + QStringLiteral(", 0 as AcctID, 0 as AcctType, '' as AcctTypeName");
    s.Text = QStringLiteral("select %1, sum(Amount) as Amount, max(CategoryID) as CategoryID, max(TransDate) as TransDate "
                            "from (%2) as w group by %3 order by %3")
                 .arg(columns, s.Text, keys);
    return s;
}

QString currencyName(int id)
{
    return DicPlainText(GetCurrencyName(id));
}

} // namespace

std::vector<TCapitalRow> ReadCapitalRows(const TReportSet &o)
{
    std::vector<TCapitalRow> rows;
    const TSqlStatement s = capitalStatement(o);
    TLbQuery q;
    if (!q.OpenSQL(s.Text, s.Params))
        return rows;
    TDicTableList *dics = DicTableList();
    TQueryFields field(q);
    for (; !q.Eof(); q.Next()) {
        TCapitalRow row;
        row.AcctID = field("AcctID")->AsInteger();
        row.TransObjectID = field("TransObjectID")->AsInteger();
        row.TransDate = DateTimeToDate(field("TransDate")->AsDateTime());
        row.Amount = field("Amount")->AsCurrency();
        row.TransType = field("TransType")->AsInteger();
        row.AcctType = field("AcctType")->AsInteger();
        row.AcctCurrType = field("AcctCurrType")->AsInteger();
        row.AcctTypeName = field("AcctTypeName")->AsString();
        row.TransName = field("TransName")->AsString();
        row.CategoryID = field("CategoryID")->AsInteger();
        row.Cashflow = field("Cashflow")->AsString();
        row.AcctLocalAmount = ConvertAmount(row.Amount, row.TransObjectID, row.AcctCurrType);
        row.AcctName = dics ? DicPlainText(dics->GetAcctDicTable().GetText(row.AcctID)) : QString();
        row.ObjName = currencyName(row.TransObjectID);
        row.ActName = row.TransName;
        row.AcctCurrName = currencyName(row.AcctCurrType);
        row.CategoryName = dics ? DicPlainText(dics->GetCategoryDicTable().GetText(row.CategoryID)) : QString();
        rows.push_back(std::move(row));
    }
    const bool byAcct = o.GroupByAcct;
    std::stable_sort(rows.begin(), rows.end(), [byAcct](const TCapitalRow &a, const TCapitalRow &b) {
        if (byAcct)
            return a.AcctType != b.AcctType ? a.AcctType < b.AcctType : a.AcctID < b.AcctID;
        const int c = gbk::compare(a.Cashflow, b.Cashflow);
        return c != 0 ? c < 0 : a.AcctType < b.AcctType;
    });
    return rows;
}

// ---- the page ----

TRptAcctCapitalDetailFm::TRptAcctCapitalDetailFm(QWidget *parent) : TReportFormFm(parent)
{
    setWindowTitle(QStringLiteral("资金流量"));
    FormCreate();
    BuildTemplate();
    auto *quick = new QWidget(PnSimpleCustom);
    auto *row = new QHBoxLayout(quick);
    row->setContentsMargins(0, 0, 0, 0);
    DateBar = new TReportDateBar(Options, quick);
    row->addWidget(DateBar);
    row->addSpacing(12);
    AcctGroupCk = QuickOptionBox(quick, "AcctGroupCk", QStringLiteral("按账户分组"), Options, &TReportSet::GroupByAcct);
    RzCBListChild = QuickOptionBox(quick, "RzCBListChild", QStringLiteral("列明细"), Options, &TReportSet::ListDetail);
    row->addWidget(AcctGroupCk);
    row->addWidget(RzCBListChild);
    static_cast<QHBoxLayout *>(PnSimpleCustom->layout())->insertWidget(0, quick);
    Report.UserFunction = [](const QString &call, QString &value) {
        // GetString(amount) and GetLocalQuant(amount, object) of the template's scripts.
        const int open = call.indexOf(QLatin1Char('('));
        if (open <= 0 || !call.endsWith(QLatin1Char(')')))
            return false;
        const QString name = call.left(open).trimmed();
        const QStringList args = call.mid(open + 1, call.size() - open - 2).split(QLatin1Char(','));
        Currency amount;
        Currency::tryParse(args.value(0).trimmed(), amount);
        if (name.compare(QLatin1String("GetString"), Qt::CaseInsensitive) == 0)
            value = FormatReportNumber(2, true, amount.toDouble());
        else if (name.compare(QLatin1String("GetLocalQuant"), Qt::CaseInsensitive) == 0)
            value = QString::number(ToLocalAmount(args.value(1).trimmed().toInt(), amount).toDouble(), 'f', 4);
        else
            return false;
        return true;
    };
}

void TRptAcctCapitalDetailFm::SetDefaultOptions()
{
    Options.ReportKind = 3;
    SetDefaultScopes(Options, QStringLiteral("1,2,3,4,8,9,10,12"));
    Options.DateSectIndex = 0;
    Options.GroupByAcct = true;
    Options.GroupByObj = Options.GroupByCategory = Options.GroupByPerson = false;
    Options.ListDetail = Options.ListChild = true;
    Options.EnableGroupByAcct = Options.ShowCategoryRange = true;
    Options.EnableGroupByObj = Options.EnableGroupByCategory = Options.EnableGroupByPerson = Options.ShowDateGroupKind = false;
    Options.SortByDate = Options.SortBySum = Options.EnableListDetail = Options.EnableListChild = false;
}

void TRptAcctCapitalDetailFm::GetPageTitle(QString &title)
{
    title = QStringLiteral("资金流量表");
    lbRPTCaption->setText(title);
}

namespace {

rpt::Memo &amountMemo(rpt::Band &band, const char *name, double x, const QString &text, const QString &tag)
{
    rpt::Memo &memo = band.AddMemo(QLatin1String(name), QRectF(x, 0, 100, 22), text, tag);
    memo.Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    return memo;
}

// A row's background, full width, with a rule when asked.
void rowBackground(rpt::Band &band, const char *name, const QString &tag, double width, bool rule)
{
    band.AddMemo(QLatin1String(name), QRectF(0, 0, width, band.Height), QString(), tag).Style.Frame = rule;
}

} // namespace

void TRptAcctCapitalDetailFm::BuildTemplate()
{
    constexpr double Width = 710;
    Report.ClearBands();
    // The title heads every page, above the page's head rows.
    rpt::Band &head = Report.AddBand(rpt::BandKind::PageHeader, QStringLiteral("PageHeader1"), 90);
    rpt::Memo &caption = head.AddMemo(QStringLiteral("mTitle"), QRectF(0, 0, Width, 32), QStringLiteral("[Rptitle]"), QStringLiteral("1"));
    caption.Style.PointSize = 16;
    caption.Style.Bold = true;
    caption.Style.Align = Qt::AlignCenter;
    head.AddMemo(QStringLiteral("mPageBg"), QRectF(0, 36, Width, 20), QString(), QStringLiteral("2"));
    head.AddMemo(QStringLiteral("mDate"), QRectF(0, 36, 220, 20), QStringLiteral("制表日期：[DATE]"), QStringLiteral("2"));
    head.AddMemo(QStringLiteral("mArea"), QRectF(230, 36, 360, 20), QStringLiteral("[RpDateArea]"), QStringLiteral("2")).Style.Align =
        Qt::AlignRight | Qt::AlignVCenter;
    head.AddMemo(QStringLiteral("mPage"), QRectF(600, 36, Width - 600, 20), QStringLiteral("第[PAGE#]页"), QStringLiteral("2"))
        .Style.Align = Qt::AlignRight | Qt::AlignVCenter;
    head.AddMemo(QStringLiteral("mHeadBg"), QRectF(0, 62, Width, 24), QString(), QStringLiteral("3")).Style.Frame = true;
    const struct {
        const char *name;
        double x, w;
        const char *text;
    } heads[] = {{"mhAcct", 0, 120, "账户名称"},       {"mhKind", 120, 110, "交易类型"}, {"mhCategory", 230, 110, "收支类目"},
                 {"mhDate", 340, 90, "交易日期"},       {"mhIn", 430, 100, "流入金额"},   {"mhOut", 530, 100, "流出金额"},
                 {"mhCurr", 630, Width - 630, "币种"}};
    for (const auto &h : heads) {
        rpt::Memo &memo = head.AddMemo(QLatin1String(h.name), QRectF(h.x, 63, h.w, 22), QString::fromUtf8(h.text), QStringLiteral("3"));
        memo.Style.Bold = true;
        if (h.x >= 430)
            memo.Style.Align = h.x == 630 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter;
    }

    rpt::Band &group = Report.AddBand(rpt::BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 22);
    rowBackground(group, "mGroupBg", QStringLiteral("5"), Width, false);
    group.AddMemo(QStringLiteral("mAcctName"), QRectF(0, 0, 400, 22), QStringLiteral("[AcctName]"), QStringLiteral("5"));

    rpt::Band &data = Report.AddBand(rpt::BandKind::MasterData, QStringLiteral("MasterData1"), 22);
    rowBackground(data, "mDataBg", QStringLiteral("4"), Width, false);
    data.AddMemo(QStringLiteral("mActName"), QRectF(120, 0, 110, 22), QStringLiteral("[ActName]"), QStringLiteral("4"));
    data.AddMemo(QStringLiteral("mCategoryName"), QRectF(230, 0, 110, 22), QStringLiteral("[CategoryNames]"), QStringLiteral("4"));
    data.AddMemo(QStringLiteral("mTransDate"), QRectF(340, 0, 90, 22), QStringLiteral("[TransDatev]"), QStringLiteral("4"));
    amountMemo(data, "mInAmount", 430, QStringLiteral("[InAmount]"), QStringLiteral("4"));
    amountMemo(data, "mOutAmount", 530, QStringLiteral("[OutAmount]"), QStringLiteral("4"));
    data.AddMemo(QStringLiteral("mObjName"), QRectF(630, 0, Width - 630, 22), QStringLiteral("[ObjName]"), QStringLiteral("4")).Style.Align =
        Qt::AlignCenter;

    rpt::Band &footer = Report.AddBand(rpt::BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 22);
    rowBackground(footer, "mFooterBg", QStringLiteral("5"), Width, true);
    footer.AddMemo(QStringLiteral("mSubtotal"), QRectF(120, 0, 300, 22), QStringLiteral("小计（按[AcctCurrName]）"), QStringLiteral("5"));
    amountMemo(footer, "mGroupIn", 430, QStringLiteral("[GroupIn]"), QStringLiteral("5"));
    amountMemo(footer, "mGroupOut", 530, QStringLiteral("[GroupOut]"), QStringLiteral("5"));

    rpt::Band &summary = Report.AddBand(rpt::BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 24);
    rowBackground(summary, "mSummaryBg", QStringLiteral("6"), Width, true);
    summary.AddMemo(QStringLiteral("mTotal"), QRectF(0, 0, 420, 24), QStringLiteral("合计（按[LocalCurrency]）"), QStringLiteral("6"));
    amountMemo(summary, "mInAll", 430, QStringLiteral("[InAll]"), QStringLiteral("6")).Rect.setHeight(24);
    amountMemo(summary, "mOutAll", 530, QStringLiteral("[OutAll]"), QStringLiteral("6")).Rect.setHeight(24);
    for (const char *band : {"PageHeader1", "GroupHeader1", "MasterData1", "GroupFooter1", "ReportSummary1"})
        for (rpt::Memo &memo : Report.FindBand(QLatin1String(band))->Memos)
            if (memo.Name != QLatin1String("mTitle"))
                memo.Style.PointSize = BodyPointSize;
}

int TRptAcctCapitalDetailFm::BuildReport()
{
    TReportFormFm::BuildReport();
    SetStandardVariables();
    m_rows = ReadCapitalRows(Options);
    const bool byAcct = Options.GroupByAcct, detail = Options.ListDetail;
    Report.SetVariable(QStringLiteral("GroupByAcct"), byAcct ? QStringLiteral("True") : QStringLiteral("False"));
    Report.SetVariable(QStringLiteral("Listchild"), detail ? QStringLiteral("True") : QStringLiteral("False"));

    // The band scripts' sums, worked out once from the rows: each line's flow in its own currency,
    // the group's in the account's currency and the totals in the base currency.
    std::vector<Currency> groupIn(m_rows.size()), groupOut(m_rows.size());
    Currency inAll, outAll;
    size_t first = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TCapitalRow &row = m_rows[i];
        if (byAcct && i > 0 && row.AcctID != m_rows[i - 1].AcctID)
            first = i;
        const bool in = row.Amount.raw() >= 0;
        (in ? inAll : outAll) += ToLocalAmount(row.TransObjectID, in ? row.Amount : -row.Amount);
        groupIn[i] = (i > first ? groupIn[i - 1] : Currency()) + (in ? row.AcctLocalAmount : Currency());
        groupOut[i] = (i > first ? groupOut[i - 1] : Currency()) - (in ? Currency() : row.AcctLocalAmount);
    }
    const auto text = [](Currency amount) { return FormatReportNumber(2, true, amount.toDouble()); };
    Report.SetVariable(QStringLiteral("InAll"), text(inAll));
    Report.SetVariable(QStringLiteral("OutAll"), text(outAll));

    Report.FindBand(QStringLiteral("GroupHeader1"))->Condition = byAcct ? QStringLiteral("[AcctID]") : QString();
    for (const char *band : {"GroupHeader1", "GroupFooter1"})
        Report.FindBand(QLatin1String(band))->Visible = byAcct;
    Report.FindBand(QStringLiteral("PageHeader1"))->FindMemo(QStringLiteral("mhAcct"))->Visible = byAcct;
    for (const char *memo : {"mhCategory", "mhDate"})
        Report.FindBand(QStringLiteral("PageHeader1"))->FindMemo(QLatin1String(memo))->Visible = detail;
    for (const char *memo : {"mCategoryName", "mTransDate"})
        Report.FindBand(QStringLiteral("MasterData1"))->FindMemo(QLatin1String(memo))->Visible = detail;

    SetHasData(!m_rows.empty());
    Report.BuildFromRows(int(m_rows.size()), [&](int i, const QString &field, QString &value) {
        const TCapitalRow &row = m_rows[size_t(i)];
        const bool in = row.Amount.raw() >= 0;
        const auto is = [&field](const char *name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        if (is("AcctID"))
            value = QString::number(row.AcctID);
        else if (is("AcctName"))
            value = row.AcctName;
        else if (is("ActName"))
            value = row.ActName;
        else if (is("CategoryNames"))
            value = detail ? row.CategoryName : QString();
        else if (is("TransDatev"))
            value = detail ? row.TransDate.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        else if (is("InAmount"))
            value = in ? text(row.Amount) : QString();
        else if (is("OutAmount"))
            value = in ? QString() : text(-row.Amount);
        else if (is("ObjName"))
            value = row.ObjName;
        else if (is("AcctCurrName"))
            value = row.AcctCurrName;
        else if (is("GroupIn"))
            value = text(groupIn[size_t(i)]);
        else if (is("GroupOut"))
            value = text(groupOut[size_t(i)]);
        else
            return false;
        return true;
    });
    ShowPrepared();
    return 0;
}

void TRptAcctCapitalDetailFm::sbOptionClick()
{
    TReportFormFm::sbOptionClick();
    ShowQuickOption(AcctGroupCk, Options.GroupByAcct);
    ShowQuickOption(RzCBListChild, Options.ListDetail);
}

void TRptAcctCapitalDetailFm::OptionsChanged()
{
    DateBar->LoadFromOptions();
    ShowQuickOption(AcctGroupCk, Options.GroupByAcct);
    ShowQuickOption(RzCBListChild, Options.ListDetail);
}

void TRptAcctCapitalDetailFm::resizeEvent(QResizeEvent *event)
{
    TReportFormFm::resizeEvent(event);
    if (auto *view = ReportView->View()->findChild<QGraphicsView *>())
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
}
