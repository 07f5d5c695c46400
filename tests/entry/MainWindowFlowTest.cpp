// The main window as a user works in it: the sample book or a new one loaded through the controller,
// a register opened from the "记账" menu, a row typed into the grid and posted with the keyboard, a new
// account made through "新建账户", and the register's dialogs (income and expense, transfer,
// reconciliation) saved; each step is read back from the book and from the register's rows.
#include "CalcTestSupport.h"
#include "LargeAccount.h"
#include "PickByKeys.h"
#include "RegisterButtons.h"
#include "WizardTestSupport.h"

#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QMenuBar>
#include <QRadioButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>

#include "controls/LBBrowseGrid.h"
#include "controls/LBCalcuEdit.h"
#include "controls/ViewBarList.h"
#include "controls/fqDatetimePicker.h"
#include "controls/RowSetModel.h"
#include "entry/calculators/FeeSetUFM.h"
#include "entry/calculators/LoanCalc.h"
#include "entry/calculators/MonthSaving.h"
#include "entry/calculators/SavingCalc.h"
#include "entry/calculators/SecuPriceCalc.h"
#include "entry/calculators/TaxCalc.h"
#include "entry/registers/CashRegisterFm.h"
#include "entry/dialogs/CashWithDrawDlg.h"
#include "entry/dialogs/CashXferDlg.h"
#include "entry/dialogs/CurrChgXferDlg.h"
#include "entry/dialogs/FixDepMatureDlg.h"
#include "entry/dialogs/LZCashDepDlg.h"
#include "entry/lists/CategoryList.h"
#include "entry/lists/SavingAccountList.h"
#include "shell/centre/FinanceCenter.h"
#include "entry/registers/FixedAcctRegisterFm.h"
#include "entry/registers/FixedOverview.h"
#include "controls/fqInspector.h"
#include "model/AcctBalaAdjust.h"
#include "model/DepositAcct.h"
#include "model/DicTableUT.h"
#include "model/IncExp.h"
#include "entry/EntryScreens.h"
#include "entry/dialogs/IncExpDlg.h"
#include "entry/dialogs/ReconcileDlg.h"
#include "entry/wizards/UGuideMainFrm.h"
#include "entry/wizards/UNewCashAcct.h"
#include "entry/wizards/UNewFixedDepositAcct.h"
#include "model/AcctKinds.h"
#include "model/BusiTransUT.h"
#include "shell/MainCtrl.h"
#include "shell/MainFormTestSupport.h"
#include "support/SnapshotCopyHold.h"
#include "store/RowSet.h"

#include <map>
#include <optional>
#include <sqlite3.h>

namespace {

class MainWindowFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
        InstallModelHooks(books.book);
        RegisterModelTransKinds();
        InstallEntryScreens();
        books.settings.SetDelConf(false);
        startMainWindow();
    }
    // The main window shown and active (a running one is closed first).
    void startMainWindow()
    {
        form.reset();
        form = std::make_unique<TMainForm>(&books.book);
        form->resize(1000, 700);
        form->show();
        // The start-up timer would open the first-run book: the test loads its own.
        if (auto *startUp = form->findChild<QTimer *>(QStringLiteral("fqTimer")))
            startUp->stop();
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
        QApplication::processEvents();
    }
    // The program started again on a book, as its user opens it: the navigation bar it shows.
    TViewBarList *startAgainOn(const QString &file)
    {
        startMainWindow();
        EXPECT_TRUE(form->Ctrl().LoadBook(file));
        QApplication::processEvents();
        return form->Ctrl().ViewBar();
    }
    void TearDown() override
    {
        for (QWidget *box : QApplication::topLevelWidgets())
            if (box->isModal() && box->isVisible())
                box->close();
        form->Ctrl().UnloadBook(true);
        form.reset();
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
        Clock::reset();
    }

    // Opens "记账" → "收支记账" as the user does and picks the item of the caption.
    bool triggerCashMenuItem(const QString &caption) { return triggerTallyMenuItem(QStringLiteral("收支记账"), caption); }
    // Opens "记账" → a submenu as the user does and picks the item of the caption.
    bool triggerTallyMenuItem(const QString &submenu, const QString &caption)
    {
        QMenu *tally = MenuOfCaption(form->menuBar()->actions(), QStringLiteral("记账"));
        return tally && PickMenuItem(*form, MenuOfCaption(tally->actions(), submenu), caption);
    }

    // Opens a menu of the menu bar as the user does and picks the item of the caption.
    bool triggerMenuItem(const QString &menuCaption, const QString &caption)
    {
        return PickMenuItem(*form, MenuOfCaption(form->menuBar()->actions(), menuCaption), caption);
    }

    // A fixed deposit in yuan without a reminder, stored; its id.
    static int newDeposit(const QString &name, const QDate &begin, int term, double initSum, double endAmount)
    {
        TFixedDepositAcct deposit;
        deposit.Name = name;
        deposit.CurrType = 1;
        deposit.BeginDate = begin;
        deposit.Term = term;
        deposit.InitSum = initSum;
        deposit.EndAmount = endAmount;
        deposit.SetIsRemind(false);
        return deposit.Save() ? deposit.ID : 0;
    }
    // A cash account in yuan, stored; its id.
    static int newCashAccount(const QString &name)
    {
        TCashAcct acct;
        acct.Name = name;
        acct.CurrType = 1;
        return acct.Save() ? acct.ID : 0;
    }
    static int threeYearDeposit() { return newDeposit(QStringLiteral("三年定期"), QDate(2024, 3, 1), 36, 0, 1000); }

    TCashRegisterFm *currentRegister() const { return qobject_cast<TCashRegisterFm *>(form->Ctrl().CurrentPage()); }
    // The book opened with its pages kept, a cash account "钱包" made and its register opened from
    // the menu; the account's id in cash.
    void openWalletKeptOpen(const QString &book, int &cash)
    {
        books.settings.SetKeepOpenWindows(true);
        ASSERT_TRUE(form->Ctrl().LoadBook(book));
        TCashAcct wallet;
        wallet.Name = QStringLiteral("钱包");
        wallet.CurrType = 1;
        ASSERT_TRUE(wallet.Save());
        cash = wallet.ID;
        form->Ctrl().BuildViewBar();
        ASSERT_TRUE(triggerCashMenuItem(QStringLiteral("钱包")));
        ASSERT_NE(currentRegister(), nullptr);
    }

    static qint64 value(const QString &sql, const SqlParams &params = {}) { return WizardBook::value(sql, params); }
    static int accountNamed(const QString &name)
    {
        return int(value(QStringLiteral("select ID as v from TBStdAcct where Name=?"), {name}));
    }
    // An expense subcategory the lists show.
    static int expenseCategory()
    {
        return int(value(QStringLiteral("select ID as v from TBCategory where CType=2 and ID1<>0 and HideFlag=0"
                                        " and CName<>'' order by ID limit 1")));
    }
    static int incomeCategory()
    {
        return int(value(QStringLiteral("select ID as v from TBCategory where CType=1 and ID1<>0 and HideFlag=0"
                                        " and CName<>'' order by ID limit 1")));
    }
    // An income or expense of the account dated 2000-01-01, as its dialog books it.
    static int bookedIncExp(int acct, int category, double amount)
    {
        TIncExp t;
        t.SetAcct(acct);
        t.SetCategory(category);
        t.SetAmount(Currency::fromDouble(amount));
        t.TransDate = DateToDateTime(QDate(2000, 1, 1));
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    // The cash account "大账户" with Count incomes and expenses (FillLargeAccount); 0 when not made.
    static int newLargeAccount(int count)
    {
        const int large = newCashAccount(QStringLiteral("大账户"));
        if (large <= 0 || !FillLargeAccount(bookedIncExp(large, incomeCategory(), 10),
                                            bookedIncExp(large, expenseCategory(), 3), count))
            return 0;
        return large;
    }
    // The account's balance from its lines, in raw units.
    static qint64 balanceOf(int acct)
    {
        return value(QStringLiteral("select coalesce(sum(Amount), 0) as v from TBStatement where AcctID=?"), {acct});
    }
    static qint64 transactions() { return value(QStringLiteral("select count(*) as v from TBTransaction")); }
    static qint64 linesOf(int trans)
    {
        return value(QStringLiteral("select count(*) as v from TBStatement where TransID=?"), {trans});
    }
    static int lastTransaction() { return int(value(QStringLiteral("select max(ID) as v from TBTransaction"))); }

    static TRowSetModel &model(TCashRegisterFm &page) { return *page.DBGrid->GridModel(); }
    static QString cell(TCashRegisterFm &page, int row, const char *field)
    {
        return model(page).data(model(page).index(row, page.GridColumnOf(QLatin1String(field)))).toString();
    }
    // The grid row of a stored transaction; -1 when the register does not list it.
    static int rowOf(TCashRegisterFm &page, int trans)
    {
        const TRowSet &rows = page.GridQuery->RowSet();
        const int id = rows.IndexOf(QStringLiteral("ID"));
        for (int row = 0; row < model(page).rowCount(); ++row) {
            const int record = model(page).RecordOfRow(row);
            if (record >= 0 && rows.Value(record, id).toInt() == trans)
                return row;
        }
        return -1;
    }
    // The bar of a page class (and id, when given) in the view bar; -1 when there is none.
    static int barOf(TViewBarList &bar, const QString &className, std::optional<int> id = std::nullopt)
    {
        for (int i = 0; i < bar.Count(); ++i) {
            const TBarNode node = bar.GetBarNode(i);
            if (node.ClassType.compare(className, Qt::CaseInsensitive) == 0 && (!id || node.InnerNum == *id))
                return i;
        }
        return -1;
    }
    // The program started again on a book, then a click on the 记账 bar: the register it shows (the one
    // shown last); none when there is no such bar or no register shows.
    TCashRegisterFm *registerAfterAStartOn(const QString &file)
    {
        TViewBarList *bar = startAgainOn(file);
        const int tally = bar ? barOf(*bar, QStringLiteral("TCategoryRegisterFm")) : -1;
        if (tally < 0)
            return nullptr;
        QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->ItemRect(tally).center());
        QApplication::processEvents();
        return currentRegister();
    }
    // Presses a key where the focus is, as the user does.
    static void press(Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
        QApplication::processEvents();
    }
    // An expense of the category and amount typed into the register's entry row from its date cell,
    // posted with Enter.
    static void typeExpense(TCashRegisterFm &page, int category, const QString &amount)
    {
        ASSERT_NE(qobject_cast<TLBDatetimePicker *>(page.DBGrid->GridDelegate()->OpenEditor()), nullptr);
        ChooseKeyInNextList(category);
        press(Qt::Key_Return);
        press(Qt::Key_Tab);
        auto *edit = qobject_cast<TLBCalcuEdit *>(page.DBGrid->GridDelegate()->OpenEditor());
        ASSERT_NE(edit, nullptr) << "Tab from the category opens the amount cell";
        QTest::keyClicks(edit, amount);
        // Enter leaves the amount for the description; Enter there posts the row.
        press(Qt::Key_Return);
        press(Qt::Key_Return);
    }
    // The sample book loaded and its "钱包现金" register opened from the menu, the grid focused.
    TCashRegisterFm *openSampleCashRegister()
    {
        if (!form->Ctrl().LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1")))
            || !triggerCashMenuItem(QStringLiteral("钱包现金")) || !currentRegister())
            return nullptr;
        currentRegister()->DBGrid->setFocus();
        QApplication::processEvents();
        return currentRegister();
    }
    BookFixture books;
    FakeShellServices services;
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainWindowFlow, AnExpenseTypedIntoTheSampleBooksRegisterIsBookedOnce)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1"))));
    const int cash = accountNamed(QStringLiteral("钱包现金"));
    ASSERT_GT(cash, 0);
    const int meal = expenseCategory();
    ASSERT_GT(meal, 0);
    const qint64 before = balanceOf(cash);
    const qint64 stored = transactions();

    ASSERT_TRUE(triggerCashMenuItem(QStringLiteral("钱包现金")));
    TCashRegisterFm *page = currentRegister();
    ASSERT_NE(page, nullptr) << "the menu item opens the account's register";
    EXPECT_EQ(page->PageId, cash);
    EXPECT_TRUE(page->isVisible());

    page->DBGrid->setFocus();
    QApplication::processEvents();
    const int row = model(*page).rowCount() - 1;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(page->GridQuery->RowSet().State() == TRowSetState::Insert) << "the grid waits with a new row";
    // F2 opens the date cell; Enter leaves it, and the new row's category cell drops its list as it
    // is entered.
    press(Qt::Key_F2);
    typeExpense(*page, meal, QStringLiteral("12.5"));

    ASSERT_EQ(transactions(), stored + 1) << "the row is booked once";
    const int trans = lastTransaction();
    EXPECT_EQ(value(QStringLiteral("select TransType as v from TBTransaction where ID=?"), {trans}), 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStatement where TransID=? and AcctID=? and Amount=?"),
                    {trans, cash, -125000}),
              1);
    EXPECT_EQ(linesOf(trans), 2);
    EXPECT_EQ(balanceOf(cash), before - 125000);
    // Dated today, before every row of the sample account, the row goes first: Ctrl+Home shows it.
    page->DBGrid->setFocus();
    QTest::keyClick(page->DBGrid, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->DBGrid->currentIndex().row() == 0; }));
    const int shown = rowOf(*page, trans);
    ASSERT_EQ(shown, 0) << "the register lists the posted row first";
    EXPECT_EQ(cell(*page, shown, "Exp"), QStringLiteral("12.50"));
    EXPECT_EQ(cell(*page, shown, "TransDate"), QStringLiteral("2024-06-15")) << "a new row is dated today";
}

