#pragma once
// The rate and price service's replies: requests, validators and the reading of the deposit-rate,
// exchange-rate, dealing-fee and server-time replies into the comma-separated lines the writers
// take. A reply is read by the XML layer from the bytes received, every data element by itself
// (nothing carries over from the element before), and every value checked: a reply that is not
// XML, holds no data element, lacks a required value or holds one that is no number, out of range
// or dated in the future is refused as a whole, with the reason, and gives no line at all.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

inline constexpr const char *RateServicePath = "/webservice/caculator/getcaculatorparam.asmx/";

enum class TServiceReply { RMBSaveRate, ForeignSaveRate, OtherSaveRate, ExchangeRate, DealFee };

// The operation's name ("RMBSaveRate", ... "GetStockDealFee").
QString OperationName(TServiceReply reply);
// The operation's address below the web service base: path, operation and "?".
QString OperationUrl(const QString &webService, const QString &operation);

// The rate page validator: an ".ASMX" address whose page contains "xml ", or an "INFO." address
// whose page contains "money".
bool RatePageValidator(const QString &url, const QString &page);

struct TParsedReply {
    QStringList Lines; // the reply's lines (no line when refused)
    QString Error;     // why the reply was refused; "" when read
    int Elements = 0;  // the data elements found (also when one of them was refused)
    bool Ok() const { return Error.isEmpty(); }
};

// Why a reply that is no XML was refused: "服务器返回的数据无法解析（第N行）" (the cause in place of
// the line when the reply was refused before it was read).
QString UnreadableReplyText(int line, const QString &cause);

// Reads a reply of that kind; today bounds the dates of the reply.
TParsedReply ParseServiceReply(const QByteArray &reply, TServiceReply kind, const QDate &today);
// The server's date and time of a "ServerTime" reply (/string/TBSERVERTIME/TBTIME/TIME); a reply
// with a date alone gives that date at the time of now; invalid when missing.
QDateTime ParseServerTime(const QByteArray &reply, const QDateTime &now);
// How the update moments are stored in the settings ("OnlineUpdate") and shown.
inline constexpr const char *UpdateMomentForm = "yyyy-MM-dd hh:mm:ss";

// The largest annual rate (per cent) and exchange price (yuan per unit) a reply may carry.
inline constexpr double MaxRatePercent = 100.0;
inline constexpr double MaxExchangePrice = 100000.0;

// The price replies: closing prices of securities ("LatestSecuritiesPrices", "SecuritiesPrices")
// and net values of open-end funds ("LatestOpenFundNetValue", "OpenFundNetValue").
enum class TPriceReplyKind { Securities, Funds };

// The price page validators: an ".ASMX" address whose page holds "xml " and is longer than 8192
// (securities) or 2048 (funds) characters.
bool SecuPageValidator(const QString &url, const QString &page);
bool FundPageValidator(const QString &url, const QString &page);
// The length a price page must exceed to be taken: 8192 characters for securities, 2048 for funds.
int PricePageMinimum(TPriceReplyKind kind);
// Why a price page validator turned a page down: empty, not XML, or shorter than the kind's minimum
// (with its length).
QString PricePageRefusal(TPriceReplyKind kind, const QString &page);

// Reads a price reply into its header line "date,yyyy-MM-dd,0" and one line per element: for
// securities market digit and code, name, price and kind ("8000001,平安银行,10.5,1"), for funds
// code, short name and value. The header's date is the reply's own; a reply without one takes the
// requested date, and a reply for the latest prices (no requested date) without one is refused, as
// is a date after today. Every element needs a code, a name without commas and a price that is a
// number from 0 to MaxPrice.
TParsedReply ParsePriceReply(const QByteArray &reply, TPriceReplyKind kind, const QDate &requested, const QDate &today);
// The kind of security an element describes (its market "1" Shenzhen, else Shanghai); -1 for a share
// of an unknown class.
int SecuKindOf(const QString &market, const QString &lb1, const QString &lb2);

inline constexpr double MaxPrice = 10000000.0;
