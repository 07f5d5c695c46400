/*
 * Price lines reach the book from three places: a cached copy of the day's reply, the service
 * itself, or a file the user picked. All travel as comma-separated text with a header line first,
 * and WriteLines turns them into TPriceLine records before its write scope opens, so a
 * contradictory reply stops short of the book. The write then walks the records against two lists
 * held in memory, the known objects and the quotes already stored for the day. Events are
 * processed at every record, so Abort can arrive in mid-write; its flag is shared with the
 * download and stays set until Reset.
 */
#include "online/PriceUpdate.h"

#include "model/DicList.h"
#include "model/Price.h"
#include "model/PriceMemory.h"
#include "model/SecuType.h"
#include "model/StdTransObject.h"
#include "online/ReplyKeys.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include "store/GbkText.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "store/WriteScope.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <cmath>
#include <memory>

namespace {

const QString Dashes(64, QLatin1Char('-'));
// One form serves the header line, the PriceDate parameter, the ModifyDate query and the settings
// entry, so a date written by one is readable by the others.
const QString DateForm = QStringLiteral("yyyy-MM-dd");

QString chineseDate(const QDate &day) { return DateToChineseText(DateToDateTime(day)); }

// A known security or fund: once a line used it, it is gone from the list.
struct TKnown {
    int id = 0;
    QString code;
    QString name;
    // The SecuType of a security; a fund keeps 0.
    int type = 0;
    // Funds keep smUnknown, the value WriteFunds passes to takeKnown and priceKey.
    int market = smUnknown;
};

// Upper case makes the key blind to the code's case, and the bar keeps the two parts apart: "abc"
// in market 2 gives "ABC|2".
QString priceKey(const QString &code, int market) { return code.toUpper() + QLatin1Char('|') + QString::number(market); }

// The exchange of a reply line: that of its type, else that of its market digit.
int lineMarket(const QString &code7, int type)
{
    // A type of 0 or more decides the exchange. With -1 the market digit decides, and secuLineOf
    // passes -1 on purpose to get the digit's exchange; any first character other than 8 counts as
    // Shanghai.
    if (type >= 0)
        return SecuMarket(type);
    return code7.startsWith(QLatin1Char('8')) ? smShenzhen : smShanghai;
}

// Appends the query's rows to the list handed in, so two queries can be chained, and closes the
// query at the end.
QList<TKnown> readKnown(TBaseQuery &q, bool securities, QList<TKnown> list = {})
{
    for (; !q.Eof(); q.Next()) {
        TKnown k;
        k.id = q.FieldByName(QStringLiteral("TransObjID"))->AsInteger();
        // An object already in the list is passed over. A second entry would outlive takeKnown,
        // which removes one, and could then keep the OnlyHeld loop from seeing an empty list.
        if (std::any_of(list.begin(), list.end(), [&](const TKnown &o) { return o.id == k.id; }))
            continue;
        k.code = q.FieldByName(securities ? QStringLiteral("SecuCode") : QStringLiteral("Code"))->AsString().trimmed();
        k.name = q.FieldByName(securities ? QStringLiteral("SecuName") : QStringLiteral("ShortName"))->AsString().trimmed();
        k.type = securities ? q.FieldByName(QStringLiteral("SecuType"))->AsInteger() : 0;
        // The exchange is derived from the type in the same way as TPriceLine::market, because
        // takeKnown compares the two.
        k.market = securities ? SecuMarket(k.type) : smUnknown;
        list << k;
    }
    q.Close();
    return list;
}

QList<TKnown> knownSecurities(bool onlyHeld)
{
    TDicList dic;
    if (!onlyHeld) {
        // 3 is the object type of securities throughout this code (see storedPrices and
        // SaveSecuPrice); funds use 4.
        dic.QueryObjectDetails(3, 0);
        return readKnown(dic.Query(), true);
    }
    dic.QueryHeldSecurities();
    QList<TKnown> held = readKnown(dic.Query(), true);
    // The two indexes are updated even when nobody holds them, so they are added to the held
    // securities. If this query fails, the held ones are still returned.
    TLbQuery q;
    if (!q.OpenSQL(QStringLiteral("select TransObjID, SecuCode, SecuName, SecuType from TBSecurities where SecuCode in (?, ?)"),
                   {QStringLiteral("399001"), QStringLiteral("1A0001")}))
        return held;
    return readKnown(q, true, held);
}

QList<TKnown> knownFunds()
{
    TDicList dic;
    dic.QueryObjectDetails(4, 0);
    return readKnown(dic.Query(), false);
}

// The stored quotes of a day by code and exchange.
QHash<QString, qint64> storedPrices(const QDate &day, int objType)
{
    QHash<QString, qint64> prices;
    TLbQuery q;
    if (!q.OpenSQL(QStringLiteral("select SecuCode, Market, Price from common.TBSecuPrice where PriceDate = ? and ObjType = ?"),
                   {day.toString(DateForm), objType}))
        return prices;
    // The price is read as its raw integer, on the same scale of 10000 as TPriceLine::price, so
    // the write loops can compare the two exactly.
    for (; !q.Eof(); q.Next())
        prices.insert(priceKey(q.Fields(0)->AsString().trimmed(), q.Fields(1)->AsInteger()), q.Fields(2)->AsInt64());
    return prices;
}

// Finds and removes the entry of a code (without regard to case) within an exchange.
std::optional<TKnown> takeKnown(QList<TKnown> &known, const QString &code, int market)
{
    // The exchange must match as well as the code. Taking the entry out shortens the later
    // searches and lets the OnlyHeld run stop as soon as nothing is left to find.
    for (qsizetype i = 0; i < known.size(); ++i)
        if (known[i].market == market && known[i].code.compare(code, Qt::CaseInsensitive) == 0)
            return known.takeAt(i);
    return std::nullopt;
}

std::unique_ptr<TPrice> priceOfType(int secuType)
{
    // SecurityTypeOfCode never gives 9 or 10; they can come from the SecuType stored in the book
    // or from the fourth field of a price line. A type without its own case gets the plain TPrice.
    switch (secuType) {
    case 3:
    case 4: return std::make_unique<TBondprice>();
    case 7:
    case 9: return std::make_unique<TSecuritiesPrice_SB>();
    case 8:
    case 10: return std::make_unique<TSecuritiesPrice_HB>();
    default: return std::make_unique<TPrice>();
    }
}

// A text as the book keeps it: trimmed and cut to the column's byte limit.
QString fitted(const QString &text, int limit) { return CopyDBCS(text.trimmed(), 1, limit); }

// Scales to ten-thousandths and rounds, since a decimal may sit just below its true value in
// binary: "12.345" gives 123450. Text that is no number gives 0, which later means no price.
qint64 scaledPrice(const QString &text) { return std::llround(text.trimmed().toDouble() * 10000); }

QDate headerDate(const QStringList &lines)
{
    // The date is the second field of "date,yyyy-MM-dd,0"; anything after its tenth character,
    // such as a time, is ignored.
    const QStringList fields = lines.isEmpty() ? QStringList() : lines.first().split(QLatin1Char(','));
    const QDate date = fields.size() < 2 ? QDate() : QDate::fromString(fields[1].trimmed().left(10), DateForm);
    // A missing or unreadable date makes the lines count as today's.
    return date.isValid() ? date : Clock::today();
}

} // namespace

