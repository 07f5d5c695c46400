#pragma once
// The plug-in update ("插件联网更新"): the maker's list of online-banking plug-ins is fetched from the
// download host, the plug-ins that are missing or newer than the installed ones are offered, and the
// chosen ones are downloaded one after the other into the user's plug-in folder, where the plug-in
// list finds them at its next scan.
//
// Downloaded code is placed only when it is authentic: each file comes with a detached Ed25519
// signature (the file's address + ".sig"), checked with the pinned key before the file is written
// beside its target and renamed over it. A name from the list is a bare plug-in file name
// ("name.so": letters, digits, "_", "-", "."; no folder, no ".."), and every address lies below the
// download host (IsServiceUrl); any other entry is never offered.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

#include "shell/OkCancelDialogFm.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class TPluginList;
class TWebDownloader;

inline constexpr const char *PluginListPath = "/download/configure/lbplug_update";

// One entry of the plug-in list.
struct RUpdatePlugInfo {
    QString Name;
    int32_t ID = 0;
    int32_t PlugType = 0;
    double Ver = 4.0;
    QString FileName; // the section name; in an offer the full path of the file to write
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
// Downloads an offer and its signature, checks the signature with publicKeyPem and only then puts
// the file in place (written beside it, renamed over it). False, with the folder as it was, on any
// failure, and for an offer whose file is not a plug-in file right in folder.
bool DownloadPlugin(TWebDownloader &downloader, const RUpdatePlugInfo &offer, const QString &folder,
                    const QByteArray &publicKeyPem);

class TUpdatePluginDlgFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    TUpdatePluginDlgFm(const QString &downloadHost, const QString &pluginFolder, const QByteArray &publicKeyPem,
                       QWidget *parent = nullptr);
    ~TUpdatePluginDlgFm() override;

    QLabel *Label1;
    QListWidget *CheckListPlug;
    QPlainTextEdit *lbPlugInfo;
    QLabel *lbInfo;
    QProgressBar *ProgressBar;

    // The list fetched and the offers shown (500 ms after the dialog is shown).
    void Timer1Timer();
    // Lists the offers, all checked.
    void ShowOffers(const QList<RUpdatePlugInfo> &offers);
    void CheckListPlugClick();
    void BtnOkClick();
    void BtnCancelClick();
    bool Busy() const { return m_busy; }
    // How many chosen plug-ins failed in the last run of the queue.
    int Failures() const { return m_failures; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void DownloadNext();

    QString m_downloadHost;
    QString m_folder;
    QByteArray m_key;
    QTimer *m_timer;
    std::unique_ptr<TWebDownloader> m_downloader;
    QList<RUpdatePlugInfo> m_offers; // one for each row of CheckListPlug
    QList<RUpdatePlugInfo> m_queue;
    bool m_busy = false;
    bool m_listShown = false;
    int m_failures = 0;
};

// Opens the dialog on the settings' download host and plug-in folder with the shipped key; true when
// it ended with OK and none of the chosen plug-ins failed.
bool UpdatePlugins(QWidget *parent = nullptr);
