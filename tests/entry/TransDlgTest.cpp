// The transaction dialogs' base: the entry functions (which dialog, caption, store, date), the save
// step (one write: a save that fails half-way leaves nothing, and trying again stores the entry
// once), and the execution of a planned transaction.
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <sqlite3.h>

#include "TransDlgBook.h"
#include "controls/LBCalcuEdit.h"
#include "controls/fqDatetimePicker.h"
#include "entry/dialogs/CashXferDlg.h"
#include "entry/EntryScreens.h"
#include "entry/dialogs/IncExpDlg.h"
#include "model/IncExp.h"
#include "model/Schedule.h"
#include "shell/ChildFormUnt.h"
#include "shell/PageHost.h"
#include "store/ChangeCount.h"
#include "store/DBConnect.h"
#include "store/platform/WindowMessage.h"

namespace {

// Runs an entry function and, once its dialog is shown modally, lets drive work the dialog. A dialog
// that drive leaves open is cancelled. Whether a dialog was shown is reported in shown.
int whileModal(const std::function<int()> &entry, const std::function<void(TTransDlgFm &)> &drive, bool *shown = nullptr)
{
    // The entry function blocks until its dialog closes, so the work on the dialog has to be
    // queued before the call. The timer fires inside the dialog's own event loop.
    bool seen = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TTransDlgFm *>(QApplication::activeModalWidget());
        // Without an active transaction dialog nothing is driven and seen stays false. If the
        // entry function runs no event loop at all, the timer does not fire and dies with this
        // function, with the same outcome.
        if (!dialog)
            return;
        seen = true;
        drive(*dialog);
        // A dialog left open would keep entry() from returning and hang the test.
        if (dialog->isVisible())
            dialog->btnCancel->click();
    });
    timer.start(0);
    const int result = entry();
    // Written on both outcomes. Callers start their flag at true, so a false afterwards proves
    // that it was set here.
    if (shown)
        *shown = seen;
    return result;
}

void cancel(TTransDlgFm &dialog) { click(dialog.btnCancel); }

// A TIncExp of an expense of the amount, stored live.
int storeExpense(int acct, int category, double amount, const QDate &date)
{
    TIncExp t;
    t.SetAcct(acct);
    t.SetCategory(category);
    t.SetAmount(Currency::fromDouble(amount));
    t.TransDate = DateToDateTime(date);
    EXPECT_TRUE(t.Save());
    return t.ID;
}

constexpr int Rent = 122;      // an expense category of the template
constexpr int Groceries = 112; // another one

} // namespace

class TransDlgTest : public TransDlgBook
{
protected:
    // A monthly plan of an expense of 30 from the wallet from 2024-01-31, three times.
    int storePlan()
    {
        TPlanTrans plan;
        plan.Describe = QStringLiteral("房租");
        // A month-end start makes the following occurrence a case of its own: February has no
        // 31st, so it falls on 2024-02-29.
        plan.Begindate = QDate(2024, 1, 31);
        plan.SetCyc(TSchedule::Months);
        plan.Frequency = 1;
        plan.RepeatTimes = 3;
        auto *t = static_cast<TIncExp *>(plan.CreateTransaction(2));
        // The cast relies on kind 2 creating a TIncExp. The transaction is filled in before
        // plan.Save(), the one save here, which stores it along with the plan.
        t->SetAcct(wallet);
        t->SetCategory(Rent);
        t->SetAmount(Currency::fromInt(30));
        EXPECT_TRUE(plan.Save());
        return plan.ID;
    }
    static int executedTimes(int planId)
    {
        return int(value(QStringLiteral("select ExcutedTimes as v from TBSchedule where ID=?"), {planId}));
    }
};

TEST_F(TransDlgTest, KindsWithoutDialogWarnAndOpenNothing)
{
    for (int kind : {3, 5, 11, 37, 52}) {
        bool shown = true;
        EXPECT_EQ(whileModal([&] { return TTransDlgFm::NewTransaction(kind, wallet, 0); }, cancel, &shown), -1) << kind;
        EXPECT_FALSE(shown) << kind;
    }
    bool shown = true;
    // No transaction has this ID in the new book. It is answered like a kind without a dialog: -1
    // and the same warning.
    EXPECT_EQ(whileModal([] { return TTransDlgFm::EditTransaction(4711, 0); }, cancel, &shown), -1);
    EXPECT_FALSE(shown);
    // Five kinds and one edit make six identical warnings.
    EXPECT_EQ(warnings(), QStringList(6, QStringLiteral("这种交易不能在这里编辑。")));
}