// Defined outside the unnamed namespace because the header declares it for the signatures of the
// private write methods.
struct TPriceLine {
    QString code;     // securities: without the market digit
    QString name;     // as the book keeps it
    QString fullName; // funds: the name as given
    int type = 0;     // securities: the type a new security gets (-1: none, the line adds nothing)
    int market = smUnknown;
    int exchange = smUnknown; // securities: that of the market digit, whatever the type
    qint64 price = 0; // 0: no price
};

namespace {

// A securities line "code7,name,price[,type]"; none when it has the wrong shape or names one of
// the two codes that are never taken.
std::optional<TPriceLine> secuLineOf(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 3 && fields.size() != 4)
        return std::nullopt;
    const QString code7 = fields[0].trimmed();
    if (code7 == QLatin1String("7000012") || code7 == QLatin1String("7000013"))
        return std::nullopt;
    TPriceLine line;
    line.code = code7.mid(1);
    line.name = fitted(fields[1].trimmed(), TSecuritiesObj::SecuNameLimit);
    // Seven characters are the market digit plus a code of six. The name is tested after trimming,
    // so one made of blanks drops the line too.
    if (code7.size() != 7 || line.name.isEmpty())
        return std::nullopt;
    bool numeric = false;
    const int given = fields.size() == 4 ? fields[3].trimmed().toInt(&numeric) : 0;
    // Lines made from a service reply carry their type, -1 included. A line of three fields gets
    // its type from the code, and a fourth field that is no number counts as type 1.
    line.type = fields.size() == 4 ? (numeric ? given : 1) : SecurityTypeOfCode(code7);
    line.market = lineMarket(code7, line.type);
    // The market above follows the type and finds the security in the book; this one follows the
    // digit alone and serves the duplicate check in uniqueLines.
    line.exchange = lineMarket(code7, -1);
    // A negative price becomes 0, so the line can still add or rename a security but stores no
    // quote.
    line.price = std::max<qint64>(scaledPrice(fields[2]), 0);
    return line;
}

