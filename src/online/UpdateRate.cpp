#include "online/UpdateRate.h"

#include "model/BondCalc.h"
#include "model/DepositRate.h"
#include "model/StdTransObject.h"
#include "online/RateReplies.h"
#include "store/BaseObject.h"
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

const TKindTexts &textsOf(TRateKind kind)
{
    static const TKindTexts texts[] = {
        {"开始下载存款利率", "存款利率", "SavingRate"},
        {"开始下载外汇汇率", "外汇汇率", "ExchangeRate"},
        {"开始下载证券交易费率", "证券交易费率", "TransFee"},
    };
    return texts[int(kind)];
}

qint64 scaled(const QString &text) { return std::llround(text.trimmed().toDouble() * 10000); }

int integerOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

int CurrencyIdNamed(const QString &name)
{
    if (name.isEmpty())
        return 0;
    TLbQuery q;
    return q.GetSQLValue(QStringLiteral("select TransObjID from TBCurrency where substr(ChineseName, 1, length(?)) = ? "
                                        "order by ID limit 1"),
                         QStringLiteral("TransObjID"), {name, name})
        .toInt();
}

namespace {

bool writeDeposit(const QStringList &fields, TBaseQuery &q, bool &stored)
{
    stored = false;
    if (fields.size() != 4)
        return true;
    const int currency = CurrencyIdNamed(fields[0].trimmed());
    int term = integerOr(fields[2], -1);
    const qint64 rate = scaled(fields[3]);
    if (currency < 1 || term < 0 || rate <= 0)
        return true;
    const int kind = DepositKindOf(integerOr(fields[1], -1), term);
    if (kind == 0)
        return true;
    stored = true;
    return SaveDepositRate(currency, kind, term, &q, int(rate));
}

bool writeExchange(const QStringList &fields, bool &stored)
{
    stored = false;
    if (fields.size() != 3)
        return true;
    const QString name = fields[0].trimmed();
    const QString symbol = fields[1].trimmed();
    const qint64 price = scaled(fields[2]);
    // A price of 0 would make every amount of the currency worth nothing: it is passed over too.
    if (price <= 0 || name.isEmpty() || symbol.isEmpty() || symbol == QLatin1String("RMB"))
        return true;
    TLbQuery q;
    if (!q.OpenSQL(QStringLiteral("select TransObjID from TBCurrency where substr(ChineseName, 1, length(?)) = ? "
                                  "or EnglishAbbr = ? order by ID"),
                   {name, name, symbol}))
        return false;
    QList<int> ids;
    for (q.First(); !q.Eof(); q.Next())
        ids << q.FieldByName(QStringLiteral("TransObjID"))->AsInteger();
    stored = true;
    if (ids.isEmpty()) {
        for (int cashOrBill : {0, 1}) {
            TCurrencyObj currency;
            currency.RMBPrice = Currency::fromRaw(price);
            currency.ChineseName = name;
            currency.EnglishAbbr = symbol;
            currency.CashOrBill = cashOrBill;
            if (!currency.Save())
                return false;
        }
        return true;
    }
    for (int id : ids) {
        TCurrencyObj currency;
        if (!currency.Load(id))
            return false;
        if (currency.RMBPrice.raw() == price)
            continue;
        currency.RMBPrice = Currency::fromRaw(price);
        if (!currency.Save())
            return false;
    }
    return true;
}

void applyFee(const QStringList &fields, TBondCalc &calc, bool &stored)
{
    stored = false;
    if (fields.size() != 8)
        return;
    const int kind = FeeKindOfBondType(integerOr(fields[0], -1));
    if (kind == 0)
        return;
    TTransFeeRow row = calc.GetFee(kind, 0);
    long double *rates[] = {&row.YJFL, &row.YHSL, &row.ZDYJ, &row.GHF, &row.FJF, &row.JSFL, &row.JYGF};
    const bool percent[] = {true, true, false, false, false, true, true};
    for (int i = 0; i < 7; ++i) {
        if (fields[i + 1].trimmed().isEmpty())
            continue; // not given: the stored rate stays
        const qint64 v = scaled(fields[i + 1]);
        if (v >= 0)
            *rates[i] = (long double)v / (percent[i] ? 100 : 1) / 10000;
    }
    stored = calc.SetFee(row);
}

} // namespace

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