TEST_F(TransDlgTest, EachKindOpensItsDialogDatedToday)
{
    struct Case {
        int kind;
        int store;
        const char16_t *caption;
    };
    // Kinds 1 and 2 share one dialog caption. In the last case store 2 puts the plan prefix before
    // it.
    const Case cases[] = {{0, 0, u"资金开户/余额调整"}, {1, 0, u"普通收支"}, {2, 0, u"普通收支"},
                          {4, 0, u"资金转账"},          {7, 0, u"对账"},     {1, 2, u"收支计划-普通收支"}};
    for (const Case &c : cases) {
        QString caption;
        QDate date;
        bool saveExitShown = false;
        const int result = whileModal([&] { return TTransDlgFm::NewTransaction(c.kind, wallet, c.store); },
                                      [&](TTransDlgFm &dialog) {
                                          // What the checks need is copied out while the dialog is
                                          // up; the comparisons come after the entry function has
                                          // returned.
                                          caption = dialog.windowTitle();
                                          date = dialog.edTransDate->date();
                                          saveExitShown = dialog.btnSaveExit->isVisible();
                                          cancel(dialog);
                                      });
        EXPECT_EQ(result, TTransDlgFm::ResultCancelled) << c.kind;
        EXPECT_EQ(caption, QString::fromUtf16(c.caption)) << c.kind;
        EXPECT_EQ(date, DialogToday) << c.kind;
        EXPECT_TRUE(saveExitShown) << c.kind;
    }
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_EQ(count("TBTransaction"), 0);
}

TEST_F(TransDlgTest, PlanStoreEntriesGoToThePlanTables)
{
    const int result = whileModal([&] { return TTransDlgFm::NewTransaction(2, wallet, 2); }, [&](TTransDlgFm &d) {
        // The cast holds because kind 2 opens the income and expense dialog.
        auto &dialog = static_cast<TIncExpDlgFm &>(d);
        pick(dialog.SelCategory, Rent);
        type(dialog.edAmount, QStringLiteral("800"));
        click(dialog.btnSaveExit);
    });
    EXPECT_EQ(result, TTransDlgFm::ResultSaved);
    EXPECT_EQ(count("TBTransaction"), 0);
    EXPECT_EQ(count("TBPlanTransaction"), 1);
    const int id = int(value(QStringLiteral("select ID as v from TBPlanTransaction")));
    // An entry has two lines that cancel out: the account's with -800, and one with account -1
    // that carries the same category with +800. The third value is the currency.
    EXPECT_EQ(lines(id, "TBPlanStatement"), (std::vector<TLineRow>{{wallet, Rent, Rmb, Raw(-800)}, {-1, Rent, Rmb, Raw(800)}}));
}

TEST_F(TransDlgTest, EditingUpdatesInPlaceThenSaveNewInserts)
{
    // Dated two weeks before the fixed today, so the date check below tells a loaded date from the
    // default one.
    const int id = storeExpense(wallet, Rent, 12.34, QDate(2024, 6, 1));
    int result = whileModal([&] { return TTransDlgFm::EditTransaction(id, 0); }, [&](TTransDlgFm &d) {
        auto &dialog = static_cast<TIncExpDlgFm &>(d);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("普通收支"));
        EXPECT_EQ(dialog.edTransDate->date(), QDate(2024, 6, 1));
        EXPECT_EQ(dialog.SelCategory->Key(), Rent);
        EXPECT_EQ(dialog.SelAcct->Key(), wallet);
        EXPECT_EQ(dialog.edAmount->text(), QStringLiteral("12.34"));
        type(dialog.edAmount, QStringLiteral("20"));
        // Saves the edit under its existing ID and then turns the dialog over to a new entry, so
        // the second save must add a row.
        click(dialog.btnSaveNew);
        // The next entry is a new one, for the edited transaction's account.
        EXPECT_EQ(dialog.SelAcct->Key(), wallet);
        EXPECT_EQ(dialog.SelCategory->Key(), 0);
        pick(dialog.SelCategory, Groceries);
        type(dialog.edAmount, QStringLiteral("5"));
        click(dialog.btnSaveExit);
    });
    EXPECT_EQ(result, TTransDlgFm::ResultSaved);
    // Stops the test before the list is indexed if the count is wrong.
    ASSERT_EQ(liveIds().size(), 2u);
    EXPECT_EQ(liveIds()[0], id);
    EXPECT_EQ(lines(id), (std::vector<TLineRow>{{wallet, Rent, Rmb, Raw(-20)}, {-1, Rent, Rmb, Raw(20)}}));
    EXPECT_EQ(lines(liveIds()[1]),
              (std::vector<TLineRow>{{wallet, Groceries, Rmb, Raw(-5)}, {-1, Groceries, Rmb, Raw(5)}}));
    // The edit must take the old 12.34 out of the cached balance before the new amount counts: -20
    // - 5 = -25.
    EXPECT_EQ(cached(wallet, Rmb), Raw(-25));
}