TEST_F(MainWindowFlow, AfterADeleteTheSampleRegistersEntryRowTakesTheNextExpense)
{
    books.settings.SetDelConf(true); // the question a user gets
    TCashRegisterFm *page = openSampleCashRegister();
    ASSERT_NE(page, nullptr);
    const int cash = accountNamed(QStringLiteral("钱包现金"));
    const int meal = expenseCategory();
    ASSERT_GT(meal, 0);
    const qint64 stored = transactions();
    const auto click = [page](int row, const char *field) {
        const QModelIndex index = model(*page).index(row, page->GridColumnOf(QLatin1String(field)));
        page->DBGrid->scrollTo(index);
        QTest::mouseClick(page->DBGrid->viewport(), Qt::LeftButton, {}, page->DBGrid->visualRect(index).center());
        QApplication::processEvents();
    };

    // The last stored row, chosen with a click and deleted with "删除" after the question.
    const int last = model(*page).rowCount() - 2;
    const TRowSet &rows = page->GridQuery->RowSet();
    const int victim = rows.Value(model(*page).RecordOfRow(last), rows.IndexOf(QStringLiteral("ID"))).toInt();
    click(last, "TransDate");
    QToolButton *remove = RegisterButton(*page, QStringLiteral("删除"));
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(books.ui.boxes.empty());
    EXPECT_EQ(books.ui.boxes.back().text, QStringLiteral("您确定删除此记录吗？"));
    EXPECT_EQ(transactions(), stored - 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where ID=?"), {victim}), 0);

    // The cursor rests on a stored row and the empty entry row waits below the rows.
    const int entry = model(*page).rowCount() - 1;
    EXPECT_EQ(entry, last);
    EXPECT_TRUE(model(*page).IsEntryRow(entry));
    EXPECT_GE(model(*page).RecordOfRow(page->DBGrid->currentIndex().row()), 0);
    EXPECT_FALSE(page->GridQuery->RowSet().Editing());

    // An expense typed into it at once is booked.
    const qint64 before = balanceOf(cash);
    click(entry, "TransDate");
    typeExpense(*page, meal, QStringLiteral("12.5"));
    ASSERT_EQ(transactions(), stored);
    const int trans = lastTransaction();
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStatement where TransID=? and AcctID=? and Amount=?"),
                    {trans, cash, -125000}),
              1);
    EXPECT_EQ(balanceOf(cash), before - 125000);
    EXPECT_TRUE(model(*page).Inserting()) << "the next entry row waits";
}

TEST_F(MainWindowFlow, ANewBooksNewCashAccountTakesAnExpenseThroughTheDialog)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    const int meal = expenseCategory();
    ASSERT_GT(meal, 0);

    WizardBook::whenModal<TGuideMainFrm>([](TGuideMainFrm &chooser) { WizardBook::click(chooser.WizardCtrl->NextButton()); });
    WizardBook::whenModal<TNewCashAcct>([](TNewCashAcct &wizard) {
        WizardBook::type(wizard.Basic.Name, QStringLiteral("零钱"));
        WizardBook::type(wizard.edtOpenBalance, QStringLiteral("100"));
        WizardBook::next(wizard);
    });
    ASSERT_TRUE(triggerCashMenuItem(QStringLiteral("新建账户")));
    const int acct = accountNamed(QStringLiteral("零钱"));
    ASSERT_GT(acct, 0) << "the wizard made the account";
    EXPECT_EQ(balanceOf(acct), 1000000);
    TCashRegisterFm *page = currentRegister();
    ASSERT_NE(page, nullptr) << "the new account's register opens";
    EXPECT_EQ(page->PageId, acct);

    ClickWithDialog<TIncExpDlgFm>(*page, QStringLiteral("新添收支"), [meal](TIncExpDlgFm &dialog) {
        pick(dialog.SelCategory, meal);
        TypeAmount(dialog.edAmount, QStringLiteral("30"));
        WizardBook::click(dialog.btnSaveExit);
    });
    const int trans = lastTransaction();
    EXPECT_EQ(value(QStringLiteral("select TransType as v from TBTransaction where ID=?"), {trans}), 2);
    EXPECT_EQ(linesOf(trans), 2);
    EXPECT_EQ(balanceOf(acct), 700000);
    QApplication::processEvents();
    page = currentRegister();
    ASSERT_NE(page, nullptr);
    const int row = rowOf(*page, trans);
    ASSERT_GE(row, 0) << "the register shows the saved row";
    EXPECT_EQ(cell(*page, row, "Exp"), QStringLiteral("30.00"));
    EXPECT_EQ(cell(*page, row, "Bala"), QStringLiteral("70.00"));
}

// A large register from the menu shows once its totals are in, read in turns while the window
// answers: until then the page shown before stays. It then shows the book's totals. A page the user
// asks for meanwhile is not covered by the register when its totals come.
TEST_F(MainWindowFlow, ALargeRegisterFromTheMenuShowsOnceItsTotalsAreIn)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    const int large = newLargeAccount(3000);
    ASSERT_GT(large, 0);
    const int income = incomeCategory();
    const auto booked = [large](int category, double amount) { return bookedIncExp(large, category, amount); };
    const qint64 in = value(QStringLiteral("select sum(Amount) as v from TBStatement where AcctID=? and Amount>0"), {large});
    const qint64 out = -value(QStringLiteral("select sum(Amount) as v from TBStatement where AcctID=? and Amount<0"), {large});
    form->Ctrl().BuildViewBar();
    const auto turn = std::exchange(TDealFm::TotalsTurn, std::chrono::microseconds(0));
    const auto restoreTurn = qScopeGuard([turn] { TDealFm::TotalsTurn = turn; });

    QPointer<TChildForm> before = form->Ctrl().CurrentPage();
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(before->isVisible());
    ASSERT_TRUE(triggerCashMenuItem(QStringLiteral("大账户")));
    TCashRegisterFm *page = currentRegister();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(before->isVisible()) << "the page shown before stays while the totals come";
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 30000));
    EXPECT_FALSE(before->isVisible());
    EXPECT_EQ(page->EditInc->Value().raw(), in);
    EXPECT_EQ(page->EditEXp->Value().raw(), out);
    EXPECT_EQ(page->editBaba->Value().raw(), balanceOf(large));

    // Back on the finance centre, a save that makes the register stale, the register asked for again
    // and, before its totals are in, the finance centre once more: the register does not show over it.
    const QString centreClass = QStringLiteral("TFinanceCenterFm");
    ASSERT_TRUE(form->Ctrl().ShowPage(centreClass, 0, 0, false));
    TChildForm *centre = form->Ctrl().CurrentPage();
    booked(income, 5);
    ASSERT_TRUE(triggerCashMenuItem(QStringLiteral("大账户")));
    ASSERT_FALSE(page->isVisible());
    ASSERT_TRUE(form->Ctrl().ShowPage(centreClass, 0, 0, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->IsReadyToShow(); }, 30000));
    QApplication::processEvents();
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(centre->isVisible());
}

