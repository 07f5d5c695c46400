// The register page base on a small cash book: the rows of the range in order with their running
// balances, the post protocol (saving, refusals, failures, the question on edited rows), deleting,
// leaving the page, the date filter and its options file.

#include <QAbstractItemModelTester>
#include <functional>
#include <map>
#include <QHeaderView>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "controls/LBBrowseGrid.h"
#include "controls/RowSetModel.h"
#include "entry/registers/DealFm.h"
#include "model/CashBook.h"
#include "model/IncExp.h"
#include "model/TranslList.h"
#include "store/ChangeCount.h"
#include "store/DBConnect.h"
#include "store/LBIniFile.h"
#include "store/MessageBox.h"
#include "store/platform/WindowMessage.h"
#include "support/BookFree.h"
#include "support/FileLimit.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace {

// A register of one currency's income and expense, as small as the base allows: the columns date,
// category, income, expense, balance and note; a row is an income when it has an income amount.
class TTestRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    // The tests find columns by these field names through column(). Inc and Exp must be spelt as
    // in InitAmountFields, since their values are read with GetAmountValue.
    TTestRegisterFm()
    {
        SetGridColumns({
            {.FieldName = QStringLiteral("TransDate"), .Caption = QStringLiteral("日期")},
            {.FieldName = QStringLiteral("CategoryID"), .Caption = QStringLiteral("分类"), .Kind = TColumnKind::Integer},
            {.FieldName = QStringLiteral("Inc"), .Caption = QStringLiteral("收入"), .Kind = TColumnKind::Calc},
            {.FieldName = QStringLiteral("Exp"), .Caption = QStringLiteral("支出"), .Kind = TColumnKind::Calc},
            {.FieldName = QStringLiteral("Bala"), .Caption = QStringLiteral("余额"), .Kind = TColumnKind::Calc},
            {.FieldName = QStringLiteral("Description"), .Caption = QStringLiteral("备注")},
            {.FieldName = QStringLiteral("PersonID"), .Caption = QStringLiteral("成员")},
        });
    }

    // The order counts as well: AmountChanged(0) asks about Inc and AmountChanged(1) about Exp.
    void InitAmountFields() override { AmountFields = {QStringLiteral("Inc"), QStringLiteral("Exp")}; }
    // Account and dates are asked for at each opening, so a changed date filter takes effect as
    // soon as the rows are opened again.
    bool OpenGridRows() override
    {
        return TransList->OpenCashAcctList(Account()->ID, Account()->CurrType, BeginDate(), EndDate());
    }
    bool CanEditRow() override { return true; }
    // With refuse empty, a row passes when Inc plus Exp is not zero: an expense of 12 gives 0 + 12
    // and passes, a row without amounts fails silently. With refuse set, the comma expression
    // shows the message and then yields false, whatever the row holds.
    bool CheckRecord() override
    {
        ++checks;
        return refuse.isEmpty() ? GetAmountValue(QStringLiteral("Inc")) + GetAmountValue(QStringLiteral("Exp")) != Currency()
                                : (ShowMsgBox(refuse), false);
    }
    // A row with a positive ID is loaded and changed in place; a new row goes into a fresh object.
    // Both objects live to the end of the method because t merely points at one of them. The
    // result is the transaction's id, or -1 when Save refuses, which PostRecord turns into a
    // failed post.
    int SaveRecord() override
    {
        const int id = GridQuery->FieldByName(QStringLiteral("ID"))->AsInteger();
        std::unique_ptr<TStdTransaction> loaded = id > 0 ? TStdTransaction::CreateFromID(id) : nullptr;
        auto *t = loaded ? dynamic_cast<TIncExp *>(loaded.get()) : nullptr;
        TIncExp fresh;
        if (!t)
            t = &fresh;
        const Currency inc = GetAmountValue(QStringLiteral("Inc"));
        const Currency exp = GetAmountValue(QStringLiteral("Exp"));
        t->SetAcct(Account()->ID);
        t->SetCategory(GridQuery->FieldByName(QStringLiteral("CategoryID"))->AsInteger());
        // Income wins when it is not zero; otherwise the expense is taken. The amount is passed
        // without a sign, and the category settles the direction: 12.5 with an expense category
        // ends up as -12.5 on the account.
        t->SetAmount(inc != Currency() ? inc : exp);
        t->TransDate = GridQuery->FieldByName(QStringLiteral("TransDate"))->AsDateTime();
        if (!t->Save())
            return -1;
        // Set after a successful save and signed from the account's side: an income of 100 gives
        // 100, an expense of 12.5 gives 0 - 12.5 = -12.5.
        LastSavedAmount = inc != Currency() ? inc : Currency() - exp;
        return t->ID;
    }

    // Opens nothing: it notes the id asked for and answers with dialogResult. The tests use 1 for
    // a dialog that changed the transaction and 2 for one closed without a change.
    int EditTransactionDialog(int transId) override
    {
        dialogIds.push_back(transId);
        return dialogResult;
    }

    // Hands over the test's own list with its size. The list starts empty, which leaves the
    // account menu without entries until a test fills it.
    int GetAccountList(std::vector<TAccountMenuEntry> &list) override
    {
        list = accounts;
        return int(list.size());
    }

    std::vector<TAccountMenuEntry> accounts;
    QString refuse; // a check message that refuses every row
    int checks = 0;
    std::vector<int> dialogIds;
    int dialogResult = 1;
};

class DealFmTest : public CashBook
{
protected:
    // Kind 1 makes salary an income category and kind 2 makes meal an expense one, so their
    // entries raise and lower the balance. Delete confirmation is switched on here; tests that
    // want no question switch it off.
    void SetUp() override
    {
        CashBook::SetUp();
        A = newAccount<TCashAcct>(QStringLiteral("钱包"));
        B = newAccount<TCashAcct>(QStringLiteral("零钱"));
        salary = newCategory(QStringLiteral("工资"), 1);
        meal = newCategory(QStringLiteral("餐饮"), 2);
        fixture.settings.SetDelConf(true);
    }

