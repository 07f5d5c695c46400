/*
 * Brings one kind of rate from the service into the stored data. Run fetches and parses first,
 * then hands plain comma-separated lines to WriteLines, which sends each to the writer of its
 * kind. The writers share a TReplyKeys, so a later line is checked against the earlier ones, and a
 * writer's false ends the batch before the commit. Deposit and exchange lines are saved one by one
 * inside the write scope, while fee lines gather in a TBondCalc that is saved once at the end. The
 * settings receive the update moment only after a commit that stored something.
 */
#include "online/UpdateRate.h"

#include "model/BondCalc.h"
#include "model/DepositRate.h"
#include "model/StdTransObject.h"
#include "online/RateReplies.h"
#include "online/ReplyKeys.h"
#include "store/BaseObject.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/WriteScope.h"

#include <cmath>

namespace {

const QString Dashes(64, QLatin1Char('-'));

struct TKindTexts {
    const char *start;
    const char *name;
    const char *iniKey;
};

// The enum value is the index, so the rows must stay in the order Deposit 0, Exchange 1, Fees 2.
const TKindTexts &textsOf(TRateKind kind)
{
    static const TKindTexts texts[] = {
        {"开始下载存款利率", "存款利率", "SavingRate"},
        {"开始下载外汇汇率", "外汇汇率", "ExchangeRate"},
        {"开始下载证券交易费率", "证券交易费率", "TransFee"},
    };
    return texts[int(kind)];
}

// Fixed point with four decimals: "3.25" gives 32500. Text that is no number gives 0, which the
// deposit and exchange writers pass over.
qint64 scaled(const QString &text) { return std::llround(text.trimmed().toDouble() * 10000); }

int integerOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// Compares the name with the equally long beginning of each stored name, so 美元 also finds a row
// called 美元现钞. Among several matches the lowest ID wins.
int CurrencyIdNamed(const QString &name)
{
    // Without this return an empty name would match the first named currency, since a beginning of
    // length 0 equals it.
    if (name.isEmpty())
        return 0;
    TLbQuery q;
    return q.GetSQLValue(QStringLiteral("select TransObjID from TBCurrency where substr(ChineseName, 1, length(?)) = ? "
                                        "order by ID limit 1"),
                         QStringLiteral("TransObjID"), {name, name})
        .toInt();
}

namespace {

// What a line stores is checked against what the reply's earlier lines stored under the same key
// (TReplyKeys): a repeat of the same value is passed over, another value refuses the kind.
struct TLineWrite {
    // One collection for the whole batch, held by reference; record and stored belong to the
    // single line.
    TReplyKeys &keys;
    QString record;
    bool stored = false; // the line stored something no earlier line had
};

// Gives the stored name for the key text, so lines that spell one currency differently but resolve
// to the same id meet under the same key.
QString currencyName(int currency)
{
    TLbQuery q;
    return q.GetSQLValue(QStringLiteral("select ChineseName from TBCurrency where TransObjID = ? order by ID limit 1"),
                         QStringLiteral("ChineseName"), {currency})
        .trimmed();
}

// The numbers are those DepositKindOf returns. The text becomes part of the key shown when a reply
// contradicts itself; a kind without a name here still gets a distinct key through its number.
QString depositKindName(int kind)
{
    switch (kind) {
    case 2: return QStringLiteral("活期储蓄");
    case 40: return QStringLiteral("整存整取");
    case 20: return QStringLiteral("零存整取");
    case 50: return QStringLiteral("存本取息");
    case 30: return QStringLiteral("整存零取");
    case 25: return QStringLiteral("教育储蓄");
    case 10: return QStringLiteral("定活两便");
    case 60: return QStringLiteral("一天通知存款");
    case 61: return QStringLiteral("七天通知存款");
    default: return QStringLiteral("存款种类%1").arg(kind);
    }
}

// Fields are currency name, method, term and rate. True means the batch goes on, also when the
// line is passed over; false makes WriteLines give up the whole batch.
bool writeDeposit(const QStringList &fields, TBaseQuery &q, TLineWrite &write)
{
    if (fields.size() != 4)
        return true;
    const int currency = CurrencyIdNamed(fields[0].trimmed());
    int term = integerOr(fields[2], -1);
    const qint64 rate = scaled(fields[3]);
    if (currency < 1 || term < 0 || rate <= 0)
        return true;
    // DepositKindOf may set term to 0, so the key and the save below must come after it. Method 8
    // with term 7 becomes kind 61 with term 0, and its key then has no month part.
    const int kind = DepositKindOf(integerOr(fields[1], -1), term);
    if (kind == 0)
        return true;
    const QString key = QStringLiteral("%1%2%3的利率")
                            .arg(currencyName(currency), depositKindName(kind),
                                 term > 0 ? QStringLiteral("%1个月").arg(term) : QString());
    // For currency 1, kind 40 and term 12 the last argument reads 1/40/12, which identifies the
    // rate by ids beside the readable key.
    const TReplyKeys::TSeen seen =
        write.keys.Take(key, QString::number(rate), write.record, QStringLiteral("%1/%2/%3").arg(currency).arg(kind).arg(term));
    // A repeat ends the line with true and is not counted; a contradiction returns false and stops
    // the batch.
    if (seen != TReplyKeys::New)
        return seen == TReplyKeys::Repeat;
    write.stored = true;
    return SaveDepositRate(currency, kind, term, &q, int(rate));
}

// A currency the book does not know gets two rows, CashOrBill 0 and 1, with the same rate. The
// line still counts once, because stored is a flag and not a number.
bool saveNewCurrencies(const QString &name, const QString &symbol, qint64 price, TLineWrite &write)
{
    for (int cashOrBill : {0, 1}) {
        TCurrencyObj currency;
        currency.RMBPrice = Currency::fromRaw(price);
        currency.ChineseName = name;
        currency.EnglishAbbr = symbol;
        currency.CashOrBill = cashOrBill;
        if (!currency.Save())
            return false;
        // Taken after Save because the key uses the saved row's ID. A later line for the same
        // currency is then compared with this rate.
        write.keys.Take(currency.ChineseName + QStringLiteral("的汇率"), QString::number(price), write.record, QString::number(currency.ID));
    }
    write.stored = true;
    return true;
}

// Whether a symbol is one of 人民币's, which every rate is told in (symbols are matched without case).
bool isYuanSymbol(const QString &symbol)
{
    return symbol.compare(QLatin1String("RMB"), Qt::CaseInsensitive) == 0
        || symbol.compare(QLatin1String("CNY"), Qt::CaseInsensitive) == 0;
}

// Without a BusiSetting, currency 1 is taken as the base.
int baseCurrency() { return BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1; }

// Fields are name, symbol and rate; "7.1234" becomes the raw price 71234. One line may update
// several rows, such as the pair saveNewCurrencies creates.
bool writeExchange(const QStringList &fields, TLineWrite &write)
{
    if (fields.size() != 3)
        return true;
    const QString name = fields[0].trimmed();
    const QString symbol = fields[1].trimmed();
    const qint64 price = scaled(fields[2]);
    // A price of 0 would make every amount of the currency worth nothing: it is passed over too.
    if (price <= 0 || name.isEmpty() || symbol.isEmpty() || isYuanSymbol(symbol))
        return true;
    // Matches by the beginning of the name or by the whole symbol. The ids are collected before
    // any row is loaded or saved.
    TLbQuery q;
    if (!q.OpenSQL(QStringLiteral("select TransObjID from TBCurrency where substr(ChineseName, 1, length(?)) = ? "
                                  "or EnglishAbbr = ? order by ID"),
                   {name, name, symbol}))
        return false;
    QList<int> ids;
    for (q.First(); !q.Eof(); q.Next())
        ids << q.FieldByName(QStringLiteral("TransObjID"))->AsInteger();
    if (ids.isEmpty())
        return saveNewCurrencies(name, symbol, price, write);
    // The base currency's rate is 1 whatever a reply says, under whichever spelling it matched.
    ids.removeAll(baseCurrency());
    for (int id : ids) {
        TCurrencyObj currency;
        if (!currency.Load(id))
            return false;
        const TReplyKeys::TSeen seen =
            write.keys.Take(currency.ChineseName + QStringLiteral("的汇率"), QString::number(price), write.record, QString::number(id));
        // Earlier rows of this line may already be saved here; the write scope in WriteLines keeps
        // them from lasting, as the commit is not reached.
        if (seen == TReplyKeys::Contradiction)
            return false;
        if (seen == TReplyKeys::Repeat)
            continue;
        write.stored = true;
        // An unchanged rate needs no save, yet the line is already marked stored and counts as an
        // update.
        if (currency.RMBPrice.raw() == price)
            continue;
        currency.RMBPrice = Currency::fromRaw(price);
        if (!currency.Save())
            return false;
    }
    return true;
}

// The rates of a fee row a line replaces, with their names in the dealing-fee editor. A rate the
// line leaves out or gives below 0 keeps the row's: two lines of one row each set their own rates,
// and only a rate set twice to two values contradicts.
bool applyFee(const QStringList &fields, TBondCalc &calc, TLineWrite &write)
{
    // One bond type followed by seven rates. Any other number of fields passes the line over.
    if (fields.size() != 8)
        return true;
    const int kind = FeeKindOfBondType(integerOr(fields[0], -1));
    if (kind == 0)
        return true;
    // The row comes from the calc that WriteLines loaded, including what earlier lines set in it,
    // so several lines can fill one row.
    TTransFeeRow row = calc.GetFee(kind, 0);
    // Listed in the order of the reply's fields: entry i reads field i + 1. The loop's 7 and the
    // field count of 8 must change together with this table.
    const struct {
        long double TTransFeeRow::*rate;
        bool percent;
        const char16_t *name;
    } rates[] = {{&TTransFeeRow::YJFL, true, u"佣金"},     {&TTransFeeRow::YHSL, true, u"印花税"}, {&TTransFeeRow::ZDYJ, false, u"最低佣金"},
                 {&TTransFeeRow::GHF, false, u"过户费"},   {&TTransFeeRow::FJF, false, u"附加费"}, {&TTransFeeRow::JSFL, true, u"结算费"},
                 {&TTransFeeRow::JYGF, true, u"交易规费"}};
    const QString rowName = TBondCalc::FeeKindName(kind);
    for (int i = 0; i < 7; ++i) {
        if (fields[i + 1].trimmed().isEmpty())
            continue; // not given: the stored rate stays
        const qint64 v = scaled(fields[i + 1]);
        if (v < 0)
            continue;
        const QString key = rowName + QStringLiteral("的") + QString::fromUtf16(rates[i].name);
        if (write.keys.Take(key, QString::number(v), write.record) == TReplyKeys::Contradiction)
            return false;
        // Undoes the factor of 10000 and turns percentages into fractions: a 佣金 of "0.3" is 3000
        // and becomes 0.003, while a 最低佣金 of "5" is 50000 and becomes 5.
        row.*rates[i].rate = (long double)v / (rates[i].percent ? 100 : 1) / 10000;
    }
    // The row counts once, however many lines give its rates.
    write.stored = calc.SetFee(row) && write.keys.Take(rowName, QString(), write.record) == TReplyKeys::New;
    return true;
}

} // namespace

// Maps the reply's method number to the stored deposit kind. Method 8 also needs the term: 1 gives
// 60, 7 gives 61, and another value gives 0. Its term is cleared in each of these cases, as it
// tells days and not months.
int DepositKindOf(int method, int &term)
{
    switch (method) {
    case 1: return 2;
    case 2: return 40;
    case 3: return 20;
    case 4: return 50;
    case 5: return 30;
    case 6: return 25;
    case 7: return 10;
    case 8: {
        const int kind = term == 1 ? 60 : term == 7 ? 61 : 0;
        term = 0;
        return kind;
    }
    default: return 0;
    }
}

// The table is indexed from bond type 1: type 1 gives 5, type 6 gives 1 and type 10 gives 9.
int FeeKindOfBondType(int bondType)
{
    static const int kinds[] = {5, 6, 7, 8, 10, 1, 2, 3, 4, 9};
    return bondType >= 1 && bondType <= 10 ? kinds[bondType - 1] : 0;
}

TRateUpdate::TRateUpdate(const QString &webService, const THttpLimits &limits)
    : m_webService(webService), m_downloader(webService, limits)
{
    // Set once here, so each reply fetched through m_downloader passes the same validator.
    m_downloader.OnAccept = RatePageValidator;
}

void TRateUpdate::Log(const QString &text) const
{
    if (OnLog)
        OnLog(text);
}

void TRateUpdate::Abort() { m_downloader.Abort(); }

bool TRateUpdate::FetchReply(const QString &operation, QByteArray &bytes)
{
    if (!m_downloader.Download(OperationUrl(m_webService, operation)))
        return false;
    // Taken out at once, because the next reply is fetched with the same downloader.
    bytes = m_downloader.PageBytes();
    return true;
}

namespace {

// The order matters: DownloadReply fetches in it, and ParseReplies pairs reply i with form i.
QList<TServiceReply> repliesOf(TRateKind kind)
{
    switch (kind) {
    case TRateKind::Deposit: return {TServiceReply::RMBSaveRate, TServiceReply::ForeignSaveRate, TServiceReply::OtherSaveRate};
    case TRateKind::Exchange: return {TServiceReply::ExchangeRate};
    default: return {TServiceReply::DealFee};
    }
}

} // namespace

// Fetches all replies of the kind before parsing any, so a failure at the third deposit reply
// leaves lines empty although two had arrived.
bool TRateUpdate::DownloadReply(TRateKind kind, QStringList &lines, QStringList *records)
{
    lines.clear();
    if (records)
        records->clear();
    Log(Dashes);
    Log(QString::fromUtf8(textsOf(kind).start));
    Log(QStringLiteral("与服务器通讯中，请耐心等待"));
    qsizetype received = 0;
    QList<QByteArray> replies;
    for (TServiceReply reply : repliesOf(kind)) {
        QByteArray bytes;
        if (!FetchReply(OperationName(reply), bytes)) {
            // A cancelled fetch logs no reason here; the page that ran it logs the cancellation
            // itself.
            if (!m_downloader.Aborted())
                Log(m_downloader.NoDataText());
            return false;
        }
        received += bytes.size();
        replies << bytes;
    }
    Log(QStringLiteral("成功地接收到服务器返回的数据 (%1 字节)").arg(received));
    return ParseReplies(replies, kind, lines, records);
}

// Works in two passes: the first parses everything so the log can give the total of records, the
// second stops at the first refused reply. lines and records are set only at the end, so the
// caller gets all lines or none.
bool TRateUpdate::ParseReplies(const QList<QByteArray> &replies, TRateKind kind, QStringList &lines, QStringList *records)
{
    const QList<TServiceReply> forms = repliesOf(kind);
    QList<TParsedReply> parsed;
    int elements = 0;
    for (int i = 0; i < replies.size(); ++i) {
        parsed << ParseServiceReply(replies[i], forms[i], Clock::today());
        elements += parsed.last().Elements;
    }
    if (elements > 0)
        Log(QStringLiteral("开始解析数据(共%1条记录)").arg(elements));
    QStringList all, names;
    for (int i = 0; i < parsed.size(); ++i) {
        if (!parsed[i].Ok()) {
            Log(QStringLiteral("操作失败：%1 %2").arg(OperationName(forms[i]), parsed[i].Error));
            return false;
        }
        // names grows by one entry for each line added, which keeps records[i] belonging to
        // lines[i].
        all += parsed[i].Lines;
        // A kind read from several replies names the reply of each record.
        for (int n = 1; n <= parsed[i].Lines.size(); ++n)
            names << ReplyRecordName(n, forms.size() > 1 ? OperationName(forms[i]) : QString());
    }
    Log(QStringLiteral("解析数据完成"));
    lines = all;
    if (records)
        *records = names;
    return true;
}

int TRateUpdate::WriteLines(const QStringList &lines, TRateKind kind, const QStringList &records)
{
    // The abort is looked at only before the write; once the loop has begun, the batch runs to its
    // commit or failure.
    if (lines.isEmpty() || m_downloader.Aborted())
        return 0;
    const QString name = QString::fromUtf8(textsOf(kind).name);
    Log(QStringLiteral("开始更新%1(共%2条记录)").arg(name).arg(lines.size()));
    TBondCalc calc;
    // The fee rows must be loaded first, since a line replaces only the rates it gives and keeps
    // the others.
    if (kind == TRateKind::Fees && !calc.LoadFees(0)) {
        Log(QStringLiteral("操作失败：不能读出证券交易费率"));
        return 0;
    }
    // Opened before the first save, so that leaving without a commit keeps the old data for the
    // whole kind.
    WriteScope scope;
    TLbQuery q;
    TReplyKeys keys;
    int count = 0;
    bool ok = true;
    for (int i = 0; i < lines.size() && ok; ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(','));
        TLineWrite write{keys, i < records.size() ? records[i] : ReplyRecordName(i + 1)};
        if (kind == TRateKind::Deposit)
            ok = writeDeposit(fields, q, write);
        else if (kind == TRateKind::Exchange)
            ok = writeExchange(fields, write);
        else
            ok = applyFee(fields, calc, write);
        count += write.stored ? 1 : 0;
    }
    // Until this call the fee changes exist only in calc. It has to come before the commit to
    // belong to the same write.
    if (ok && kind == TRateKind::Fees && count > 0)
        ok = calc.SaveFees(0);
    // A failed writer skips the commit. A refusal text means two values for one key and is logged
    // as it is; other failures get the general message.
    if (!ok || !scope.commit()) {
        Log(keys.Refusal().isEmpty() ? QStringLiteral("操作失败：%1没有写入，原有的数据不变").arg(name) : keys.Refusal());
        return 0;
    }
    if (count == 0) {
        Log(QStringLiteral("没有%1记录被更新").arg(name));
        return 0;
    }
    // Comes after the commit, so a failed or empty update leaves the previous moment in place.
    // UpdateMoment may first have to ask the service for its time.
    Settings().IniFile().WriteString(QStringLiteral("OnlineUpdate"), QString::fromLatin1(textsOf(kind).iniKey), UpdateMoment());
    Log(QStringLiteral("成功地更新了%1条%2记录").arg(count).arg(name));
    return count;
}

QDateTime TRateUpdate::GetServerTime()
{
    if (m_serverTime.isValid())
        return m_serverTime;
    QByteArray bytes;
    // Read before the request, because it serves both as the reference for ParseServerTime and as
    // the answer when that gives no valid time.
    const QDateTime now = Clock::now();
    const QDateTime moment = FetchReply(QStringLiteral("ServerTime"), bytes) ? ParseServerTime(bytes, now) : QDateTime();
    if (!moment.isValid())
        return now;
    m_serverTime = moment;
    return moment;
}

QString TRateUpdate::UpdateMoment()
{
    return GetServerTime().toString(QLatin1String(UpdateMomentForm));
}

// A failed download returns 0 just as an update without changes does; only the log tells them
// apart.
int TRateUpdate::Run(TRateKind kind)
{
    QStringList lines, records;
    return DownloadReply(kind, lines, &records) ? WriteLines(lines, kind, records) : 0;
}
