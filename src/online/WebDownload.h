#pragma once
// The web page downloader of the online updates: one page at a time from the maker's service,
// fetched into memory over the shell's fetch layer, waited for in a local event loop (the window and
// its abort button stay live), then checked by the caller's validator. A page counts only when the
// network reports no error, the status is 2xx, the body is whole and within the size cap, and the
// validator accepts it. Only addresses below the configured base are fetched, over https (plain http
// only to this machine's loopback address); nothing fetched is ever run.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <functional>

#include "shell/OnlineServices.h"
#include "shell/platform/HttpFetch.h"

// A page's bytes as text: by the Content-Type charset, else the XML or HTML declaration, else UTF-8
// when the bytes are valid UTF-8, else GBK.
QString DecodePage(const QByteArray &bytes, const QByteArray &contentType);

// The cause of a page a validator turned down: "服务器的回答是空的" for a page without text, else
// "服务器的回答不是所要的数据".
QString GeneralRefusalCause(const QString &page);

class TWebDownloader final : public IWebDownloader
{
public:
    // Runs after every finished fetch (the daily product request takes its turn there).
    static std::function<void()> AfterFetch;

    // Fetches below base only; limits bound every request.
    explicit TWebDownloader(const QString &base, const THttpLimits &limits = DefaultLimits());
    ~TWebDownloader() override;

    static THttpLimits DefaultLimits();

    std::function<void(int progress, int progressMax)> OnProgress;
    // Why the validator turned a page down, in the logs' words; without it the cause says whether
    // the page was empty or another page than the one asked for.
    std::function<QString(const QString &url, const QString &page)> RefusalCause;

    // Fetches the page and answers the validator's verdict (false without a validator, for an
    // address outside the base, while another fetch of this downloader runs, on any failure).
    bool Download(const QString &url) override;
    // Ends the running fetch: Download answers false.
    void Abort();
    bool Aborted() const { return m_aborted; }

    QString GetPageText() override { return m_text; }
    QString GetPageHtml() const { return m_text; }
    const QByteArray &PageBytes() const { return m_bytes; }
    // Writes the page as received; false when nothing is loaded or the write fails.
    bool SaveDocument(const QString &fileName) const;
    // Why the last fetch failed, also when the validator refused the page ("" when it succeeded).
    const QString &ErrorText() const { return m_errorText; }
    // What the logs say of a fetch that gave no page: "服务器没有返回数据！" with the cause in brackets.
    QString NoDataText() const;
    // Whether the server answered the last fetch at all (whatever its status).
    bool Answered() const { return m_fetch.Status() > 0; }

private:
    void ProgressChange(qint64 received, qint64 total);

    QString m_base;
    THttpLimits m_limits;
    QNetworkAccessManager m_manager;
    THttpFetch m_fetch;
    bool m_busy = false;
    bool m_aborted = false;
    QByteArray m_bytes;
    QString m_text;
    QString m_errorText;
};
