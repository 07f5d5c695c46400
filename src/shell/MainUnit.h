#pragma once
// The main window "TTallybook": the frame around every page. It creates the shell's process-wide
// objects (the page controller with the book object, help, the colour scheme), shows the menu bar,
// the tool bar, the navigation panel with the navigation bar, the status bar and the client panel
// in which the controller docks the pages. It opens the first book after start-up, keeps its layout
// and the recent-books list, titles itself, polls the reminders, locks a password-protected book
// while minimised, decides what closing does with the open book, passes short-cut keys to the page
// and receives the shell's messages (a second start's hand-over among them).
//
// Commands of the menus, the tool bar and the status bar are QActions (and buttons) named after
// the form's components; each one shows a page through the controller or calls a service.
//
// One file a part: MainUnit.cpp makes the window and serves the controller, MainLayout.cpp keeps its
// layout and the navigation panel's pictures, MainBookLife.cpp opens the first book and decides what
// closing and minimising do with it, MainKeysAndFocus.cpp takes the messages and keys and hands the
// keyboard back, MainReminders.cpp polls the reminders and MainCommands.cpp holds the commands.

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <exception>
#include <future>
#include <initializer_list>
#include <memory>

#include "shell/MainHost.h"
#include "shell/RecentBooks.h"

class QAbstractButton;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class TBook;
class TChildForm;
class THelpCtr;
class TMainCtrl;
class TSingleInstance;
class TColorScheme;
class IAdvertisement;