// After the program's next start a large register from the menu shows the book's totals and
// balance at once, from the sums the opening read beside the balances; a row of lines of both signs
// (a split) counts by its sum, a save in the register since keeps them the book's, and so does the
// start after that, which shows the register left open.
TEST_F(MainWindowFlow, ALargeRegisterFromTheMenuAfterTheNextStartShowsTheBooksTotals)
{
    const QString file = books.createBook(QStringLiteral("新家"));
    ASSERT_TRUE(form->Ctrl().LoadBook(file));
    const int large = newLargeAccount(3000);
    ASSERT_GT(large, 0);
    const int income = incomeCategory();
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("insert into TBTransaction (TransType, Description, TDate, CategoryID, AcctNo1, Sum1,"
                                    " AssetID1) values (3, 'split', '2000-02-01', -1, ?, -300000, 1)"),
                     {large}));
    const int split = int(value(QStringLiteral("select max(ID) as v from TBTransaction")));
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate)"
                                    " values (?1, ?2, ?3, 1, 200000, '2000-02-01'), (?1, ?2, ?4, 1, -500000, '2000-02-01')"),
                     {split, large, income, expenseCategory()}));
    ASSERT_TRUE(form->Ctrl().UnloadBook(true));
    // The book's sums: each transaction's lines of the account added up into its row's amount.
    const auto expectTheBooksTotals = [&](TCashRegisterFm &page) {
        const qint64 in = value(QStringLiteral("select sum(max(s, 0)) as v from (select sum(Amount) as s from TBStatement"
                                               " where AcctID = ? group by TransID)"), {large});
        const qint64 out = value(QStringLiteral("select sum(max(-s, 0)) as v from (select sum(Amount) as s from TBStatement"
                                                " where AcctID = ? group by TransID)"), {large});
        EXPECT_EQ(page.EditInc->Value().raw(), in);
        EXPECT_EQ(page.EditEXp->Value().raw(), out);
        EXPECT_EQ(page.editBaba->Value().raw(), balanceOf(large));
    };

    startAgainOn(file);
    ASSERT_TRUE(triggerCashMenuItem(QStringLiteral("大账户")));
    TCashRegisterFm *page = currentRegister();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 30000));
    expectTheBooksTotals(*page);

    const int meal = expenseCategory();
    ClickWithDialog<TIncExpDlgFm>(*page, QStringLiteral("新添收支"), [meal](TIncExpDlgFm &dialog) {
        pick(dialog.SelCategory, meal);
        TypeAmount(dialog.edAmount, QStringLiteral("30"));
        WizardBook::click(dialog.btnSaveExit);
    });
    const int trans = lastTransaction();
    ASSERT_NE(trans, split) << "the expense is saved";
    QApplication::processEvents();
    page = currentRegister();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(rowOf(*page, trans), 0) << "the register shows the saved row";
    expectTheBooksTotals(*page);

    // The program started once more, the register left open: 记账 shows it again with the totals
    // the book holds now, the saved expense among them.
    ASSERT_TRUE(form->Ctrl().UnloadBook(true));
    page = registerAfterAStartOn(file);
    ASSERT_NE(page, nullptr) << "记账 opens the register shown last";
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 30000));
    EXPECT_EQ(page->PageId, large);
    ASSERT_GE(rowOf(*page, trans), 0);
    expectTheBooksTotals(*page);
}

// Counts the paints of the parts of a register page: its grid's rows, its top bar and its footer's
// balance, wherever the page is made.
class TRegisterPaints : public QObject
{
public:
    TRegisterPaints() { qApp->installEventFilter(this); }
    ~TRegisterPaints() override { qApp->removeEventFilter(this); }
    int Rows = 0, Top = 0, Balance = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        for (QWidget *up = widget; up; up = up->parentWidget())
            if (auto *page = qobject_cast<TCashRegisterFm *>(up)) {
                Rows += widget == page->DBGrid->viewport();
                Top += widget->objectName() == QLatin1String("pnlTop");
                Balance += widget == page->editBaba;
                break;
            }
        return false;
    }
};

// Turns of the event loop: what the window had queued when they began is done by their end.
void turnsOfTheLoop(int turns)
{
    for (int turn = 0; turn < turns; ++turn) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// A register from the menu, over the finance centre, is painted once: its rows, its top bar and its
// footer, not again a moment later.
TEST_F(MainWindowFlow, ARegisterFromTheMenuIsPaintedOnce)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    const int wallet = newCashAccount(QStringLiteral("钱包"));
    ASSERT_GT(wallet, 0);
    form->Ctrl().BuildViewBar();
    QApplication::processEvents();
    for (int shown = 0; shown < 2; ++shown) {
        // Made anew the first time, then the page kept from before.
        ASSERT_TRUE(form->Ctrl().ShowPage(QStringLiteral("TFinanceCenterFm"), 0, 0, false));
        turnsOfTheLoop(3);
        TRegisterPaints paints;
        ASSERT_TRUE(triggerCashMenuItem(QStringLiteral("钱包")));
        TCashRegisterFm *page = currentRegister();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints.Rows > 0; }, 10000));
        turnsOfTheLoop(3);
        EXPECT_EQ(paints.Rows, 1) << "shown " << shown;
        EXPECT_EQ(paints.Top, 1) << "shown " << shown;
        EXPECT_EQ(paints.Balance, 1) << "shown " << shown;
    }
}

TEST_F(MainWindowFlow, ATransferAndAReconciliationFromTheRegister)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    for (const char16_t *name : {u"钱包", u"储蓄罐"}) {
        WizardBook::whenModal<TGuideMainFrm>([](TGuideMainFrm &chooser) { WizardBook::click(chooser.WizardCtrl->NextButton()); });
        WizardBook::whenModal<TNewCashAcct>([name](TNewCashAcct &wizard) {
            WizardBook::type(wizard.Basic.Name, QString::fromUtf16(name));
            WizardBook::type(wizard.edtOpenBalance, QStringLiteral("100"));
            WizardBook::next(wizard);
        });
        ASSERT_TRUE(triggerCashMenuItem(QStringLiteral("新建账户")));
    }
    const int wallet = accountNamed(QStringLiteral("钱包"));
    const int piggy = accountNamed(QStringLiteral("储蓄罐"));
    ASSERT_GT(wallet, 0);
    ASSERT_GT(piggy, 0);
    ASSERT_TRUE(triggerCashMenuItem(QStringLiteral("钱包")));
    TCashRegisterFm *page = currentRegister();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->PageId, wallet);

    ClickWithDialog<TCashXferDlgFm>(*page, QStringLiteral("转账"), [piggy](TCashXferDlgFm &dialog) {
        pick(dialog.selAcctIn, piggy);
        TypeAmount(dialog.edAmount, QStringLiteral("40"));
        WizardBook::click(dialog.btnSaveExit);
    });
    const int xfer = lastTransaction();
    EXPECT_EQ(value(QStringLiteral("select TransType as v from TBTransaction where ID=?"), {xfer}), 4);
    EXPECT_EQ(balanceOf(wallet), 600000);
    EXPECT_EQ(balanceOf(piggy), 1400000);
    QApplication::processEvents();
    page = currentRegister();
    ASSERT_NE(page, nullptr);
    int row = rowOf(*page, xfer);
    ASSERT_GE(row, 0) << "the register shows the transfer";
    EXPECT_EQ(cell(*page, row, "Exp"), QStringLiteral("40.00"));
    EXPECT_EQ(cell(*page, row, "Bala"), QStringLiteral("60.00"));

    ClickWithDialog<TReconcileDlgFm>(*page, QStringLiteral("对账"), [](TReconcileDlgFm &dialog) {
        TypeAmount(dialog.edNewBalance, QStringLiteral("55"));
        WizardBook::click(dialog.btnSaveExit);
    });
    const int reconcile = lastTransaction();
    EXPECT_NE(reconcile, xfer) << "the reconciliation is booked";
    EXPECT_EQ(balanceOf(wallet), 550000);
    QApplication::processEvents();
    page = currentRegister();
    ASSERT_NE(page, nullptr);
    row = rowOf(*page, reconcile);
    ASSERT_GE(row, 0) << "the register shows the reconciliation";
    EXPECT_EQ(cell(*page, row, "Bala"), QStringLiteral("55.00"));
}

TEST_F(MainWindowFlow, AFixedDepositsRegisterOpensFromTheMenuAndListsWhatItsDialogsBook)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    const int wallet = newCashAccount(QStringLiteral("钱包"));
    ASSERT_GT(wallet, 0);
    const int deposit = newDeposit(QStringLiteral("一年定期"), QDate(2024, 1, 15), 12, 5000, 5112.5);
    ASSERT_GT(deposit, 0);

    ASSERT_TRUE(triggerTallyMenuItem(QStringLiteral("定期存款记账"), QStringLiteral("一年定期")));
    auto *page = qobject_cast<TFixedAcctRegisterFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(page, nullptr) << "the fixed deposit's register opens";
    ASSERT_EQ(page->PageId, deposit);
    EXPECT_EQ(page->DBGrid->GridModel()->rowCount(), 0);
    EXPECT_FALSE(page->SBModify->isEnabled());

    ClickWithDialog<TLZCashDepDlgFm>(*page, QStringLiteral("存款"), [wallet](TLZCashDepDlgFm &dialog) {
        pick(dialog.SelCAcct, wallet);
        TypeAmount(dialog.edAmount, QStringLiteral("5000"));
        WizardBook::click(dialog.btnSaveExit);
    });
    EXPECT_EQ(balanceOf(deposit), Currency::fromInt(5000).raw());
    ClickWithDialog<TCashWithDrawDlgFm>(*page, QStringLiteral("取款"), [wallet](TCashWithDrawDlgFm &dialog) {
        pick(dialog.selCashInAcct, wallet);
        TypeAmount(dialog.edAmount, QStringLiteral("1000"));
        TypeAmount(dialog.EdInterest, QStringLiteral("12.5"));
        WizardBook::click(dialog.btnSaveExit);
    });
    EXPECT_EQ(balanceOf(deposit), Currency::fromInt(4000).raw());
    QApplication::processEvents();
    page = qobject_cast<TFixedAcctRegisterFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(page, nullptr);
    TRowSetModel &rows = *page->DBGrid->GridModel();
    ASSERT_EQ(rows.rowCount(), 2) << "the register lists the deposit and the withdrawal";
    const auto cellOf = [&](int row, const char *field) {
        return rows.data(rows.index(row, page->GridColumnOf(QLatin1String(field)))).toString();
    };
    EXPECT_EQ(cellOf(0, "Inc"), QStringLiteral("5,000.00"));
    EXPECT_EQ(cellOf(0, "Bala"), QStringLiteral("5,000.00"));
    EXPECT_EQ(cellOf(1, "Decr"), QStringLiteral("1,000.00"));
    EXPECT_EQ(cellOf(1, "Interest"), QStringLiteral("12.50"));
    EXPECT_EQ(cellOf(1, "Bala"), QStringLiteral("4,000.00"));
    EXPECT_TRUE(page->SBModify->isEnabled());
    EXPECT_TRUE(page->sbDelete->isEnabled());
    EXPECT_FALSE(page->sbAppend->isVisible());

    // The overview's "查看定期存单" shows the certificate list with the deposit.
    page->N1->trigger();
    QApplication::processEvents();
    auto *list = qobject_cast<TSavingAccountListFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->CurrentAccount(), deposit);
}

