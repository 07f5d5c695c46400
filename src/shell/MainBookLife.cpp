// The main window and the book's life: the start that opens the first book, what closing does
// with the open book (its backup, its compaction), leaving on a signal and the lock of a
// password-protected book while the window is minimised.
#include "shell/MainUnit.h"

#include "shell/UpgradeBetaBookUFM.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include "controls/ViewBarList.h"
#include "model/Balance.h"
#include "model/ModelHooks.h"
#include "shell/ChildFormUnt.h"
#include "shell/MainCtrl.h"
#include "shell/OnlineServices.h"
#include "shell/ShellServices.h"
#include "shell/platform/HttpFetch.h"
#include "shell/platform/SingleInstance.h"
#include "store/Book.h"
#include "store/BusiSetting.h"
#include "store/LBIniFile.h"
#include "store/MessageBox.h"
#include "store/ProgramSchema.h"
#include "store/Settings.h"

// --- Start-up ----------------------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    ShellServices().PlayEventSound(0);
    m_startTimer->start();
    m_schemaPrepared = std::async(std::launch::async, ProgramSchema::Prepare);
}

// The start opens its book in this turn of the event loop and shows the home page in a later one.
void TMainForm::StartUpTimer()
{
    m_startTimer->stop();
    TSettings &settings = Settings();
    if (!settings.IsFirstRun() && settings.AdoInstalled() && !m_ctrl->StartBook(settings.DefaultDB())) {
        FreeSplash();
        ShellServices().ShowOpenBookDialog();
    }
    FreeSplash();
    if (!settings.AdoInstalled()) {
        ShowErrorMsg(QStringLiteral("没有找到微软数据库引擎ADO，程序无法正常运行！"), QStringLiteral("E_00101"));
        return;
    }
    if (settings.IsFirstRun())
        OpenFirstBook();
}

void TMainForm::SetCommandLine(const QStringList &arguments)
{
    const QString book = TSingleInstance::BookArgument(arguments);
    m_commandLineBook = book.isEmpty() ? QString() : QFileInfo(book).absoluteFilePath();
    if (!m_commandLineBook.isEmpty())
        Settings().SetDefaultDB(m_commandLineBook);
}

// The first run makes "我的家" in the data folder from the template when it is missing, and opens it,
// or the book the command line names.
void TMainForm::OpenFirstBook()
{
    const QString name = QStringLiteral("我的家");
    const QString path = Settings().GetDataPath() + name + QLatin1String(TBook::DefaultExt);
    const bool ready = QFileInfo::exists(path) || m_book->CreateBook(name);
    const QString first = !m_commandLineBook.isEmpty() ? m_commandLineBook : ready ? path : QString();
    if (first.isEmpty() || !m_ctrl->StartBook(first))
        ShellServices().ShowOpenBookDialog();
}

// --- Closing -----------------------------------------------------------------------------------

void TMainForm::LeaveOnSignal()
{
    if (m_ctrl->Busy()) {
        QTimer::singleShot(200, this, &TMainForm::LeaveOnSignal);
        return;
    }
    m_leavingOnSignal = true;
    if (BookOpen())
        m_ctrl->UnloadBook(true);
    close();
    QCoreApplication::quit();
}

bool TMainForm::CloseQuery()
{
    if (m_ctrl->Busy())
        return false;
    if (m_leavingOnSignal && !BookOpen())
        return true;
    if (TChildForm *page = m_ctrl->CurrentPage(); page && !page->GetCanClose())
        return false;
    // Every way out with a book leaves it closed and compacted, after its backup when one is made.
    const QString path = BookOpen() ? m_book->BookFile : QString();
    if (BookOpen()) {
        const int exitKind = Settings().ExitKind();
        if (exitKind == 0) {
            if (CloseBookWithBackup() != 0)
                return false;
        } else if (exitKind == 2) {
            const int answer = ShellServices().ShowExitDialog();
            if (answer != 0 && answer != 1)
                return false;
        }
    }
    if (BookOpen() && !m_ctrl->UnloadBook())
        return false;
    ShellServices().PlayEventSound(4);
    if (!path.isEmpty())
        m_book->CompactBookIfAlone(path);
    return true;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (CloseQuery())
        event->accept();
    else
        event->ignore();
}

// --- Minimise lock -----------------------------------------------------------------------------

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Back from another program, which may have saved into the book meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_ctrl)
        m_ctrl->FollowOtherPrograms();
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool minimized = windowState() & Qt::WindowMinimized;
    if (minimized == m_minimized)
        return;
    m_minimized = minimized;
    if (minimized)
        MinimizeLock();
    else
        RestoreUnlock();
}

bool TMainForm::LockApplies() const
{
    return Settings().PasswordProtect() && BookOpen() && !m_book->GetPasswordHash().isEmpty();
}

void TMainForm::MinimizeLock()
{
    if (LockApplies())
        LockShell();
}

void TMainForm::RestoreUnlock()
{
    if (!LockApplies())
        return;
    LockShell();
    const QString bookName = QFileInfo(m_book->BookFile).fileName();
    int failures = 0;
    while (failures < 3) {
        QString typed;
        if (UserInterface().promptPassword(bookName, typed) != 1)
            break;
        if (m_book->CheckPassword(typed)) {
            UnlockShell();
            return;
        }
        if (++failures < 3)
            ShowMsgBox(QStringLiteral("密码错误，请重新输入。"), QString(), MB_OK | MB_ICONWARNING);
    }
    if (failures == 3)
        ShowMsgBox(QStringLiteral("对不起，您的密码不正确，不能打开账簿 ") + m_book->BookFile + QStringLiteral("！"), QString(),
                   MB_OK | MB_ICONWARNING);
    // A page that holds unsaved edits keeps the book: it stays locked and waits for the next restore.
    if (!m_ctrl->UnloadBook()) {
        LockShell();
        showMinimized();
    }
}
