/*
 * Service replies in XML become comma-separated lines here, the form in which the price update
 * takes them. A reply is loaded, its data elements of one name are gathered, and each is read into
 * a record keyed by upper-case child names that a line function checks and formats. The result is
 * all or nothing: the first bad element clears the lines and leaves an error text. Price replies
 * also get a header line with their date. The page validators work apart from this, on the address
 * and the text of a page.
 */
#include "online/RateReplies.h"

#include "online/WebDownload.h"

#include "interchange/XmlDoc.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// One data element's children by name without case; the element's own, nothing inherited.
using TRecord = QHash<QString, QString>;

TRecord readRecord(const XmlElem &element)
{
    TRecord record;
    // Upper-case keys are the rule for all lookups in a record. When a child name occurs twice,
    // the later one replaces the earlier.
    for (const XmlElem &child : element.Children())
        record.insert(child.Name().toUpper(), child.Text().trimmed());
    return record;
}

// A number within [low, high]; the reason in error otherwise.
bool readNumber(const TRecord &record, const char *name, double low, double high, QString &error, double &value)
{
    // The name is raised to upper case here, so callers may write it as the service does, as with
    // "BondType".
    const QString text = record.value(QString::fromLatin1(name).toUpper());
    bool ok = false;
    value = text.toDouble(&ok);
    if (text.isEmpty())
        error = QStringLiteral("缺少 %1").arg(QLatin1String(name));
    else if (!ok || !std::isfinite(value))
        error = QStringLiteral("%1 的值“%2”不是数字").arg(QLatin1String(name), text);
    else if (value < low || value > high)
        error = QStringLiteral("%1 的值 %2 超出范围").arg(QLatin1String(name), text);
    // Success is read from the error text, so it must be empty on entry. The line functions ensure
    // this by chaining the checks with ||, which stops at the first failure.
    return error.isEmpty();
}

bool readInteger(const TRecord &record, const char *name, QString &error, int &value)
{
    const QString text = record.value(QString::fromLatin1(name).toUpper());
    bool ok = false;
    // toInt refuses empty text, fractions such as "1.5" and values too large for an int, so one
    // test covers them all.
    value = text.toInt(&ok);
    if (!ok)
        error = QStringLiteral("%1 的值“%2”不是整数").arg(QLatin1String(name), text);
    return ok;
}

// An effect date, when given, is a date no later than today.
bool checkDate(const TRecord &record, const QDate &today, QString &error)
{
    const QString text = record.value(QStringLiteral("EFFECTDATE"));
    if (text.isEmpty())
        return true;
    // Only the first ten characters are read, so a time after the date does no harm.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        error = QStringLiteral("EFFECTDATE 的值“%1”不是日期").arg(text);
    else if (date > today)
        error = QStringLiteral("EFFECTDATE 的值 %1 晚于今天").arg(text);
    return error.isEmpty();
}

// A name goes into a comma-separated line: it must hold no comma.
bool checkName(const QString &name, QString &error)
{
    if (name.isEmpty())
        error = QStringLiteral("缺少币种名称");
    else if (name.contains(QLatin1Char(',')))
        error = QStringLiteral("名称“%1”含有逗号").arg(name);
    return error.isEmpty();
}

// A code of letters and digits only: it becomes a key of the book and a field of a line.
bool checkCode(const QString &code, QString &error)
{
    // all_of is true for an empty text, so emptiness is tested separately. The limit of 128 is
    // needed because isLetterOrNumber alone would let letters and digits of other scripts through.
    const bool plain = !code.isEmpty() && std::all_of(code.begin(), code.end(), [](QChar c) {
        return c.unicode() < 128 && c.isLetterOrNumber();
    });
    if (!plain)
        error = QStringLiteral("代码“%1”无效").arg(code);
    return plain;
}

QString number(double value) { return QString::number(value, 'g', 15); }