TEST_F(MainWindowFlow, AFixedDepositMadeInItsWizardOpensItsRegister)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    TCashAcct wallet;
    wallet.Name = QStringLiteral("钱包");
    wallet.CurrType = 1;
    ASSERT_TRUE(wallet.Save());
    bool ran = false;
    WizardBook::whenModal<TNewFixedDepositAcct>([&ran, &wallet](TNewFixedDepositAcct &wizard) {
        ran = true;
        QRadioButton *lumpSum = wizard.TypeButtons[0];
        if (lumpSum->isVisible()) {
            QTest::mouseClick(lumpSum, Qt::LeftButton, {}, QPoint(6, lumpSum->height() / 2));
            WizardBook::next(wizard);
        }
        WizardBook::type(wizard.Zczq.Basic.Name, QStringLiteral("两年定期"));
        WizardBook::type(wizard.Zczq.InitSum, QStringLiteral("10000"));
        pick(wizard.Zczq.CapitalAcct, wallet.ID);
        WizardBook::next(wizard);
        if (wizard.isVisible())
            wizard.reject(); // a refusal is not waited on
    });
    // The new wallet holds nothing: the funding asks first, and 是 books it.
    books.ui.boxAnswers = {IDYES};
    ASSERT_TRUE(triggerTallyMenuItem(QStringLiteral("定期存款记账"), QStringLiteral("新建账户")));
    ASSERT_TRUE(ran) << "the fixed-deposit wizard opens";
    EXPECT_EQ(books.ui.takeBoxTexts(), QStringList{QStringLiteral("账户\"钱包\"透支10,000.00元(人民币)，是否继续?")});
    const int deposit = accountNamed(QStringLiteral("两年定期"));
    ASSERT_GT(deposit, 0);
    auto *page = qobject_cast<TFixedAcctRegisterFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(page, nullptr) << "the new deposit's register opens";
    EXPECT_EQ(page->PageId, deposit);
}

TEST_F(MainWindowFlow, TheCertificateListOpensACertificatesOverviewAndDeletesItWithItsRegister)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    const int deposit = threeYearDeposit();
    ASSERT_GT(deposit, 0);

    ASSERT_TRUE(triggerMenuItem(QStringLiteral("记账"), QStringLiteral("存单列表")));
    auto *list = qobject_cast<TSavingAccountListFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(list, nullptr) << "the certificate list opens";
    TRowSetModel &rows = *list->LBBGAccount->GridModel();
    ASSERT_EQ(rows.rowCount(), 1);
    const QModelIndex nameCell = rows.index(0, 3);
    EXPECT_EQ(rows.data(nameCell).toString(), QStringLiteral("三年定期"));
    EXPECT_EQ(rows.data(rows.index(0, 6)).toString(), QStringLiteral("2027-03-01"));

    const QPoint at = list->LBBGAccount->visualRect(nameCell).center();
    QTest::mouseClick(list->LBBGAccount->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->LBBGAccount->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    auto *page = qobject_cast<TFixedAcctRegisterFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(page, nullptr) << "a double click opens the certificate's register";
    EXPECT_EQ(page->PageId, deposit);
    EXPECT_EQ(page->GetPage(), TDealFm::TabOverview);

    ASSERT_TRUE(triggerMenuItem(QStringLiteral("记账"), QStringLiteral("存单列表")));
    list = qobject_cast<TSavingAccountListFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->LBBGAccount->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(list->sbDelete, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(TStdAcct::AcctExists(deposit));
    EXPECT_LT(form->Ctrl().PageCache().IndexOf(QStringLiteral("TFixedAcctRegisterFm"), deposit), 0)
        << "the deleted certificate's register is closed";
    EXPECT_EQ(list->LBBGAccount->GridModel()->rowCount(), 0);
}

// The visible columns' widths together, and whether every visible caption fits its column.
int visibleColumnsWidth(const TLBBrowseGrid &grid)
{
    int sum = 0;
    for (int c = 0; c < grid.GridColumnCount(); ++c)
        sum += grid.ColumnVisible(c) ? grid.columnWidth(c) : 0;
    return sum;
}

// At the window's default size the certificate list shows every column, its captions whole, without a
// scroll bar, and the deposit's grid fills its page as the other registers do.
TEST_F(MainWindowFlow, TheCertificateListAndTheDepositGridFitThePageAtTheDefaultSize)
{
    form->resize(1024, 768);
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    const int deposit = threeYearDeposit();
    ASSERT_GT(deposit, 0);

    ASSERT_TRUE(triggerMenuItem(QStringLiteral("记账"), QStringLiteral("存单列表")));
    auto *list = qobject_cast<TSavingAccountListFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(list, nullptr);
    TLBBrowseGrid &grid = *list->LBBGAccount;
    // The default size, and a narrower window that leaves the page some 740 pixels.
    for (const int windowWidth : {1024, 920}) {
        SCOPED_TRACE(windowWidth);
        form->resize(windowWidth, 768);
        QApplication::processEvents();
        EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
        EXPECT_EQ(visibleColumnsWidth(grid), grid.viewport()->width());
        for (int c = 0; c < grid.GridColumnCount(); ++c) {
            if (!grid.ColumnVisible(c))
                continue;
            const QString caption = grid.GridColumn(c).Caption;
            SCOPED_TRACE(caption.toStdString());
            EXPECT_LE(grid.columnViewportPosition(c) + grid.columnWidth(c), grid.viewport()->width());
            EXPECT_LE(grid.horizontalHeader()->fontMetrics().horizontalAdvance(caption) + 8, grid.columnWidth(c));
        }
        const QModelIndex matureCell = grid.GridModel()->index(0, grid.GridColumnCount() - 1);
        EXPECT_EQ(grid.GridColumn(matureCell.column()).Caption, QStringLiteral("是否到期"));
        EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(matureCell)));
    }
    form->resize(1024, 768);
    QApplication::processEvents();

    // The certificate opened with a double click, its grid picked on the page's tab.
    const QPoint at = grid.visualRect(grid.GridModel()->index(0, 3)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    auto *page = qobject_cast<TFixedAcctRegisterFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->RzTabControl, Qt::LeftButton, {}, page->RzTabControl->tabRect(TDealFm::TabGrid).center());
    QApplication::processEvents();
    ASSERT_EQ(page->GetPage(), TDealFm::TabGrid);
    EXPECT_GT(page->DBGrid->viewport()->width(), 700);
    EXPECT_EQ(visibleColumnsWidth(*page->DBGrid), page->DBGrid->viewport()->width());
}

TEST_F(MainWindowFlow, ACurrencyExchangeFromTheCashRegister)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    ASSERT_FALSE(GetCurrencyName(2).isEmpty());
    TCashAcct wallet;
    wallet.Name = QStringLiteral("钱包");
    wallet.CurrType = 1;
    ASSERT_TRUE(wallet.Save());
    TCashAcct dollars;
    dollars.Name = QStringLiteral("美元钱包");
    dollars.CurrType = 2;
    ASSERT_TRUE(dollars.Save());
    ASSERT_TRUE(triggerCashMenuItem(QStringLiteral("钱包")));
    TCashRegisterFm *page = currentRegister();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->PageId, wallet.ID);

    ClickWithDialog<TCurrChgXferDlgFm>(*page, QStringLiteral("货币兑换"), [&dollars](TCurrChgXferDlgFm &dialog) {
        pick(dialog.selAcctIn, dollars.ID);
        TypeAmount(dialog.edRate, QStringLiteral("14"));
        TypeAmount(dialog.edAmountOut, QStringLiteral("700"));
        QTest::keyClick(dialog.edAmountOut, Qt::Key_Tab);
        WizardBook::click(dialog.btnSaveExit);
    });
    // 700 yuan at 14 dollars per 100 yuan: 98 dollars.
    const int id = lastTransaction();
    EXPECT_EQ(value(QStringLiteral("select TransType as v from TBTransaction where ID=?"), {id}), 6);
    EXPECT_EQ(balanceOf(wallet.ID), Currency::fromInt(-700).raw());
    EXPECT_EQ(balanceOf(dollars.ID), Currency::fromInt(98).raw());
}

namespace {

// Another program's save into a book: an income of Amount yuan into an account, its header and both
// lines written in one commit of a connection of its own.
bool incomeSavedElsewhere(const QString &file, int acct, int category, qint64 amount)
{
    sqlite3 *other = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    const QByteArray sql = QStringLiteral(
        "begin immediate;"
        "insert into TBTransaction (TransType, TDate, CategoryID, AcctNo1, Sum1, AssetID1) values (1, '2024-06-14', %1, %2, %3, 1);"
        "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
        "values (last_insert_rowid(), %2, %1, 1, %3, '2024-06-14');"
        "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
        "values ((select max(ID) from TBTransaction), -1, %1, 1, -%3, '2024-06-14');"
        "commit;").arg(category).arg(acct).arg(amount * 10000).toUtf8();
    const bool done = sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(other);
    return done;
}

} // namespace

// Another program saves into the open book: once the window is activated again, the page on show
// reads the book anew, 我的账务中心's total assets and an open register's footer alike.
TEST_F(MainWindowFlow, AnotherProgramsSavesShowOnThePageOnShowOnceTheWindowIsActivated)
{
    const QString file = books.createBook(QStringLiteral("共用"));
    ASSERT_TRUE(form->Ctrl().LoadBook(file));
    TCashAcct wallet;
    wallet.Name = QStringLiteral("钱包");
    wallet.CurrType = 1;
    ASSERT_TRUE(wallet.Save());
    const int salary = TLbQuery().GetSQLValue(QStringLiteral("select min(ID) as v from TBCategory where CType=1 and ID>=100"),
                                              QStringLiteral("v")).toInt();
    ASSERT_GT(salary, 0);
    const auto bookTotal = [] {
        return TLbQuery().GetSQLValue(QStringLiteral("select coalesce(sum(Amount), 0) as v from TBStatement where AcctID>0"),
                                      QStringLiteral("v")).toLongLong();
    };
    // Away to another window and back.
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    const auto leaveAndComeBack = [&] {
        elsewhere.show();
        elsewhere.activateWindow();
        (void)QTest::qWaitForWindowActive(&elsewhere);
        elsewhere.hide();
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
        QApplication::processEvents();
    };

    ASSERT_TRUE(form->Ctrl().ShowPage(QStringLiteral("TFinanceCenterFm"), 0, 0));
    auto *centre = qobject_cast<TFinanceCenterFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(centre, nullptr);
    const auto assets = [centre] { return centre->RzPanelTreeList->Value(TFinanceCenterFm::RowAssets); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return assets() == QStringLiteral("0.00"); }, 10000)) << assets().toStdString();
    ASSERT_TRUE(incomeSavedElsewhere(file, wallet.ID, salary, 3726));
    leaveAndComeBack();
    EXPECT_TRUE(QTest::qWaitFor([&] { return assets() == QStringLiteral("3,726.00"); }, 10000)) << assets().toStdString();
    EXPECT_EQ(bookTotal(), 3726LL * 10000);

    // The register on show: its footer and its rows.
    ASSERT_TRUE(form->Ctrl().ShowPage(QStringLiteral("TCashRegisterFm"), wallet.ID, 0));
    TCashRegisterFm *reg = currentRegister();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->editBaba->Value(), Currency::fromDouble(3726));
    ASSERT_TRUE(incomeSavedElsewhere(file, wallet.ID, salary, 121750));
    leaveAndComeBack();
    EXPECT_TRUE(QTest::qWaitFor([&] { return reg->editBaba->Value() == Currency::fromDouble(125476); }, 10000)) << reg->editBaba->text().toStdString();
    EXPECT_EQ(reg->EditInc->Value(), Currency::fromDouble(125476));
    EXPECT_EQ(reg->DBGrid->GridModel()->rowCount(), 3) << "both saves and the entry row";
    EXPECT_EQ(bookTotal(), 125476LL * 10000);

    // The finance centre shown again follows too.
    ASSERT_TRUE(form->Ctrl().ShowPage(QStringLiteral("TFinanceCenterFm"), 0, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return assets() == QStringLiteral("125,476.00"); }, 10000)) << assets().toStdString();
}

