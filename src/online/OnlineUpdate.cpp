/*
 * Builds and runs a tabbed dialog in which three update pages share one progress bar, one Update
 * button and one Abort button. A click goes to the page of the tab shown or, on the first tab, to
 * a run that drives the rate page item by item and then checks the program version. A busy flag,
 * the current step and an abort flag tie that run to its cancel. Each tab change tells the pages
 * anew which log and buttons they have.
 */
#include "online/OnlineUpdate.h"

#include "online/UpdatePriceFm.h"
#include "online/UpdateRateFm.h"
#include "online/VersionCheck.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

TOnlineUpdateFm::TOnlineUpdateFm(const QString &webService, const QString &downloadHost, QWidget *parent)
    : TDialogForm(parent), m_downloadHost(downloadHost)
{
    setObjectName(QStringLiteral("TOnlineUpdateFm"));
    setWindowTitle(QStringLiteral("联网更新公共数据"));
    resize(600, 480);
    RzPageControl = new QTabWidget(this);
    TabSheet1 = new QWidget(RzPageControl);
    auto *desc = new QGroupBox(QStringLiteral(" 说明 "), TabSheet1);
    RzLabelDesc = new QLabel(QStringLiteral("\u3000\u3000一步更新将会自动联网更新公共数据，包括最新的存款利率、汇率、理财周刊等信息以及最新软件版本检测。"), desc);
    RzLabelDesc->setWordWrap(true);
    (new QVBoxLayout(desc))->addWidget(RzLabelDesc);
    auto *info = new QGroupBox(QStringLiteral(" 信息 "), TabSheet1);
    RzMemo = new QPlainTextEdit(info);
    RzMemo->setReadOnly(true);
    RzMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (new QVBoxLayout(info))->addWidget(RzMemo);
    auto *first = new QVBoxLayout(TabSheet1);
    first->addWidget(desc);
    first->addWidget(info, 1);
    RzPageControl->addTab(TabSheet1, QStringLiteral("一步更新"));

    RzProgressBar = new QProgressBar(this);
    RzProgressBar->setRange(0, 100);
    RetainSpaceWhenHidden(RzProgressBar);
    RzProgressBar->hide();
    SecuPricePage = new TUpdateSecuPriceFm(webService);
    FundPricePage = new TUpdateFundPriceFm(webService);
    RatePage = new TUpdateRateFm(webService, downloadHost);
    const QString titles[] = {QStringLiteral("上市证券收盘价"), QStringLiteral("开放式基金净值"), QStringLiteral("其它更新")};
    int i = 0;
    // The order must match both the titles and the Page enum: the one-step tab already took index
    // 0, so these pages get 1, 2 and 3, the numbers PageOfTab switches on. They are created
    // without a parent, and addTab makes the tab widget their owner.
    for (TUpdatePage *page : {static_cast<TUpdatePage *>(SecuPricePage), static_cast<TUpdatePage *>(FundPricePage),
                              static_cast<TUpdatePage *>(RatePage)}) {
        page->setWindowFlags(Qt::Widget);
        page->Embed(RzProgressBar);
        RzPageControl->addTab(page, titles[i++]);
        connect(page, &TUpdatePage::RunningChanged, this, &TOnlineUpdateFm::RunningChange);
    }

    RzButtonHelp = new QPushButton(QStringLiteral("帮助"), this);
    RzButtonUpdate = new QPushButton(QStringLiteral("更新"), this);
    RzButtonAbort = new QPushButton(QStringLiteral("中止"), this);
    RzButtonAbort->setEnabled(false);
    RzButtonQuit = new QPushButton(QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(RzProgressBar, 1);
    for (QPushButton *button : {RzButtonHelp, RzButtonUpdate, RzButtonAbort, RzButtonQuit})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RzPageControl, 1);
    layout->addLayout(buttons);
    connect(RzButtonUpdate, &QPushButton::clicked, this, &TOnlineUpdateFm::RzButtonUpdateClick);
    connect(RzButtonAbort, &QPushButton::clicked, this, &TOnlineUpdateFm::RzButtonAbortClick);
    connect(RzButtonHelp, &QPushButton::clicked, this, &TOnlineUpdateFm::HelpClick);
    connect(RzButtonQuit, &QPushButton::clicked, this, &QDialog::close);
    connect(RzPageControl, &QTabWidget::currentChanged, this, &TOnlineUpdateFm::PageChange);
    // The signal was connected after the tabs were added, so the set-up for the first tab has to
    // be run by hand.
    PageChange();
}

TUpdatePage *TOnlineUpdateFm::PageOfTab(int tab) const
{
    switch (tab) {
    case PageSecuPrice: return SecuPricePage;
    case PageFundPrice: return FundPricePage;
    case PageOther: return RatePage;
    default: return nullptr;
    }
}

void TOnlineUpdateFm::ShowPage(int page, bool hideTabs)
{
    if (page < PageOneStep || page > PageOther)
        page = PageOneStep;
    for (int tab = 0; tab < RzPageControl->count(); ++tab)
        RzPageControl->setTabVisible(tab, !hideTabs || tab == page);
    // With page 2 and hideTabs, tabs 0, 1 and 3 are hidden by now. setCurrentIndex emits nothing
    // when the tab is already current, hence the direct call of PageChange; a second run sets the
    // same values.
    RzPageControl->setCurrentIndex(page);
    PageChange();
}

