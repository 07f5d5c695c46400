#pragma once
// The plug-in update ("插件联网更新"): the maker's list of online-banking plug-ins is fetched from the
// download host, the plug-ins that are missing or newer than the installed ones are offered, and the
// chosen ones are downloaded one after the other into the user's plug-in folder, where the plug-in
// list finds them at its next scan.
//
// Downloaded code is placed only when it is authentic: each file comes with a detached Ed25519
// signature (the file's address + ".sig") of its list entry bound to its digest (PluginStatement),
// checked with the pinned key before the file is written beside its target; it is renamed over the
// target only when it is a whole shared object that the plug-in host identifies as the entry's
// plug-in (its name, id and version), and
// only when no plug-in of that institution with the same or a higher version is installed. A name from the list is a bare plug-in file name
// ("name.so": letters, digits, "_", "-", "."; no folder, no ".."), and every address lies below the
// download host (IsServiceUrl); any other entry is never offered.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>
#include <cstdint>
#include <memory>

#include "online/WebDownload.h"
#include "shell/OkCancelDialogFm.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QScrollArea;
class QTimer;
class TPluginList;
struct TPluginIdentity;

inline constexpr const char *PluginListPath = "/download/configure/lbplug_update";

// One entry of the plug-in list.
struct RUpdatePlugInfo {
    QString Name;
    int32_t ID = 0;
    int32_t PlugType = 0;
    double Ver = 4.0;
    QString FileName; // the section name; in an offer the full path of the file to write
    QString Section;  // the section name, which the signature binds
    QString Url;
    QString Description;
    QDate PubDate;
};

// Whether a name from the list may name a file of the plug-in folder.
bool IsPluginFileName(const QString &name);
// The list's entries in section order, with the defaults of missing keys (ver 4.0, pubdate today).
QList<RUpdatePlugInfo> ReadPluginList(const QString &iniText);
// The entries to offer: missing plug-ins to folder + name, newer versions over the installed
// plug-in's file; entries with an unsafe name or an address outside downloadHost are left out.
QList<RUpdatePlugInfo> BuildOffers(const QList<RUpdatePlugInfo> &entries, const TPluginList &installed,
                                   const QString &folder, const QString &downloadHost);
// What became of an offer.
enum class TPluginPlacement { Installed, NotDownloaded, BadSignature, NotPlugin, NotNewer, NotWritten };
// The dialog's line for it: "插件[名称]安装成功", "…签名不符(cause)，未安装", ...; the cause in
// brackets when one is given.
QString PlacementText(const QString &name, TPluginPlacement placement, const QString &cause = {});
// Why a downloaded file is no whole shared object: an empty file, a web page or another file than a
// plug-in, a plug-in cut short; empty when it is one.
QString PluginFileFault(const QByteArray &code);
// Why a plug-in's identity, as the plug-in host answered it, is not the list entry's (name, id and
// version); empty when it is.
QString IdentityFault(const RUpdatePlugInfo &offer, const TPluginIdentity &identity);
// Why a downloaded file fails its signature, as far as the bytes tell: what PluginFileFault finds,
// a signature of the wrong size, else a signature that is not the maker's for this entry.
QString SignatureFault(const QByteArray &code, const QByteArray &signature);

// Downloads an offer and its signature, checks the signature of the offer's statement with
// publicKeyPem, that the installed plug-in of its institution (if any) is older, that the file is a
// whole shared object (PluginFileFault) and, written beside its target, that the plug-in host
// identifies it as the entry's plug-in (IdentityFault: NotPlugin otherwise); only then is it renamed
// over the target. Anything but Installed leaves the folder as it was; an offer whose file is not a plug-in file right in folder is NotWritten. cause, when given,
// receives why a download or its signature failed.
TPluginPlacement DownloadPlugin(TWebDownloader &downloader, const RUpdatePlugInfo &offer, const QString &folder,
                                const QByteArray &publicKeyPem, QString *cause = nullptr);

class TUpdatePluginDlgFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    TUpdatePluginDlgFm(const QString &downloadHost, const QString &pluginFolder, const QByteArray &publicKeyPem,
                       QWidget *parent = nullptr, const THttpLimits &limits = TWebDownloader::DefaultLimits());
    ~TUpdatePluginDlgFm() override;

    QLabel *Label1;
    QListWidget *CheckListPlug;
    QPlainTextEdit *lbPlugInfo;
    QLabel *lbInfo;
    QScrollArea *InfoArea; // holds lbInfo: every result line can be scrolled to
    QProgressBar *ProgressBar;

    // The list fetched and the offers shown (500 ms after the dialog is shown).
    void Timer1Timer();
    // Lists the offers, all checked.
    void ShowOffers(const QList<RUpdatePlugInfo> &offers);
    void CheckListPlugClick();
    void BtnOkClick();
    void BtnCancelClick();
    bool Busy() const { return m_busy; }
    // How many chosen plug-ins failed, and were installed, in the last run of the queue.
    int Failures() const { return m_failures; }
    int Installed() const { return m_installed; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void DownloadNext();
    // The results (and the line of the download under way) in lbInfo, its last line in view.
    void ShowResults(const QStringList &lines);

    QString m_downloadHost;
    QString m_folder;
    QByteArray m_key;
    QTimer *m_timer;
    std::unique_ptr<TWebDownloader> m_downloader;
    QList<RUpdatePlugInfo> m_offers; // one for each row of CheckListPlug
    QList<RUpdatePlugInfo> m_queue;
    bool m_busy = false;
    bool m_listShown = false;
    bool m_finished = false; // the queue ran: the results stand until the user closes
    QStringList m_results;
    int m_failures = 0;
    int m_installed = 0;
};

// Opens the dialog on the settings' download host and plug-in folder with the shipped key; true when
// a plug-in was installed (the callers read the plug-ins again).
bool UpdatePlugins(QWidget *parent = nullptr);