TEST_F(MainWindowFlow, TheAssistantMenuOpensEachCalculator)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1"))));
    const QString assistant = QStringLiteral("理财助手");
    QString result;
    const auto closeWith = [](QPushButton *button) { WizardBook::click(button); };

    WizardBook::whenModal<TTaxCalcFm>([&result, closeWith](TTaxCalcFm &dialog) {
        WizardBook::type(dialog.edIncome, QStringLiteral("1300"));
        WizardBook::click(dialog.btnCalc);
        result = dialog.edTax->text();
        closeWith(dialog.btnClose);
    });
    ASSERT_TRUE(triggerMenuItem(assistant, QStringLiteral("个人所得税计算器")));
    EXPECT_EQ(result, QStringLiteral("25")) << "(1300 − 800) × 5 %";

    result.clear();
    WizardBook::whenModal<TSavingCalcFm>([&result, closeWith](TSavingCalcFm &dialog) {
        WizardBook::type(dialog.edOpen, QStringLiteral("10000"));
        WizardBook::type(dialog.edRate, QStringLiteral("2.25"));
        WizardBook::click(dialog.btnCalc);
        result = dialog.edEnd->text();
        closeWith(dialog.btnClose);
    });
    ASSERT_TRUE(triggerMenuItem(assistant, QStringLiteral("整存整取计算器")));
    EXPECT_EQ(result, QStringLiteral("10045")) << "three months from 2024: 10000 × 3 × 2.25 % × 0.8 / 12";

    result.clear();
    WizardBook::whenModal<TMonthSavingFm>([&result, closeWith](TMonthSavingFm &dialog) {
        WizardBook::type(dialog.edOpen, QStringLiteral("1000"));
        WizardBook::type(dialog.edRate, QStringLiteral("1.71"));
        WizardBook::click(dialog.CBtax);
        WizardBook::click(dialog.btnCalc);
        result = dialog.edEnd->text();
        closeWith(dialog.btnClose);
    });
    ASSERT_TRUE(triggerMenuItem(assistant, QStringLiteral("零存整取计算器")));
    EXPECT_EQ(result, QStringLiteral("12111.15"));

    result.clear();
    WizardBook::whenModal<TLoanCalcFm>([&result, closeWith](TLoanCalcFm &dialog) {
        WizardBook::type(dialog.edLoanSum, QStringLiteral("100000"));
        WizardBook::type(dialog.edRate, QStringLiteral("6"));
        WizardBook::click(dialog.btnCalc);
        result = dialog.edPaySum->text();
        closeWith(dialog.btnClose);
    });
    ASSERT_TRUE(triggerMenuItem(assistant, QStringLiteral("贷款计算器")));
    EXPECT_EQ(result, QStringLiteral("1110.21"));

    result.clear();
    WizardBook::whenModal<TSecuPriceCalcFm>([&result, closeWith](TSecuPriceCalcFm &dialog) {
        WizardBook::click(dialog.btnCalc);
        result = dialog.edtSellPrice->text();
        closeWith(dialog.btnClose);
    });
    ASSERT_TRUE(triggerMenuItem(assistant, QStringLiteral("证券目标收益和价格计算器")));
    EXPECT_EQ(result, QStringLiteral("计算得出"));
    ASSERT_FALSE(books.ui.boxes.empty());
    EXPECT_EQ(books.ui.boxes.back().text, QStringLiteral("请选择证券代码！"));

    result.clear();
    WizardBook::whenModal<TFeeSetFm>([&result, closeWith](TFeeSetFm &dialog) {
        result = dialog.Grid1->item(1, 2)->text();
        closeWith(dialog.btnCancel);
    });
    ASSERT_TRUE(triggerMenuItem(assistant, QStringLiteral("系统交易费率")));
    EXPECT_EQ(result, QStringLiteral("0.003")) << "the stored commission of 沪市股票";
}

// 系统交易费率 from the menu, its save refused by the book: the dialog says why and stays open with
// what was typed, and the book keeps the rates it held.
TEST_F(MainWindowFlow, AFeeRateSaveTheBookRefusesSaysWhyAndStoresNothing)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    const auto rates = [] {
        return TLbQuery()
            .GetSQLValue(QStringLiteral("select group_concat(Type || ':' || YJFL || ':' || YHSL, ';') as v"
                                        " from (select * from TbTransFee order by Type)"),
                         QStringLiteral("v"));
    };
    const QString stored = rates();
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("create temp trigger FeesReadOnly before update on common.TbTransFee"
                                                  " begin select raise(abort, 'read-only'); end")));
    const auto dropTrigger = qScopeGuard([] { TLbQuery().ExecSQL(QStringLiteral("drop trigger FeesReadOnly")); });
    bool stayedOpen = false;
    QString kept;
    WizardBook::whenModal<TFeeSetFm>([&](TFeeSetFm &dialog) {
        CalcBook::typeCell(dialog.Grid1, 1, 2, QStringLiteral("0.004"));
        WizardBook::click(dialog.btnOk);
        stayedOpen = dialog.isVisible();
        kept = dialog.Grid1->item(1, 2)->text();
        WizardBook::click(dialog.btnCancel);
    });
    ASSERT_TRUE(triggerMenuItem(QStringLiteral("理财助手"), QStringLiteral("系统交易费率")));
    ASSERT_FALSE(books.ui.boxes.empty());
    EXPECT_EQ(books.ui.boxes.back().text, QStringLiteral("账簿拒绝了这次修改，修改没有保存：read-only"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kept, QStringLiteral("0.004"));
    EXPECT_EQ(rates(), stored);
}

TEST_F(MainWindowFlow, EscInARegisterCancelsTheRowAndKeepsThePage)
{
    TCashRegisterFm *page = openSampleCashRegister();
    ASSERT_NE(page, nullptr);
    const qint64 stored = transactions();
    press(Qt::Key_F2);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    EXPECT_EQ(currentRegister(), page) << "Esc leaves the register open";
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(transactions(), stored);
    // The page's close button closes it.
    QToolButton *close = page->sbClose;
    QTest::mouseClick(close, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_NE(currentRegister(), page);
}

// The book's file deleted while its register is open, and boxes that turn the event loop as modal
// boxes do: the save that finds the file gone keeps the book in a new file and says why the row was
// not saved; the book closes with its pages only once the boxes are gone; then no command finds a
// book, and the exit backs nothing up.
TEST_F(MainWindowFlow, ABookDeletedUnderItsRegisterIsKeptAndClosedAfterTheBoxesOfTheSave)
{
    TCashRegisterFm *opened = openSampleCashRegister();
    ASSERT_NE(opened, nullptr);
    const QPointer<TCashRegisterFm> page(opened);
    const QString path = books.book.BookFile;
    ASSERT_TRUE(books.book.TempBookReady(true));
    bool closedUnderABox = false;
    books.ui.duringBox = [&] {
        QDialog box(form.get());
        box.setModal(true);
        box.show();
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closedUnderABox = closedUnderABox || !books.book.IsOpen() || !page;
    };
    ASSERT_TRUE(QFile::remove(path));
    books.ui.takeBoxTexts();

    press(Qt::Key_F2);
    typeExpense(*page, expenseCategory(), QStringLiteral("12.5"));

    EXPECT_FALSE(closedUnderABox) << "nothing of the book closes while a box of its save is up";
    QTRY_VERIFY_WITH_TIMEOUT(!books.book.IsOpen(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), 10000);
    books.ui.duringBox = nullptr;
    const QStringList said = books.ui.takeBoxTexts();
    const QString kept = books.dataFile(QStringLiteral("例子账簿_恢复.tb1"));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(said.filter(QStringLiteral("账簿文件已被删除")).size() == 1
                && said.filter(QDir::toNativeSeparators(kept)).size() == 1)
        << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(said.filter(QStringLiteral("已被删除，修改没有保存")).size(), 1) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said.filter(QStringLiteral("此记录未能保存")).isEmpty()) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->Ctrl().CurrentPage(), nullptr);

    // A later command finds no book: the register's menu item shows no page.
    triggerCashMenuItem(QStringLiteral("钱包现金"));
    QApplication::processEvents();
    EXPECT_EQ(currentRegister(), nullptr);
    EXPECT_FALSE(books.book.IsOpen());

    // The exit has no book to back up.
    books.settings.SetExitKind(0);
    EXPECT_TRUE(form->close());
    const QStringList atExit = books.ui.takeBoxTexts();
    EXPECT_TRUE(atExit.filter(QStringLiteral("备份失败")).isEmpty()) << atExit.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(atExit.filter(QStringLiteral("损坏")).isEmpty()) << atExit.join(QLatin1Char('|')).toStdString();
}

// The same through a transaction dialog of the register: its save finds the file gone and the
// dialog stays open with its box; the book closes with its pages only once the dialog is closed.
TEST_F(MainWindowFlow, ABookDeletedUnderADialogIsClosedOnceTheDialogIsClosed)
{
    TCashRegisterFm *opened = openSampleCashRegister();
    ASSERT_NE(opened, nullptr);
    const QPointer<TCashRegisterFm> page(opened);
    ASSERT_TRUE(books.book.TempBookReady(true));
    ASSERT_TRUE(QFile::remove(books.book.BookFile));
    books.ui.takeBoxTexts();
    const int meal = expenseCategory();
    bool closedUnderTheDialog = false;
    ClickWithDialog<TIncExpDlgFm>(*page, QStringLiteral("新添收支"), [&](TIncExpDlgFm &dialog) {
        pick(dialog.SelCategory, meal);
        TypeAmount(dialog.edAmount, QStringLiteral("12.5"));
        WizardBook::click(dialog.btnSaveExit);
        // The book's own turn at closing comes and goes while the dialog is up.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closedUnderTheDialog = !books.book.IsOpen() || !page || !dialog.isVisible();
        WizardBook::click(dialog.btnCancel);
    });
    EXPECT_FALSE(closedUnderTheDialog) << "nothing of the book closes while its dialog is up";
    QTRY_VERIFY_WITH_TIMEOUT(!books.book.IsOpen(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), 10000);
    const QStringList said = books.ui.takeBoxTexts();
    EXPECT_EQ(said.filter(QStringLiteral("已被删除，修改没有保存")).size(), 1) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->Ctrl().CurrentPage(), nullptr);
}