    // PageId has to be set before RefreshData, which loads that account's rows. The page comes
    // back with a new row already being inserted, so tests about existing rows call CancelRecord
    // first.
    std::unique_ptr<TTestRegisterFm> openPage(int acct)
    {
        auto page = std::make_unique<TTestRegisterFm>();
        page->PageId = acct;
        page->resize(800, 500);
        page->RefreshData();
        return page;
    }

    static TRowSetModel &model(TDealFm &page) { return *page.DBGrid->GridModel(); }
    // Gives the column's position counted from 0, or -1 when no column has that field name.
    static int column(TDealFm &page, const char *field)
    {
        for (int c = 0; c < page.DBGrid->GridColumnCount(); ++c)
            if (page.DBGrid->GridColumn(c).FieldName == QLatin1String(field))
                return c;
        return -1;
    }
    // Returns the text as displayed, so amounts carry two decimals: 12 typed into Exp reads back
    // as "12.00".
    static QString cell(TDealFm &page, int row, const char *field)
    {
        return model(page).data(model(page).index(row, column(page, field))).toString();
    }
    // Edits through the model's setData and does not post. The row stays pending until PostRecord
    // or an action that posts it, such as a change of tab.
    static bool type(TDealFm &page, int row, const char *field, const QVariant &value)
    {
        return model(page).setData(model(page).index(row, column(page, field)), value);
    }
    // The rows shown, as "date balance" texts, the empty new row left out.
    static QStringList shownRows(TDealFm &page)
    {
        QStringList rows;
        // Two kinds of empty row have to be skipped. The plain entry row has no date, but a row
        // being inserted already carries one, so it is known by its place at the end while the
        // model is inserting.
        for (int r = 0; r < model(page).rowCount(); ++r)
            if (!cell(page, r, "TransDate").isEmpty() && !(model(page).Inserting() && r == model(page).rowCount() - 1))
                rows << cell(page, r, "TransDate") + QLatin1Char(' ') + cell(page, r, "Bala");
        return rows;
    }
    // Counts the transactions of the whole book, not those of one account or date range.
    static qint64 transactions() { return value(QStringLiteral("select count(*) as v from TBTransaction")); }

    int A = 0, B = 0, salary = 0, meal = 0;
};

// The entries are made out of date order, with one before the range, one after it and one in the
// other account, so ordering, opening balance and filtering each have something to get wrong.
TEST_F(DealFmTest, ShowsTheRowsOfTheRangeInOrderWithTheirRunningBalances)
{
    datedIncExp(A, salary, 100, QDate(2024, 1, 5));
    const int later = datedIncExp(A, meal, 20, QDate(2024, 3, 1));
    const int first = datedIncExp(A, meal, 30, QDate(2024, 2, 10));
    datedIncExp(A, salary, 50, QDate(2024, 3, 1));
    datedIncExp(B, salary, 999, QDate(2024, 2, 20));
    datedIncExp(A, salary, 7, QDate(2024, 6, 1));

    auto page = openPage(A);
    // Checks the model's signals and indexes through the changes that follow. In Warning mode it
    // logs a breach without failing the test. Being declared after the page, it is destroyed
    // first, while the model still exists.
    QAbstractItemModelTester tester(&model(*page), QAbstractItemModelTester::FailureReportingMode::Warning);
    page->ChooseBeginDate(QDate(2024, 2, 1));
    page->ChooseEndDate(QDate(2024, 5, 31));

    // Before the range: 100. Then −30, −20 and +50 (the same day in the order entered).
    EXPECT_EQ(shownRows(*page), (QStringList{QStringLiteral("2024-02-10 70.00"), QStringLiteral("2024-03-01 50.00"),
                                             QStringLiteral("2024-03-01 100.00")}));
    TRowSet &rows = page->GridQuery->RowSet();
    // The ids settle what dates cannot: the two rows of 1 March look alike by date, and the
    // expense of 20 was entered before the income of 50.
    EXPECT_EQ(rows.Value(0, rows.IndexOf(QStringLiteral("ID"))).toInt(), first);
    EXPECT_EQ(rows.Value(1, rows.IndexOf(QStringLiteral("ID"))).toInt(), later);
    // The cursor waits on a new row dated today.
    EXPECT_TRUE(model(*page).Inserting());
    // Three transactions in the range and the new row.
    EXPECT_EQ(rows.RecordCount(), 4);
    // Today lies beyond the chosen end of 31 May, and the new row is dated today all the same.
    EXPECT_EQ(cell(*page, 3, "TransDate"), QStringLiteral("2024-06-15"));
    // The totals tie in with the last balance shown: 100 + 50 - (30 + 20) = 100.
    EXPECT_EQ(page->RunningBalance.OpeningBalance, Money(100));
    EXPECT_EQ(page->RunningBalance.InTotal, Money(50));
    EXPECT_EQ(page->RunningBalance.OutTotal, Money(50));
    // The grand total covers every date.
    EXPECT_EQ(page->RunningBalance.Balance, Money(107));
    QString title;
    page->GetPageTitle(title);
    EXPECT_EQ(title, QStringLiteral("钱包"));
}