// A save that fails after the transaction was written (here: the category's frequency) leaves
// nothing behind; the retry stores the entry exactly once.
TEST_F(TransDlgTest, FailedSaveRollsBackAndTheRetryStoresOnce)
{
    // The trigger makes SQLite abort any update of the frequency column, a step that comes after
    // the transaction rows are written.
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("create trigger NoFreq before update of Freq on TBCategory "
                                                  "begin select raise(abort, 'refused'); end")));
    TIncExpDlgFm dialog;
    dialog.PresetAcct = wallet;
    openDialog(dialog);
    pick(dialog.SelCategory, Rent);
    type(dialog.edAmount, QStringLiteral("30"));
    click(dialog.btnSaveExit);
    EXPECT_TRUE(dialog.isVisible());
    // The text given to raise() comes back at the end of the warning.
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("账簿拒绝了这次修改，修改没有保存：refused")});
    EXPECT_EQ(count("TBTransaction"), 0);
    EXPECT_EQ(count("TBStatement"), 0);
    // The cached balance lives outside the tables, so it has to return to 0 along with them.
    EXPECT_EQ(cached(wallet, Rmb), 0);
    // An ID left over from the undone insert would make the retry look like an update of a row
    // that does not exist.
    EXPECT_EQ(dialog.Transaction()->ID, 0);

    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("drop trigger NoFreq")));
    // Nothing is typed again: the dialog must still hold the whole entry.
    click(dialog.btnSaveExit);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), TTransDlgFm::ResultSaved);
    ASSERT_EQ(liveIds().size(), 1u);
    EXPECT_EQ(lines(liveIds()[0]), (std::vector<TLineRow>{{wallet, Rent, Rmb, Raw(-30)}, {-1, Rent, Rmb, Raw(30)}}));
    EXPECT_EQ(cached(wallet, Rmb), Raw(-30));
}

// Another program holding the book for writing: the save is refused with the in-use text, the
// dialog stays open with what was typed, and the same click saves once the book is free.
TEST_F(TransDlgTest, ASaveRefusedByAnotherProgramsLockSaysTheBookIsInUse)
{
    sqlite3 *other = nullptr;
    // Opened without the create flag, so a wrong path fails here instead of producing a new empty
    // file.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(fixture.book.BookFile).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write. The dialog
    // can still read its lists, but it cannot save.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Shortens the wait for the lock to a tenth of a second, so the refusal arrives quickly. The
    // normal wait is put back at the end, because the connection is shared.
    SharedConnection()->SetBusyTimeout(100);
    TIncExpDlgFm dialog;
    dialog.PresetAcct = wallet;
    openDialog(dialog);
    pick(dialog.SelCategory, Rent);
    type(dialog.edAmount, QStringLiteral("30"));
    click(dialog.btnSaveExit);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf16(TDBConnect::BookInUse)});
    EXPECT_EQ(dialog.edAmount->text(), QStringLiteral("30.00")); // the amount typed, in the amount form
    EXPECT_EQ(dialog.SelCategory->Key(), Rent);

    // Ending the other transaction releases the lock, and the next click on the unchanged dialog
    // can go through.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(count("TBTransaction"), 0);
    click(dialog.btnSaveExit);
    EXPECT_EQ(dialog.result(), TTransDlgFm::ResultSaved);
    ASSERT_EQ(liveIds().size(), 1u);
    EXPECT_EQ(lines(liveIds()[0]), (std::vector<TLineRow>{{wallet, Rent, Rmb, Raw(-30)}, {-1, Rent, Rmb, Raw(30)}}));
    SharedConnection()->SetBusyTimeout(TDBConnect::BusyTimeoutMs);
}