// A fund line "code,name,value".
std::optional<TPriceLine> fundLineOf(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 3)
        return std::nullopt;
    TPriceLine line;
    line.code = fields[0].trimmed();
    // The full name is kept beside the shortened one because a new fund stores both.
    line.fullName = fields[1].trimmed();
    line.name = fitted(line.fullName, TOpenFundObj::ShortNameLimit);
    // A longer code would be cut on saving and never be found again: one fund added each run.
    if (line.code.isEmpty() || line.name.isEmpty() || fitted(line.code, TOpenFundObj::CodeLimit) != line.code)
        return std::nullopt;
    line.price = std::max<qint64>(scaledPrice(fields[2]), 0);
    return line;
}

QString marketName(int market)
{
    // The caller passes the exchange of the market digit, so of these cases it reaches Shenzhen
    // and Shanghai.
    switch (market) {
    case smIndex: return QStringLiteral("指数");
    case smShenzhen: return QStringLiteral("深市");
    case smShanghai: return QStringLiteral("沪市");
    case smHongKong: return QStringLiteral("港股");
    case smNasdaq: return QStringLiteral("NASDAQ");
    default: return QString();
    }
}

// The lines after the header, each security (fund) once: a line that repeats an earlier one's
// name, type and price is passed over. False, with the reason, when a code of one exchange (its
// market digit's: one code there is one security, named as a share or as an index) comes with two
// names, types or prices: the reply contradicts itself.
bool uniqueLines(const QStringList &lines, bool securities, QList<TPriceLine> &unique, QString &refusal)
{
    TReplyKeys keys;
    // Starting past the header makes j the record's own number as well. A line that is passed over
    // still counts, so the records named in a refusal keep their place in the reply.
    for (int j = 1; j < lines.size(); ++j) {
        const std::optional<TPriceLine> line = securities ? secuLineOf(lines[j]) : fundLineOf(lines[j]);
        if (!line)
            continue;
        const QString key = securities ? QStringLiteral("证券 %1%2").arg(marketName(line->exchange), line->code)
                                       : QStringLiteral("基金 %1").arg(line->code);
        // Everything two records of one security must agree on. Names are compared in upper case
        // and prices after scaling, so "10.5" and "10.50" both give 105000 and count as a repeat.
        const QString value = QStringLiteral("%1|%2|%3|%4")
                                  .arg(line->name.toUpper(), line->fullName.toUpper())
                                  .arg(securities ? line->type : 0)
                                  .arg(line->price);
        switch (keys.Take(key, value, ReplyRecordName(j), priceKey(line->code, line->exchange))) {
        case TReplyKeys::New: unique << *line; break;
        case TReplyKeys::Repeat: break;
        // The list may be half filled at this point; the caller drops it when the result is false.
        case TReplyKeys::Contradiction: refusal = keys.Refusal(); return false;
        }
    }
    return true;
}

} // namespace