TEST_F(DealFmTest, ARowPostedInTheGridIsInTheBookWithItsLines)
{
    datedIncExp(A, salary, 100, QDate(2024, 1, 5));
    auto page = openPage(A);
    // The row being inserted is the last one in the model, and rows are counted from 0 here.
    const int row = model(*page).rowCount() - 1;
    ASSERT_TRUE(model(*page).Inserting());
    ASSERT_TRUE(type(*page, row, "TransDate", QStringLiteral("2024-02-01")));
    ASSERT_TRUE(type(*page, row, "CategoryID", meal));
    ASSERT_TRUE(type(*page, row, "Exp", QStringLiteral("12.5")));
    ASSERT_TRUE(page->PostRecord());

    TRowSet &rows = page->GridQuery->RowSet();
    const int id = rows.Value(row, rows.IndexOf(QStringLiteral("ID"))).toInt();
    ASSERT_GT(id, 0);
    // The two lines cancel out: -12.5 on the account and 12.5 on a line with -1 in place of an
    // account, both with the same category.
    EXPECT_EQ(storedLines(id), (std::vector<TLineRow>{{A, meal, 1, Raw(-12.5)}, {-1, meal, 1, Raw(12.5)}}));
    // 100 - 12.5, worked out on the open page without reading the rows again.
    EXPECT_EQ(cell(*page, row, "Bala"), QStringLiteral("87.50"));
    // The date of the posted row is kept, and AppendRecord gives it to the next new row in place
    // of today's.
    EXPECT_EQ(page->NewRowDate, QDate(2024, 2, 1));
    // Tab in the last cell appends the next row, dated as the last one posted.
    EXPECT_FALSE(model(*page).Inserting());
    page->AppendRecord();
    EXPECT_EQ(cell(*page, model(*page).rowCount() - 1, "TransDate"), QStringLiteral("2024-02-01"));
    // A fresh page shows the same.
    auto again = openPage(A);
    EXPECT_EQ(shownRows(*again), (QStringList{QStringLiteral("2024-01-05 100.00"), QStringLiteral("2024-02-01 87.50")}));
}

TEST_F(DealFmTest, AFailingSaveKeepsTheRowAndSaysSo)
{
    auto page = openPage(A);
    EXPECT_FALSE(page->GetCanPrint()) << "the empty new row is nothing to print";
    const int row = model(*page).rowCount() - 1;
    // No category: the income and expense refuses to be saved.
    ASSERT_TRUE(type(*page, row, "Exp", QStringLiteral("12")));
    ASSERT_TRUE(type(*page, row, "Description", QStringLiteral("午饭")));
    // Clears the messages gathered so far, so the size checked below counts those of this post
    // alone.
    fixture.ui.boxes.clear();
    // The amount of 12 gets the row past CheckRecord, so the refusal comes from SaveRecord's -1,
    // and the page adds its general message.
    EXPECT_FALSE(page->PostRecord());
    EXPECT_EQ(transactions(), 0);
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, QStringLiteral("此记录未能保存，请检查输入的内容后再试。"));
    EXPECT_TRUE(model(*page).Inserting());
    EXPECT_EQ(cell(*page, row, "Description"), QStringLiteral("午饭"));
    EXPECT_EQ(cell(*page, row, "Exp"), QStringLiteral("12.00"));
    // The page is not left while the row cannot be saved; the tab stays.
    page->RzTabControl->setCurrentIndex(TDealFm::TabOverview);
    // Leaving the grid tab posts the row first. As that fails, both the page and the tab bar must
    // be back on the grid, or the bar would show a tab whose page is not open.
    EXPECT_EQ(page->GetPage(), TDealFm::TabGrid);
    EXPECT_EQ(page->RzTabControl->currentIndex(), TDealFm::TabGrid);
    EXPECT_EQ(SendMessage(page.get(), CM_ASKCLOSE), 1);
    // Once the category is given the same row is saved.
    ASSERT_TRUE(type(*page, row, "CategoryID", meal));
    // The retry works on the row as it was kept, with amount and note still in it; just the
    // category had to be added.
    EXPECT_TRUE(page->PostRecord());
    EXPECT_EQ(transactions(), 1);
}

// Another program put a trigger in the book that aborts every new statement line: the save says the
// engine's cause, not a fault of the input, keeps the row, and saves it once the trigger is gone.
TEST_F(DealFmTest, ASaveTheBookItselfRefusesSaysTheEnginesCause)
{
    auto page = openPage(A);
    page->AppendRecord();
    const int row = model(*page).rowCount() - 1;
    ASSERT_TRUE(type(*page, row, "CategoryID", meal));
    ASSERT_TRUE(type(*page, row, "Exp", QStringLiteral("12")));
    const QByteArray book = QFile::encodeName(SharedConnection()->GetDBFile());
    // Runs one statement over a connection of its own, as a separate program would, and closes it
    // at once so that no lock is left to disturb the page's save.
    const auto otherProgram = [&](const char *sql) {
        sqlite3 *other = nullptr;
        sqlite3_open_v2(book.constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
        EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        sqlite3_close_v2(other);
    };
    // The abort undoes the insert and carries its text to the caller; the same text must turn up
    // at the end of the page's message.
    otherProgram("create trigger NoLines before insert on TBStatement begin select raise(abort, '不许记账'); end");
    fixture.ui.boxes.clear();
    EXPECT_FALSE(page->PostRecord());
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, QStringLiteral("账簿拒绝了这次修改，修改没有保存：不许记账"));
    EXPECT_TRUE(model(*page).Inserting());
    EXPECT_EQ(cell(*page, row, "Exp"), QStringLiteral("12.00"));
    // The trigger guards the table of lines, so a count of 0 in TBTransaction shows that no
    // transaction was left behind without its lines.
    EXPECT_EQ(transactions(), 0);
    otherProgram("drop trigger NoLines");
    EXPECT_TRUE(page->PostRecord());
    EXPECT_EQ(transactions(), 1);
}