TEST_F(TransDlgTest, ExecutingAPlanBooksItOnceAndMovesThePlanOn)
{
    const int planId = storePlan();
    // Cancelled: nothing changes.
    EXPECT_EQ(whileModal([&] { return TTransDlgFm::ExecutePlan(planId); }, cancel), TTransDlgFm::ResultCancelled);
    EXPECT_EQ(count("TBTransaction"), 0);
    EXPECT_EQ(executedTimes(planId), 0);

    const int result = whileModal([&] { return TTransDlgFm::ExecutePlan(planId); }, [&](TTransDlgFm &d) {
        auto &dialog = static_cast<TIncExpDlgFm &>(d);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("执行收支计划-普通收支"));
        EXPECT_EQ(dialog.btnSaveNew->text(), QStringLiteral("立即入账"));
        EXPECT_FALSE(dialog.btnSaveExit->isVisible());
        EXPECT_TRUE(dialog.btnCancel->isVisible());
        EXPECT_TRUE(dialog.btnHelp->isVisible());
        // The entry carries the date of the planned occurrence, not the fixed today of 2024-06-15.
        EXPECT_EQ(dialog.edTransDate->date(), QDate(2024, 1, 31));
        EXPECT_EQ(dialog.edDescription->text(), QStringLiteral("房租计划自动入账"));
        EXPECT_EQ(dialog.SelCategory->Key(), Rent);
        EXPECT_EQ(dialog.edAmount->text(), QStringLiteral("30.00"));
        // The amount is changed so that the booked line, -31, can be told from the planned 30.
        type(dialog.edAmount, QStringLiteral("31"));
        click(dialog.btnSaveNew);
    });
    EXPECT_EQ(result, TTransDlgFm::ResultSaved);
    ASSERT_EQ(liveIds().size(), 1u);
    EXPECT_EQ(lines(liveIds()[0]), (std::vector<TLineRow>{{wallet, Rent, Rmb, Raw(-31)}, {-1, Rent, Rmb, Raw(31)}}));
    // Booking the entry and counting the occurrence belong together; the count decides which date
    // the plan offers next.
    EXPECT_EQ(executedTimes(planId), 1);
    // The plan itself is left as it was planned.
    EXPECT_EQ(count("TBPlanTransaction"), 1);

    // The next occurrence; a failure to count it books nothing and keeps the dialog open.
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("create trigger NoCount before update of ExcutedTimes on TBSchedule "
                                                  "begin select raise(abort, 'refused'); end")));
    bool stayedOpen = false;
    whileModal([&] { return TTransDlgFm::ExecutePlan(planId); }, [&](TTransDlgFm &dialog) {
        // The second occurrence: one month after January 31 is the last day of February, the 29th
        // in the leap year 2024.
        EXPECT_EQ(dialog.edTransDate->date(), QDate(2024, 2, 29));
        click(dialog.btnSaveNew);
        // Read inside the callback, since whileModal cancels a dialog that is still open right
        // afterwards.
        stayedOpen = dialog.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    // The one entry left is that of the first execution; the second was undone when its occurrence
    // could not be counted.
    EXPECT_EQ(liveIds().size(), 1u);
    EXPECT_EQ(executedTimes(planId), 1);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("账簿拒绝了这次修改，修改没有保存：refused")});
}

TEST_F(TransDlgTest, APlanOfAKindWithoutDialogIsNotBookedSilently)
{
    const int planId = storePlan();
    // Changes the stored kind to 3, one of those without a dialog, while the plan itself remains
    // readable.
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("update TBPlanTransaction set TransType=3")));
    bool shown = true;
    EXPECT_EQ(whileModal([&] { return TTransDlgFm::ExecutePlan(planId); }, cancel, &shown), -1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("这种交易不能在这里编辑。")});
    // A plan that cannot be read shows nothing.
    EXPECT_EQ(TTransDlgFm::ExecutePlan(4711), -1);
    // Still the single warning from before: the unreadable plan returns -1 without adding a
    // message.
    EXPECT_EQ(warnings().size(), 1);
}

TEST_F(TransDlgTest, AccountCurrencyForTheChecks)
{
    // An unknown account gives -1. An exchange account gives 0 when the flag is false and its own
    // currency when it is true, so 0 and -1 must not be treated alike.
    EXPECT_EQ(TTransDlgFm::GetAcctCurrency(4711, false), -1);
    EXPECT_EQ(TTransDlgFm::GetAcctCurrency(dollars, false), Usd);
    EXPECT_EQ(TTransDlgFm::GetAcctCurrency(exchange, false), 0);
    EXPECT_EQ(TTransDlgFm::GetAcctCurrency(exchange, true), Usd);
}

