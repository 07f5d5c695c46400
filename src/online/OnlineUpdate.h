#pragma once
// "联网更新公共数据": the window that holds the three update pages (securities prices, fund values,
// the other data) as tabs after its own first tab, the one-step update. The one-step update runs the
// deposit rates, the exchange rates, the weekly page and the version check one after the other into
// the window's log; a cancel stops the step that runs and runs no later one. The window's buttons
// act for the tab shown. While anything runs the window cannot be closed and its tabs do not change.

#include <QString>

#include "shell/DialogFormUnt.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TUpdateFundPriceFm;
class TUpdatePage;
class TUpdateRateFm;
class TUpdateSecuPriceFm;

class TOnlineUpdateFm : public TDialogForm
{
    Q_OBJECT
public:
    enum { PageOneStep, PageSecuPrice, PageFundPrice, PageOther };
    // The parts of the one-step update.
    enum { StepNone = 0, StepDeposit = 3, StepExchange = 4, StepWeekly = 5, StepVersion = 6 };

    TOnlineUpdateFm(const QString &webService, const QString &downloadHost, QWidget *parent = nullptr);

    // Shows a tab (a number outside 0..3 counts as 0); with hideTabs the other tabs are hidden.
    void ShowPage(int page, bool hideTabs);
    // What the pages wrote: the securities and funds added and the rate records stored.
    int Count() const;
    // The one-step update or a page's run.
    bool Busy() const;
    int Step() const { return m_step; }

    // The window's buttons, acting for the tab shown.
    void RzButtonUpdateClick();
    void RzButtonAbortClick();

    QTabWidget *RzPageControl;
    QWidget *TabSheet1;
    QLabel *RzLabelDesc;
    QPlainTextEdit *RzMemo;
    QProgressBar *RzProgressBar;
    QPushButton *RzButtonHelp;
    QPushButton *RzButtonUpdate;
    QPushButton *RzButtonAbort;
    QPushButton *RzButtonQuit;
    TUpdateSecuPriceFm *SecuPricePage;
    TUpdateFundPriceFm *FundPricePage;
    TUpdateRateFm *RatePage;

protected:
    void done(int result) override;

private:
    void OneStepUpdate();
    void OneStepAbort();
    void PageChange();
    void RunningChange();
    void HelpClick();
    TUpdatePage *PageOfTab(int tab) const;

    QString m_downloadHost;
    int m_step = StepNone;
    bool m_aborted = false;
    bool m_busy = false;
};

// Opens the window modally on a tab; the window's count when it closes.
int ShowOnlineUpdate(int page, bool hideTabs, const QString &webService, const QString &downloadHost);