// A save refused for a cause outside what was typed says that cause, keeps the row, and the retry
// saves it: another program holding the book past the wait, and a full disk (a file-size limit,
// lifted before the retry).
TEST_F(DealFmTest, ASaveRefusedByAnotherProgramOrAFullDiskSaysTheCauseKeepsTheRowAndTheRetrySaves)
{
    auto page = openPage(A);
    // Types a new expense row, leaves it unposted and returns its index. The checks inside are
    // EXPECT because ASSERT returns without a value and cannot stand in a function that returns
    // one.
    const auto typeRow = [&](const char *amount) {
        page->AppendRecord();
        const int row = model(*page).rowCount() - 1;
        EXPECT_TRUE(type(*page, row, "CategoryID", meal));
        EXPECT_TRUE(type(*page, row, "Exp", QString::fromLatin1(amount)));
        return row;
    };
    int row = typeRow("12");
    TDBConnect &connection = *SharedConnection();
    // A short wait lets the refusal come quickly. The usual wait is put back before the retry.
    connection.SetBusyTimeout(100);
    sqlite3 *other = nullptr;
    sqlite3_open_v2(QFile::encodeName(connection.GetDBFile()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    // While this transaction is open, the page's connection cannot write. It stays open until the
    // COMMIT below, so the post runs out its wait and is refused.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    fixture.ui.boxes.clear();
    EXPECT_FALSE(page->PostRecord());
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, QString::fromUtf16(TDBConnect::BookInUse));
    EXPECT_TRUE(model(*page).Inserting());
    EXPECT_EQ(cell(*page, row, "Exp"), QStringLiteral("12.00"));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    // Counted after the other connection has let go, because this query reads the same book and
    // could itself be held up by the lock.
    EXPECT_EQ(transactions(), 0);
    connection.SetBusyTimeout(TDBConnect::BusyTimeoutMs);
    EXPECT_TRUE(page->PostRecord());
    EXPECT_EQ(transactions(), 1);

    row = typeRow("30");
    fixture.ui.boxes.clear();
    {
        // The limit lasts as long as this object, so it ends with the block and the retry below
        // writes normally.
        const TFileLimitHere full(1000);
        EXPECT_FALSE(page->PostRecord());
    }
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text,
              QStringLiteral("文件“%1”无法写入：磁盘空间已满").arg(QDir::toNativeSeparators(connection.GetDBFile())));
    EXPECT_TRUE(model(*page).Inserting());
    EXPECT_EQ(cell(*page, row, "Exp"), QStringLiteral("30.00"));
    // The one transaction is the 12 saved above; the 30 is still waiting in its row.
    EXPECT_EQ(transactions(), 1);
    EXPECT_TRUE(page->PostRecord());
    EXPECT_EQ(transactions(), 2);
}

TEST_F(DealFmTest, ARefusedCheckKeepsTheRowWithItsOwnMessageOnly)
{
    auto page = openPage(A);
    // From here CheckRecord refuses the row with this text. The page must not add its general
    // message about a failed save, so exactly one box is expected.
    page->refuse = QStringLiteral("请输入金额！");
    const int row = model(*page).rowCount() - 1;
    ASSERT_TRUE(type(*page, row, "CategoryID", meal));
    fixture.ui.boxes.clear();
    EXPECT_FALSE(page->PostRecord());
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, QStringLiteral("请输入金额！"));
    EXPECT_TRUE(model(*page).Inserting());
    // Leaving asks about the new row: No drops it and the page may go.
    fixture.ui.boxAnswers = {IDNO};
    // The question comes up while the message is being handled, so the answer is queued
    // beforehand. The result 1 lets the page go.
    EXPECT_EQ(SendMessage(page.get(), CM_HIDECHILDFORM), 1);
    EXPECT_EQ(transactions(), 0);
    // The grid had no other row: a fresh empty one waits.
    EXPECT_EQ(model(*page).rowCount(), 1);
    // The waiting row counts as unmodified, so there is nothing to ask about; the category typed
    // before is gone with the dropped row.
    EXPECT_FALSE(page->GridQuery->RowSet().AnyModified());
    EXPECT_EQ(cell(*page, 0, "CategoryID"), QString());
}

TEST_F(DealFmTest, EditedRowsAskBeforeTheyAreSavedAndTheBalancesFollow)
{
    const int a = datedIncExp(A, salary, 100, QDate(2024, 1, 5));
    datedIncExp(A, meal, 30, QDate(2024, 2, 10));
    const int c = datedIncExp(A, meal, 20, QDate(2024, 3, 1));
    auto page = openPage(A);
    page->CancelRecord(); // the new row is an empty entry row again
    // Three transactions and the entry row, which stays in the model though nothing is being
    // inserted.
    ASSERT_EQ(model(*page).rowCount(), 4);
    ASSERT_FALSE(model(*page).Inserting());

    // No restores the row and writes nothing.
    ASSERT_TRUE(type(*page, 0, "Inc", QStringLiteral("150")));
    fixture.ui.boxAnswers = {IDNO};
    // An equal count afterwards shows that No wrote nothing. The stored amount alone would not
    // tell that from a rewrite of the same value.
    const int stamp = ChangeCount();
    // No is not a failure: the row is restored and PostRecord returns true, so whatever asked for
    // the post may go on.
    EXPECT_TRUE(page->PostRecord());
    EXPECT_EQ(ChangeCount(), stamp);
    EXPECT_EQ(cell(*page, 0, "Inc"), QStringLiteral("100.00"));
    EXPECT_EQ(value(QStringLiteral("select Sum1 as v from TBTransaction where ID=?"), {a}), Raw(100));

    // Yes saves: the amount changes, then the last row moves before the others.
    ASSERT_TRUE(type(*page, 0, "Inc", QStringLiteral("150")));
    fixture.ui.boxAnswers = {IDYES};
    EXPECT_TRUE(page->PostRecord());
    EXPECT_EQ(value(QStringLiteral("select Sum1 as v from TBTransaction where ID=?"), {a}), Raw(150));
    // The page's own view of the current row agrees with the amount just stored.
    EXPECT_EQ(page->GetAmountValue(QStringLiteral("Inc")), Money(150));
    // SetRecNo counts from 1 and type() from 0, so record 3 and row 2 are the same row, the
    // expense of 20. The cursor has to stand on the row that is edited and posted.
    page->GridQuery->RowSet().SetRecNo(3);
    ASSERT_TRUE(type(*page, 2, "TransDate", QStringLiteral("2024-01-01")));
    fixture.ui.boxAnswers = {IDYES};
    EXPECT_TRUE(page->PostRecord());
    // The stored value is text that may go on after the date; the first ten characters are the
    // date itself.
    EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select TDate as v from TBTransaction where ID=?"), QStringLiteral("v"), {c}).left(10),
              QStringLiteral("2024-01-01"));
    // 2024-01-01 −20, 2024-01-05 +150, 2024-02-10 −30, shown in the grid's order.
    EXPECT_EQ(shownRows(*page), (QStringList{QStringLiteral("2024-01-05 130.00"), QStringLiteral("2024-02-10 100.00"),
                                             QStringLiteral("2024-01-01 -20.00")}));
    // A page opened anew sorts by date, so the moved row comes first there. The balances beside
    // each date are the same on both pages.
    auto fresh = openPage(A);
    EXPECT_EQ(shownRows(*fresh), (QStringList{QStringLiteral("2024-01-01 -20.00"), QStringLiteral("2024-01-05 130.00"),
                                              QStringLiteral("2024-02-10 100.00")}));
    // The open page adjusted its totals with each save, and they must equal those summed from the
    // book.
    EXPECT_EQ(page->RunningBalance.InTotal, fresh->RunningBalance.InTotal);
    EXPECT_EQ(page->RunningBalance.OutTotal, fresh->RunningBalance.OutTotal);
    EXPECT_EQ(page->RunningBalance.Balance, fresh->RunningBalance.Balance);
}

