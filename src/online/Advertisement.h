#pragma once
// The daily product and advertisement request: after a page fetch, while today's request has not
// been answered, one GET of the product page with the installation's id. A reply holding an integer
// between "<ADID>" and "</ADID>" and a link between "<ADURL>" and "</ADURL>" answers the day
// (OnComplete; the main window stores the date). The reply is read as text, never rendered or run;
// at most one request is in flight; the request goes to the service base only (https).

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "shell/OnlineServices.h"
#include "store/DateTime.h"

class THttpFetch;

struct TAdReply {
    int Id = 0;
    QString Url;
};
// The id and link of a reply; nullopt without both tag pairs or with an id that is no integer.
std::optional<TAdReply> ReadAdReply(const QString &page);

class TAdvertisement final : public QObject, public IAdvertisement
{
    Q_OBJECT
public:
    static constexpr const char *RequestPath = "/softreg/user/productandad.aspx";

    // lastAnswered gives the day last answered, userGuid the installation's id.
    TAdvertisement(const QString &webService, std::function<TDateTime()> lastAnswered,
                   std::function<QString()> userGuid);
    ~TAdvertisement() override;

    // The process-wide requester (the last one made), nullptr when none.
    static TAdvertisement *Current();

    // Sends the day's request when it is due and none is in flight; true when one was sent.
    bool Request();
    // The request's address: the query keys in their order, the id in upper case without braces.
    QString RequestUrl() const;
    bool InFlight() const;

private:
    void Received(bool ok, const QByteArray &body);

    QString m_webService;
    std::function<TDateTime()> m_lastAnswered;
    std::function<QString()> m_userGuid;
    QNetworkAccessManager m_manager;
    THttpFetch *m_fetch;
};