int SecurityTypeOfCode(const QString &code7)
{
    if (code7.size() != 7)
        return 1;
    // The prefixes below are matched against the six characters after the market digit.
    const QStringView code = QStringView(code7).mid(1);
    const auto begins = [&](std::initializer_list<const char *> prefixes) {
        return std::any_of(prefixes.begin(), prefixes.end(), [&](const char *p) { return code.startsWith(QLatin1String(p)); });
    };
    if (code7.startsWith(QLatin1Char('8'))) {
        // Tested by its full code because no prefix below covers it: without this line it would
        // end as type 1.
        if (code7 == QLatin1String("8399001"))
            return 0;
        if (begins({"184", "174"}))
            return 5;
        if (begins({"10", "11", "12", "13"}))
            return 3;
        if (begins({"200", "280"}))
            return 7;
        return 1;
    }
    // Must come before the prefix tests: "000001" begins with "00" and would otherwise be given
    // type 4.
    if (code7 == QLatin1String("7000001"))
        return 0;
    if (begins({"500", "5505"}))
        return 6;
    if (begins({"900"}))
        return 8;
    // Shanghai needs "100" here where Shenzhen takes "10", so the two prefix lists cannot be
    // merged.
    if (begins({"01", "00", "100", "11", "12"}))
        return 4;
    // What no prefix claims is type 2: "7600000" leaves "600000", which matches none of them.
    return 2;
}

QStringList ReadPriceFile(const QByteArray &bytes, const QDate &today, QString &error)
{
    const QString text = DecodePage(bytes, QByteArray());
    // The XML declaration is looked for in the first line only, so the same text further down does
    // not make the file a service reply.
    const QString first = text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
    if (first.contains(QLatin1String("<?xml"))) {
        // The parser is given the raw bytes, not the decoded text. Today stands in for the
        // requested day, so a reply without a date is taken as today's instead of being refused.
        const TParsedReply parsed = ParsePriceReply(bytes, TPriceReplyKind::Securities, today, today);
        error = parsed.Error;
        return parsed.Lines;
    }
    QString body = text;
    // A byte-order mark is not white space: trimmed() would leave it in front and the "date," test
    // would fail.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    if (!body.trimmed().toLower().startsWith(QLatin1String("date,"))) {
        error = QStringLiteral("不可识别");
        return {};
    }
    // The pair "\r\n" comes first in the pattern so that it splits once; empty lines are dropped,
    // which keeps the header at index 0.
    return body.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
}

TPriceUpdate::TPriceUpdate(TPriceReplyKind kind, const QString &webService, const THttpLimits &limits)
    : m_kind(kind), m_webService(webService), m_downloader(webService, limits)
{
    m_downloader.OnAccept = Securities() ? SecuPageValidator : FundPageValidator;
    // The kind is captured by value, so the callback holds no pointer to this object.
    m_downloader.RefusalCause = [kind](const QString &, const QString &page) { return PricePageRefusal(kind, page); };
}

void TPriceUpdate::Log(const QString &text) const
{
    if (OnLog)
        OnLog(text);
}

void TPriceUpdate::Progress(int value) const
{
    if (OnProgress)
        OnProgress(value);
}

QString TPriceUpdate::KindText() const
{
    return Securities() ? QStringLiteral("证券价格") : QStringLiteral("基金净值");
}

void TPriceUpdate::Abort()
{
    // Set before the downloader is stopped, so that DownloadReply finds the flag when the download
    // returns and ends without logging a failure. Until Reset clears it, WriteLines writes
    // nothing.
    m_aborted = true;
    m_downloader.Abort();
}

QString TPriceUpdate::CacheName(const QDate &day) const
{
    return QStringLiteral("Data/Stock/%1%2.xml").arg(Securities() ? QString() : QStringLiteral("mf"), day.toString(QStringLiteral("yyyyMMdd")));
}

QString TPriceUpdate::CacheFile(const QDate &day) const
{
    return PathJoin(Settings().InstallDir(), CacheName(day));
}

