/*
 * Builds a real main window over a temporary book store and replaces what surrounds it with
 * recorders. The fakes put themselves into the global service slots when constructed and clear
 * them when destroyed, so one of each kind can be alive at a time. The fixture brings only the
 * shell fake; a test that needs the entry, online or reminder fake declares its own. A request
 * runs from the form through a slot into a fake, which notes it in a list and returns a preset
 * answer. Pages come from factories that note their class in pageClass, where CurrentClass looks
 * it up.
 */
#pragma once
// The ground of the main-window tests: the window on a real book store, small pages under every
// registered class name, and fake shell, entry, online and reminder services that record what the
// window asks of them.

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QUrl>
#include <map>

#include "RecordingOpener.h"
#include <memory>

#include "MainCtrlTestSupport.h"
#include "ShellTestSupport.h"
#include "shell/MainUnit.h"
#include "shell/OnlineServices.h"
#include "shell/ReminderServices.h"
#include "shell/ShellServices.h"
#include "shell/platform/DocumentOpener.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include "store/Exception.h"
#include "store/MessageBox.h"
#include "store/Utils.h"
#include "store/platform/Folders.h"

// The menu of a caption among a menu bar's (or a menu's) actions, "&" left out of the captions.
inline QMenu *MenuOfCaption(const QList<QAction *> &actions, const QString &caption)
{
    // Matches the start of the caption, so "文件" also finds "文件(&F)", and the first match wins.
    // text() returns a copy, so removing the "&" does not change the menu. The result may be null,
    // which PickMenuItem accepts.
    for (QAction *action : actions)
        if (action->menu() && action->text().remove(QLatin1Char('&')).startsWith(caption))
            return action->menu();
    return nullptr;
}

// Pops a menu up over the window as the user does and picks its item of the caption; false when the
// menu has no such item or it is disabled.
inline bool PickMenuItem(QWidget &window, QMenu *menu, const QString &caption)
{
    if (!menu)
        return false;
    // popup returns at once, where exec would block, and it sends aboutToShow, so items filled in
    // or disabled at that moment are in their final state when they are searched.
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    QAction *item = nullptr;
    // The loop does not stop at a hit, so of several items with the same beginning the last one is
    // picked.
    for (QAction *action : menu->actions())
        if (action->text().remove(QLatin1Char('&')).startsWith(caption))
            item = action;
    // Hidden before the item is triggered, so that no popup is open while the action does its
    // work.
    menu->hide();
    if (!item || !item->isEnabled())
        return false;
    item->trigger();
    QApplication::processEvents();
    return true;
}

class FakeShellServices final : public IShellServices
{
public:
    FakeShellServices() { SetShellServices(this); }
    ~FakeShellServices() override { SetShellServices(nullptr); }

    void ShowOpenBookDialog() override { calls << QStringLiteral("OpenBook"); }
    int ShowCompactBookDialog() override
    {
        calls << QStringLiteral("Compact");
        return 0;
    }
    void ShowBackupBookDialog() override { calls << QStringLiteral("Backup"); }
    void ShowRestoreBookDialog() override { calls << QStringLiteral("Restore"); }
    void ShowPasswordDialog() override { calls << QStringLiteral("Password"); }
    void ShowCheckBookDialog() override { calls << QStringLiteral("CheckBook"); }
    int ShowExitDialog() override
    {
        calls << QStringLiteral("Exit");
        // The dialog only reports an answer; a backup that the real one would make does not happen
        // here.
        return exitAnswer;
    }
    void ShowSettingDialog(int page) override { calls << QStringLiteral("Setting%1").arg(page); }
    void ShowAboutBox() override { calls << QStringLiteral("About"); }
    void PlayEventSound(int index) override { sounds << index; }

    // 2 is the answer that refuses the exit, so a test that wants to leave through the dialog has
    // to set another one first.
    int exitAnswer = 2;
    QStringList calls;
    QList<int> sounds;
};

// Entry services that record the calculators, the diary and the account wizards.
class RecordingEntryServices final : public IEntryServices
{
public:
    RecordingEntryServices() { SetEntryServices(this); }
    ~RecordingEntryServices() override { SetEntryServices(nullptr); }

