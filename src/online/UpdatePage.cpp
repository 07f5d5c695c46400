/*
 * Runs an update with a log, a progress bar and buttons to start and abort it. Both ways to start
 * go through StartRun, which marks the page as running, calls Run and restores the page
 * afterwards. The m_log, m_bar, m_update and m_abort pointers name the widgets in use: the page's
 * own at first, or those of a host that embeds the page. m_running guards against a second start
 * and against closing in the middle of a run.
 */
#include "online/UpdatePage.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// Keeps the hidden bar's place in the layout, so the widgets beside it do not shift when it
// appears or goes.
void RetainSpaceWhenHidden(QWidget *bar)
{
    QSizePolicy policy = bar->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    bar->setSizePolicy(policy);
}

TUpdatePage::TUpdatePage(QWidget *parent) : TDialogForm(parent)
{
    resize(520, 420);
    InfoGroup = new QGroupBox(QStringLiteral(" 信息 "), this);
    auto *infoLayout = new QVBoxLayout(InfoGroup);
    RzMemo = new QPlainTextEdit(InfoGroup);
    RzMemo->setReadOnly(true);
    RzMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    infoLayout->addWidget(RzMemo);
    RzStatusBar = new QWidget(this);
    RzProgressBar = new QProgressBar(RzStatusBar);
    RzProgressBar->setRange(0, 100);
    RetainSpaceWhenHidden(RzProgressBar);
    RzProgressBar->hide();
    RzButtonUpdate = new QPushButton(QStringLiteral("更新"), RzStatusBar);
    RzButtonAbort = new QPushButton(QStringLiteral("中止"), RzStatusBar);
    RzButtonAbort->setEnabled(false);
    RzButtonHelp = new QPushButton(QStringLiteral("帮助"), RzStatusBar);
    RzButtonQuit = new QPushButton(QStringLiteral("关闭"), RzStatusBar);
    auto *buttons = new QHBoxLayout(RzStatusBar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(RzProgressBar, 1);
    for (QPushButton *button : {RzButtonUpdate, RzButtonAbort, RzButtonHelp, RzButtonQuit})
        buttons->addWidget(button);
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(InfoGroup, 1);
    m_layout->addWidget(RzStatusBar);
    m_log = RzMemo;
    m_bar = RzProgressBar;
    m_update = RzButtonUpdate;
    m_abort = RzButtonAbort;
    connect(RzButtonUpdate, &QPushButton::clicked, this, &TUpdatePage::RzButtonUpdateClick);
    connect(RzButtonAbort, &QPushButton::clicked, this, &TUpdatePage::RzButtonAbortClick);
    connect(RzButtonHelp, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
    connect(RzButtonQuit, &QPushButton::clicked, this, &QDialog::close);
}

// Index 0 puts the options above the log group.
void TUpdatePage::SetOptions(QWidget *options)
{
    m_layout->insertWidget(0, options);
}

// The page's own bar and buttons disappear with RzStatusBar, so the host shows progress in bar,
// which must not be null and must outlive its use here.
void TUpdatePage::Embed(QProgressBar *bar)
{
    m_bar = bar;
    RzStatusBar->hide();
}

// Null gives the page's own button back. A lent update button is enabled or disabled at once to
// match the current options.
void TUpdatePage::LendButtons(QPushButton *update, QPushButton *abort)
{
    m_update = update ? update : RzButtonUpdate;
    m_abort = abort ? abort : RzButtonAbort;
    if (update)
        OptionsChanged();
}

void TUpdatePage::SetLogMemo(QPlainTextEdit *memo)
{
    m_log = memo ? memo : RzMemo;
}

void TUpdatePage::AddLog(const QString &text)
{
    m_log->appendPlainText(text);
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

void TUpdatePage::ShowProgress(int value)
{
    m_bar->show();
    m_bar->setValue(value);
}

void TUpdatePage::HideProgress()
{
    m_bar->hide();
}

// Sets the page's own button as well as the one in use, so both agree whichever is shown.
void TUpdatePage::OptionsChanged()
{
    const bool allowed = CanUpdate() && !m_running;
    RzButtonUpdate->setEnabled(allowed);
    m_update->setEnabled(allowed);
}

void TUpdatePage::SetRunning(bool running)
{
    // Set before OptionsChanged, which reads it; the signal goes out last, so its receivers find
    // the buttons already switched.
    m_running = running;
    RzButtonAbort->setEnabled(running);
    m_abort->setEnabled(running);
    OptionsChanged();
    Q_EMIT RunningChanged(running);
}

void TUpdatePage::RzButtonUpdateClick() { StartRun(true); }

void TUpdatePage::RunUpdate() { StartRun(false); }

// A click clears the log, whereas RunUpdate adds a blank line and keeps what earlier runs wrote.
void TUpdatePage::StartRun(bool userStarted)
{
    if (m_running || !CanUpdate())
        return;
    if (userStarted)
        m_log->clear();
    else
        AddLog(QString());
    SetRunning(true);
    // The run ends here whatever it meets: the buttons come back in every case.
    struct TEnd {
        // The destructor does the clean-up, so it also happens when Run returns early or throws.
        TUpdatePage *page;
        ~TEnd()
        {
            page->HideProgress();
            page->SetRunning(false);
            page->AddLog(QString());
        }
    } end{this};
    Run();
}

// Only asks for the end: m_running stays set until Run returns, and the buttons go grey first so
// that a second click cannot ask again.
void TUpdatePage::RzButtonAbortClick()
{
    if (!m_running)
        return;
    RzButtonAbort->setEnabled(false);
    m_abort->setEnabled(false);
    Abort();
}

void TUpdatePage::done(int result)
{
    // Closing (Esc, the close button, the window's frame) would free the page under a fetch that
    // still waits.
    if (!m_running)
        TDialogForm::done(result);
}