// Tries the stored copies of a valid day first and then the service; the latest prices are always
// fetched. The lines are cleared at the start and filled only when the result is Lines.
TPriceFetch TPriceUpdate::DownloadReply(const QDate &day, QStringList &lines)
{
    lines.clear();
    Log(Dashes);
    const QDate today = Clock::today();
    const QString cache = day.isValid() ? CacheFile(day) : QString();
    if (day.isValid()) {
        // The user's own copy, then one that came with the installation.
        for (const QString &copy : {cache, PathJoin(ResourceRoot(), CacheName(day))}) {
            QFile file(copy);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // A stored copy goes through the same parse as a fresh reply, so a damaged one is not
            // used.
            const TParsedReply cached = ParsePriceReply(file.readAll(), m_kind, day, today);
            // Closed before the removal below, because Windows does not delete a file that is
            // still open.
            file.close();
            if (cached.Ok()) {
                Log(QStringLiteral("直接读取已下载的%1的%2").arg(chineseDate(day), KindText()));
                lines = cached.Lines;
                return TPriceFetch::Lines;
            }
            if (copy == cache)
                QFile::remove(cache); // an unreadable cache is fetched again
        }
        Log(QStringLiteral("开始下载%1的%2").arg(chineseDate(day), KindText()));
    } else {
        Log(QStringLiteral("开始下载最新%1").arg(KindText()));
    }
    Log(QStringLiteral("与服务器通讯中，请耐心等待"));
    Progress(0);
    const QString operation = Securities() ? (day.isValid() ? QStringLiteral("SecuritiesPrices") : QStringLiteral("LatestSecuritiesPrices"))
                                           : (day.isValid() ? QStringLiteral("OpenFundNetValue") : QStringLiteral("LatestOpenFundNetValue"));
    QString url = OperationUrl(m_webService, operation);
    // OperationUrl ends in "?", so the parameter can follow directly.
    if (day.isValid())
        url += QStringLiteral("ModifyDate=") + day.toString(DateForm);
    if (!m_downloader.Download(url)) {
        // A cancelled download is not a failure: it is not logged, and the loop of RunPeriod ends
        // on the flag itself.
        if (m_aborted)
            return TPriceFetch::Nothing;
        // No answer at all (no connection, a time-out) ends a run over several days; an answer
        // without the day's prices passes over that day.
        Log(m_downloader.NoDataText());
        return m_downloader.Answered() ? TPriceFetch::Nothing : TPriceFetch::Failed;
    }
    const QByteArray bytes = m_downloader.PageBytes();
    Log(QStringLiteral("成功地接收到服务器返回的数据 (%1 字节)").arg(bytes.size()));
    const TParsedReply parsed = ParsePriceReply(bytes, m_kind, day, today);
    // The count is set before the records are read, so it is logged even when one of them is then
    // refused.
    if (parsed.Elements > 0)
        Log(QStringLiteral("开始解析数据(共%1条记录)").arg(parsed.Elements));
    if (!parsed.Ok()) {
        Log(QStringLiteral("操作失败：") + parsed.Error);
        // The service did answer, so the result is Nothing and a run over several days goes on
        // with the next one.
        return TPriceFetch::Nothing;
    }
    Log(QStringLiteral("解析数据完成"));
    // Only a finished day is kept: today's prices may still change, and a reply for another day
    // is not that day's.
    if (day.isValid() && day < today && headerDate(parsed.Lines) == day) {
        Log(QStringLiteral("自动保存数据 - %1").arg(cache));
        // The reply is stored byte for byte, so reading it back repeats the same checks. A failed
        // save is only logged, and the lines are still returned for writing.
        if (!QDir().mkpath(QFileInfo(cache).absolutePath()) || !WriteFileAtomically(cache, bytes))
            Log(QStringLiteral("不能保存数据文件：%1").arg(cache));
    }
    lines = parsed.Lines;
    return TPriceFetch::Lines;
}

int TPriceUpdate::RunLatest() { return RunDay(QDate()); }

int TPriceUpdate::RunDay(const QDate &day)
{
    QStringList lines;
    return DownloadReply(day, lines) == TPriceFetch::Lines ? WriteLines(lines, day) : 0;
}

int TPriceUpdate::RunPeriod(const QDate &begin, const QDate &end)
{
    int added = 0;
    // Each day is its own write: days already stored stay when an earlier one fails or the run is
    // cancelled. Going from the newest back, the first day that stores prices also settles the
    // date in the settings, as RecordDate moves it forward only.
    for (QDate day = end; day >= begin && !m_aborted; day = day.addDays(-1)) {
        QStringList lines;
        const TPriceFetch fetched = DownloadReply(day, lines);
        if (fetched == TPriceFetch::Failed)
            break;
        if (fetched == TPriceFetch::Lines)
            added += WriteLines(lines, day);
    }
    return added;
}

