/*
 * Stands in for the main window, the entry dialogs and the pages, so that a TMainCtrl can run
 * without the program's own forms. CtrlFixture builds the book, the host and the controller in
 * that order, then registers one factory per page class; each factory sets up a page, notes it in
 * a list of guarded pointers and hands it to the controller. The fakes answer from public fields
 * that a test sets beforehand and record calls in others that it reads afterwards.
 * FakeEntryServices is not part of the fixture: a test creates its own, which installs itself
 * globally.
 */
#pragma once
// The ground of the page-controller tests: a plain widget host with a navigation bar and a client
// panel, small pages registered under the controller's class names, fake entry and interchange
// services, and a fixture that puts them together on a real book store.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>

#include "controls/ViewBarList.h"
#include "shell/ChildFormUnt.h"
#include "shell/EntryServices.h"
#include "support/NoEntryServices.h"
#include "shell/InterchangeServices.h"
#include "shell/MainCtrl.h"
#include "shell/MainHost.h"
#include "store/platform/WindowMessage.h"
#include "support/BookFixture.h"

// The page classes the tests show.
namespace pages {
inline const QString FinanceCenter = QStringLiteral("TFinanceCenterFm");
inline const QString CashRegister = QStringLiteral("TCashRegisterFm");
inline const QString FixedRegister = QStringLiteral("TFixedAcctRegisterFm");
inline const QString CategoryList = QStringLiteral("TCategoryListFm");
inline const QString PersonList = QStringLiteral("TPersonListFm");
inline const QString Calendar = QStringLiteral("TFinancialCalendarFm");
inline const QString YearReport = QStringLiteral("TRptYearIncExpFm");
inline const QString Navigate = QStringLiteral("TNavigateFm");
} // namespace pages

// A page that records what reaches it and answers as told.
class CtrlTestPage : public TChildForm
{
    Q_OBJECT
public:
    explicit CtrlTestPage(const QString &title) : Title(title) {}

    void GetPageTitle(QString &title) override
    {
        // The id is read at each call, so a register reused for another account changes its title
        // with it: PageId 7 gives 账户7.
        title = TitleFromId ? QStringLiteral("账户%1").arg(PageId) : Title;
    }
    void RefreshData() override
    {
        // The base refresh comes first, so OnRefresh sees the page after it, with Refreshes
        // already counting this call.
        TChildForm::RefreshData();
        ++Refreshes;
        if (OnRefresh)
            OnRefresh();
    }
    bool GetCanPrint() const override { return CanPrintIt; }
    int GetPage() const override { return SubPage; }
    void SetPage(int page) override
    {
        // A negative page means no change: after SetPage(2), SetPage(-1) leaves GetPage at 2.
        if (page >= 0)
            SubPage = page;
    }

    QString Title;
    bool TitleFromId = false; // registers are titled by their account
    int Refreshes = 0;
    int SubPage = 0;
    bool CanPrintIt = false;
    qintptr HideAnswer = 0;  // the answer to CM_HIDECHILDFORM; negative refuses
    qintptr AskCloseAnswer = 0; // 1: the page may not close
    QList<int> Messages;
    std::function<void()> OnRefresh;

protected:
    bool HandleMessage(TMessageEvent &message) override
    {
        // Logged before it is answered, so refused messages and those passed on to the base class
        // are in the list too.
        Messages << message.Msg;
        if (message.Msg == CM_HIDECHILDFORM) {
            message.Result = HideAnswer;
            return true;
        }
        if (message.Msg == CM_ASKCLOSE) {
            message.Result = AskCloseAnswer;
            return true;
        }
        return TChildForm::HandleMessage(message);
    }
};

class RecordingProgress final : public IUpgradeProgress
{
public:
    // The flag belongs to the host and is true exactly as long as this object lives, which lets a
    // test see that the progress window was released. The host must therefore outlive it.
    explicit RecordingProgress(bool &open) : m_open(open) { m_open = true; }
    ~RecordingProgress() override { m_open = false; }
    QObject *Window() override { return &window; }
    void SetInfo(const QString &text) override { infos << text; }
    void StepProgress(int step) override { steps << step; }

