#pragma once
// The price updates of securities and open-end funds: the service's reply of a day (or of the latest
// prices) is fetched, or read from the day's cache file, read whole into lines, and written to the
// book in one write: new securities or funds added, changed names taken over, every new price stored
// as the day's quote (common TBSecuPrice, by code and exchange) and as the book's price. The
// price cache follows the committed write; a write that fails or is cancelled leaves the book as it
// was. "OnlineUpdate"/"SecuPrice" ("FundPrice") holds the latest day whose prices were stored.
//
// A security is matched by its code within its exchange: the Shanghai composite index and a
// Shenzhen share, both "000001", stay two securities with their own prices. A reply names each
// security (fund) once: a line repeating an earlier one is stored and counted once, and a code of
// one exchange given two names, types or prices refuses the reply whole (the log names the code
// and both records).

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "online/RateReplies.h"
#include "online/WebDownload.h"

// One line of a price reply as the write takes it.
struct TPriceLine;

// What a fetch of one day gave: lines to write, nothing for that day (a refused or unreadable
// reply), or a failure of the fetch itself, which ends a run over several days.
enum class TPriceFetch { Lines, Nothing, Failed };

class TPriceUpdate
{
public:
    // A day's cache file is kept for days before today whose reply carried that very date.
    TPriceUpdate(TPriceReplyKind kind, const QString &webService, const THttpLimits &limits = TWebDownloader::DefaultLimits());

    std::function<void(const QString &)> OnLog;
    // Progress of a write, 0 to 100.
    std::function<void(int)> OnProgress;
    // Securities only: write only the held securities (and the two market indexes) and add none.
    bool OnlyHeld = true;

    // The whole runs; each answers the number of securities or funds added.
    int RunLatest();
    int RunDay(const QDate &day);
    // From the end back to the start; the caller cut the period to 31 days. A failed fetch ends it.
    int RunPeriod(const QDate &begin, const QDate &end);
    // A price file of the user's (securities): a service reply, or lines beginning with "date,".
    int RunFile(const QString &fileName);

    // The lines of a day (invalid: the latest prices), the header line first.
    TPriceFetch DownloadReply(const QDate &day, QStringList &lines);
    // Writes the lines (header first) of that day (invalid: the header's day) in one write; the
    // number added. Prices written: Updated().
    int WriteLines(const QStringList &lines, const QDate &day);
    int Updated() const { return m_updated; }

    // The cache file of a day in the user root: Data/Stock/yyyymmdd.xml, with "mf" before the date
    // for funds.
    QString CacheFile(const QDate &day) const;
    // The same below the installation's resources, which are read but never written.
    QString CacheName(const QDate &day) const;

    // Cancels the fetch and the write that run; Reset starts a new run.
    void Abort();
    void Reset() { m_aborted = false; }
    bool Aborted() const { return m_aborted; }
    TWebDownloader &Downloader() { return m_downloader; }

private:
    void Log(const QString &text) const;
    void Progress(int value) const;
    bool Securities() const { return m_kind == TPriceReplyKind::Securities; }
    QString KindText() const;
    bool WriteSecurities(const QList<TPriceLine> &lines, const QDate &day, int &added);
    bool WriteFunds(const QList<TPriceLine> &lines, const QDate &day, int &added);
    void RecordDate(const QDate &day) const;

    TPriceReplyKind m_kind;
    QString m_webService;
    TWebDownloader m_downloader;
    bool m_aborted = false;
    int m_updated = 0;
};

// The security type of a code of seven characters whose first is the market digit ("8" Shenzhen,
// else Shanghai); 1 for a code of another length.
int SecurityTypeOfCode(const QString &code7);
// The price lines of a text file of the user's, the header first; empty when it is neither a
// service reply nor "date," lines (an empty file included). Read as UTF-8 when it is (or says so),
// else as GBK.
QStringList ReadPriceFile(const QByteArray &bytes, const QDate &today, QString &error);