// The line of one element, or the reason it is refused.
using TLineReader = std::function<QString(const TRecord &, const QDate &, QString &)>;

// TYPEID 1, SAVEENDTERM 12 and RATE 1.5 give "人民币,1,12,1.5".
QString rmbLine(const TRecord &r, const QDate &today, QString &error)
{
    int method = 0, term = 0;
    double rate = 0;
    if (!readInteger(r, "TYPEID", error, method) || !readInteger(r, "SAVEENDTERM", error, term)
        || !readNumber(r, "RATE", 0, MaxRatePercent, error, rate) || !checkDate(r, today, error))
        return {};
    return QStringLiteral("人民币,%1,%2,%3").arg(method).arg(term).arg(number(rate));
}

QString foreignLine(const TRecord &r, const QDate &today, QString &error)
{
    // For money number 3 the name is fixed, whatever CURRNAME says, even if it is empty.
    QString name = r.value(QStringLiteral("MONEYID")) == QLatin1String("3") ? QStringLiteral("港元") : r.value(QStringLiteral("CURRNAME"));
    QString id = r.value(QStringLiteral("ID"));
    bool numeric = false;
    const int value = id.toInt(&numeric);
    // The ids 2 to 6 are folded into 2, so "4" becomes "2" while "7" and ids that are no numbers
    // stay as given.
    if (numeric && value >= 2 && value <= 6)
        id = QStringLiteral("2");
    int term = 0;
    double rate = 0;
    if (!checkName(name, error) || !readInteger(r, "SAVEENDTERM", error, term)
        || !readNumber(r, "RATE", 0, MaxRatePercent, error, rate) || !checkDate(r, today, error))
        return {};
    return QStringLiteral("%1,%2,%3,%4").arg(name, id).arg(term).arg(number(rate));
}

// Gives the same four fields as rmbLine with the second fixed at 6, and reads the term from
// SAVETERM: term 3 at 1.2 gives "人民币,6,3,1.2".
QString otherLine(const TRecord &r, const QDate &today, QString &error)
{
    int term = 0;
    double rate = 0;
    if (!readInteger(r, "SAVETERM", error, term) || !readNumber(r, "RATE", 0, MaxRatePercent, error, rate)
        || !checkDate(r, today, error))
        return {};
    return QStringLiteral("人民币,6,%1,%2").arg(term).arg(number(rate));
}

// The day is left unnamed because no effect date is checked here; the parameter remains so that
// the function fits TLineReader.
QString exchangeLine(const TRecord &r, const QDate &, QString &error)
{
    const QString name = r.value(QStringLiteral("CURRNAME"));
    const QString symbol = r.value(QStringLiteral("CURRSYMBOL"));
    double price = 0;
    // A currency's symbol is a code as a security's is (a full-width "ＵＳＤ" is none).
    if (!checkName(name, error) || !checkCode(symbol, error)
        || !readNumber(r, "SELLPRICE", 0, MaxExchangePrice, error, price))
        return {};
    return QStringLiteral("%1,%2,%3").arg(name, symbol, number(price));
}

// A fee may be left out (empty: the stored rate stays) or negative (the same); anything else is a
// number no larger than the bound.
QString feeLine(const TRecord &r, const QDate &, QString &error)
{
    int bondType = 0;
    if (!readInteger(r, "BondType", error, bondType))
        return {};
    QStringList fields{QString::number(bondType)};
    // The order of this table is the order of the fields in the line, after the bond type; each
    // fee has its own upper bound.
    const struct {
        const char *name;
        double high;
    } fees[] = {{"YJ", 100}, {"YHS", 100}, {"ZDYJ", 10000}, {"GHF", 10000}, {"FJF", 10000}, {"JSF", 100}, {"JYGF", 100}};
    for (const auto &fee : fees) {
        if (r.value(QString::fromLatin1(fee.name).toUpper()).isEmpty()) {
            // An empty field holds the place, so later fees keep their position: type 1 with YJ
            // 0.3, no YHS and ZDYJ 5 begins "1,0.3,,5".
            fields << QString();
            continue;
        }
        double value = 0;
        // The low bound of -1e9 is there to let negative fees pass.
        if (!readNumber(r, fee.name, -1e9, fee.high, error, value))
            return {};
        fields << number(value);
    }
    return fields.join(QLatin1Char(','));
}

