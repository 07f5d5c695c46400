#pragma once
// The program upgrade ("在线升级"): the maker's upgrade service says whether a newer version exists
// and which packages make it. The maker's separate upgrade program, which would install them, is no
// part of this one, so an upgrade the user agrees to opens the package's download page in the
// browser instead of replacing the program: the configure file's "TradeDownloadURL", else the newest package's address, and only
// an address below the maker's configured addresses. The open book stays open; nothing downloaded is
// run. Whenever the page is handed to the browser, a box names its address with a copy button, so
// that a desktop without a browser still leaves the user the address. The user is always asked, and
// a refusal never ends the program, forced or not.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "shell/OnlineServices.h"
#include "shell/platform/HttpFetch.h"

class IUrlOpener;

// What the service answered.
struct TUpgradeReply {
    bool Valid = false; // a ROOT with a LATESTVERSION
    QString LatestVersion;
    bool HasHint = false;
    QString Hint;
    bool Force = false;
    QStringList Packages; // "VER=address", in the reply's order
};
TUpgradeReply ParseUpgradeReply(const QByteArray &xml);

// The request address: PostUrl (resolved against serviceBase when relative) with ProductID, the
// program's file name (never its folder) and the version, percent-encoded.
QString UpgradeRequestUrl(const QString &serviceBase, const QString &postUrl, const QString &productId,
                          const QString &exeName, const QString &currentVersion);
// Whether a text is a version: numbers of at most 18 digits joined by "." ("1.00.2026010100").
bool IsVersionText(const QString &version);
// Whether version a is newer than b, compared number by number ("1.00.2026" > "1.00.999").
bool IsNewerVersion(const QString &a, const QString &b);

class TUpgrade final : public IProgramUpgrade
{
public:
    // Asks below serviceBase only; the configure file comes from downloadHost; an agreed upgrade opens
    // the download page through opener (the desktop's when none is given).
    TUpgrade(const QString &serviceBase, const QString &downloadHost, IUrlOpener *opener = nullptr);

    void Execute(bool doUpgrade) override;

    QString LatestVersion = QStringLiteral("1.0");
    QString Hint;
    QStringList Packages;
    // Whether the last run opened the download page.
    bool PageOpened() const { return m_pageOpened; }
    // The page an agreed upgrade opens ("" when the maker names none below its addresses).
    QString DownloadPage() const;

private:
    bool Consent(bool force);
    void OpenDownloadPage();

    QString m_base;
    QString m_downloadHost;
    IUrlOpener *m_opener;
    bool m_pageOpened = false;
};