// The running balance of every listed transaction by its id, and the page's totals.
std::map<int, QString> balancesById(TDealFm &page)
{
    // Rows for which RowBalance returns false, such as the empty entry row, are left out. Keying
    // by id makes two pages comparable even when they list the rows in a different order.
    std::map<int, QString> balances;
    TRowSet &rows = page.GridQuery->RowSet();
    for (int r = 0; r < rows.RecordCount(); ++r) {
        Currency balance;
        if (page.RowBalance(r, balance))
            balances[rows.Value(r, rows.IndexOf(QStringLiteral("ID"))).toInt()] = balance.toString(2);
    }
    // No transaction has the id -1, so the totals can share the map and are compared along with
    // the balances.
    balances[-1] = page.RunningBalance.InTotal.toString(2) + QLatin1Char('/') + page.RunningBalance.OutTotal.toString(2)
                   + QLatin1Char('/') + page.RunningBalance.Balance.toString(2);
    return balances;
}

TEST_F(DealFmTest, RunningBalancesAfterEachChangeEqualAFreshReload)
{
    // Days 1, 5 and 9 leave 1 when divided by 4 and become incomes of 10, 50 and 90; days 3 and 7
    // become expenses of 30 and 70.
    for (int day = 1; day <= 9; day += 2)
        datedIncExp(A, day % 4 == 1 ? salary : meal, 10 * day, QDate(2024, 3, day));
    auto page = openPage(A);
    TRowSet &rows = page->GridQuery->RowSet();
    // Moves the cursor to the transaction and returns its row counted from 0. The edits need both:
    // type() uses the index, PostRecord and DeleteCurrentRecord the cursor.
    const auto row = [&](int transId) {
        rows.Locate(QStringLiteral("ID"), {transId});
        return rows.RecNo() - 1;
    };
    // Runs one change on the page that stays open, then compares it with a page loaded from the
    // book. Errors would add up from step to step, so the label tells which change brought the
    // first.
    const auto step = [&](const char *what, const std::function<void()> &change) {
        change();
        // Each action leaves the book free for another program's write at once.
        EXPECT_EQ(WhatHoldsTheBook(*SharedConnection()), QString()) << what;
        auto fresh = openPage(A);
        EXPECT_EQ(balancesById(*page), balancesById(*fresh)) << what;
    };
    fixture.ui.boxAnswers.clear();
    step("add mid-range", [&] {
        // 4 March falls between existing rows, so the balances of 5, 7 and 9 March have to move as
        // well, though the new row stays at the end of the grid.
        const int r = model(*page).rowCount() - 1;
        type(*page, r, "TransDate", QStringLiteral("2024-03-04"));
        type(*page, r, "CategoryID", meal);
        type(*page, r, "Exp", QStringLiteral("7"));
        EXPECT_TRUE(page->PostRecord());
    });
    // The entry of 5 March. It is remembered by id because the steps below change its date.
    const int third = rows.Value(2, rows.IndexOf(QStringLiteral("ID"))).toInt();
    step("change amount", [&] {
        type(*page, row(third), "Exp", QStringLiteral("3"));
        EXPECT_TRUE(page->PostRecord());
    });
    // The entry now comes before all the others, so the balances of 1, 3 and 4 March must take it
    // in.
    step("move date earlier", [&] {
        type(*page, row(third), "TransDate", QStringLiteral("2024-02-28"));
        EXPECT_TRUE(page->PostRecord());
    });
    // Now it goes between 7 and 9 March: the balances of the earlier days must lose it again,
    // while that of 9 March stays.
    step("move date later", [&] {
        type(*page, row(third), "TransDate", QStringLiteral("2024-03-08"));
        EXPECT_TRUE(page->PostRecord());
    });
    step("delete", [&] {
        // Called for the cursor alone; the index is not needed because the delete works on the
        // current record.
        row(third);
        page->DeleteCurrentRecord();
    });
    // Five at the start, one added and one deleted.
    EXPECT_EQ(balancesById(*page).size(), 6u); // five rows and the totals
}