// The service's document: a root "string"; the reason in error otherwise.
XmlDoc loadReply(const QByteArray &reply, QString &error)
{
    QString cause;
    int line = 0;
    XmlDoc doc = XmlDoc::Parse(reply, &cause, &line);
    // The document returned may be null, so callers must look at the error before they touch its
    // root.
    if (doc.IsNull())
        error = UnreadableReplyText(line, cause);
    else if (doc.Root().Name() != QLatin1String("string"))
        error = QStringLiteral("解析失败：回答不是服务的格式");
    return doc;
}

// The root's children of one name.
QList<XmlElem> dataElements(const XmlDoc &doc, QLatin1String name)
{
    // Looks at direct children only and compares the name with its case, unlike the fields of a
    // record. The order of the document is kept.
    QList<XmlElem> elements;
    for (const XmlElem &element : doc.Root().Children())
        if (element.Name() == name)
            elements << element;
    return elements;
}

// One line per element; the first refused element refuses the reply (no line kept).
bool readLines(const QList<XmlElem> &elements, const std::function<QString(const TRecord &, QString &)> &line,
               TParsedReply &parsed)
{
    // Set before any element is read, so the count stands even when the reply is refused.
    parsed.Elements = int(elements.size());
    for (int i = 0; i < elements.size(); ++i) {
        QString error;
        const QString text = line(readRecord(elements[i]), error);
        if (!error.isEmpty()) {
            parsed.Lines.clear();
            // Records are counted from 1 for the reader.
            parsed.Error = QStringLiteral("第%1条记录有误：%2").arg(i + 1).arg(error);
            return false;
        }
        parsed.Lines << text;
    }
    return true;
}

// Ties an operation of the service to the element that carries its data and to the function that
// makes a line of it.
struct TReplyForm {
    const char *operation;
    const char *element;
    TLineReader line;
};

const TReplyForm &formOf(TServiceReply kind)
{
    // The rows must stand in the order of the TServiceReply values, since formOf uses the value as
    // the index.
    static const TReplyForm forms[] = {
        {"RMBSaveRate", "INFORMBSAVERATE", rmbLine},
        {"ForeignSaveRate", "INFOFOREIGNSAVERATE", foreignLine},
        {"OtherSaveRate", "INFOOTHERSAVERATE", otherLine},
        {"ExchangeRate", "INFOQUOTEPRICE", exchangeLine},
        {"GetStockDealFee", "InfoDealFee", feeLine},
    };
    return forms[int(kind)];
}

} // namespace

QString OperationName(TServiceReply reply) { return QString::fromLatin1(formOf(reply).operation); }

QString OperationUrl(const QString &webService, const QString &operation)
{
    // Ends in "?" even without parameters, so a caller can append "name=value" directly.
    return webService + QLatin1String(RateServicePath) + operation + QLatin1Char('?');
}

bool RatePageValidator(const QString &url, const QString &page)
{
    const QString address = url.toUpper();
    // For a service address the XML declaration is enough; any other address must contain "INFO."
    // and the page the word "money".
    if (address.contains(QLatin1String(".ASMX")))
        return page.toLower().contains(QLatin1String("xml "));
    return address.contains(QLatin1String("INFO.")) && page.toLower().contains(QLatin1String("money"));
}