int TPriceUpdate::RunFile(const QString &fileName)
{
    Log(Dashes);
    Log(QStringLiteral("读取指定证券价格文件：%1").arg(fileName));
    QFile file(fileName);
    QString error;
    // A file that cannot be opened gives no lines and is reported like one that is not recognised.
    const QStringList lines = file.open(QIODevice::ReadOnly) ? ReadPriceFile(file.readAll(), Clock::today(), error) : QStringList();
    if (lines.isEmpty()) {
        Log(QStringLiteral("操作终止：文件") + fileName + QStringLiteral("不可识别"));
        return 0;
    }
    // The invalid date makes WriteLines take the day from the header line.
    return WriteLines(lines, QDate());
}

int TPriceUpdate::WriteLines(const QStringList &lines, const QDate &day)
{
    // Counts the prices of this call alone; a run over a period starts it afresh for each day it
    // writes.
    m_updated = 0;
    if (lines.isEmpty() || m_aborted)
        return 0;
    Log(QStringLiteral("开始更新%1(共%2条记录)").arg(KindText()).arg(lines.size() - 1));
    const QDate date = day.isValid() ? day : headerDate(lines);
    QList<TPriceLine> unique;
    QString refusal;
    // Checked before the write scope opens, so a refused reply needs nothing undone.
    if (!uniqueLines(lines, Securities(), unique, refusal)) {
        Log(refusal);
        return 0;
    }
    int added = 0;
    bool written = false;
    {
        WriteScope scope;
        const bool ok = Securities() ? WriteSecurities(unique, date, added) : WriteFunds(unique, date, added);
        // The flag is tested once more because a callback may set it after the loop's last test; a
        // cancel on the final record then still prevents the commit.
        written = ok && !m_aborted && scope.commit();
    }
    if (!written) {
        // The counted prices were not committed, so the count must not report them. The log entry
        // below is for failures, not for a cancel.
        m_updated = 0;
        if (!m_aborted)
            Log(QStringLiteral("操作失败：%1没有写入，原有的数据不变").arg(KindText()));
        return 0;
    }
    // Reloaded after the scope has ended, so the memory does not pick up prices that were not
    // committed. There may be no price memory at all.
    if (m_updated > 0 && PriceMemory())
        PriceMemory()->Load();
    const QString things = Securities() ? QStringLiteral("证券") : QStringLiteral("基金");
    if (added > 0)
        Log(QStringLiteral("成功地添加了%1条%2记录").arg(added).arg(things));
    if (m_updated == 0)
        Log(QStringLiteral("没有%1记录被更新").arg(KindText()));
    else
        Log(QStringLiteral("成功地更新了%1条%2记录").arg(m_updated).arg(KindText()));
    if (m_updated > 0)
        RecordDate(date);
    return added;
}

void TPriceUpdate::RecordDate(const QDate &day) const
{
    const QString key = Securities() ? QStringLiteral("SecuPrice") : QStringLiteral("FundPrice");
    TLBIniFile &ini = Settings().IniFile();
    const QDate stored = QDate::fromString(ini.ReadString(QStringLiteral("OnlineUpdate"), key, QString()).left(10), DateForm);
    // Moves forward only: filling in an older day leaves the entry alone, while a missing or
    // unreadable one is replaced.
    if (!stored.isValid() || day > stored)
        ini.WriteString(QStringLiteral("OnlineUpdate"), key, day.toString(DateForm));
}