TEST_F(DealFmTest, SwitchingTabsPostsTheEditedRowAfterTheQuestion)
{
    const int a = datedIncExp(A, salary, 100, QDate(2024, 1, 5));
    auto page = openPage(A);
    page->CancelRecord();
    ASSERT_TRUE(type(*page, 0, "Inc", QStringLiteral("140")));
    fixture.ui.boxes.clear();
    // A new row is posted without a question, but a changed existing one asks first. The question
    // comes up inside setCurrentIndex, so the answer must be waiting before the switch.
    fixture.ui.boxAnswers = {IDYES};
    page->RzTabControl->setCurrentIndex(TDealFm::TabOverview);
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, QStringLiteral("此记录已经改变，保存吗？"));
    EXPECT_EQ(page->GetPage(), TDealFm::TabOverview);
    EXPECT_EQ(value(QStringLiteral("select Sum1 as v from TBTransaction where ID=?"), {a}), Raw(140));
    // Back on the grid the rows are read again, with the new row waiting.
    page->RzTabControl->setCurrentIndex(TDealFm::TabGrid);
    EXPECT_EQ(shownRows(*page), QStringList{QStringLiteral("2024-01-05 140.00")});
    EXPECT_TRUE(model(*page).Inserting());
}

TEST_F(DealFmTest, DeletingARowTakesItFromTheBookAndTheBalances)
{
    datedIncExp(A, salary, 100, QDate(2024, 1, 5));
    const int b = datedIncExp(A, meal, 30, QDate(2024, 2, 10));
    datedIncExp(A, meal, 20, QDate(2024, 3, 1));
    auto page = openPage(A);
    page->CancelRecord();
    // Record 2 is the expense of 30 dated 10 February.
    page->GridQuery->RowSet().SetRecNo(2);

    // Asked when "DelConf" is on; No keeps it.
    fixture.ui.boxAnswers = {IDNO};
    page->DeleteCurrentRecord();
    EXPECT_EQ(transactions(), 3);
    fixture.ui.boxAnswers = {IDYES};
    page->DeleteCurrentRecord();
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where ID=?"), {b}), 0);
    // Without the 30, the March balance rises from 50 to 100 - 20 = 80, while the January row
    // before it keeps its own.
    EXPECT_EQ(shownRows(*page), (QStringList{QStringLiteral("2024-01-05 100.00"), QStringLiteral("2024-03-01 80.00")}));
    // The cursor keeps its number and so stands on the March row, which has moved up into the gap.
    EXPECT_EQ(page->GridQuery->RowSet().RecNo(), 2);

    // Without the question, to the last row: an empty new row is left.
    fixture.settings.SetDelConf(false);
    fixture.ui.boxes.clear();
    // Deletes the March row, on which the cursor was left; the next call takes the January one and
    // empties the register.
    page->DeleteCurrentRecord();
    page->GridQuery->RowSet().SetRecNo(1);
    page->DeleteCurrentRecord();
    EXPECT_TRUE(fixture.ui.boxes.empty());
    EXPECT_EQ(transactions(), 0);
    EXPECT_TRUE(model(*page).Inserting());
    EXPECT_EQ(model(*page).rowCount(), 1);
    // The waiting new row does not count as a transaction in the running balance.
    EXPECT_EQ(page->RunningBalance.Count(), 0);
}

TEST_F(DealFmTest, AFailedDeleteKeepsTheRow)
{
    datedIncExp(A, salary, 100, QDate(2024, 1, 5));
    auto page = openPage(A);
    page->CancelRecord();
    // The trigger makes the delete fail inside the book. With the confirmation off as well, any
    // box that appears comes from the failure.
    ASSERT_TRUE(exec(QStringLiteral("create trigger keep before delete on TBTransaction begin select raise(abort, 'kept'); end")));
    fixture.settings.SetDelConf(false);
    page->DeleteCurrentRecord();
    EXPECT_EQ(transactions(), 1);
    EXPECT_EQ(shownRows(*page), QStringList{QStringLiteral("2024-01-05 100.00")});
    ASSERT_FALSE(fixture.ui.boxes.empty());
    // The last box is the one that matters; a message shown before it would not fail the test.
    EXPECT_EQ(fixture.ui.boxes.back().text, QStringLiteral("此记录未能删除。"));
    // The row must not leave the running balance before the book has really let it go.
    EXPECT_EQ(page->RunningBalance.Count(), 1);
}

TEST_F(DealFmTest, TheDateFilterChoiceSurvivesReopening)
{
    datedIncExp(A, salary, 100, QDate(2024, 5, 31));
    datedIncExp(A, meal, 10, QDate(2024, 6, 3));
    {
        // The block ends this page before the next one opens, so the choice has to come back from
        // the options file and not from a living page.
        auto page = openPage(A);
        EXPECT_EQ(page->DateFilter().Sect(), TDateSect::All);
        page->ChooseDateSect(TDateSect::Month);
        // The income of 31 May is outside June but still counts as the opening balance: 100 - 10 =
        // 90.
        EXPECT_EQ(shownRows(*page), QStringList{QStringLiteral("2024-06-03 90.00")});
        EXPECT_TRUE(page->NMonth->isChecked());
        EXPECT_FALSE(page->NAll->isChecked());
    }
    auto page = openPage(A);
    EXPECT_EQ(page->DateFilter().Sect(), TDateSect::Month);
    EXPECT_EQ(page->BeginDate(), QDate(2024, 6, 1));
    // The month ends at today's date, 15 June, not on the 30th.
    EXPECT_EQ(page->EndDate(), QDate(2024, 6, 15));
    EXPECT_EQ(shownRows(*page), QStringList{QStringLiteral("2024-06-03 90.00")});
    // "本月" follows the clock at the next refresh.
    Clock::setFixed(QDateTime(QDate(2024, 7, 2), QTime(9, 0)));
    page->RefreshData();
    EXPECT_EQ(page->BeginDate(), QDate(2024, 7, 1));
    // No transaction is dated in July, and shownRows leaves the waiting new row out.
    EXPECT_TRUE(shownRows(*page).isEmpty());
    // Only "DateSect" was written, in the section of the register's class.
    TLBIniFile ini(DealOptionFileName());
    // The section is the class name of this test's register, so each register class keeps a choice
    // of its own.
    EXPECT_EQ(ini.ReadString(QStringLiteral("TTestRegisterFm"), QStringLiteral("DateSect"), {}), QStringLiteral("MONTH"));
    // The month's first day is worked out from the clock on opening. Storing it would pin the
    // filter to an old month.
    EXPECT_EQ(ini.ReadString(QStringLiteral("TTestRegisterFm"), QStringLiteral("BeginDate"), {}), QString());
}