    QObject window;
    QStringList infos;
    QList<int> steps;

private:
    bool &m_open;
};

// The main window as the controller sees it: a bar at the left, the client panel beside it.
class TestHost final : public IMainHost
{
public:
    // The bar and the client panel are children of the window and are deleted with it. The window
    // is really shown, so that visibility checks on pages inside it mean something.
    TestHost()
    {
        window.resize(800, 600);
        auto *layout = new QHBoxLayout(&window);
        bar = new TViewBarList(&window);
        bar->setFixedWidth(180);
        client = new QWidget(&window);
        layout->addWidget(bar);
        layout->addWidget(client, 1);
        window.show();
    }

    QWidget *ClientPanel() override { return client; }
    TViewBarList *ViewBar() override { return bar; }
    QAction *BackAction() override { return &back; }
    QAction *ForwardAction() override { return &forward; }
    void SetTitle(const QString &text) override { title = text; }
    void SetCanPrint(bool value) override { canPrint = value; }
    void LockShell() override
    {
        // A plain flag, not a depth: one UnlockShell ends several LockShell calls, while lockCalls
        // goes on counting.
        locked = true;
        ++lockCalls;
    }
    void UnlockShell() override { locked = false; }
    void AddRecentBook(const QString &path) override { recent.prepend(path); }
    void ClearRecentMarks() override { ++recentMarkClears; }
    void ClearWheelEvents() override { ++wheelClears; }
    void ApplyColors() override { ++colorApplies; }
    void SetWindowEnabled(bool enabled) override { windowEnabled = enabled; }
    std::unique_ptr<IUpgradeProgress> ShowUpgradeProgress(const QString &bookName) override
    {
        progressBook = bookName;
        auto progress = std::make_unique<RecordingProgress>(progressOpen);
        // Taken before ownership moves to the caller. The pointer dangles once the caller drops
        // the progress, so look at progressOpen before following it.
        lastProgress = progress.get();
        return progress;
    }

    QWidget window;
    TViewBarList *bar;
    QWidget *client;
    QAction back;
    QAction forward;
    QString title;
    bool canPrint = false;
    bool locked = false;
    int lockCalls = 0;
    QStringList recent;
    int recentMarkClears = 0;
    int wheelClears = 0;
    int colorApplies = 0;
    bool windowEnabled = true;
    QString progressBook;
    bool progressOpen = false;
    RecordingProgress *lastProgress = nullptr;
};

// The chooser and the wizards answer as told.
class FakeEntryServices final : public NoEntryServices
{
public:
    class Wizard final : public IAccountWizard
    {
    public:
        explicit Wizard(int id) : m_id(id) {}
        int Execute(int) override { return m_id; }

    private:
        int m_id;
    };

    // Destruction installs no services rather than the former ones, so two of these must not
    // overlap: the end of either leaves none in place.
    FakeEntryServices() { SetEntryServices(this); }
    ~FakeEntryServices() override { SetEntryServices(nullptr); }

    int NewTransaction(int transType, int acctId, int, int) override
    {
        transactions.push_back({transType, acctId});
        return 1;
    }
    bool ChooseAccountKind(int &kind, int &mode) override
    {
        ++chooserRuns;
        // Noted before the cancel test, so the preselected kind is known even for a cancelled
        // chooser, which leaves kind and mode untouched.
        presetKind = kind;
        if (chosenKind == 0)
            return false;
        kind = chosenKind;
        mode = 0;
        return true;
    }
    std::unique_ptr<IAccountWizard> CreateAccountWizard(const QString &className) override
    {
        wizards << className;
        // The id is copied now; a later change of newAccountId reaches only wizards created after
        // it.
        return std::make_unique<Wizard>(newAccountId);
    }
    int AddPerson(int kind) override
    {
        // The callback runs before the id is returned, so whatever it saves is in place when the
        // caller looks the person up. Kind 2 gives id 102.
        if (onAddPerson)
            onAddPerson(kind, 100 + kind);
        return 100 + kind;
    }
    int ShowCategoryDialog(int) override { return 120; }

