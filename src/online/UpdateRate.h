#pragma once
// The deposit-rate, exchange-rate and dealing-fee update: fetches a kind's replies from the rate
// service, reads them (every reply must be read whole, else the kind changes nothing), and writes
// the lines in one write: the deposit rates into the common HbRate, the exchange rates into the
// book's currencies, the default dealing fees into the common TbTransFee. A kind that stored
// something records the server's date in the settings ("OnlineUpdate"). Lines the book has no use
// for (an unknown currency, deposit method or fee kind, a zero rate) are passed over as before.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "online/WebDownload.h"

enum class TRateKind { Deposit = 0, Exchange = 1, Fees = 2 };

class TRateUpdate
{
public:
    explicit TRateUpdate(const QString &webService, const THttpLimits &limits = TWebDownloader::DefaultLimits());

    // The progress texts of the run, line by line.
    std::function<void(const QString &)> OnLog;

    // One kind: download, read, write; the number of lines stored.
    int Run(TRateKind kind);
    // The kind's lines; false (with the reason logged) when a reply is missing, refused or unread.
    bool DownloadReply(TRateKind kind, QStringList &lines);
    // Writes the lines as one unit; the number stored, 0 when the write failed (nothing stored).
    int WriteLines(const QStringList &lines, TRateKind kind);
    // The server's date and time, read once; now (not kept) when the service does not tell it.
    QDateTime GetServerTime();
    // GetServerTime as the settings keep it.
    QString UpdateMoment();

    void Abort();
    bool Aborted() const { return m_downloader.Aborted(); }
    TWebDownloader &Downloader() { return m_downloader; }

private:
    void Log(const QString &text) const;
    bool FetchReply(const QString &operation, QByteArray &bytes);
    // Reads the replies of a kind into lines with the parse texts in the log; false when one is refused.
    bool ParseReplies(const QList<QByteArray> &replies, TRateKind kind, QStringList &lines);

    QString m_webService;
    TWebDownloader m_downloader;
    QDateTime m_serverTime;
};

// The deposit kind of a method and term (the term becomes 0 for the notice deposits); 0 when the
// line is not used.
int DepositKindOf(int method, int &term);
// The trade-object id of the first currency whose Chinese name is the name or begins with it (the
// name taken as text, never as a pattern); 0 when none or the name is empty.
int CurrencyIdNamed(const QString &name);
// The fee kind of a reply's BondType; 0 when none.
int FeeKindOfBondType(int bondType);