TEST_F(MainWindowFlow, TheRegisterHighlightedAfterARestartOpensWhenClicked)
{
    const QString sample = books.createBook(QStringLiteral("新家"));
    int cash = 0;
    ASSERT_NO_FATAL_FAILURE(openWalletKeptOpen(sample, cash));
    // The program closed and started again: the register is among the open pages.
    ASSERT_TRUE(form->Ctrl().UnloadBook(true));
    TViewBarList *bar = startAgainOn(sample);
    ASSERT_NE(bar, nullptr);
    const int registerBar = barOf(*bar, QStringLiteral("TCashRegisterFm"), cash);
    ASSERT_GE(registerBar, 0) << "the register was restored";
    // What is highlighted is what is shown.
    const TBarNode highlighted = bar->GetBarNode(bar->ItemIndex());
    if (bar->ItemIndex() >= 0) {
        EXPECT_EQ(highlighted.ClassType.compare(QLatin1String(form->Ctrl().CurrentPage()->metaObject()->className()),
                                                Qt::CaseInsensitive),
                  0);
    }
    QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->ItemRect(registerBar).center());
    QApplication::processEvents();
    ASSERT_NE(currentRegister(), nullptr) << "the bar opens the register";
    EXPECT_EQ(currentRegister()->PageId, cash);
}

// Remembering the register shown last writes nothing into the book while it is open (a commit on
// the window's thread would wait for the disk): registers opened from the menu, while the copy the
// opening makes in the background still runs or after it ended, leave the text waiting in memory,
// and the one shown last is what the bar's 记账 opens after a restart.
TEST_F(MainWindowFlow, TheRegisterShownLastIsWrittenAtTheCloseAndOpensAfterARestart)
{
    const QString file = books.createBook(QStringLiteral("新家"));
    ASSERT_TRUE(form->Ctrl().LoadBook(file));
    std::map<QString, int> accounts;
    for (const QString &name : {QStringLiteral("钱包"), QStringLiteral("零钱罐")}) {
        TCashAcct account;
        account.Name = name;
        account.CurrType = 1;
        ASSERT_TRUE(account.Save());
        accounts[name] = account.ID;
    }
    ASSERT_TRUE(form->Ctrl().UnloadBook(true));
    for (const bool copyRuns : {true, false}) {
        SCOPED_TRACE(copyRuns ? "while the copy runs" : "after the copy");
        const QString first = copyRuns ? QStringLiteral("钱包") : QStringLiteral("零钱罐");
        const QString last = copyRuns ? QStringLiteral("零钱罐") : QStringLiteral("钱包");
        {
            TSnapshotCopyHold hold;
            ASSERT_TRUE(form->Ctrl().LoadBook(file));
            if (!copyRuns) {
                hold.Release();
                ASSERT_TRUE(books.book.TempBookReady(true));
            }
            for (const QString &name : {first, last}) {
                ASSERT_TRUE(triggerCashMenuItem(name)) << name.toStdString();
                ASSERT_NE(currentRegister(), nullptr);
                EXPECT_EQ(currentRegister()->PageId, accounts[name]);
            }
            EXPECT_TRUE(books.book.LastRegisterAcctPending()) << "nothing written while the book is open";
            hold.Release();
            ASSERT_TRUE(form->Ctrl().UnloadBook(true));
        }
        ASSERT_NE(registerAfterAStartOn(file), nullptr) << "记账 opens the register shown last";
        EXPECT_EQ(currentRegister()->PageId, accounts[last]) << last.toStdString();
        ASSERT_TRUE(form->Ctrl().UnloadBook(true));
    }
}

// The program started again, as its start-up does, on a book whose stored pages hold a register and
// a list, whichever was shown last: the finance centre shows with both made behind it, and a click on
// each one's bar shows it.
TEST_F(MainWindowFlow, AStartWithStoredPagesShowsTheFinanceCentreWithThePagesBehindIt)
{
    books.settings.SetExitKind(1);
    // The page shown when the program was left: the list, or the register shown again after it.
    for (const char16_t *lastShown : {u"收支分类", u"钱包"}) {
        SCOPED_TRACE(QString::fromUtf16(lastShown).toStdString());
        const QString path = books.createBook(QStringLiteral("新家") + QString::fromUtf16(lastShown));
        int wallet = 0;
        ASSERT_NO_FATAL_FAILURE(openWalletKeptOpen(path, wallet));
        TViewBarList *bar = form->Ctrl().ViewBar();
        const auto click = [&](const QString &caption) {
            for (int i = 0; i < bar->Count(); ++i)
                if (bar->ItemText(i).trimmed() == caption) {
                    QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->ItemRect(i).center());
                    QApplication::processEvents();
                    return;
                }
            ADD_FAILURE() << "no bar " << caption.toStdString();
        };
        click(QStringLiteral("收支分类"));
        ASSERT_NE(qobject_cast<TCategoryListFm *>(form->Ctrl().CurrentPage()), nullptr);
        click(QString::fromUtf16(lastShown));

        // Quit with both open, then the start-up of a later run opens the book it opened last.
        form->Action(QStringLiteral("dxBBExit"))->trigger();
        ASSERT_FALSE(books.book.IsOpen());
        books.settings.SetUsedTimes(5);
        books.settings.SetDefaultDB(path);
        startMainWindow();
        bar = form->Ctrl().ViewBar();
        form->StartUpTimer();
        ASSERT_TRUE(books.book.IsOpen());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Ctrl().HomePageQueued(); }, 10000));

        TChildForm *shown = form->Ctrl().CurrentPage();
        ASSERT_NE(qobject_cast<TFinanceCenterFm *>(shown), nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("[我的账务中心]"))) << form->windowTitle().toStdString();
        EXPECT_EQ(bar->ItemText(bar->ItemIndex()).trimmed(), QStringLiteral("我的账务中心"));
        THistory &cache = form->Ctrl().PageCache();
        const int registerEntry = cache.IndexOf(QStringLiteral("TCashRegisterFm"), wallet);
        const int listEntry = cache.IndexOf(QStringLiteral("TCategoryListFm"), 0);
        ASSERT_GE(registerEntry, 0);
        ASSERT_GE(listEntry, 0);
        EXPECT_FALSE(cache.GetPage(registerEntry)->isVisible());
        EXPECT_FALSE(cache.GetPage(listEntry)->isVisible());

        click(QStringLiteral("钱包"));
        ASSERT_NE(currentRegister(), nullptr);
        EXPECT_EQ(currentRegister()->PageId, wallet);
        EXPECT_TRUE(currentRegister()->isVisible());
        click(QStringLiteral("收支分类"));
        ASSERT_NE(qobject_cast<TCategoryListFm *>(form->Ctrl().CurrentPage()), nullptr);
        EXPECT_TRUE(form->Ctrl().CurrentPage()->isVisible());
        click(QStringLiteral("我的账务中心"));
        EXPECT_EQ(form->Ctrl().CurrentPage(), shown);
        EXPECT_TRUE(shown->isVisible());
    }
}

} // namespace

namespace {

// Qt's warnings while a test runs ("edit: editing failed" when a view is asked to edit a cell it
// cannot edit).
QStringList qtWarnings;
void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        qtWarnings << text;
}

class CertificateFlow : public MainWindowFlow
{
protected:
    // The book's cash account "钱包" (made when the book has none).
    int wallet()
    {
        if (const int sampleWallet = accountNamed(QStringLiteral("钱包现金")); sampleWallet > 0)
            return sampleWallet;
        TCashAcct cash;
        cash.Name = QStringLiteral("钱包");
        cash.CurrType = 1;
        EXPECT_TRUE(cash.Save());
        return cash.ID;
    }
    TSavingAccountListFm *openList()
    {
        if (!triggerMenuItem(QStringLiteral("记账"), QStringLiteral("存单列表")))
            return nullptr;
        return qobject_cast<TSavingAccountListFm *>(form->Ctrl().CurrentPage());
    }
    // "新建存单" in the list: 整存整取 of three months, the amount left at 0.00, funded from the wallet.
    void makeCertificate(TSavingAccountListFm &list, int capital)
    {
        bool ran = false;
        WizardBook::whenModal<TNewFixedDepositAcct>([&](TNewFixedDepositAcct &wizard) {
            ran = true;
            WizardBook::next(wizard);
            EXPECT_EQ(WizardBook::page(wizard), QStringLiteral("zczq"));
            WizardBook::type(wizard.Zczq.Basic.Name, QStringLiteral("三个月定期"));
            wizard.Zczq.Term->setFocus();
            wizard.Zczq.Term->selectAll();
            QTest::keyClicks(wizard.Zczq.Term, QStringLiteral("3"));
            QTest::keyClick(wizard.Zczq.Term, Qt::Key_Tab);
            pick(wizard.Zczq.CapitalAcct, capital);
            EXPECT_EQ(wizard.Zczq.InitSum->text(), QStringLiteral("0.00"));
            WizardBook::next(wizard);
            if (wizard.isVisible())
                wizard.reject(); // a refusal is not waited on
        });
        QTest::mouseClick(list.sbAdd, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(ran) << "新建存单 opens the fixed-deposit wizard";
    }
    // The overview of the register shown now: its terms as the user reads them.
    void expectTerms(const char *way, const QString &term, const QString &balance)
    {
        auto *page = qobject_cast<TFixedAcctRegisterFm *>(form->Ctrl().CurrentPage());
        ASSERT_NE(page, nullptr) << way;
        EXPECT_EQ(page->GetPage(), TDealFm::TabOverview) << way;
        TFixedOverview &overview = *page->FixedOverview();
        EXPECT_TRUE(overview.fqInspAttr->isVisible()) << way;
        EXPECT_EQ(overview.fqInspAttrName->Text(), QStringLiteral("三个月定期")) << way;
        EXPECT_EQ(overview.fqInspAttrType->Text(), QStringLiteral("整存整取")) << way;
        EXPECT_EQ(overview.fqInspAttrInitSum->Text(), QStringLiteral("0.00")) << way;
        EXPECT_EQ(overview.fqInspAttrTerm->Text(), term) << way;
        EXPECT_EQ(overview.fqInspAttrBeginDate->Text(), QStringLiteral("2024-06-15")) << way;
        EXPECT_EQ(overview.fqInspStatEndBala->Text(), balance) << way;
    }
    void clickTab(int tab)
    {
        auto *page = qobject_cast<TFixedAcctRegisterFm *>(form->Ctrl().CurrentPage());
        ASSERT_NE(page, nullptr);
        QTabBar *tabs = page->RzTabControl;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        QApplication::processEvents();
    }
    // The navigation bar's entry of the caption clicked.
    bool clickBar(const QString &caption)
    {
        auto *bar = form->findChild<TViewBarList *>();
        for (int i = 0; bar && i < bar->Count(); ++i)
            if (bar->ItemText(i).trimmed() == caption) {
                QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->ItemRect(i).center());
                QApplication::processEvents();
                return true;
            }
        return false;
    }
    // The list's row of the certificate double-clicked.
    static void doubleClickRow(TSavingAccountListFm &list, int acct)
    {
        TRowSetModel &rows = *list.LBBGAccount->GridModel();
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.data(rows.index(row, 1)).toInt() == acct) {
                const QPoint at = list.LBBGAccount->visualRect(rows.index(row, 3)).center();
                QTest::mouseClick(list.LBBGAccount->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list.LBBGAccount->viewport(), Qt::LeftButton, {}, at);
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "the list does not show the certificate";
    }
    static qint64 depositValue(const char *column, int acct)
    {
        return value(QStringLiteral("select %1 as v from TBDepositAcct where AcctID=?").arg(QLatin1String(column)), {acct});
    }
};