    std::function<void(int kind, int id)> onAddPerson; // what the person dialog saves
    int chosenKind = 0; // 0: the chooser is cancelled
    int presetKind = 0;
    int chooserRuns = 0;
    int newAccountId = 0;
    QStringList wizards;
    std::vector<std::pair<int, int>> transactions;
};

// The pages of the tests, under the controller's class names.
class CtrlFixture
{
public:
    CtrlFixture() : ctrl(std::make_unique<TMainCtrl>(host, &books.book))
    {
        Register(QStringLiteral("TFinanceCenterFm"), QStringLiteral("我的账务中心"), [](CtrlTestPage &p) {
            p.IsPinned = true;
            auto *close = new QToolButton(&p);
            close->setObjectName(QStringLiteral("sbClose"));
        });
        Register(QStringLiteral("TCategoryListFm"), QStringLiteral("收支分类"));
        Register(QStringLiteral("TPersonListFm"), QStringLiteral("人员机构设置"));
        Register(QStringLiteral("TFinancialCalendarFm"), QStringLiteral("日历日记"));
        const auto asRegister = [](CtrlTestPage &p) {
            p.IsRegister = true;
            p.TitleFromId = true;
        };
        Register(QStringLiteral("TCashRegisterFm"), QString(), asRegister);
        Register(QStringLiteral("TFixedAcctRegisterFm"), QString(), asRegister);
        Register(QStringLiteral("TRptYearIncExpFm"), QStringLiteral("年度收支统计表"),
                 [](CtrlTestPage &p) { p.IsReport = true; });
        Register(QStringLiteral("TNavigateFm"), QStringLiteral("导航"), [](CtrlTestPage &p) { p.IsShared = true; });
    }
    // The controller must go while everything it may reach is still whole. Left to member order,
    // created would be destroyed before it, being declared last.
    ~CtrlFixture() { ctrl.reset(); }

    // Gives a registered class a test page.
    void Register(const QString &className, const QString &title, std::function<void(CtrlTestPage &)> setup = {})
    {
        // The factory copies the name, title and setup but holds the fixture by its bare pointer,
        // so it may run only while the fixture lives. The setup is applied before the page is
        // returned, so the controller gets it with its flags set.
        ctrl->SetPageFactory(className, [this, className, title, setup]() -> TChildForm * {
            auto *page = new CtrlTestPage(title);
            if (setup)
                setup(*page);
            created[className].push_back(page);
            return page;
        });
    }

    // The newest page created of a class.
    CtrlTestPage *Last(const QString &className)
    {
        auto &list = created[className];
        // Null if no page of the class was made, and also if the newest one has been deleted; an
        // older living page is not looked for.
        return list.isEmpty() ? nullptr : list.back().data();
    }
    // Counts deleted pages too, since their entries stay in the list with a null pointer.
    int CreatedCount(const QString &className) { return int(created[className].size()); }
    CtrlTestPage *Current() { return qobject_cast<CtrlTestPage *>(ctrl->CurrentPage()); }
    // The selected bar of the navigation bar.
    TBarNode SelectedBar() const { return host.bar->GetBarNode(host.bar->ItemIndex()); }
    int BarsOf(int barNo) const
    {
        int n = 0;
        for (int i = 0; i < host.bar->Count(); ++i)
            n += host.bar->GetBarNode(i).BarNo == barNo;
        return n;
    }
    // Pages released with deleteLater stay alive until an event loop handles the deletion. A test
    // runs no loop of its own, so it calls this before checking that a page is gone.
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Declared ahead of the controller because its constructor takes both the host and the book.
    BookFixture books;
    TestHost host;
    std::unique_ptr<TMainCtrl> ctrl;
    std::map<QString, QList<QPointer<CtrlTestPage>>> created;
};
