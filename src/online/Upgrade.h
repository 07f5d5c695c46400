#pragma once
// The program upgrade ("在线升级"): the maker's upgrade service says whether a newer version exists
// and which packages make it. The program's files belong to the system's package manager, so an
// upgrade the user agrees to opens the download page in the browser (http or https only) instead of
// replacing the program; nothing downloaded is run. The user is always asked, and a refusal never
// ends the program, forced or not.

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
// Whether version a is newer than b, compared number by number ("1.00.2026" > "1.00.999").
bool IsNewerVersion(const QString &a, const QString &b);

class TUpgrade final : public IProgramUpgrade
{
public:
    // Asks below serviceBase only; an agreed upgrade opens downloadPage through opener (the desktop's
    // when none is given).
    TUpgrade(const QString &serviceBase, const QString &downloadPage, IUrlOpener *opener = nullptr);

    void Execute(bool doUpgrade) override;

    QString LatestVersion = QStringLiteral("1.0");
    QString Hint;
    QStringList Packages;
    // Whether the last run opened the download page.
    bool PageOpened() const { return m_pageOpened; }

private:
    bool Consent(bool force);

    QString m_base;
    QString m_downloadPage;
    IUrlOpener *m_opener;
    bool m_pageOpened = false;
};
