#include "reports/RptAcctCapitalDetail.h"

#include <QCheckBox>
#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <cmath>

#include "model/DicTableUT.h"
#include "model/PriceMemory.h"
#include "model/Statistic.h"
#include "reports/IncExpItems.h"
#include "reports/ReportDateBar.h"
#include "reports/ReportPreview.h"
#include "reports/ReportRead.h"
#include "store/BaseObject.h"
#include "store/BusiSetting.h"
#include "store/Book.h"
#include "store/MessageBox.h"
#include "store/DateTime.h"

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
                            "from (%2) as w group by %3")
                 .arg(columns, s.Text, keys);
    return s;
}

// The report's order, where it is not the statement's own (per account kind and account, each
// account's lines by date and transaction): outflows before inflows (流出 before 流入 in the code
// page's order) and then per account kind, or, without ListDetail, per account kind and account;
// within these the lines in the statement's order and the sums by their keys. Empty for the
// statement's own, which a further sort would only repeat.
QString reportOrder(const TReportSet &o)
{
    if (o.ListDetail && o.GroupByAcct)
        return {};
    const QString within = o.ListDetail ? QStringLiteral("AcctID, TransDate, TransID, TransObjectID")
                           : o.GroupByAcct ? QStringLiteral("AcctID, TransName, TransObjectID, TransType, AcctCurrType, AcctTypeName, Cashflow")
                                           : QStringLiteral("TransName, TransObjectID, TransType, AcctCurrType, Cashflow");
    return QStringLiteral(" order by ") + (o.GroupByAcct ? QStringLiteral("AcctType, ") : QStringLiteral("Amount >= 0, AcctType, ")) + within;
}

QString currencyName(int id)
{
    return DicPlainText(GetCurrencyName(id));
}

// The names of the transaction kinds by their number.
QHash<int, QString> kindNames()
{
    QHash<int, QString> names;
    TLbQuery q;
    if (q.OpenSQL(QStringLiteral("select ID, Name from TBTransType")))
        for (; !q.Eof(); q.Next())
            names.insert(q.Fields(0)->AsInteger(), q.Fields(1)->AsString());
    return names;
}

// An amount at a price, as ConvertAmount converts it.
Currency atPrice(Currency amount, long double price)
{
    return Currency::fromRaw(int64_t(std::nearbyintl(price * amount.raw())));
}

// The prices the rows are converted at, gathered on the window's thread before the read and only
// read by the read's thread: every currency in every other (the lines' currencies, the accounts'
// and the base currency are all of them), from the price cache and the dictionary in memory, so
// that a book another program holds keeps nothing from being gathered.
class TCapitalPrices
{
public:
    TCapitalPrices()
    {
        TDicTableList *dics = DicTableList();
        const TPriceMemory *prices = PriceMemory();
        if (!dics || !prices)
            return;
        const TDicTable &currencies = dics->GetTransObjectDicTable().Currencies;
        for (int i = 0; i < currencies.GetCount(); ++i)
            for (int j = 0; j < currencies.GetCount(); ++j) {
                const int from = currencies.GetItem(i).ID, to = currencies.GetItem(j).ID;
                m_prices.insert(pair(from, to), prices->GetPrice(from, to));
            }
    }

    // At par where no price was gathered, as the price cache has it.
    long double operator()(int from, int to) const { return m_prices.value(pair(from, to), 1.0L); }

private:
    static qint64 pair(int from, int to) { return (qint64(from) << 32) | quint32(to); }
    QHash<qint64, long double> m_prices;
};

// The rows as the read's thread takes them, in the report's order: each line in its account's
// currency, the band scripts' sums (each group's flows in the account's currency up to each row,
// the totals in the base currency) and the ids to name, every row then written to the table's file.
class TCapitalRowTaker
{
public:
    TCapitalRowTaker(TCapitalTable &table, bool byAcct, int base) : m_table(table), m_byAcct(byAcct), m_base(base) {}