TEST_F(TransDlgTest, LayoutFollowsThePanel)
{
    TIncExpDlgFm dialog;
    const int panelWidth = dialog.RzPanel1->width();
    const int panelHeight = dialog.RzPanel1->height();
    const int b = dialog.btnSaveNew->height();
    // The 42 are the margins of 15 on the left and right plus a gap of 12 between the panel and
    // the buttons.
    EXPECT_EQ(dialog.width(), dialog.btnSaveNew->width() + panelWidth + 42);
    EXPECT_EQ(dialog.height(), panelHeight + 30);
    EXPECT_EQ(dialog.RzPanel1->pos(), QPoint(15, 15));
    // The offsets below are for a panel tall enough for four buttons. With a button height of 25
    // that means at least 194, and the buttons start at 29, 69, 109 and 156; the help button
    // stands a little further off than the others.
    ASSERT_GE(panelHeight, 4 * b + 94);
    EXPECT_EQ(dialog.btnSaveNew->pos(), QPoint(panelWidth + 27, 29));
    EXPECT_EQ(dialog.btnSaveExit->y(), 29 + b + 15);
    EXPECT_EQ(dialog.btnCancel->y(), 29 + 2 * b + 30);
    EXPECT_EQ(dialog.btnHelp->y(), 29 + 3 * b + 52);
    EXPECT_EQ(dialog.pnDescribe->text(), QStringLiteral("登记工资，生活开销等日常收支"));
}

// The shell reaches the dialogs through its entry services (the page controller's NewTransaction
// passes the current register's account).
TEST_F(TransDlgTest, TheShellsEntryServicesOpenTheDialogs)
{
    // The services have to be installed before EntryServices() can hand them out; the assertion
    // guards the calls through the pointer.
    InstallEntryScreens();
    ASSERT_NE(EntryServices(), nullptr);
    int out = 0;
    int in = 0;
    const int result = whileModal([&] { return EntryServices()->NewTransaction(4, salary, 0, 0); }, [&](TTransDlgFm &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("资金转账"));
        auto &dialog = static_cast<TCashXferDlgFm &>(d);
        out = dialog.selAcctOut->Key();
        in = dialog.selAcctIn->Key();
        cancel(dialog);
    });
    EXPECT_EQ(result, TTransDlgFm::ResultCancelled);
    // Both sides start on the current register's account; the user changes one of them.
    EXPECT_EQ(out, salary);
    EXPECT_EQ(in, salary);
}

namespace {

// A report page that records the messages reaching it.
class RecordingReportPage : public TChildForm
{
public:
    // Marks the page as a report, the kind of page that closing a dialog must not refresh.
    RecordingReportPage() { IsReport = true; }
    void GetPageTitle(QString &title) override { title = QStringLiteral("报表"); }
    QList<int> messages;

protected:
    bool HandleMessage(TMessageEvent &message) override
    {
        messages << message.Msg;
        // Recording does not swallow the message: the base class still handles it as it would on
        // an ordinary page.
        return TChildForm::HandleMessage(message);
    }
};

// Makes the given page the current one for as long as the object lives: the constructor registers
// the host and the destructor takes it out again.
class CurrentPageHost final : public IPageHost
{
public:
    explicit CurrentPageHost(TChildForm *page) : m_page(page) { SetPageHost(this); }
    ~CurrentPageHost() override { SetPageHost(nullptr); }
    TChildForm *CurrentPage() override { return m_page; }
    void ShowHelp(const QString &) override {}
    QString ImeName() override { return {}; }

private:
    // Borrowed, not owned. The page must outlive the host.
    TChildForm *m_page;
};

} // namespace

// "保存并新添" refreshes the current page whatever it is, a report included; closing the dialog does
// not refresh a report.
TEST_F(TransDlgTest, SaveAndNewRefreshesEvenAReportPage)
{
    RecordingReportPage report;
    // Stamps the page with the present change count, so it starts out as up to date and a refresh
    // can be put down to the save.
    report.RefreshStamp = ChangeCount();
    // Declared after the report, so it is destroyed first and does not point at a page that is
    // gone.
    CurrentPageHost host(&report);
    TIncExpDlgFm dialog;
    dialog.PresetAcct = wallet;
    openDialog(dialog);
    pick(dialog.SelCategory, Rent);
    type(dialog.edAmount, QStringLiteral("9"));
    click(dialog.btnSaveNew);
    // The refresh is posted rather than sent, so the queue has to be delivered before the messages
    // are counted.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(report.messages.count(CM_REFRESHDATA), 1);

    report.messages.clear();
    // The first save moved the change count on, so the page is stamped again before the second
    // one.
    report.RefreshStamp = ChangeCount();
    // Saving and starting anew cleared the category, so it has to be picked again or the save
    // would be refused.
    pick(dialog.SelCategory, Rent);
    type(dialog.edAmount, QStringLiteral("9"));
    click(dialog.btnSaveExit);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(report.messages.count(CM_REFRESHDATA), 0);
    // Both entries were stored, so the missing refresh after the second click does not come from a
    // refused save.
    EXPECT_EQ(liveIds().size(), 2u);
}
