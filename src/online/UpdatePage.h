#pragma once
// The base of the public-data update pages (rates, securities prices, fund values): the options on
// top, the read-only log " 信息 ", and the status row with the progress bar and the buttons "更新",
// "中止", "帮助", "关闭". A page works by itself, or embedded in the online update window, which
// lends it its log, progress bar and buttons (Embed) and hides the page's own.
//
// A run is either user-started (the update button: the log is cleared) or started by the host
// (RunUpdate: the log is kept and an empty line added). While a run is active the page refuses to
// close and Running() answers true.

#include <QString>

#include "shell/DialogFormUnt.h"

class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The bar keeps its place in the button row while hidden: the buttons beside it stay where they are
// when a run shows it.
void RetainSpaceWhenHidden(QWidget *bar);

class TUpdatePage : public TDialogForm
{
    Q_OBJECT
public:
    explicit TUpdatePage(QWidget *parent = nullptr);

    // A user-started run (the page's or the host's update button).
    void RzButtonUpdateClick();
    // A run started by the host window: the log is kept.
    void RunUpdate();
    void RzButtonAbortClick();
    void StopUpdate() { RzButtonAbortClick(); }
    // Whether the page's options allow a run (the update buttons follow it).
    virtual bool CanUpdate() const { return true; }
    bool Running() const { return m_running; }
    // What the page's runs added or stored (the host window's count).
    int Count() const { return m_count; }

    // Embedded in a host window: its progress bar in place of the page's own, and the page's own
    // buttons and status row hidden.
    void Embed(QProgressBar *bar);
    // The host's update and abort buttons act for the page (nullptr: no longer).
    void LendButtons(QPushButton *update, QPushButton *abort);
    // Where the page logs: the host's log, or nullptr for the page's own.
    void SetLogMemo(QPlainTextEdit *memo);
    void AddLog(const QString &text);

    QGroupBox *InfoGroup;
    QPlainTextEdit *RzMemo;
    QWidget *RzStatusBar;
    QProgressBar *RzProgressBar;
    QPushButton *RzButtonUpdate;
    QPushButton *RzButtonAbort;
    QPushButton *RzButtonHelp;
    QPushButton *RzButtonQuit;

Q_SIGNALS:
    void RunningChanged(bool running);

protected:
    // One run of the page's options.
    virtual void Run() = 0;
    // Cancels what runs (the fetch, the write).
    virtual void Abort() = 0;
    // Places the options above the log.
    void SetOptions(QWidget *options);
    // The update buttons take the state the options allow.
    void OptionsChanged();
    void ShowProgress(int value);
    void HideProgress();
    void done(int result) override;

    int m_count = 0;

private:
    void StartRun(bool userStarted);
    void SetRunning(bool running);

    QVBoxLayout *m_layout;
    QPlainTextEdit *m_log;
    QProgressBar *m_bar;
    QPushButton *m_update;
    QPushButton *m_abort;
    bool m_running = false;
};