    void Take(const qint64 *v)
    {
        TCapitalRow row;
        row.AcctID = int(v[0]);
        row.TransObjectID = int(v[1]);
        row.Day = v[2];
        row.Amount = Currency::fromRaw(v[3]);
        row.TransType = int(v[4]);
        row.AcctType = int(v[5]);
        row.AcctCurrType = int(v[6]);
        row.CategoryID = int(v[7]);
        row.AcctLocalAmount = atPrice(row.Amount, m_prices(row.TransObjectID, row.AcctCurrType));
        const bool in = row.Inflow();
        (in ? m_table.InAll : m_table.OutAll) += atPrice(in ? row.Amount : -row.Amount, m_prices(row.TransObjectID, m_base));
        const bool groupGoesOn = !m_table.Rows.empty() && !(m_byAcct && row.AcctID != m_last.AcctID);
        row.GroupIn = (groupGoesOn ? m_last.GroupIn : Currency()) + (in ? row.AcctLocalAmount : Currency());
        row.GroupOut = (groupGoesOn ? m_last.GroupOut : Currency()) - (in ? Currency() : row.AcctLocalAmount);
        Note(Accts, m_last.AcctID, row.AcctID);
        Note(Categories, m_last.CategoryID, row.CategoryID);
        Note(Currencies, m_last.TransObjectID, row.TransObjectID);
        Note(Currencies, m_last.AcctCurrType, row.AcctCurrType);
        m_table.Rows.Append(row);
        m_last = row;
    }

    // The ids the rows print names of.
    QSet<int> Accts, Categories, Currencies;

private:
    void Note(QSet<int> &ids, int last, int id)
    {
        if (id != last || m_table.Rows.empty())
            ids.insert(id);
    }

    TCapitalTable &m_table;
    const TCapitalPrices m_prices;
    const bool m_byAcct;
    const int m_base;
    TCapitalRow m_last;
};

// The names of the ids the rows print, looked up once each.
void nameRows(TCapitalTable &table, const TCapitalRowTaker &taken)
{
    TDicTableList *dics = DicTableList();
    const auto acct = [dics](int id) { return dics ? DicPlainText(dics->GetAcctDicTable().GetText(id)) : QString(); };
    const auto category = [dics](int id) { return dics ? DicPlainText(dics->GetCategoryDicTable().GetText(id)) : QString(); };
    for (int id : taken.Accts)
        table.AcctNames.insert(id, acct(id));
    for (int id : taken.Categories)
        table.CategoryNames.insert(id, category(id));
    for (int id : taken.Currencies)
        table.CurrencyNames.insert(id, currencyName(id));
    table.KindNames = kindNames();
}

// A field of a row as the template reads it.
bool capitalField(const TCapitalTable &table, bool detail, int i, const QString &field, QString &value)
{
    const TCapitalRow &row = table.Rows[size_t(i)];
    const auto text = [](Currency amount) { return FormatReportNumber(2, true, amount.toDouble()); };
    const auto is = [&field](const char *name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("AcctID"))
        value = QString::number(row.AcctID);
    else if (is("AcctName"))
        value = table.AcctNames.value(row.AcctID);
    else if (is("ActName"))
        value = table.KindNames.value(row.TransType);
    else if (is("CategoryNames"))
        value = detail ? table.CategoryNames.value(row.CategoryID) : QString();
    else if (is("TransDatev"))
        value = detail ? QDate::fromJulianDay(row.Day).toString(QStringLiteral("yyyy-MM-dd")) : QString();
    else if (is("InAmount"))
        value = row.Inflow() ? text(row.Amount) : QString();
    else if (is("OutAmount"))
        value = row.Inflow() ? QString() : text(-row.Amount);
    else if (is("ObjName"))
        value = table.CurrencyNames.value(row.TransObjectID);
    else if (is("AcctCurrName"))
        value = table.CurrencyNames.value(row.AcctCurrType);
    else if (is("GroupIn"))
        value = text(row.GroupIn);
    else if (is("GroupOut"))
        value = text(row.GroupOut);
    else
        return false;
    return true;
}

} // namespace