    int NewTransaction(int, int, int, int) override { return 0; }
    bool ChooseAccountKind(int &, int &) override
    {
        calls << QStringLiteral("ChooseAccountKind");
        return false;
    }
    std::unique_ptr<IAccountWizard> CreateAccountWizard(const QString &className) override
    {
        calls << className;
        // No wizard is made; the class name asked for is all that a test can check.
        return nullptr;
    }
    void NewOnlineBankAcct(int) override {}
    int AddPerson(int) override { return -1; }
    int AddCurrency() override { return -1; }
    int ShowCategoryDialog(int) override { return 0; }
    void ShowFeeSet() override { calls << QStringLiteral("FeeSet"); }
    void ShowTaxCalc() override { calls << QStringLiteral("TaxCalc"); }
    void ShowSavingCalc() override { calls << QStringLiteral("SavingCalc"); }
    void ShowMonthSaving() override { calls << QStringLiteral("MonthSaving"); }
    void ShowLoanCalc() override { calls << QStringLiteral("LoanCalc"); }
    void ShowSecuPriceCalc(int acctId, int securityId, Currency cost, Currency quantity, int) override
    {
        // Only a call with all four values at zero is recorded. One made with other values leaves
        // no entry, so a test looking for it fails.
        if (acctId == 0 && securityId == 0 && cost.isZero() && quantity.isZero())
            calls << QStringLiteral("SecuPriceCalc");
    }
    bool WriteDiary(TDateTime) override
    {
        calls << QStringLiteral("WriteDiary");
        return diarySaved;
    }
    void LoadDiaryNotes(TDateTime) override { calls << QStringLiteral("LoadDiaryNotes"); }
    // Fixed texts, so that what the window shows does not depend on the day of the test.
    QString GetLunarDateName(TDateTime) override { return QStringLiteral("甲辰年腊月初一"); }
    QString GetSolarTerm(TDateTime) override { return QStringLiteral("小寒"); }
    QString FormatChineseDate(TDateTime) override { return {}; }
    QString GetChineseWeekday(TDateTime) override { return {}; }

    bool diarySaved = true;
    QStringList calls;
};

class RecordingUpgrade final : public IProgramUpgrade
{
public:
    // Keeps a reference to the log of the services that made it, so those must outlive it. In
    // return the lines remain readable after the upgrade object is gone.
    explicit RecordingUpgrade(QStringList &log) : m_log(log) {}
    void Execute(bool doUpgrade) override
    {
        // Writes down the inherited fields as they stand at this moment, so they have to be set
        // before Execute is called.
        m_log << QStringLiteral("Execute %1 %2 %3 %4 %5").arg(PostUrl, CurrentVersion, ProductID).arg(ConnectTimeout).arg(doUpgrade);
    }

private:
    QStringList &m_log;
};

class FakeOnlineServices final : public IOnlineServices
{
public:
    FakeOnlineServices() { SetOnlineServices(this); }
    ~FakeOnlineServices() override { SetOnlineServices(nullptr); }

    void StartCheckUpdate() override {}
    int ShowOnlineUpdate(int page, bool onlyThisPage) override
    {
        dialogs << QStringLiteral("ShowOnlineUpdate %1 %2").arg(page).arg(onlyThisPage);
        return 0;
    }
    void CheckForUpdate(int flag) override { dialogs << QStringLiteral("CheckForUpdate %1").arg(flag); }
    std::unique_ptr<IProgramUpgrade> CreateUpgrade() override { return std::make_unique<RecordingUpgrade>(log); }
    bool UpdatePlugins(QWidget *) override
    {
        dialogs << QStringLiteral("UpdatePlugins");
        return false;
    }
    std::unique_ptr<IAdvertisement> CreateAdvertisement() override { return nullptr; }
    std::unique_ptr<IWebDownloader> CreateWebDownloader(QWidget *) override { return nullptr; }

    QStringList log;
    QStringList dialogs; // the update and version-check dialogs asked for
};