// A certificate made in the certificate list with no amount yet shows its terms on its overview
// however it is opened: from the list (修改存单, a double click), from the navigation bar, after a
// deposit and after its maturity; its term is changed there; nothing asks a view to edit a cell it
// cannot edit.
// 新建存单 in the list, a begin date the wizard refuses typed, and Esc: the wizard closes without a
// word and the book holds no new certificate.
TEST_F(CertificateFlow, ACertificateWizardLeftWithEscOverARefusedBeginDateSaysNothing)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    wallet();
    const qint64 accounts = value(QStringLiteral("select count(*) as v from TBStdAcct"));
    TSavingAccountListFm *list = openList();
    ASSERT_NE(list, nullptr);
    bool typed = false;
    WizardBook::whenModal<TNewFixedDepositAcct>([&](TNewFixedDepositAcct &wizard) {
        WizardBook::next(wizard);
        TLBDatetimePicker *begin = wizard.Zczq.BeginDate;
        begin->setFocus();
        QTest::keyClick(begin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(begin, QStringLiteral("1900-01-01"));
        typed = begin->date() == QDate(1900, 1, 1);
        QTest::keyClick(begin, Qt::Key_Escape);
    });
    QTest::mouseClick(list->sbAdd, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(typed);
    for (const auto &box : books.ui.boxes)
        ADD_FAILURE() << qPrintable(box.text);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStdAcct")), accounts);
    EXPECT_EQ(form->Ctrl().CurrentPage(), list);
}

TEST_F(CertificateFlow, ACertificateWithoutAnAmountMadeInTheListShowsItsTermsEveryWayItIsOpened)
{
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    for (const bool sample : {true, false}) {
        SCOPED_TRACE(sample ? "sample book" : "new book");
        qtWarnings.clear();
        ASSERT_TRUE(form->Ctrl().LoadBook(sample ? books.dataFile(QStringLiteral("例子账簿.tb1"))
                                                 : books.createBook(QStringLiteral("新家"))));
        const int capital = wallet();
        const qint64 transactionsBefore = transactions();
        TSavingAccountListFm *list = openList();
        ASSERT_NE(list, nullptr);
        makeCertificate(*list, capital);
        for (const auto &box : books.ui.boxes)
            ADD_FAILURE() << qPrintable(box.text);
        books.ui.boxes.clear();
        const int deposit = accountNamed(QStringLiteral("三个月定期"));
        ASSERT_GT(deposit, 0);
        // Stored as typed: a lump sum of three months begun today at 0.00; no opening deposit.
        EXPECT_EQ(depositValue("Type", deposit), 0);
        EXPECT_EQ(depositValue("Term", deposit), 3);
        EXPECT_EQ(depositValue("InitSum", deposit), 0);
        EXPECT_EQ(transactions(), transactionsBefore);
        list = qobject_cast<TSavingAccountListFm *>(form->Ctrl().CurrentPage());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->CurrentAccount(), deposit);

        QTest::mouseClick(list->sbEdit, Qt::LeftButton);
        QApplication::processEvents();
        expectTerms("修改存单", QStringLiteral("3"), QStringLiteral("0.00"));

        list = openList();
        ASSERT_NE(list, nullptr);
        doubleClickRow(*list, deposit);
        expectTerms("double click", QStringLiteral("3"), QStringLiteral("0.00"));

        // From the navigation bar the register comes back on the sheet it was left on; the grid
        // and back to the overview, whose term is changed.
        list = openList();
        ASSERT_TRUE(clickBar(QStringLiteral("三个月定期")));
        expectTerms("navigation bar", QStringLiteral("3"), QStringLiteral("0.00"));
        clickTab(TDealFm::TabGrid);
        clickTab(TDealFm::TabOverview);
        expectTerms("tab strip", QStringLiteral("3"), QStringLiteral("0.00"));
        auto *page = qobject_cast<TFixedAcctRegisterFm *>(form->Ctrl().CurrentPage());
        ASSERT_NE(page, nullptr);
        TFixedOverview &overview = *page->FixedOverview();
        const QRect termRow = overview.fqInspAttr->visualItemRect(overview.fqInspAttrTerm);
        QTest::mouseClick(overview.fqInspAttr->viewport(), Qt::LeftButton, {},
                          QPoint(overview.fqInspAttr->DividerPos() + 20, termRow.center().y()));
        auto *termEdit = qobject_cast<QLineEdit *>(overview.fqInspAttr->Editor());
        ASSERT_NE(termEdit, nullptr);
        QTest::keyClick(termEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(termEdit, QStringLiteral("6"));
        QTest::keyClick(termEdit, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(depositValue("Term", deposit), 6);
        EXPECT_EQ(WizardBook::text(QStringLiteral("select EndDate as v from TBDepositAcct where AcctID=?"), {deposit}),
                  QStringLiteral("2024-12-15"))
            << "the end date follows the term";

        // A deposit of 1,000.00 from the wallet, then its maturity into the wallet.
        clickTab(TDealFm::TabGrid);
        ClickWithDialog<TLZCashDepDlgFm>(*page, QStringLiteral("存款"), [capital](TLZCashDepDlgFm &dialog) {
            pick(dialog.SelCAcct, capital);
            TypeAmount(dialog.edAmount, QStringLiteral("1000"));
            WizardBook::click(dialog.btnSaveExit);
        });
        EXPECT_EQ(balanceOf(deposit), Currency::fromInt(1000).raw());
        // The deposit's row clicked and double-clicked opens it (the grid edits no cell).
        ASSERT_EQ(page->DBGrid->GridModel()->rowCount(), 1);
        const QPoint rowAt = page->DBGrid->visualRect(page->DBGrid->GridModel()->index(0, 1)).center();
        page->DBGrid->setFocus();
        QTest::mouseClick(page->DBGrid->viewport(), Qt::LeftButton, {}, rowAt);
        QApplication::processEvents();
        WizardBook::whenModal<TLZCashDepDlgFm>([](TLZCashDepDlgFm &dialog) { WizardBook::click(dialog.btnCancel); });
        QTest::mouseDClick(page->DBGrid->viewport(), Qt::LeftButton, {}, rowAt);
        QApplication::processEvents();
        // The grid focused while the register reads its rows again (after any change of the book).
        page->DBGrid->setFocus();
        page->RefreshData();
        QApplication::processEvents();
        books.ui.boxes.clear(); // the new book's wallet is overdrawn: asked and answered 是
        clickTab(TDealFm::TabOverview);
        expectTerms("after the deposit", QStringLiteral("6"), QStringLiteral("1,000.00"));

        clickTab(TDealFm::TabGrid);
        ClickWithDialog<TFixDepMatureDlgFm>(*page, QStringLiteral("到期或续存"), [capital](TFixDepMatureDlgFm &dialog) {
            pick(dialog.selCashInAcct, capital);
            TypeAmount(dialog.edAmount, QStringLiteral("1000"));
            TypeAmount(dialog.edInterest, QStringLiteral("5"));
            WizardBook::click(dialog.btnSaveExit);
        });
        for (const auto &box : books.ui.boxes)
            ADD_FAILURE() << qPrintable(box.text);
        EXPECT_EQ(balanceOf(deposit), 0);
        clickTab(TDealFm::TabOverview);
        expectTerms("after the maturity", QStringLiteral("6"), QStringLiteral("0.00"));
        list = openList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(clickBar(QStringLiteral("三个月定期")));
        expectTerms("navigation bar after the maturity", QStringLiteral("6"), QStringLiteral("0.00"));

        for (const QString &warning : std::as_const(qtWarnings))
            EXPECT_FALSE(warning.contains(QStringLiteral("editing failed"))) << qPrintable(warning);
        form->Ctrl().UnloadBook(true);
    }
    qInstallMessageHandler(previous);
}

// The book's cash register for the questions: the sample book's "钱包现金", or a new book's "钱包"
// opened on 2024-06-01 with 100.00.
class EntryQuestionFlow : public MainWindowFlow
{
protected:
    TCashRegisterFm *openCashRegister(bool sample)
    {
        if (!form->Ctrl().LoadBook(sample ? books.dataFile(QStringLiteral("例子账簿.tb1"))
                                          : books.createBook(QStringLiteral("新家"))))
            return nullptr;
        QString name = QStringLiteral("钱包现金");
        if (sample) {
            // The sample book runs up to the day it was made: that day is today.
            Clock::setFixed(QDateTime(QDate::fromString(WizardBook::text(QStringLiteral("select max(TransDate) as v from TBStatement")),
                                                        QStringLiteral("yyyy-MM-dd")),
                                      QTime(10, 30)));
        } else {
            name = QStringLiteral("钱包");
            TCashAcct cash;
            cash.Name = name;
            cash.CurrType = 1;
            EXPECT_TRUE(cash.Save());
            TCashAdjust opening;
            opening.SetAcct(cash.ID);
            opening.SetDirection(1);
            opening.SetAmount(Currency::fromInt(100));
            opening.ObjectID = 1;
            opening.TransDate = DateToDateTime(QDate(2024, 6, 1));
            EXPECT_TRUE(opening.Save());
            TCurrentAcct salary;
            salary.Name = QStringLiteral("工资卡");
            salary.CurrType = 1;
            EXPECT_TRUE(salary.Save());
        }
        if (!triggerCashMenuItem(name) || !currentRegister())
            return nullptr;
        currentRegister()->DBGrid->setFocus();
        QApplication::processEvents();
        return currentRegister();
    }
    // An expense of 12.50 typed into the entry row with its date, Enter on the last cell.
    void typeExpense(const QString &date)
    {
        press(Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, date);
        ChooseKeyInNextList(expenseCategory());
        press(Qt::Key_Return);
        press(Qt::Key_Tab);
        QWidget *amount = QApplication::focusWidget();
        ASSERT_NE(amount, nullptr);
        QTest::keyClicks(amount, QStringLiteral("12.5"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
    }
};

// A row typed into the register dated before 1980, more than a year after today or before the
// account's first entry asks "日期为…，是否继续?" (default 否) before it is booked: 否 books nothing and
// keeps the row being edited, 是 books it. A usual date asks nothing.
TEST_F(EntryQuestionFlow, AnUnusualDateTypedIntoTheRegisterAsksBeforeTheRowIsBooked)
{
    for (const bool sample : {true, false}) {
        SCOPED_TRACE(sample ? "sample book" : "new book");
        TCashRegisterFm *page = openCashRegister(sample);
        ASSERT_NE(page, nullptr);
        const int cash = page->PageId;
        const QDate today = Clock::today();
        const auto firstEntry = [cash] {
            return QDate::fromString(
                WizardBook::text(QStringLiteral("select min(TransDate) as v from TBStatement where AcctID=?"), {cash}),
                QStringLiteral("yyyy-MM-dd"));
        };
        ASSERT_TRUE(firstEntry().isValid());
        // Each row booked with 是 in its turn: the first entry moves to the day before it at once.
        struct Case {
            const char *name;
            std::function<QDate()> date;
            bool asked;
        };
        const Case cases[] = {
            {"before the account's first entry", [&] { return firstEntry().addDays(-1); }, true},
            {"on the first entry's day", firstEntry, false},
            {"before 1980", [] { return QDate(1979, 12, 31); }, true},
            {"in 1980", [] { return QDate(1980, 1, 1); }, false},
            {"more than a year ahead", [&] { return today.addYears(1).addDays(1); }, true},
            {"a year ahead", [&] { return today.addYears(1); }, false},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const QString dateText = c.date().toString(QStringLiteral("yyyy-MM-dd"));
            const qint64 stored = transactions();
            books.ui.boxes.clear();
            books.ui.boxAnswers = {IDNO};
            typeExpense(dateText);
            QApplication::processEvents();
            if (c.asked) {
                ASSERT_EQ(books.ui.boxes.size(), 1u);
                EXPECT_EQ(books.ui.boxes[0].text, QStringLiteral("日期为%1，是否继续?").arg(dateText));
                EXPECT_TRUE(books.ui.boxes[0].flags & MB_DEFBUTTON2) << "否 is the default";
                EXPECT_EQ(transactions(), stored) << "否 books nothing";
                EXPECT_TRUE(page->GridQuery->RowSet().Editing()) << "the row stays to be edited";
                // Enter once more on the row, answered 是, books it.
                books.ui.boxes.clear();
                books.ui.boxAnswers = {IDYES};
                press(Qt::Key_Return);
                QApplication::processEvents();
                EXPECT_EQ(books.ui.boxes.size(), 1u);
            } else {
                books.ui.boxAnswers.clear();
                EXPECT_TRUE(books.ui.boxes.empty()) << qPrintable(books.ui.boxes.empty() ? QString() : books.ui.boxes[0].text);
            }
            ASSERT_EQ(transactions(), stored + 1);
            EXPECT_EQ(WizardBook::text(QStringLiteral("select TDate as v from TBTransaction where ID=?"), {lastTransaction()}),
                      dateText);
        }
        books.ui.boxAnswers.clear();
        form->Ctrl().UnloadBook(true);
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
    }
}

// A transfer that takes the cash account below zero on its day asks as the card's overdraft reminder
// words it (default 否): 否 stores nothing and keeps the dialog, 是 stores it; a transfer the account
// can pay asks nothing.
TEST_F(EntryQuestionFlow, ATransferThatOverdrawsTheCashAccountAsksFirst)
{
    for (const bool sample : {true, false}) {
        SCOPED_TRACE(sample ? "sample book" : "new book");
        TCashRegisterFm *page = openCashRegister(sample);
        ASSERT_NE(page, nullptr);
        const int cash = page->PageId;
        const int salary = accountNamed(QStringLiteral("工资卡"));
        ASSERT_GT(salary, 0);
        // What the wallet holds today and after (the sample book has no later entries): 50.00 more
        // than that overdraws it by 50.00.
        const Currency held = Currency::fromRaw(balanceOf(cash));
        ASSERT_GT(held, Currency());
        const QString accountName = sample ? QStringLiteral("钱包现金") : QStringLiteral("钱包");
        const qint64 stored = transactions();
        const auto transfer = [&](const Currency &amount, int answer) {
            books.ui.boxes.clear();
            books.ui.boxAnswers = {answer};
            bool stayed = false;
            ClickWithDialog<TCashXferDlgFm>(*page, QStringLiteral("转账"), [&](TCashXferDlgFm &dialog) {
                pick(dialog.selAcctIn, salary);
                TypeAmount(dialog.edAmount, QString::number(amount.toDouble(), 'f', 2));
                WizardBook::click(dialog.btnSaveExit);
                stayed = dialog.isVisible();
                if (stayed)
                    WizardBook::click(dialog.btnCancel);
            });
            books.ui.boxAnswers.clear();
            page = currentRegister();
            return stayed;
        };
        EXPECT_TRUE(transfer(held + Currency::fromInt(50), IDNO)) << "否 keeps the dialog";
        ASSERT_EQ(books.ui.boxes.size(), 1u);
        EXPECT_EQ(books.ui.boxes[0].text, QStringLiteral("账户\"%1\"透支50.00元(人民币)，是否继续?").arg(accountName));
        EXPECT_TRUE(books.ui.boxes[0].flags & MB_DEFBUTTON2) << "否 is the default";
        EXPECT_EQ(transactions(), stored);
        EXPECT_EQ(balanceOf(cash), held.raw());

        EXPECT_FALSE(transfer(held, IDNO)) << "all the wallet holds: no question";
        EXPECT_TRUE(books.ui.boxes.empty());
        EXPECT_EQ(transactions(), stored + 1);
        EXPECT_EQ(balanceOf(cash), 0);

        EXPECT_FALSE(transfer(Currency::fromInt(10), IDYES));
        EXPECT_EQ(books.ui.boxes.size(), 1u);
        EXPECT_EQ(transactions(), stored + 2) << "是 stores it";
        EXPECT_EQ(balanceOf(cash), Currency::fromInt(-10).raw());
        form->Ctrl().UnloadBook(true);
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
    }
}

} // namespace

// The navigation bar holds the fixed items and the open registers. An account made through a pick
// list's "新增" (货币兑换 on a register) or through "新建存单" opens no register: it is listed at once
// wherever accounts are listed (the register's account menu, the certificate list, 我的账务中心's tree)
// and gets its bar item when its register is opened.
TEST_F(CertificateFlow, AnAccountMadeWithoutItsRegisterIsListedAtOnceAndGetsItsBarWithItsRegister)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1"))));
    const int capital = wallet();
    ASSERT_TRUE(form->Ctrl().ShowPage(QStringLiteral("TCashRegisterFm"), capital, 0));
    QApplication::processEvents();
    auto *reg = qobject_cast<TCashRegisterFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(reg, nullptr);
    const auto barHas = [this](const QString &caption) {
        auto *bar = form->findChild<TViewBarList *>();
        for (int i = 0; bar && i < bar->Count(); ++i)
            if (bar->ItemText(i).trimmed() == caption)
                return true;
        return false;
    };
    const auto menuHas = [](TDealFm &page, const QString &caption) {
        for (QAction *item : page.findChild<QMenu *>()->actions())
            if (item->text() == caption)
                return true;
        return false;
    };
    const auto centreNode = [this](const QString &name) -> QTreeWidgetItem * {
        auto *centre = qobject_cast<TFinanceCenterFm *>(form->Ctrl().CurrentPage());
        for (int k = 0; centre && k < centre->TreeAcct->topLevelItemCount(); ++k)
            for (int c = 0; c < centre->TreeAcct->topLevelItem(k)->childCount(); ++c)
                if (centre->TreeAcct->topLevelItem(k)->child(c)->text(TCenterFm::ColAcctName).trimmed() == name)
                    return centre->TreeAcct->topLevelItem(k)->child(c);
        return nullptr;
    };

    // 货币兑换 → 转入's 新增 → the chooser's 现金 → the cash wizard; the exchange is then cancelled.
    int chosen = 0;
    WizardBook::whenModal<TCurrChgXferDlgFm>([&chosen](TCurrChgXferDlgFm &dialog) {
        WizardBook::whenModal<TGuideMainFrm>([](TGuideMainFrm &chooser) { WizardBook::click(chooser.WizardCtrl->NextButton()); });
        WizardBook::whenModal<TNewCashAcct>([](TNewCashAcct &wizard) {
            WizardBook::type(wizard.Basic.Name, QStringLiteral("新钱包"));
            for (int step = 0; step < 4 && wizard.isVisible(); ++step)
                WizardBook::next(wizard);
        });
        WhenShown<TDropFM>([](TDropFM &popup) { QTest::mouseClick(popup.AddNewButton(), Qt::LeftButton); });
        dialog.selAcctIn->setFocus();
        QTest::keyClick(dialog.selAcctIn, Qt::Key_F4);
        QApplication::processEvents();
        chosen = dialog.selAcctIn->Key();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(reg->findChild<QAbstractButton *>(QStringLiteral("SBExchange")), Qt::LeftButton);
    QApplication::processEvents();
    const int made = accountNamed(QStringLiteral("新钱包"));
    ASSERT_GT(made, 0);
    EXPECT_EQ(chosen, made) << "the new account is chosen in the list";
    EXPECT_TRUE(menuHas(*reg, QStringLiteral("新钱包")));
    EXPECT_FALSE(barHas(QStringLiteral("新钱包")));

    // 新建存单 in the certificate list: the new certificate is its current row.
    ASSERT_TRUE(clickBar(QStringLiteral("存单列表")));
    auto *list = qobject_cast<TSavingAccountListFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(list, nullptr);
    makeCertificate(*list, capital);
    const int deposit = accountNamed(QStringLiteral("三个月定期"));
    ASSERT_GT(deposit, 0);
    EXPECT_EQ(list->CurrentAccount(), deposit);
    EXPECT_FALSE(barHas(QStringLiteral("三个月定期")));

    // Both stand in 我的账务中心's tree; a click there opens the register and adds its bar item.
    ASSERT_TRUE(clickBar(QStringLiteral("我的账务中心")));
    ASSERT_NE(centreNode(QStringLiteral("三个月定期")), nullptr);
    QTreeWidgetItem *node = centreNode(QStringLiteral("新钱包"));
    ASSERT_NE(node, nullptr);
    auto *centre = qobject_cast<TFinanceCenterFm *>(form->Ctrl().CurrentPage());
    QTest::mouseClick(centre->TreeAcct->viewport(), Qt::LeftButton, {}, centre->TreeAcct->visualItemRect(node).center());
    QApplication::processEvents();
    ASSERT_NE(form->Ctrl().CurrentPage(), nullptr);
    EXPECT_EQ(form->Ctrl().CurrentPage()->PageId, made);
    EXPECT_TRUE(barHas(QStringLiteral("新钱包")));
}