std::shared_ptr<TCapitalTable> ReadCapitalTable(const TReportSet &o, QString &error)
{
    error.clear();
    if (!Book() || !Book()->IsOpen())
        return nullptr;
    const TSqlStatement s = capitalStatement(o);
    // Numbers only, read row by row in the report's order: the day as a julian day.
    const QString sql = QStringLiteral("select AcctID, TransObjectID, cast(julianday(TransDate) + 0.5 as integer), Amount, TransType, "
                                       "AcctType, AcctCurrType, CategoryID from (%1)%2")
                            .arg(s.Text, reportOrder(o));
    auto table = std::make_shared<TCapitalTable>();
    TCapitalRowTaker taker(*table, o.GroupByAcct, BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1);
    TReportRead read(Book()->BookFile, sql, s.Params, 8, [&taker](const qint64 *v) { taker.Take(v); });
    if (!read.WaitShowingProgress(QStringLiteral("准备报表数据..."))) {
        if (!read.Aborted())
            error = read.Error();
        return nullptr;
    }
    if (!table->Rows.Finish()) {
        error = table->Rows.Error();
        return nullptr;
    }
    nameRows(*table, taker);
    return table;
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
    for (rpt::Band *band : {&head, &group, &data, &footer, &summary})
        for (rpt::Memo &memo : band->Memos)
            if (memo.Name != QLatin1String("mTitle"))
                memo.Style.PointSize = BodyPointSize;
}

int TRptAcctCapitalDetailFm::BuildReport()
{
    TReportFormFm::BuildReport();
    SetStandardVariables();
    // The former build's rows go before the lines are read again.
    m_table = std::make_shared<TCapitalTable>();
    Report.DropPages();
    QString error;
    const std::shared_ptr<const TCapitalTable> table = ReadCapitalTable(Options, error);
    if (!table) {
        // Stopped by the user: nothing shown and nothing said; a failed read says why, once.
        SetHasData(false);
        SetBuildStopped(true);
        if (!error.isEmpty())
            ShowMsgBox(error);
        return 0;
    }
    m_table = table;
    const bool byAcct = Options.GroupByAcct, detail = Options.ListDetail;
    Report.SetVariable(QStringLiteral("GroupByAcct"), byAcct ? QStringLiteral("True") : QStringLiteral("False"));
    Report.SetVariable(QStringLiteral("Listchild"), detail ? QStringLiteral("True") : QStringLiteral("False"));
    Report.SetVariable(QStringLiteral("InAll"), FormatReportNumber(2, true, table->InAll.toDouble()));
    Report.SetVariable(QStringLiteral("OutAll"), FormatReportNumber(2, true, table->OutAll.toDouble()));

    Report.FindBand(QStringLiteral("GroupHeader1"))->Condition = byAcct ? QStringLiteral("[AcctID]") : QString();
    for (const char *band : {"GroupHeader1", "GroupFooter1"})
        Report.FindBand(QLatin1String(band))->Visible = byAcct;
    Report.FindBand(QStringLiteral("PageHeader1"))->FindMemo(QStringLiteral("mhAcct"))->Visible = byAcct;
    for (const char *memo : {"mhCategory", "mhDate"})
        Report.FindBand(QStringLiteral("PageHeader1"))->FindMemo(QLatin1String(memo))->Visible = detail;
    for (const char *memo : {"mCategoryName", "mTransDate"})
        Report.FindBand(QStringLiteral("MasterData1"))->FindMemo(QLatin1String(memo))->Visible = detail;

    SetHasData(!table->Rows.empty());
    // Laid out page by page: the sums are in the rows, so a page reads the same each time.
    Report.LayOutFromRows(int(table->Rows.size()), [table, detail](int i, const QString &field, QString &value) {
        return capitalField(*table, detail, i, field, value);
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
    QScrollBar *across = ReportView->View()->horizontalScrollBar();
    across->setValue(across->maximum() / 2);
}