TParsedReply ParseServiceReply(const QByteArray &reply, TServiceReply kind, const QDate &today)
{
    TParsedReply parsed;
    const XmlDoc doc = loadReply(reply, parsed.Error);
    if (!parsed.Ok())
        return parsed;
    const TReplyForm &form = formOf(kind);
    // Binds the day, because readLines passes on only the record and the error.
    const auto line = [&](const TRecord &record, QString &error) { return form.line(record, today, error); };
    if (!readLines(dataElements(doc, QLatin1String(form.element)), line, parsed))
        return parsed;
    // A readable document without a single matching element counts as an error, so a caller does
    // not take it for an empty success.
    if (parsed.Lines.isEmpty())
        parsed.Error = QStringLiteral("解析失败：回答中没有数据");
    return parsed;
}

QString UnreadableReplyText(int line, const QString &cause)
{
    // A line number of 0 means the position is not known; the parser's own cause is shown instead.
    return line > 0 ? QStringLiteral("服务器返回的数据无法解析（第%1行）").arg(line)
                    : QStringLiteral("服务器返回的数据无法解析（%1）").arg(cause);
}

// Gives an invalid time when the reply cannot be read; the caller has to test for that.
QDateTime ParseServerTime(const QByteArray &reply, const QDateTime &now)
{
    const XmlDoc doc = XmlDoc::Parse(reply);
    if (doc.IsNull() || doc.Root().Name() != QLatin1String("string"))
        return {};
    const XmlElem time = doc.Root().FirstChild("TBSERVERTIME").FirstChild("TBTIME").FirstChild("TIME");
    // With "T" replaced by a blank, both ways of writing a time fit the one pattern below.
    const QString text = time ? time.Text().trimmed().replace(QLatin1Char('T'), QLatin1Char(' ')) : QString();
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return {};
    const QDateTime moment = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The first 19 characters hold date and time without fractions or zone. If only the date is
    // readable, the time of day is taken from now.
    return moment.isValid() ? moment : QDateTime(date, now.time());
}

// Counted in characters of the decoded page. A page must be longer than this: acceptPricePage
// refuses one of exactly 8192, and PricePageRefusal explains it with the matching "<=".
int PricePageMinimum(TPriceReplyKind kind) { return kind == TPriceReplyKind::Securities ? 8192 : 2048; }

namespace {

bool acceptPricePage(TPriceReplyKind kind, const QString &url, const QString &page)
{
    return url.toUpper().contains(QLatin1String(".ASMX")) && page.size() > PricePageMinimum(kind)
        && page.toLower().contains(QLatin1String("xml "));
}

} // namespace

bool SecuPageValidator(const QString &url, const QString &page) { return acceptPricePage(TPriceReplyKind::Securities, url, page); }

bool FundPageValidator(const QString &url, const QString &page) { return acceptPricePage(TPriceReplyKind::Funds, url, page); }

QString PricePageRefusal(TPriceReplyKind kind, const QString &page)
{
    // An XML answer too short to hold the prices was cut off; any other is empty or another page.
    if (page.size() <= PricePageMinimum(kind) && page.toLower().contains(QLatin1String("xml ")))
        return QStringLiteral("服务器的回答只有%1个字符，不完整（应多于%2个）").arg(page.size()).arg(PricePageMinimum(kind));
    return GeneralRefusalCause(page);
}

// Shenzhen (market "1") gets the odd types and Shanghai the even ones: lb1 "3" with lb2 "2" gives
// 7 or 8. Under lb1 "3" any other lb2 gives -1, a security that is not to be added; an lb1 outside
// 1 to 3, or a missing one, gives 0.
int SecuKindOf(const QString &market, const QString &lb1, const QString &lb2)
{
    const bool shenzhen = market == QLatin1String("1");
    if (lb1 == QLatin1String("1"))
        return shenzhen ? 5 : 6;
    if (lb1 == QLatin1String("2"))
        return shenzhen ? 3 : 4;
    if (lb1 == QLatin1String("3")) {
        if (lb2 == QLatin1String("1"))
            return shenzhen ? 1 : 2;
        if (lb2 == QLatin1String("2"))
            return shenzhen ? 7 : 8;
        return -1;
    }
    return 0;
}

