#pragma once
// "获取理财信息": the page that runs the deposit-rate, exchange-rate and fee update and downloads the
// weekly information page, with its options (settings "TUpdateRateFm"/"Option": bit 0 deposit
// rates, bit 1 exchange rates, bit 3 the weekly page; the fee item always starts unchecked), its
// log, an abort button and a progress bar.

#include <QList>
#include <QString>
#include <memory>

#include "shell/DialogFormUnt.h"

class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TRateUpdate;
class TWebDownloader;

class TUpdateRateFm : public TDialogForm
{
    Q_OBJECT
public:
    static constexpr const char *WeeklyPath = "/download/configure/info.htm";
    static constexpr int WeeklyMinimumLength = 500;

    TUpdateRateFm(const QString &webService, const QString &downloadHost, QWidget *parent = nullptr);
    ~TUpdateRateFm() override;

    // One run of the checked items.
    void RzButtonUpdateClick();
    void RzButtonAbortClick();
    // The weekly page: stored (in the user's html folder) only when it is long enough.
    void DownloadWeekly();
    void AddLog(const QString &text);

    // The lines stored by every run of this page.
    int Count() const { return m_count; }
    // Where the weekly page is stored.
    static QString WeeklyFile();

    QList<QCheckBox *> RzCheckGroup; // deposit, exchange, fees, weekly page
    QPlainTextEdit *RzMemo;
    QProgressBar *RzProgressBar;
    QPushButton *RzButtonUpdate;
    QPushButton *RzButtonAbort;
    QPushButton *RzButtonHelp;
    QPushButton *RzButtonQuit;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void LoadOptions();
    void SaveOptions();
    void CheckGroupChange();
    void SetRunning(bool running);

    QString m_downloadHost;
    std::unique_ptr<TRateUpdate> m_update;
    TWebDownloader *m_weekly = nullptr; // the weekly page's fetch while it runs
    int m_count = 0;
};

// Shows the page modally; the number of lines its runs stored.
int ShowUpdateRate(const QString &webService, const QString &downloadHost);