int FeeKindOfBondType(int bondType)
{
    static const int kinds[] = {5, 6, 7, 8, 10, 1, 2, 3, 4, 9};
    return bondType >= 1 && bondType <= 10 ? kinds[bondType - 1] : 0;
}

TRateUpdate::TRateUpdate(const QString &webService, const THttpLimits &limits)
    : m_webService(webService), m_downloader(webService, limits)
{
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
    bytes = m_downloader.PageBytes();
    return true;
}

namespace {

QList<TServiceReply> repliesOf(TRateKind kind)
{
    switch (kind) {
    case TRateKind::Deposit: return {TServiceReply::RMBSaveRate, TServiceReply::ForeignSaveRate, TServiceReply::OtherSaveRate};
    case TRateKind::Exchange: return {TServiceReply::ExchangeRate};
    default: return {TServiceReply::DealFee};
    }
}

} // namespace

bool TRateUpdate::DownloadReply(TRateKind kind, QStringList &lines)
{
    lines.clear();
    Log(Dashes);
    Log(QString::fromUtf8(textsOf(kind).start));
    Log(QStringLiteral("与服务器通讯中，请耐心等待"));
    qsizetype received = 0;
    QList<QByteArray> replies;
    for (TServiceReply reply : repliesOf(kind)) {
        QByteArray bytes;
        if (!FetchReply(OperationName(reply), bytes)) {
            if (!m_downloader.Aborted())
                Log(m_downloader.NoDataText());
            return false;
        }
        received += bytes.size();
        replies << bytes;
    }
    Log(QStringLiteral("成功地接收到服务器返回的数据 (%1 字节)").arg(received));
    return ParseReplies(replies, kind, lines);
}

bool TRateUpdate::ParseReplies(const QList<QByteArray> &replies, TRateKind kind, QStringList &lines)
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
    QStringList all;
    for (int i = 0; i < parsed.size(); ++i) {
        if (!parsed[i].Ok()) {
            Log(QStringLiteral("操作失败：%1 %2").arg(OperationName(forms[i]), parsed[i].Error));
            return false;
        }
        all += parsed[i].Lines;
    }
    Log(QStringLiteral("解析数据完成"));
    lines = all;
    return true;
}

int TRateUpdate::WriteLines(const QStringList &lines, TRateKind kind)
{
    if (lines.isEmpty() || m_downloader.Aborted())
        return 0;
    const QString name = QString::fromUtf8(textsOf(kind).name);
    Log(QStringLiteral("开始更新%1(共%2条记录)").arg(name).arg(lines.size()));
    TBondCalc calc;
    if (kind == TRateKind::Fees && !calc.LoadFees(0)) {
        Log(QStringLiteral("操作失败：不能读出证券交易费率"));
        return 0;
    }
    WriteScope scope;
    TLbQuery q;
    int count = 0;
    bool ok = true;
    for (const QString &line : lines) {
        QStringList fields = line.split(QLatin1Char(','));
        bool stored = false;
        if (kind == TRateKind::Deposit)
            ok = writeDeposit(fields, q, stored);
        else if (kind == TRateKind::Exchange)
            ok = writeExchange(fields, stored);
        else
            applyFee(fields, calc, stored);
        if (!ok)
            break;
        count += stored ? 1 : 0;
    }
    if (ok && kind == TRateKind::Fees && count > 0)
        ok = calc.SaveFees(0);
    if (!ok || !scope.commit()) {
        Log(QStringLiteral("操作失败：%1没有写入，原有的数据不变").arg(name));
        return 0;
    }
    if (count == 0) {
        Log(QStringLiteral("没有%1记录被更新").arg(name));
        return 0;
    }
    Settings().IniFile().WriteString(QStringLiteral("OnlineUpdate"), QString::fromLatin1(textsOf(kind).iniKey), UpdateMoment());
    Log(QStringLiteral("成功地更新了%1条%2记录").arg(count).arg(name));
    return count;
}

QDateTime TRateUpdate::GetServerTime()
{
    if (m_serverTime.isValid())
        return m_serverTime;
    QByteArray bytes;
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

int TRateUpdate::Run(TRateKind kind)
{
    QStringList lines;
    return DownloadReply(kind, lines) ? WriteLines(lines, kind) : 0;
}