namespace {

// The code, name and price of a price element.
bool readPriceRecord(const TRecord &r, const char *codeTag, const char *nameTag, const char *priceTag, QString &code,
                     QString &name, double &price, QString &error)
{
    // These two lookups do not change case, so the tags must be passed in upper case, as the
    // record's keys are.
    code = r.value(QLatin1String(codeTag));
    name = r.value(QLatin1String(nameTag));
    return checkCode(code, error) && checkName(name, error) && readNumber(r, priceTag, 0, MaxPrice, error, price);
}

QString secuLine(const TRecord &r, QString &error)
{
    QString code, name;
    double price = 0;
    if (!readPriceRecord(r, "DM", "JC", "JG", code, name, price, error))
        return {};
    const QString market = r.value(QStringLiteral("CS"));
    // The market digit goes in front of the code: DM "000001" with CS "1" gives "8000001",
    // otherwise "7000001". The length is not checked here; secuLineOf drops a line whose code is
    // not seven characters with the digit.
    const QString code7 = (market == QLatin1String("1") ? QLatin1Char('8') : QLatin1Char('7')) + code;
    return QStringLiteral("%1,%2,%3,%4").arg(code7, name, number(price))
        .arg(SecuKindOf(market, r.value(QStringLiteral("LB1")), r.value(QStringLiteral("LB2"))));
}

QString fundLine(const TRecord &r, QString &error)
{
    QString code, name;
    double value = 0;
    if (!readPriceRecord(r, "CODE", "SHORTNAME", "FUNDPERNETVALUE", code, name, value, error))
        return {};
    // Exactly three fields, the only count fundLineOf accepts.
    return QStringLiteral("%1,%2,%3").arg(code, name, number(value));
}

} // namespace

// The date in the document has priority over the requested one, which serves only when the
// document has none. The result is a header line followed by one line per element, or an error and
// no lines.
TParsedReply ParsePriceReply(const QByteArray &reply, TPriceReplyKind kind, const QDate &requested, const QDate &today)
{
    TParsedReply parsed;
    const XmlDoc doc = loadReply(reply, parsed.Error);
    if (!parsed.Ok())
        return parsed;
    const bool securities = kind == TPriceReplyKind::Securities;
    const XmlElem dateNode = doc.Root().FirstChild(securities ? "PRICE" : "OPENFUNDNETVALUE").FirstChild("TBDATE").FirstChild("DATE");
    QDate date = requested;
    if (dateNode) {
        const QString text = dateNode.Text().trimmed();
        date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        // A date that is present but unreadable refuses the reply; falling back to the requested
        // day could store the prices under the wrong one.
        if (!date.isValid()) {
            parsed.Error = QStringLiteral("解析失败：日期“%1”无效").arg(text);
            return parsed;
        }
    }
    // Reached when the latest prices were asked for, with no day given, and the reply names none
    // either.
    if (!date.isValid()) {
        parsed.Error = QStringLiteral("解析失败：回答中没有日期");
        return parsed;
    }
    if (date > today) {
        parsed.Error = QStringLiteral("解析失败：日期 %1 晚于今天").arg(date.toString(QStringLiteral("yyyy-MM-dd")));
        return parsed;
    }
    if (!readLines(dataElements(doc, QLatin1String(securities ? "SPJ" : "TBOPENFUNDNETVALUE")), securities ? secuLine : fundLine,
                   parsed))
        return parsed;
    if (parsed.Lines.isEmpty()) {
        parsed.Error = QStringLiteral("解析失败：回答中没有数据");
        return parsed;
    }
    // Added after the test for emptiness, which it would otherwise defeat. With the header at
    // index 0, the line at index n belongs to record n.
    parsed.Lines.prepend(QStringLiteral("date,%1,0").arg(date.toString(QStringLiteral("yyyy-MM-dd"))));
    return parsed;
}
