#pragma once
// The deposit-rate, exchange-rate and dealing-fee update: fetches a kind's replies from the rate
// service, reads them (every reply must be read whole, else the kind changes nothing), and writes
// the lines in one write: the deposit rates into the common HbRate, the exchange rates into the
// book's currencies, the default dealing fees into the common TbTransFee. A kind that stored
// something records the server's date in the settings ("OnlineUpdate"). Lines the book has no use
// for (an unknown currency, deposit method or fee kind, a zero rate) are passed over as before. A
// reply that gives one key (a deposit rate's currency, kind and term, a currency's exchange rate, a
// rate of a fee row) two values contradicts itself and changes nothing; the same value twice is
// stored and counted once.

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
    // records names the reply record of each line ("RMBSaveRate 第2条记录").
    bool DownloadReply(TRateKind kind, QStringList &lines, QStringList *records = nullptr);
    // Writes the lines as one unit; the number of keys stored, 0 when the write failed (nothing
    // stored). A key two lines give the same value counts once; a key given two values refuses the
    // lines whole, naming the key and both records (records[i], else "第i+1条记录").
    int WriteLines(const QStringList &lines, TRateKind kind, const QStringList &records = {});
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
    bool ParseReplies(const QList<QByteArray> &replies, TRateKind kind, QStringList &lines, QStringList *records);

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