TEST_F(DealFmTest, ButtonsFollowTheirTagsAndTheRowState)
{
    datedIncExp(A, salary, 100, QDate(2024, 1, 5));
    auto page = openPage(A);
    EXPECT_TRUE(page->SbCancel->isEnabled()); // a new row
    // A new row is not in the book yet, so there is no transaction to modify.
    EXPECT_FALSE(page->SBModify->isEnabled());
    page->CancelRecord();
    EXPECT_TRUE(page->SBModify->isEnabled());
    EXPECT_TRUE(page->sbDelete->isEnabled());
    EXPECT_FALSE(page->SbCancel->isEnabled());
    EXPECT_TRUE(page->GetCanPrint());

    QToolButton *overviewOnly = page->AddToolButton(QStringLiteral("sbRename"), QStringLiteral("改名"), 10);
    // isVisible is false for any child of a hidden window, so the page has to be shown before the
    // buttons' visibility says anything.
    page->show();
    EXPECT_FALSE(overviewOnly->isVisible());
    page->SetPage(TDealFm::TabOverview);
    EXPECT_TRUE(overviewOnly->isVisible());
    EXPECT_FALSE(page->sbDelete->isVisible());
    // This button stays on the overview, while the search and delete buttons go with the grid.
    EXPECT_TRUE(page->sbHowTo->isVisible());
    EXPECT_FALSE(page->sbSearch->isVisible());
    EXPECT_FALSE(page->GetCanPrint());
    page->SetPage(TDealFm::TabGrid);
    EXPECT_TRUE(page->sbSearch->isVisible());
    EXPECT_FALSE(page->RzTabControl->isTabVisible(TDealFm::TabExtra));
}

TEST_F(DealFmTest, TheRowOpenedInItsDialogIsSelectedAfterTheRefresh)
{
    const int a = datedIncExp(A, salary, 100, QDate(2024, 1, 5));
    datedIncExp(A, meal, 30, QDate(2024, 2, 10));
    auto page = openPage(A);
    page->CancelRecord();
    // RecNo counts from 1 and Value from 0, hence the minus one.
    const auto currentId = [&] {
        TRowSet &rows = page->GridQuery->RowSet();
        return rows.Value(rows.RecNo() - 1, rows.IndexOf(QStringLiteral("ID"))).toInt();
    };
    page->GridQuery->RowSet().SetRecNo(1);
    // The answer 1 leaves a note in LocateAfterEdit to look for this transaction again. The next
    // refresh uses the note and clears it.
    page->EditCurrentTransaction();
    EXPECT_EQ(page->dialogIds, std::vector<int>{a});
    EXPECT_TRUE(page->LocateAfterEdit);
    SendMessage(page.get(), CM_REFRESHDATA);
    // An ordinary refresh would have put the cursor on a new row, so finding the old id shows that
    // the row was looked up.
    EXPECT_EQ(currentId(), a);
    EXPECT_FALSE(page->LocateAfterEdit);

    // A dialog closed without a change leaves nothing to look for at a later refresh.
    page->GridQuery->RowSet().SetRecNo(1);
    page->dialogResult = 2;
    page->EditCurrentTransaction();
    EXPECT_FALSE(page->LocateAfterEdit);
    SendMessage(page.get(), CM_REFRESHDATA);
    // With nothing to look for, the refresh ends as usual on a new row.
    EXPECT_TRUE(model(*page).Inserting());
}

TEST_F(DealFmTest, SavedAmountsAreReadBackUntilTheGridOpensAgain)
{
    datedIncExp(A, salary, 100, QDate(2024, 1, 5));
    auto page = openPage(A);
    page->CancelRecord();
    ASSERT_TRUE(type(*page, 0, "Inc", QStringLiteral("120")));
    EXPECT_TRUE(page->AmountChanged(0));
    EXPECT_FALSE(page->AmountChanged(1));
    EXPECT_TRUE(page->PostRecord());
    EXPECT_FALSE(page->AmountChanged(0));
    // The stored value differs from the row's (another program changed it): the page keeps its own.
    TRowSet &rows = page->GridQuery->RowSet();
    // Puts 1 into the row's value behind the page's back, without an edit. GetAmountValue must
    // still answer with the 120 the page saved itself.
    rows.StoreValue(rows.IndexOf(QStringLiteral("Inc")), qint64(Raw(1)));
    EXPECT_EQ(page->GetAmountValue(QStringLiteral("Inc")), Money(120));
    // Opening again drops the remembered amounts. The 120 read afterwards comes from the book,
    // which the value put into the row did not reach.
    page->OpenTransactions();
    rows.SetRecNo(1);
    EXPECT_EQ(page->GetAmountValue(QStringLiteral("Inc")), Money(120));
    EXPECT_EQ(page->RunningBalance.Balance, Money(120));
}