int TOnlineUpdateFm::Count() const
{
    return SecuPricePage->Count() + FundPricePage->Count() + RatePage->Count();
}

// m_busy covers the one-step run as a whole, including the moments between two steps and the
// version check, when no page need be running.
bool TOnlineUpdateFm::Busy() const
{
    return m_busy || SecuPricePage->Running() || FundPricePage->Running() || RatePage->Running();
}

void TOnlineUpdateFm::PageChange()
{
    const int shown = RzPageControl->currentIndex();
    // All three pages are visited, so that the page left loses the buttons the new one gets. On
    // tab 2 the fund page gets both and the others get null; on tab 0 no page has them, and the
    // window sets Update itself.
    for (int tab = PageSecuPrice; tab <= PageOther; ++tab) {
        TUpdatePage *page = PageOfTab(tab);
        page->SetLogMemo(shown == PageOneStep ? RzMemo : nullptr);
        page->LendButtons(tab == shown ? RzButtonUpdate : nullptr, tab == shown ? RzButtonAbort : nullptr);
    }
    if (shown == PageOneStep)
        RzButtonUpdate->setEnabled(!Busy());
}

void TOnlineUpdateFm::RunningChange()
{
    // A tab change or a close under a run would leave it to a page that is no longer shown.
    RzPageControl->tabBar()->setEnabled(!Busy());
    RzButtonQuit->setEnabled(!Busy());
}

void TOnlineUpdateFm::HelpClick()
{
    if (TUpdatePage *page = PageOfTab(RzPageControl->currentIndex()))
        page->ShowFormHelp();
    else
        ShowFormHelp();
}

void TOnlineUpdateFm::RzButtonUpdateClick()
{
    if (TUpdatePage *page = PageOfTab(RzPageControl->currentIndex()))
        page->RzButtonUpdateClick();
    else
        OneStepUpdate();
}

void TOnlineUpdateFm::RzButtonAbortClick()
{
    if (TUpdatePage *page = PageOfTab(RzPageControl->currentIndex()))
        page->RzButtonAbortClick();
    else
        OneStepAbort();
}

// A cancel that arrives while a step runs sets m_aborted, which is tested before each further step
// and again before the version check. Cancelled during the exchange rates, step 4, the run skips
// the weekly page and the version check but still restores the items and buttons.
void TOnlineUpdateFm::OneStepUpdate()
{
    if (Busy())
        return;
    RzMemo->clear();
    m_aborted = false;
    m_busy = true;
    RzButtonUpdate->setEnabled(false);
    RzButtonAbort->setEnabled(true);
    RunningChange();
    // The steps run the rate page's items one by one; the user's stored choice stays as it was.
    RatePage->KeepOptions = false;
    try {
        const struct {
            int step;
            int item;
        } steps[] = {{StepDeposit, TUpdateRateFm::ItemDeposit},
                     {StepExchange, TUpdateRateFm::ItemExchange},
                     {StepWeekly, TUpdateRateFm::ItemWeekly}};
        for (const auto &s : steps) {
            if (m_aborted)
                break;
            m_step = s.step;
            RatePage->CheckOnly({s.item});
            RatePage->RunUpdate();
        }
        if (!m_aborted) {
            m_step = StepVersion;
            CheckVersionToLog(m_downloadHost, [this](const QString &line) {
                RzMemo->appendPlainText(line);
                RzMemo->verticalScrollBar()->setValue(RzMemo->verticalScrollBar()->maximum());
            });
        }
    } catch (...) {
        // A failed step has logged what it could; the items are set back below in any case.
    }
    RatePage->CheckOnly({TUpdateRateFm::ItemDeposit, TUpdateRateFm::ItemExchange, TUpdateRateFm::ItemWeekly});
    RatePage->KeepOptions = true;
    m_step = StepNone;
    m_busy = false;
    RzButtonAbort->setEnabled(false);
    RzButtonUpdate->setEnabled(RzPageControl->currentIndex() == PageOneStep);
    RunningChange();
}

void TOnlineUpdateFm::OneStepAbort()
{
    if (!m_busy || m_aborted)
        return;
    // The run stays busy until it has returned: no second run and no close while it unwinds.
    m_aborted = true;
    RzButtonAbort->setEnabled(false);
    // Steps 3 to 5 run on the rate page and are stopped there, which is why m_step is set before
    // each run. During the version check, step 6, the flag alone is set and nothing here
    // interrupts the check.
    if (m_step >= StepDeposit && m_step <= StepWeekly)
        RatePage->StopUpdate();
}

// The Close button, Escape and the title bar's close box all reach this method through QDialog, so
// one test holds the dialog open. A request made while busy is dropped, not kept for later.
void TOnlineUpdateFm::done(int result)
{
    if (!Busy())
        TDialogForm::done(result);
}

// exec returns once the dialog has closed; the window is a local, so its count is read before it
// and its pages are destroyed.
int ShowOnlineUpdate(int page, bool hideTabs, const QString &webService, const QString &downloadHost)
{
    TOnlineUpdateFm window(webService, downloadHost);
    window.ShowPage(page, hideTabs);
    window.exec();
    return window.Count();
}