// Runs inside the caller's write scope; false makes the caller drop the whole write. Each line
// goes through up to three steps: find or add the security, take over a changed name, store the
// price if it differs.
bool TPriceUpdate::WriteSecurities(const QList<TPriceLine> &lines, const QDate &day, int &added)
{
    QList<TKnown> known = knownSecurities(OnlyHeld);
    QHash<QString, qint64> stored = storedPrices(day, 3);
    const int count = int(lines.size());
    for (int j = 0; j < count; ++j) {
        // Every match takes an entry away, so with an empty list no later line can match.
        if (OnlyHeld && known.isEmpty())
            break;
        // Of 201 lines, the first gives 0, the one at index 100 gives 50 and the last 100. A
        // single line is handled apart, as it would divide by zero.
        Progress(count > 1 ? j * 100 / (count - 1) : 100);
        // Lets the user interface cancel during the write. Handlers run here while the write scope
        // is open.
        QCoreApplication::processEvents();
        if (m_aborted)
            return false;
        const TPriceLine &line = lines[j];
        std::optional<TKnown> entry = takeKnown(known, line.code, line.market);
        if (!entry && OnlyHeld)
            continue;
        // Both names are already cut to the column's limit. Comparing the uncut name would find a
        // difference, and save it again, on each run.
        if (entry && entry->name.compare(line.name, Qt::CaseInsensitive) != 0) {
            // The whole record is loaded first, so saving the new name keeps the other fields.
            TSecuritiesObj security;
            if (!security.Load(entry->id))
                return false;
            security.SecuName = line.name;
            if (!security.Save())
                return false;
        }
        if (!entry) {
            if (line.type < 0)
                continue;
            Log(QStringLiteral("添加新证券：%1 %2").arg(line.code, line.name));
            TSecuritiesObj security;
            security.SecuName = line.name;
            security.SecuCode = line.code;
            security.SecuType = line.type;
            // A new security that cannot be saved is passed over, while a failed rename or price
            // ends the whole write.
            if (!security.Save())
                continue;
            ++added;
            // Gives a new security the same shape as a known one for the price step. It need not
            // join the known list, since uniqueLines lets each security through once.
            entry = TKnown{security.ID, line.code, line.name, line.type, SecuMarket(line.type)};
        }
        if (line.price <= 0)
            continue;
        const QString key = priceKey(line.code, entry->market);
        // Must be asked before take(), which removes the entry and gives 0 for a missing one.
        const bool hadOld = stored.contains(key);
        if (stored.take(key) == line.price && hadOld)
            continue;
        std::unique_ptr<TPrice> quote = priceOfType(entry->type);
        quote->Clear();
        quote->PriceDate = DateToDateTime(day);
        quote->ObjectID = entry->id;
        // The price is already in ten-thousandths, so it is handed over raw: 12.34 arrives as
        // 123400.
        quote->MessureQuant = Currency::fromRaw(line.price);
        // The third argument tells the save whether the day has no quote for this code and
        // exchange yet.
        if (!quote->SaveSecuPrice(3, line.code, !hadOld, entry->market))
            return false;
        ++m_updated;
    }
    return true;
}

// Follows WriteSecurities step by step, but without the held filter: funds missing from the book
// are added. Funds have no exchange, so smUnknown stands in both the search and the price key.
bool TPriceUpdate::WriteFunds(const QList<TPriceLine> &lines, const QDate &day, int &added)
{
    QList<TKnown> known = knownFunds();
    QHash<QString, qint64> stored = storedPrices(day, 4);
    const int count = int(lines.size());
    for (int j = 0; j < count; ++j) {
        Progress(count > 1 ? j * 100 / (count - 1) : 100);
        QCoreApplication::processEvents();
        if (m_aborted)
            return false;
        const TPriceLine &line = lines[j];
        std::optional<TKnown> entry = takeKnown(known, line.code, smUnknown);
        // Compares the shortened name, which is what the book keeps. A rename changes ShortName
        // alone; FullName is set when the fund is added.
        if (entry && entry->name.compare(line.name, Qt::CaseInsensitive) != 0) {
            TOpenFundObj fund;
            if (!fund.Load(entry->id))
                return false;
            fund.ShortName = line.name;
            if (!fund.Save())
                return false;
        }
        if (!entry) {
            Log(QStringLiteral("添加新基金：%1 %2").arg(line.code, line.name));
            TOpenFundObj fund;
            fund.Code = line.code;
            fund.ShortName = line.name;
            fund.FullName = line.fullName;
            if (!fund.Save())
                continue;
            ++added;
            entry = TKnown{fund.ID, line.code, line.name, 0, smUnknown};
        }
        if (line.price <= 0)
            continue;
        const QString key = priceKey(line.code, smUnknown);
        const bool hadOld = stored.contains(key);
        if (stored.take(key) == line.price && hadOld)
            continue;
        TPrice quote;
        quote.PriceDate = DateToDateTime(day);
        quote.ObjectID = entry->id;
        quote.MessureQuant = Currency::fromRaw(line.price);
        if (!quote.SaveSecuPrice(4, line.code, !hadOld))
            return false;
        ++m_updated;
    }
    return true;
}