TEST_F(DealFmTest, AHeaderClickSortsTheRowsTheRegistersWay)
{
    datedIncExp(A, salary, 100, QDate(2024, 1, 5));
    datedIncExp(A, meal, 30, QDate(2024, 2, 10));
    datedIncExp(A, salary, 50, QDate(2024, 3, 1));
    datedIncExp(A, meal, 20, QDate(2024, 1, 20));
    auto page = openPage(A);
    page->show();
    QHeaderView *header = page->DBGrid->horizontalHeader();
    const auto click = [&](const char *field) {
        // The position is asked for in viewport coordinates, so the click lands on the section
        // wherever the header is scrolled.
        const int section = column(*page, field);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    // Unlike shownRows, this keeps the row without a date, so the place of the entry row is
    // checked too.
    const auto dates = [&] {
        QStringList texts;
        for (int r = 0; r < model(*page).rowCount(); ++r)
            texts << cell(*page, r, "TransDate");
        return texts;
    };
    // The waiting new row is left, then the rows sort by the category's name ("餐饮" before "工资" in
    // the pinyin order), each category by date; the empty entry row stays below them.
    click("CategoryID");
    EXPECT_FALSE(model(*page).Inserting());
    EXPECT_EQ(dates(), (QStringList{QStringLiteral("2024-01-20"), QStringLiteral("2024-02-10"),
                                    QStringLiteral("2024-01-05"), QStringLiteral("2024-03-01"), QString()}));
    // The balances stay those of the date order.
    EXPECT_EQ(cell(*page, 0, "Bala"), QStringLiteral("80.00"));
    // By date, 20 January gives 100 - 20 = 80 and 1 March gives 100 - 20 - 30 + 50 = 100. Sorting
    // by category moves these figures with their rows and does not add them up anew.
    EXPECT_EQ(cell(*page, 3, "Bala"), QStringLiteral("100.00"));
    // A column of its own sorts by the query, then by date.
    click("Exp");
    // The two incomes have no expense and come first, in date order; then follow the expenses of
    // 20 and 30.
    EXPECT_EQ(dates(), (QStringList{QStringLiteral("2024-01-05"), QStringLiteral("2024-03-01"),
                                    QStringLiteral("2024-01-20"), QStringLiteral("2024-02-10"), QString()}));
}

TEST_F(DealFmTest, DownloadedRowsAreBlue)
{
    const int downloaded = datedIncExp(A, salary, 100, QDate(2024, 1, 5));
    datedIncExp(A, meal, 30, QDate(2024, 2, 10));
    // A value in FIID is what marks a transaction as downloaded. It is set before the page opens
    // so that it is read with the rows.
    ASSERT_TRUE(exec(QStringLiteral("update TBTransaction set FIID='BANK-1' where ID=?"), {downloaded}));
    auto page = openPage(A);
    const auto color = [&](int row) { return model(*page).data(model(*page).index(row, 0), Qt::ForegroundRole); };
    EXPECT_EQ(color(0).value<QColor>(), QColor(Qt::blue));
    // An invalid value leaves the choice of colour to the view.
    EXPECT_FALSE(color(1).isValid());
}

TEST_F(DealFmTest, TheAccountMenuListsTheAccountsWithThePagesOwnChecked)
{
    auto page = openPage(A);
    EXPECT_TRUE(page->pmAccount->actions().isEmpty());
    page->accounts = {{QStringLiteral("钱包"), A}, {QStringLiteral("零钱"), B}};
    // The menu is rebuilt at a refresh, so the accounts set above do not show before this call.
    page->RefreshData();
    const QList<QAction *> items = page->pmAccount->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("钱包"));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[1]->isChecked());
    // Each entry carries its account id as data, so the page to open does not depend on the text.
    EXPECT_EQ(items[1]->data().toInt(), B);
}

TEST_F(DealFmTest, AMissingAccountGivesNoTitle)
{
    auto page = openPage(9999);
    // Starts with some text so that the test can tell a cleared title from one left untouched.
    QString title = QStringLiteral("x");
    page->GetPageTitle(title);
    EXPECT_TRUE(title.isEmpty());
    EXPECT_FALSE(page->GetCanPrint());
}

TEST(DealFmSort, HeaderSortsBecomeTheRegistersOrder)
{
    // A category sorts by its name instead of its id, which also turns the type to 2; the other
    // columns keep theirs. TransDate is appended as the last key to order equal rows, except when
    // it is the sort column itself.
    struct Case {
        const char *in;
        const char *out;
        int type;
    } cases[] = {
        {"\"CategoryID\" ASC", "CategoryName ASC,TransDate", 2},
        {"\"TransType\" DESC", "\"TransType\" DESC,XX,TransDate", 1},
        {"\"Description\" ASC", "\"Description\" ASC,TransDate", 1},
        {"\"TransDate\" DESC", "\"TransDate\" DESC", 1},
    };
    for (const Case &c : cases) {
        QString text = QString::fromLatin1(c.in);
        // MapUserSort changes both arguments in place, so the type starts at 1 and the category
        // case shows that it is really written.
        int type = 1;
        TDealFm::MapUserSort(text, type);
        EXPECT_EQ(text, QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(type, c.type) << c.in;
    }
}

TEST(DealFmTitle, NamesAreCutToWholeCharactersWithDots)
{
    // The dots come on top of the limit: with 4, a name of four characters stays whole and one of
    // six becomes its first four and the dots. A limit of 0 gives an empty text without dots.
    EXPECT_EQ(TDealFm::CutTextToChars(QStringLiteral("工商银行"), 4), QStringLiteral("工商银行"));
    EXPECT_EQ(TDealFm::CutTextToChars(QStringLiteral("工商银行活期"), 4), QStringLiteral("工商银行..."));
    EXPECT_EQ(TDealFm::CutTextToChars(QStringLiteral("a工商银行"), 2), QStringLiteral("a工..."));
    EXPECT_EQ(TDealFm::CutTextToChars(QStringLiteral("工商"), 0), QString());
}

} // namespace

#include "DealFmTest.moc"
