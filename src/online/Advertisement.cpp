/*
 * Asks the service for the day's notice and calls OnComplete once a readable reply has come.
 * Request checks the day and the busy mark, builds the address and starts the fetch; Received
 * clears the mark and judges the body. That mark, a dynamic property of the fetch object, keeps a
 * second request from starting.
 */
#include "online/Advertisement.h"

#include "online/WebDownload.h"
#include "shell/platform/HttpFetch.h"
#include "store/Clock.h"

#include <QNetworkProxy>
#include <QUrl>

namespace {

TAdvertisement *current = nullptr;
constexpr qint64 AdReplyMaxBytes = 256 * 1024;

std::optional<QString> between(const QString &page, const QString &open, const QString &close)
{
    const qsizetype start = page.indexOf(open);
    if (start < 0)
        return std::nullopt;
    // The closing tag is sought behind the opening one, so "</ADID><ADID>7</ADID>" gives "7".
    const qsizetype end = page.indexOf(close, start + open.size());
    if (end < 0)
        return std::nullopt;
    return page.mid(start + open.size(), end - start - open.size());
}

} // namespace

std::optional<TAdReply> ReadAdReply(const QString &page)
{
    const std::optional<QString> id = between(page, QStringLiteral("<ADID>"), QStringLiteral("</ADID>"));
    const std::optional<QString> url = between(page, QStringLiteral("<ADURL>"), QStringLiteral("</ADURL>"));
    if (!id || !url)
        return std::nullopt;
    bool ok = false;
    // Spaces around the number are allowed: " 12 " gives 12, while "12a" or nothing gives no
    // reply.
    const int value = id->trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return TAdReply{value, *url};
}

TAdvertisement::TAdvertisement(const QString &webService, std::function<TDateTime()> lastAnswered,
                               std::function<QString()> userGuid)
    : m_webService(webService), m_lastAnswered(std::move(lastAnswered)), m_userGuid(std::move(userGuid)),
      m_fetch(new THttpFetch(&m_manager, this))
{
    m_manager.setProxy(QNetworkProxy::NoProxy);
    connect(m_fetch, &THttpFetch::Finished, this, &TAdvertisement::Received);
    current = this;
}

TAdvertisement::~TAdvertisement()
{
    // A newer requester may have taken the place and must keep it.
    if (current == this)
        current = nullptr;
}

TAdvertisement *TAdvertisement::Current() { return current; }

QString TAdvertisement::RequestUrl() const
{
    QString guid = m_userGuid ? m_userGuid() : QString();
    // An id of {ab-1} is sent as AB-1.
    guid.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    return m_webService + QLatin1String(RequestPath)
         + QStringLiteral("?pid=6&ver=1.00&aid=&type=0&other=&uuid=") + QString::fromLatin1(QUrl::toPercentEncoding(guid.toUpper()));
}

// Before the first request the property is unset and reads as false.
bool TAdvertisement::InFlight() const { return m_fetch->property("busy").toBool(); }

bool TAdvertisement::Request()
{
    if (InFlight() || Clock::todayValue() <= (m_lastAnswered ? m_lastAnswered() : 0))
        return false;
    const QString url = RequestUrl();
    if (!IsServiceUrl(url, m_webService))
        return false;
    THttpLimits limits = TWebDownloader::DefaultLimits();
    limits.maxBytes = AdReplyMaxBytes;
    limits.redirectBase = m_webService;
    if (!m_fetch->Get(url, limits))
        return false;
    // Set only after Get has accepted, so a refused start leaves the next Request free to try.
    m_fetch->setProperty("busy", true);
    return true;
}

void TAdvertisement::Received(bool ok, const QByteArray &body)
{
    // Cleared on failure too, and before OnComplete runs.
    m_fetch->setProperty("busy", false);
    if (ok && ReadAdReply(DecodePage(body, m_fetch->ContentType())) && OnComplete)
        OnComplete();
}
