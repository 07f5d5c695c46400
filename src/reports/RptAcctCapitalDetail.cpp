#include "reports/RptAcctCapitalDetail.h"

#include <QCheckBox>
#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "model/DicTableUT.h"
#include "model/IdCache.h"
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
                            "from (%2) as w group by %3 order by %3")
                 .arg(columns, s.Text, keys);
    return s;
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

// Each row's names, looked up once per account, category and currency.
void nameRows(TCapitalTable &table)
{
    TDicTableList *dics = DicTableList();
    const auto name = [](QHash<int, QString> &names, int id, const auto &lookUp) {
        if (!names.contains(id))
            names.insert(id, lookUp(id));
    };
    const auto acct = [dics](int id) { return dics ? DicPlainText(dics->GetAcctDicTable().GetText(id)) : QString(); };
    const auto category = [dics](int id) { return dics ? DicPlainText(dics->GetCategoryDicTable().GetText(id)) : QString(); };
    for (const TCapitalRow &row : table.Rows) {
        name(table.AcctNames, row.AcctID, acct);
        name(table.CategoryNames, row.CategoryID, category);
        name(table.CurrencyNames, row.TransObjectID, currencyName);
        name(table.CurrencyNames, row.AcctCurrType, currencyName);
    }
    table.KindNames = kindNames();
}

// The report's order: per account kind and account, or outflows before inflows (流出 before 流入
// in the code page's order), then per account kind.
void sortRows(std::deque<TCapitalRow> &rows, bool byAcct)
{
    const auto before = [byAcct](const TCapitalRow &a, const TCapitalRow &b) {
        if (byAcct)
            return a.AcctType != b.AcctType ? a.AcctType < b.AcctType : a.AcctID < b.AcctID;
        return a.Inflow() != b.Inflow() ? !a.Inflow() : a.AcctType < b.AcctType;
    };
    if (!std::is_sorted(rows.begin(), rows.end(), before))
        std::stable_sort(rows.begin(), rows.end(), before);
}

// An amount at a price, as ConvertAmount converts it.
Currency atPrice(Currency amount, long double price)
{
    return Currency::fromRaw(int64_t(std::nearbyintl(price * amount.raw())));
}

long double priceOf(int from, int to)
{
    return PriceMemory() ? PriceMemory()->GetPrice(from, to) : 1.0L;
}

// The band scripts' sums: each group's flows in the account's currency up to each row, and the
// totals in the base currency.
void sumRows(TCapitalTable &table, bool byAcct)
{
    const int base = BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1;
    TIdCache<long double> toBase([base](int object) { return priceOf(object, base); });
    std::deque<TCapitalRow> &rows = table.Rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        TCapitalRow &row = rows[i];
        const bool groupGoesOn = i > 0 && !(byAcct && row.AcctID != rows[i - 1].AcctID);
        const bool in = row.Inflow();
        (in ? table.InAll : table.OutAll) += atPrice(in ? row.Amount : -row.Amount, toBase(row.TransObjectID));
        row.GroupIn = (groupGoesOn ? rows[i - 1].GroupIn : Currency()) + (in ? row.AcctLocalAmount : Currency());
        row.GroupOut = (groupGoesOn ? rows[i - 1].GroupOut : Currency()) - (in ? Currency() : row.AcctLocalAmount);
    }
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

bool ReadCapitalTable(const TReportSet &o, TCapitalTable &table, QString &error)
{
    table = TCapitalTable();
    error.clear();
    if (!Book() || !Book()->IsOpen())
        return false;
    const TSqlStatement s = capitalStatement(o);
    // Numbers only, read row by row: the day as a julian day.
    const QString sql = QStringLiteral("select AcctID, TransObjectID, cast(julianday(TransDate) + 0.5 as integer), Amount, TransType, "
                                       "AcctType, AcctCurrType, CategoryID from (%1)")
                            .arg(s.Text);
    std::deque<TCapitalRow> &rows = table.Rows;
    TReportRead read(Book()->BookFile, sql, s.Params, 8, [&rows](const qint64 *v) {
        TCapitalRow &row = rows.emplace_back();
        row.AcctID = int(v[0]);
        row.TransObjectID = int(v[1]);
        row.Day = v[2];
        row.Amount = Currency::fromRaw(v[3]);
        row.TransType = int(v[4]);
        row.AcctType = int(v[5]);
        row.AcctCurrType = int(v[6]);
        row.CategoryID = int(v[7]);
    });
    if (!read.WaitShowingProgress(QStringLiteral("准备报表数据..."))) {
        table = TCapitalTable();
        if (!read.Aborted())
            error = read.Error();
        return false;
    }
    // Each line in its account's currency, at one price per currency and account currency.
    QHash<qint64, long double> prices;
    for (TCapitalRow &row : rows) {
        const qint64 pair = (qint64(row.TransObjectID) << 32) | quint32(row.AcctCurrType);
        auto price = prices.constFind(pair);
        if (price == prices.constEnd())
            price = prices.insert(pair, priceOf(row.TransObjectID, row.AcctCurrType));
        row.AcctLocalAmount = atPrice(row.Amount, *price);
    }
    sortRows(rows, o.GroupByAcct);
    sumRows(table, o.GroupByAcct);
    nameRows(table);
    return true;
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
    auto rows = std::make_shared<TCapitalTable>();
    QString error;
    const bool read = ReadCapitalTable(Options, *rows, error);
    std::shared_ptr<const TCapitalTable> table = rows;
    m_table = table;
    if (!read) {
        // Stopped by the user: nothing shown and nothing said; a failed read says why, once.
        SetHasData(false);
        SetBuildStopped(true);
        if (!error.isEmpty())
            ShowMsgBox(error);
        return 0;
    }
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