class FakeReminder final : public IReminder
{
public:
    FakeReminder() { SetReminder(this); }
    ~FakeReminder() override { SetReminder(nullptr); }
    bool CheckRemind() override
    {
        // Counted before the exception, so a failing check is counted too.
        ++checks;
        if (throwOnCheck)
            throw Exception(QStringLiteral("提醒出错"));
        return something;
    }
    bool IsNoRemindToday() override { return noRemindToday; }
    void SetNoRemindToday(bool on) override { noRemindToday = on; }
    bool GetViewed() override { return Viewed; }
    void SetRemindViewed(bool value) override { Viewed = value; }
    bool GetFirstCheck() override { return FirstCheck; }
    void SetFirstCheck(bool value) override { FirstCheck = value; }
    int GetSeenCount() override { return SeenCount; }
    void SetSeenCount(int value) override { SeenCount = value; }

    bool Viewed = false;
    bool FirstCheck = true;
    int SeenCount = -1;

    // The answer of CheckRemind: whether there is something to remind of.
    bool something = true;
    bool noRemindToday = false;
    bool throwOnCheck = false;
    int checks = 0;
};

// The main window on a book store of its own, with a test page for every registered class.
class MainFormFixture
{
public:
    static inline const QStringList PageClasses = {
        QStringLiteral("TFinanceCenterFm"),     QStringLiteral("TFinancialCalendarFm"),
        QStringLiteral("TReportsCenterFm"),     QStringLiteral("TOnLineCenterFm"),
        QStringLiteral("TSavingAccountListFm"), QStringLiteral("TCategoryListFm"),
        QStringLiteral("TPersonListFm"),        QStringLiteral("TCurrListFm"),
        QStringLiteral("TNavigateFm"),          QStringLiteral("TCashRegisterFm"),
        QStringLiteral("TFixedAcctRegisterFm"), QStringLiteral("TRptYearIncExpFm"),
        QStringLiteral("TRptIncExpFm"),         QStringLiteral("TRptAcctCapitalDetailFm"),
        QStringLiteral("TRptCompareIncExpFm"),  QStringLiteral("TRptMonthIncExpfm"),
    };

    MainFormFixture() { CreateForm(); }
    // The form goes first, while the books, the services and pageClass still exist. Left to the
    // member order, pageClass would be destroyed before it.
    ~MainFormFixture() { form.reset(); }

    void CreateForm()
    {
        // The old window must be gone before the new one is built, because it may still write its
        // settings on the way out. Assigning alone would construct the new form first, and it
        // would read the older values.
        form.reset();
        form = std::make_unique<TMainForm>(&books.book);
        for (const QString &className : PageClasses)
            form->Ctrl().SetPageFactory(className, [this, className]() -> TChildForm * {
                auto *page = new CtrlTestPage(className);
                // Of the names above, TCashRegisterFm and TFixedAcctRegisterFm become registers.
                page->IsRegister = className.contains(QLatin1String("Register"));
                page->IsPinned = className == QLatin1String("TFinanceCenterFm");
                page->IsShared = className == QLatin1String("TNavigateFm");
                pageClass[page] = className;
                return page;
            });
    }

    // A new book in the data folder, opened in the shell; its path.
    QString OpenBook(const QString &name = QStringLiteral("家庭"))
    {
        const QString path = books.createBook(name);
        // The path is returned whether or not the opening worked; a test that depends on it checks
        // IsOpen itself.
        form->Ctrl().LoadBook(path, false);
        return path;
    }

    // Null when no page is shown and also when the page is not a CtrlTestPage.
    CtrlTestPage *Current() const { return qobject_cast<CtrlTestPage *>(form->Ctrl().CurrentPage()); }
    QString CurrentClass() const
    {
        CtrlTestPage *page = Current();
        // at() throws for a page missing from the map, so a factory set by a test must record its
        // page if CurrentClass is to be used.
        return page ? pageClass.at(page) : QString();
    }

    // The backups in the backup folder.
    static QStringList Backups()
    {
        // Asks the settings for the folder at each call, so a changed backup path is followed. A
        // folder that does not exist gives an empty list.
        return QDir(Settings().BackupPath()).entryList({QStringLiteral("*.tb1k")}, QDir::Files);
    }

    BookFixture books;
    FakeShellServices services;
    std::unique_ptr<TMainForm> form;
    // The keys serve for lookup only and may point to pages already destroyed.
    std::map<const TChildForm *, QString> pageClass;
};
