#pragma once
// The version check: the download host's configure file ("key=value" lines) tells whether a newer
// release of the program exists. Three forms read it: the start-up check (asynchronous, on the UI
// thread, off the start's path), the dialog "最新软件版本检测" and the log of the one-step update.
// Their findings stay in process-wide texts that the online centre shows. The file is read in
// memory; nothing is written to disk.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "shell/OkCancelDialogFm.h"

class QLabel;
class THttpFetch;

inline constexpr const char *ConfigurePath = "/download/configure/configure";

// What the configure file says; a missing or malformed value reads as empty (the date as invalid).
struct TConfigureInfo {
    QDate TradeModiDate;
    QString TradeLatestSVer;
    QString TradeDownloadURL;
    QString LatestSVer;
    QString DownloadURL;

    // Keys compared without case; the value is what follows the first "=", trimmed.
    static TConfigureInfo Read(const QString &text);
    // Whether the release date lies after the program's build date.
    bool IsNewer() const;
};

// The process-wide findings (UI thread only).
struct TVersionResults {
    bool NewVersionFound = false;
    QString LatestTradeText;
    QString LatestRegText;
    QString TradeDownloadUrlText;
    QString DownloadUrlText;
};
TVersionResults &VersionResults();

// The configure page as the dialog and the log expect it: the address names "configure" and the
// page carries the maker's marker.
bool ConfigureValidator(const QString &url, const QString &page);

// The configure file of a download host through a downloader with the configure validator; nothing
// when it is refused, Cause (when given) then saying why.
std::optional<TConfigureInfo> FetchConfigure(const QString &downloadHost, QString *cause = nullptr);

// The start-up form: clears the findings, then fills them when the file answers. Asynchronous;
// nothing when the host is not a service address.
void StartCheckUpdate(const QString &downloadHost);
// The start-up form's reading of a fetched file (it needs the date and the version only).
void ApplyStartUpCheck(const TConfigureInfo &info);

// The one-step update's form: the lines go to log; answers whether the file gave a result. It
// never sets NewVersionFound.
bool CheckVersionToLog(const QString &downloadHost, const std::function<void(const QString &)> &log);

// "最新软件版本检测".
class TCheckUpdateFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    explicit TCheckUpdateFm(const QString &downloadHost, QWidget *parent = nullptr);

    // Fetches and shows the findings (started by the dialog's first show).
    void CheckInDialog();
    // Opens the download address (only a page below the maker's addresses) and closes with OK.
    void BtnOkClick();

    QLabel *lbStatus;
    QWidget *pnlDesc;
    QLabel *lbCurrVer;
    QLabel *lbLatestTradeVer;
    QLabel *lbLatestVer;

    // Opens a web address; the desktop's browser unless a test sets it.
    static std::function<void(const QString &)> OpenUrl;

    // The widest a text stands before it wraps.
    static constexpr int MaxTextWidth = 480;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Sizes the labels and the window to the texts.
    void FitTexts();

    QString m_host;
    QString m_tradeDownloadUrl;
    bool m_checked = false;
};

// Shows the dialog modally.
void CheckForUpdate(const QString &downloadHost);