class TMainForm : public QMainWindow, public IMainHost
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool Valid READ Valid)
public:
    static constexpr const char *WindowClassName = "TTallybook";
    static constexpr int NavPanelWidth = 160;
    static constexpr int NavPanelMinWidth = 16;
    static constexpr int StartUpDelayMs = 200;
    static constexpr int BlinkIntervalMs = 500;
    static constexpr int ReminderPollMs = 400;
    // The images of the reminder item in the window's image list.
    static constexpr int RemindImageNormal = 10;
    static constexpr int RemindImageBlink = 11;

    // Creates the controller on the given book (not owned) or on a process-wide book of its own.
    // The settings object must exist.
    explicit TMainForm(TBook *book = nullptr);
    ~TMainForm() override;

    // --- IMainHost ---
    QWidget *ClientPanel() override;
    TViewBarList *ViewBar() override;
    QAction *BackAction() override;
    QAction *ForwardAction() override;
    void SetTitle(const QString &title) override;
    void SetCanPrint(bool canPrint) override;
    void LockShell() override;
    void UnlockShell() override;
    void AddRecentBook(const QString &path) override;
    void ClearRecentMarks() override;
    void ClearWheelEvents() override {}
    void ApplyColors() override;
    void SetWindowEnabled(bool enabled) override;
    std::unique_ptr<IUpgradeProgress> ShowUpgradeProgress(const QString &bookName) override;

    QString Title() const { return m_title; }
    // A book is open and the shell unlocked.
    bool Valid() const;
    // The full menu bar while a book is open, the reduced one otherwise.
    void SetMenuBar(bool bookOpen);

    TMainCtrl &Ctrl() const { return *m_ctrl; }
    TRecentBooks &RecentBooks() { return m_recent; }
    THelpCtr &Help() const { return *m_help; }
    // A command or component of the window by its name (QAction, menu or widget); nullptr if none.
    QAction *Action(const QString &name) const;
    QMenu *Menu(const QString &name) const;
    QWidget *Component(const QString &name) const;

    // The splash of the start; the start-up timer closes and frees it.
    void SetSplash(QWidget *splash);
    // The program's command line (without the program): a first argument ending in ".tb1" becomes the
    // default book, and on the very first run it opens in place of "我的家" (which is made all the same).
    void SetCommandLine(const QStringList &arguments);
    // A second start's requests reach the window as CM_RESTOREAPP and CM_OPENBOOK.
    void ConnectInstance(TSingleInstance &instance);

    void LoadLayout();
    void SaveLayout();
    // The navigation panel: its width (above 160 cut, below 16 hidden and 160 again), side and
    // visibility.
    void SetNavWidth(int width);
    int NavWidth() const { return m_navWidth; }
    void SetNavAlignRight(bool right);
    bool NavAlignRight() const { return m_navRight; }
    void SetNavVisible(bool visible);
    bool NavVisible() const;

    // The start-up timer's work: opens the first book and frees the splash.
    void StartUpTimer();
    // The close query: false refuses; true when the window may close (the book backed up when the
    // exit kind or the exit dialog asks for it, closed and compacted).
    bool CloseQuery();
    // The end asked for by SIGTERM or SIGHUP: the book is closed as 退出 closes it, without asking
    // and without the exit backup (the time left is short), and the application quits the normal
    // way. While a long operation runs, it waits for its end.
    void LeaveOnSignal();
    // The reminder poll and the blink of the reminder item.
    void ReminderPoll();
    void BlinkReminder();
    int RemindImage() const { return m_remindImage; }
    bool Blinking() const;
    bool PollOn() const { return m_pollOn; }
    // The lock of a password-protected book while minimised, and the password on restore.
    void MinimizeLock();
    void RestoreUnlock();
    // The key preview: a key typed anywhere in the window while a page is current. The page gets
    // WM_HOTKEY with its virtual-key code; true when the key is used up here (Enter outside the
    // registers and the calendar, Esc).
    bool PreviewKey(const QKeyEvent &event);
    // A window of the program that closes while it has the keyboard hands it back to the dialog still
    // waiting under it, else to the main window.
    void FocusBackAfterClose(QWidget *closing);
    // The "设为默认页" command.
    void SetDefaultPage();
    // The program upgrade's question before it runs: true lets it go on (the book is closed then).
    bool ConfirmUpgrade(const QString &hint);

    // Rebuilds a register submenu with the accounts of the kinds in typeMask; kind is the account
    // kind its "新建账户(&N)" creates.
    void RebuildAccountMenu(QMenu *menu, unsigned typeMask, int kind);
    // Fills the colour-scheme items of the navigation panel's menu.
    void BuildSchemeMenu();
    // The advertisement download, when today is after the picture's date; CM_SHOWADVERT in any case.
    void StartAdvertisement();
    void ShowAdvert();
    QString TodayText() const;

    // The acceptance test of the download host's configure file for the version checks: the address
    // names "configure" and the page names the maker's address key.
    static bool ConfigureValidator(const QString &url, const QString &pageText);

    // Shows an exception that no screen caught: the warning box with the product title.
    static void ExceptionHandler(const std::exception &error);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildPanels();
    void BuildNavPanel();
    void BuildToolBar();
    void BuildStatusBar();
    void BuildMenus();
    struct MenuRow;
    // Adds rows to a menu; a row whose command exists already adds that command.
    void AddMenuRows(QMenu *menu, std::initializer_list<MenuRow> rows);
    QAction *NewAction(const QString &name, const QString &caption, void (TMainForm::*handler)());
    QAction *PageAction(const QString &name, const QString &caption, const QString &className, int page = 0);
    QMenu *NewMenu(const QString &name, const QString &caption);
    void BuildViewBarMenu();
    void UpdateRecentItems();
    void EnableRecentItems();
    void FillHistoryMenu(QMenu *menu, bool back);
    void ApplyNavLayout();
    void ShowTitlePicture();
    void FreeSplash();
    void OpenFirstBook();
    bool BookOpen() const;
    bool LockApplies() const;
    QString PageClassName(TChildForm *page) const;
    void SetRemindLook(bool blinkImage);
    void StopBlink();

    // Commands.
    void OpenBookCmd();
    void SampleBookCmd();
    void BackupCmd();
    void RestoreCmd();
    void PasswordCmd();
    void CompactCmd();
    void CheckBookCmd();
    void ExitCmd();
    void NewCashAcctCmd();
    void NewFixedAcctCmd();
    void DiaryCmd();
    void ForumCmd();
    void HomePageCmd();
    void TaxCalcCmd();
    void SavingCalcCmd();
    void MonthSavingCmd();
    void LoanCalcCmd();
    void SecuPriceCalcCmd();
    void FeeSetCmd();
    void CalculatorCmd();
    void SettingCmd();
    void HelpCmd();
    void AdviceCmd();
    void UpgradeCmd();
    void AboutCmd();
    void PrintCmd();
    void BackCmd();
    void ForwardCmd();
    void NewAcctCmd();
    void RemindCmd();
    void TitleClick();
    void AdvertClick();

    TBook *m_book = nullptr;
    std::unique_ptr<TMainCtrl> m_ctrl;
    std::unique_ptr<THelpCtr> m_help;
    std::unique_ptr<class TBookReminderService> m_reminderService;
    std::unique_ptr<TColorScheme> m_ownScheme;
    std::unique_ptr<IAdvertisement> m_advertisement;
    TRecentBooks m_recent;
    QString m_title;
    QPointer<QWidget> m_splash;
    QString m_commandLineBook; // the full path of the book the command line names

    // Panels.
    QWidget *m_mainPanel = nullptr;  // RzPanel
    QSplitter *m_splitter = nullptr;
    QFrame *m_navPanel = nullptr;    // RzNavPanel
    QLabel *m_imageTitle = nullptr;
    TViewBarList *m_viewBar = nullptr;
    QFrame *m_pnlWeb = nullptr;
    QLabel *m_imgAd = nullptr;
    QWidget *m_clientArea = nullptr;
    QWidget *m_toolBarPanel = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_shapeL = nullptr;
    QToolButton *m_shapeR = nullptr;
    QWidget *m_statusBar = nullptr;
    QToolButton *m_statusDiary = nullptr;  // RzGlyphStatus1 "日记"
    QToolButton *m_statusRemind = nullptr; // RzGlyphStatus2 "近期提醒"
    QToolButton *m_statusDate = nullptr;   // RzGlyphStatus3 "日历"
    QWidget *m_clientPanel = nullptr;

    // Menus.
    QList<QAction *> m_fullBar;    // "MainMenu"
    QList<QAction *> m_reducedBar; // "FakeMenu"
    QList<QAction *> m_recentItems;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_fakeFileMenu = nullptr;
    QMenu *m_viewBarMenu = nullptr;
    QList<QAction *> m_schemeItems;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_print = nullptr;

    QTimer *m_startTimer = nullptr;  // fqTimer
    QTimer *m_remindTimer = nullptr; // RemindTimer
    QTimer *m_pollTimer = nullptr;
    bool m_started = false;
    // The program's book structure, compiled while the start-up timer runs (every opening compares
    // the book's indexes with it).
    std::future<void> m_schemaPrepared;
    bool m_leavingOnSignal = false;
    bool m_pollOn = true;
    bool m_minimized = false;
    int m_remindImage = RemindImageNormal;
    int m_lastAcctKind = 1;
    int m_navWidth = NavPanelWidth;
    bool m_navRight = true;
    bool m_navShown = true;
    bool m_valid = false;
    bool m_titlePicture = false;
    QPixmap m_remindImages[2];
};

// Adds the book path of a second start to the window's atom table and posts CM_OPENBOOK with the
// atom and the path's length + 1; the window reads and deletes the atom.
void PostOpenBook(QObject *window, const QString &path);
