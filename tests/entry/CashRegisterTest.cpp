// The cash register on a small book: rows typed into the grid's cells become income and expense
// transactions with their lines, transfers are listed read-only, the running balance and the footer
// follow, the amount cells take what the user types as the register's rules say, edits keep what the
// grid does not show, and rows are copied, pasted and exported.

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QToolButton>

#include "LargeAccount.h"
#include "support/RawSelect.h"
#include "support/WorkbookReader.h"
#include "controls/DropFM.h"
#include "controls/FindDlg.h"
#include "controls/PopupTestSupport.h"
#include "controls/PrintGR.h"
#include "controls/GridPopup.h"
#include "entry/dialogs/IncExpDlg.h"
#include "entry/dialogs/LZCashDepDlg.h"
#include "model/PersonOrg.h"
#include "controls/LBBrowseGrid.h"
#include "controls/LBCalcuEdit.h"
#include "controls/fqDatetimePicker.h"
#include "controls/LBDropDownList.h"
#include "controls/RowSetModel.h"
#include "entry/registers/CashRegisterFm.h"
#include "entry/registers/DealExport.h"
#include "entry/registers/DealRecordCommands.h"
#include "model/Balance.h"
#include "model/BalanceBuild.h"
#include "model/CashBook.h"
#include "model/ClipBoardRecord.h"
#include "model/IncExp.h"
#include "model/Xfer.h"
#include "store/BaseQuery.h"
#include "store/DBConnect.h"
#include "store/MessageBox.h"
#include "store/RowSet.h"
#include "store/platform/UserInterface.h"
#include "store/platform/WindowMessage.h"

#include <functional>
#include <map>
#include <set>
#include <sqlite3.h>

namespace {

// In a transaction's dialog: its amount typed anew over the one shown, then 保存退出 clicked.
template <typename Dialog>
void retypeAmountAndSave(Dialog &dialog, const QString &amount)
{
    dialog.edAmount->setFocus();
    QTest::keyClick(dialog.edAmount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.edAmount, amount);
    QTest::mouseClick(dialog.btnSaveExit, Qt::LeftButton);
}

class CashRegisterTest : public CashBook
{
protected:
    void SetUp() override
    {
        CashBook::SetUp();
        A = newAccount<TCashAcct>(QStringLiteral("钱包"));
        B = newAccount<TCurrentAcct>(QStringLiteral("工资卡"));
        salary = newCategory(QStringLiteral("工资"), 1);
        meal = newCategory(QStringLiteral("餐饮"), 2);
        // Found in the pick lists by their initials, GFSR and KFCY, as no other category is.
        fees = newCategory(QStringLiteral("稿费收入"), 1);
        coffee = newCategory(QStringLiteral("咖啡茶饮"), 2);
        fixture.settings.SetDelConf(false);
    }
    void TearDown() override
    {
        ClipBoardRecord().Clear();
        CashBook::TearDown();
    }

    std::unique_ptr<TCashRegisterFm> openPage(int acct)
    {
        auto page = std::make_unique<TCashRegisterFm>();
        page->PageId = acct;
        page->resize(900, 500);
        page->show();
        page->activateWindow();
        (void)QTest::qWaitForWindowActive(page.get());
        page->RefreshData();
        page->DBGrid->setFocus();
        QApplication::processEvents();
        return page;
    }

    static TRowSetModel &model(TCashRegisterFm &page) { return *page.DBGrid->GridModel(); }
    // Whether the row shows the edit frame: the black rule under its cells, across the whole row.
    static bool framedAsEdited(TCashRegisterFm &page, int row)
    {
        QApplication::processEvents();
        const QImage shown = page.DBGrid->viewport()->grab().toImage();
        const QRect first = page.DBGrid->visualRect(model(page).index(row, page.DBGrid->FirstVisibleColumn()));
        const QRect last = page.DBGrid->visualRect(model(page).index(row, page.DBGrid->LastVisibleColumn()));
        const int left = first.left() + 4, right = std::min(last.right(), shown.width() - 1) - 4;
        for (int y = std::max(first.bottom() - 2, 0); y <= std::min(first.bottom() + 2, shown.height() - 1); ++y) {
            int black = 0;
            for (int x = left; x <= right; ++x)
                black += qGray(shown.pixel(x, y)) < 40 ? 1 : 0;
            if (black > (right - left) * 9 / 10)
                return true;
        }
        return false;
    }
    static int newRow(TCashRegisterFm &page) { return model(page).rowCount() - 1; }
    static QString cell(TCashRegisterFm &page, int row, const char *field)
    {
        return model(page).data(model(page).index(row, page.GridColumnOf(QLatin1String(field)))).toString();
    }
    static qint64 raw(TCashRegisterFm &page, int row, const char *field)
    {
        const TRowSet &rows = page.GridQuery->RowSet();
        return rows.Value(model(page).RecordOfRow(row), rows.IndexOf(QLatin1String(field))).toLongLong();
    }
    // Opens the cell editor of a cell as a click into it does.
    template <typename Editor>
    static Editor *enter(TCashRegisterFm &page, int row, const char *field)
    {
        clickCell(page, row, field);
        if (!page.DBGrid->GridDelegate()->OpenEditor())
            ADD_FAILURE() << "no editor in " << field;
        return qobject_cast<Editor *>(page.DBGrid->GridDelegate()->OpenEditor());
    }
    // Types a text over an amount cell's text (nothing typed: the text deleted) and leaves it with
    // Enter.
    static void typeAmount(TCashRegisterFm &page, int row, const char *field, const QString &text)
    {
        auto *edit = enter<TLBCalcuEdit>(page, row, field);
        ASSERT_NE(edit, nullptr) << field;
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The cell that holds the row's amount: its income when it has one, else its expense.
    static const char *amountField(TCashRegisterFm &page, int row) { return raw(page, row, "Inc") != 0 ? "Inc" : "Exp"; }
    // Types a description into its cell (Chinese text arrives as an input method commits it, in one
    // piece).
    static void typeNote(TCashRegisterFm &page, int row, const QString &text)
    {
        auto *edit = enter<QLineEdit>(page, row, "Description");
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        edit->insert(text);
        QApplication::processEvents();
    }
    // Chooses a category in the category cell by the search text of its list, and leaves the cell
    // with Tab. Entered on a new row the list drops by itself; otherwise F4 drops it.
    static void pickCategory(TCashRegisterFm &page, int row, const QString &search)
    {
        auto shown = std::make_shared<bool>(false);
        WhenShown<TDropFM>([search, shown](TDropFM &popup) {
            *shown = true;
            QTest::keyClicks(popup.SearchEdit(), search);
            QTest::keyClick(popup.SearchEdit(), Qt::Key_Return);
        });
        clickCell(page, row, "CategoryID");
        if (!*shown)
            press(Qt::Key_F4);
        ASSERT_TRUE(*shown) << "no list dropped";
        press(Qt::Key_Tab);
    }
    static QString focusedField(TCashRegisterFm &page)
    {
        return page.DBGrid->GridColumn(page.DBGrid->currentIndex().column()).FieldName;
    }

    // --- What the user does, key by key ---
    // Clicks into a cell: the grid moves there and opens the cell's editor.
    static void clickCell(TCashRegisterFm &page, int row, const char *field)
    {
        const QModelIndex index = model(page).index(row, page.GridColumnOf(QLatin1String(field)));
        page.DBGrid->scrollTo(index);
        // The click lands on what is there: the cell, or the editor open over it.
        QWidget *viewport = page.DBGrid->viewport();
        const QPoint at = page.DBGrid->visualRect(index).center();
        QWidget *target = viewport->childAt(at);
        if (!target)
            target = viewport;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(viewport, at));
        QApplication::processEvents();
    }
    static void doubleClickCell(TCashRegisterFm &page, int row, const char *field)
    {
        const QModelIndex index = model(page).index(row, page.GridColumnOf(QLatin1String(field)));
        const QPoint at = page.DBGrid->visualRect(index).center();
        QTest::mouseClick(page.DBGrid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(page.DBGrid->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Double-clicks a row's cell: whether the row opened in a dialog of that kind showing Shown as
    // its amount, where Typed is typed anew and saved.
    template <typename Dialog>
    static bool editsInDialog(TCashRegisterFm &page, int row, const char *field, const QString &shown, const QString &typed)
    {
        bool opened = false;
        WhenShown<Dialog>([&](Dialog &dialog) {
            opened = dialog.edAmount->text() == shown;
            retypeAmountAndSave(dialog, typed);
        });
        doubleClickCell(page, row, field);
        return opened;
    }
    // Types where the focus is.
    static void keys(const QString &text)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, text);
        QApplication::processEvents();
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        QApplication::processEvents();
    }
    // The next pick list that drops down: the search text typed into its search box, then Enter.
    static void chooseInNextList(const QString &search)
    {
        WhenShown<TDropFM>([search](TDropFM &popup) {
            QTest::keyClicks(popup.SearchEdit(), search);
            QTest::keyClick(popup.SearchEdit(), Qt::Key_Return);
        });
    }
    // A new row typed from its date cell: the category chosen from the list that drops as Tab enters
    // its cell, Tab to the amount, the amount, Tab, the description, Enter.
    static void typeRow(const QString &date, const QString &categorySearch, const QString &amount, const QString &note)
    {
        if (!date.isEmpty())
            keys(date);
        chooseInNextList(categorySearch);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        keys(amount);
        press(Qt::Key_Tab);
        keys(note);
        press(Qt::Key_Return);
    }
    qint64 transactions() const { return value(QStringLiteral("select count(*) as v from TBTransaction")); }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : fixture.ui.boxes)
            texts << box.text;
        return texts;
    }
    int savedId(TCashRegisterFm &page, int row) const
    {
        return int(raw(page, row, "ID"));
    }

    // Count incomes and expenses of the account: one income and one expense booked as the register
    // books them, and copies of them made in the book itself, amounts 1 to 97 times theirs, 20 a day
    // from 2000-01-01 on, ids growing with the dates. The balance cache is built again afterwards.
    int fillLargeAccount(int acct, int count)
    {
        const int income = datedIncExp(acct, fees, 10, QDate(2000, 1, 1));
        const int expense = datedIncExp(acct, meal, 3, QDate(2000, 1, 1));
        EXPECT_TRUE(FillLargeAccount(income, expense, count));
        return int(value(QStringLiteral("select count(*) as v from TBTransaction where AcctNo1 = ?"), {acct}));
    }
    // The account's balance after each of its transactions, from its lines in the order of the
    // register (date, then id), and the sums in and out of its transactions.
    struct BookBalances {
        std::map<int, qint64> after;
        qint64 in = 0, out = 0, total = 0;
        qint64 rows = 0;
    };
    static BookBalances bookBalances(int acct)
    {
        BookBalances b;
        TLbQuery q;
        EXPECT_TRUE(q.ForEachIntegerRow(QStringLiteral("select s.TransID, sum(s.Amount) from TBStatement s"
                                                       " join TBTransaction t on t.ID = s.TransID where s.AcctID = ?"
                                                       " group by s.TransID order by t.TDate, s.TransID"),
                                        {acct}, 2, [&](const qint64 *v) {
                                            b.total += v[1];
                                            (v[1] >= 0 ? b.in : b.out) += std::abs(v[1]);
                                            b.after[int(v[0])] = b.total;
                                            ++b.rows;
                                        }));
        return b;
    }
    // A split as the book stores it: the header with the split's category (-1) and the account's
    // total, and for each item a line of the account and its counter line.
    int split(int acct, const QDate &day, double in, double out) const
    {
        EXPECT_TRUE(exec(QStringLiteral("insert into TBTransaction (TransType, Description, TDate, CategoryID, AcctNo1,"
                                        " Sum1, AssetID1) values (3, 'split', ?, -1, ?, ?, 1)"),
                         {day, acct, Raw(in - out)}));
        const int id = int(value(QStringLiteral("select max(ID) as v from TBTransaction")));
        EXPECT_TRUE(exec(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate)"
                                        " values (?1, ?2, ?3, 1, ?5, ?7), (?1, -1, ?3, 1, -?5, ?7),"
                                        " (?1, ?2, ?4, 1, -?6, ?7), (?1, -1, ?4, 1, ?6, ?7)"),
                         {id, acct, fees, meal, Raw(in), Raw(out), day}));
        return id;
    }
    // The book closed and opened again, as at the program's next start.
    void reopenBook()
    {
        const QString file = fixture.book.BookFile;
        fixture.book.CloseBook();
        QString hash;
        ASSERT_EQ(fixture.book.CanOpenBook(file, hash), 0);
        fixture.book.OpenBook(file, hash);
    }
    // Every row's running balance and the footer as the book's sums give them.
    static void expectBalancesOfTheBook(TCashRegisterFm &page, int acct) { expectBalances(page, bookBalances(acct)); }
    static void expectBalances(TCashRegisterFm &page, const BookBalances &book)
    {
        const TRowSet &rows = page.GridQuery->RowSet();
        const int id = rows.IndexOf(QStringLiteral("ID"));
        int wrong = 0;
        for (int record = 0; record < rows.RecordCount() && wrong < 5; ++record) {
            const int trans = rows.Value(record, id).toInt();
            if (trans <= 0)
                continue; // the entry row
            Currency shown;
            const auto expected = book.after.find(trans);
            if (expected == book.after.end() || !page.RowBalance(record, shown) || shown.raw() != expected->second) {
                ADD_FAILURE() << "the balance of row " << record << " (transaction " << trans << ")";
                ++wrong;
            }
        }
        EXPECT_EQ(page.EditInc->Value().raw(), book.in);
        EXPECT_EQ(page.EditEXp->Value().raw(), book.out);
        EXPECT_EQ(page.editsum->Value().raw(), book.in - book.out);
        EXPECT_EQ(page.editBaba->Value().raw(), book.total);
    }
    // How long a test waits for a read of 100,000 rows, on a loaded machine and in a sanitized build.
    static constexpr int LargeReadWait = 120000;
    // Ctrl+Home done: the grid on its first row, every row read.
    static bool waitForFirstRow(TCashRegisterFm &page)
    {
        return QTest::qWaitFor([&] { return page.DBGrid->currentIndex().row() == 0; }, LargeReadWait);
    }
    static void clickHeader(TCashRegisterFm &page, const char *field)
    {
        QHeaderView *header = page.DBGrid->horizontalHeader();
        const int section = page.GridColumnOf(QLatin1String(field));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
        QApplication::processEvents();
    }

    // Deletes a row with the tool bar's button, the row chosen with a click.
    void deleteRow(TCashRegisterFm &page, int row)
    {
        const int id = savedId(page, row);
        clickCell(page, row, "Description");
        ASSERT_TRUE(page.sbDelete->isEnabled());
        QTest::mouseClick(page.sbDelete, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where ID = ?"), {id}), 0);
    }
    // The grid shows every transaction of the account A, by id, in the order the book's own select
    // gives them (read through SQLite on a connection of its own).
    void expectOrder(TCashRegisterFm &page, const QString &order) const
    {
        const std::vector<int> expected = RawIntColumn(
            SharedConnection()->GetDBFile(),
            QStringLiteral("select ID from TBTransaction where AcctNo1 = %1 order by %2").arg(A).arg(order));
        const int count = model(page).RecordCount();
        ASSERT_EQ(count, int(expected.size()));
        int wrong = 0;
        for (int row = 0; row < count && wrong < 5; ++row)
            if (savedId(page, row) != expected[size_t(row)]) {
                ADD_FAILURE() << "row " << row << " holds transaction " << savedId(page, row) << ", not " << expected[size_t(row)];
                ++wrong;
            }
        // The grid hands its rows to the view as it scrolls; the entry row comes after the last.
        if (model(page).rowCount() > count) {
            EXPECT_TRUE(model(page).IsEntryRow(count));
        }
    }

    int A = 0, B = 0, salary = 0, meal = 0, fees = 0, coffee = 0;
};

TEST_F(CashRegisterTest, IncomeAndExpenseTypedIntoTheGridAreInTheBookBesideATransfer)
{
    datedIncExp(A, fees, 200, QDate(2024, 1, 2));
    const int xfer = datedTransfer(B, A, 500, QDate(2024, 1, 10));
    auto page = openPage(A);
    ASSERT_EQ(model(*page).rowCount(), 3); // two stored rows and the new one

    // The transfer is a read-only row with the counter account's name and its kind.
    EXPECT_EQ(savedId(*page, 1), xfer);
    EXPECT_TRUE(cell(*page, 1, "CategoryID").startsWith(QStringLiteral("工资卡|")));
    EXPECT_EQ(cell(*page, 1, "Inc"), QStringLiteral("500.00"));
    EXPECT_EQ(page->RowKind(1), 4);
    clickCell(*page, 1, "Inc");
    EXPECT_FALSE(page->CanEditRow());
    EXPECT_EQ(page->DBGrid->GridDelegate()->OpenEditor(), nullptr) << "a read-only row opens no editor";
    // Down on the last row: a new row, its date cell open.
    press(Qt::Key_Down);
    int row = newRow(*page);
    ASSERT_TRUE(model(*page).Inserting());

    // An income: the date typed over, the category, then Tab lands on the income cell.
    keys(QStringLiteral("2024-02-01"));
    pickCategory(*page, row, QStringLiteral("GFSR"));
    EXPECT_EQ(focusedField(*page), QStringLiteral("Inc"));
    keys(QStringLiteral("1,234.5"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedField(*page), QStringLiteral("Description"));
    press(Qt::Key_Return);
    const int income = savedId(*page, row);
    EXPECT_EQ(storedLines(income), (std::vector<TLineRow>{{A, fees, 1, Raw(1234.5)}, {-1, fees, 1, Raw(-1234.5)}}));

    // An expense on the next row, dated as the last: Tab from its category skips the income cell.
    row = newRow(*page);
    ASSERT_TRUE(model(*page).Inserting());
    EXPECT_EQ(cell(*page, row, "TransDate"), QStringLiteral("2024-02-01"));
    pickCategory(*page, row, QStringLiteral("KFCY"));
    EXPECT_EQ(focusedField(*page), QStringLiteral("Exp"));
    keys(QStringLiteral("34.5"));
    press(Qt::Key_Tab);
    typeNote(*page, row, QStringLiteral("午饭"));
    press(Qt::Key_Return);
    const int expense = savedId(*page, row);
    EXPECT_EQ(storedLines(expense), (std::vector<TLineRow>{{A, coffee, 1, Raw(-34.5)}, {-1, coffee, 1, Raw(34.5)}}));
    EXPECT_EQ(cell(*page, row, "CategoryID"), QStringLiteral("咖啡茶饮"));
    EXPECT_EQ(cell(*page, row, "Inc"), QString());

    // 200, +500, +1234.50, −34.50.
    EXPECT_EQ(cell(*page, 0, "Bala"), QStringLiteral("200.00"));
    EXPECT_EQ(cell(*page, 1, "Bala"), QStringLiteral("700.00"));
    EXPECT_EQ(cell(*page, 2, "Bala"), QStringLiteral("1,934.50"));
    EXPECT_EQ(cell(*page, 3, "Bala"), QStringLiteral("1,900.00"));
    EXPECT_EQ(page->EditInc->Value(), Money(1934.5));
    EXPECT_EQ(page->EditEXp->Value(), Money(34.5));
    EXPECT_EQ(page->editsum->Value(), Money(1900));
    EXPECT_EQ(page->editBaba->Value(), Money(1900));
    EXPECT_EQ(page->LbAcctType->text(), QStringLiteral("账户类型：(人民币)现金"));

    // A fresh page reads the same from the book.
    auto again = openPage(A);
    EXPECT_EQ(cell(*again, 3, "Bala"), QStringLiteral("1,900.00"));
    EXPECT_EQ(cell(*again, 3, "Description"), QStringLiteral("午饭"));
}

TEST_F(CashRegisterTest, TheAmountCellsTakeAmountsAsTypedAndHoldOneAmount)
{
    auto page = openPage(A);
    const int row = newRow(*page);
    pickCategory(*page, row, QStringLiteral("KFCY"));

    struct Step {
        const char *field;
        QString text;
        qint64 inc, exp;
        QString message;
    } steps[] = {
        {"Inc", QStringLiteral("-25"), Raw(-25), 0, {}}, // kept as typed: the row's check refuses it
        {"Inc", QStringLiteral("40"), Raw(40), 0, {}},   // typing an income clears nothing else here
        {"Exp", QStringLiteral("7.5"), 0, Raw(7.5), {}}, // typing an expense clears the income
        {"Exp", QString(), 0, Raw(7.5), {}},             // clearing the text keeps the amount
        {"Inc", QStringLiteral("40"), Raw(40), 0, {}},   // and the other way round
        {"Inc", QStringLiteral("0"), 0, 0, {}},          // typing 0 does clear it
        {"Inc", QStringLiteral("abc"), 0, 0, QStringLiteral("请输入有效的数字")}, // refused, nothing changes
    };
    for (const Step &step : steps) {
        fixture.ui.boxes.clear();
        typeAmount(*page, row, step.field, step.text);
        EXPECT_EQ(raw(*page, row, "Inc"), step.inc) << step.field << " " << step.text.toStdString();
        EXPECT_EQ(raw(*page, row, "Exp"), step.exp) << step.field << " " << step.text.toStdString();
        EXPECT_EQ(boxTexts(), step.message.isEmpty() ? QStringList() : QStringList{step.message})
            << step.text.toStdString();
    }
}

TEST_F(CashRegisterTest, TheColumnOfTheAmountAndTheKindOfTheCategoryGiveTheSign)
{
    struct Case {
        const char *search;
        int category;
        const char *field;
        qint64 accountLine;
        int kind;
    };
    const Case cases[] = {
        {"GFSR", fees, "Inc", Raw(100), 1},
        {"KFCY", coffee, "Exp", Raw(-100), 2},
        {"GFSR", fees, "Exp", Raw(-100), 1}, // a negative income: the account still goes down
        {"KFCY", coffee, "Inc", Raw(100), 2}, // a negative expense
    };
    for (const Case &c : cases) {
        auto page = openPage(A);
        const int row = newRow(*page);
        pickCategory(*page, row, QLatin1String(c.search));
        typeAmount(*page, row, c.field, QStringLiteral("100"));
        ASSERT_TRUE(page->PostRecord());
        const int id = savedId(*page, row);
        EXPECT_EQ(storedLines(id), (std::vector<TLineRow>{{A, c.category, 1, c.accountLine}, {-1, c.category, 1, -c.accountLine}}))
            << c.field;
        EXPECT_EQ(value(QStringLiteral("select TransType as v from TBTransaction where ID=%1").arg(id)), c.kind);
        EXPECT_EQ(page->LastSavedAmount, Currency::fromRaw(c.accountLine));
        EXPECT_EQ(page->RunningBalance.Balance, Currency::fromRaw(c.accountLine));
        page->DeleteCurrentRecord();
    }
}

TEST_F(CashRegisterTest, RowsWithoutCategoryOrWithTwoAmountsOrNoAmountAreRefused)
{
    const QString message = QStringLiteral("请输入收支项目和正确的收支金额！");
    auto page = openPage(A);
    int row = newRow(*page);
    typeAmount(*page, row, "Exp", QStringLiteral("12"));
    fixture.ui.boxes.clear();
    EXPECT_FALSE(page->PostRecord());
    EXPECT_EQ(boxTexts(), QStringList{message});

    // Both amounts, set in the row set as no typing can.
    pickCategory(*page, row, QStringLiteral("KFCY"));
    TRowSet &rows = page->GridQuery->RowSet();
    rows.SetValue(rows.IndexOf(QStringLiteral("Inc")), qint64(Raw(3)));
    fixture.ui.boxes.clear();
    EXPECT_FALSE(page->PostRecord());
    EXPECT_EQ(boxTexts(), QStringList{message});
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction")), 0);

    // A category without an amount books nothing: the dialog's check refuses it too.
    typeAmount(*page, row, "Inc", QStringLiteral("0"));
    typeAmount(*page, row, "Exp", QStringLiteral("0"));
    fixture.ui.boxes.clear();
    EXPECT_FALSE(page->PostRecord());
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("金额不能为零和负数")});
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction")), 0);
}

// A downloaded row edited in the grid keeps its download id, price and commission.
TEST_F(CashRegisterTest, EditingADownloadedRowKeepsWhatTheGridDoesNotShow)
{
    TIncExp t;
    t.SetAcct(A);
    t.SetCategory(meal);
    t.SetAmount(Money(20));
    t.TransDate = DateToDateTime(QDate(2024, 3, 1));
    t.FIID = QStringLiteral("X123");
    t.Commission = Money(1.5);
    t.Price = 2.5;
    ASSERT_TRUE(t.Save());

    auto page = openPage(A);
    typeNote(*page, 0, QStringLiteral("改过"));
    typeAmount(*page, 0, "Exp", QStringLiteral("25"));
    fixture.ui.boxAnswers = {IDYES};
    ASSERT_TRUE(page->PostRecord());

    TIncExp stored;
    ASSERT_TRUE(stored.Load(t.ID));
    EXPECT_EQ(stored.FIID, QStringLiteral("X123"));
    EXPECT_EQ(stored.Commission, Money(1.5));
    EXPECT_DOUBLE_EQ(stored.Price, 2.5);
    EXPECT_EQ(stored.Description, QStringLiteral("改过"));
    EXPECT_EQ(storedLines(t.ID), (std::vector<TLineRow>{{A, meal, 1, Raw(-25)}, {-1, meal, 1, Raw(25)}}));
}

TEST_F(CashRegisterTest, ARowCopiedInOneRegisterIsPastedIntoAnother)
{
    const int lunch = datedIncExp(A, meal, 30, QDate(2024, 2, 3));
    const int xfer = datedTransfer(A, B, 100, QDate(2024, 2, 4));
    auto cash = openPage(A);
    clickCell(*cash, 0, "CategoryID");
    ASSERT_TRUE(CopyCurrentRecord(*cash));

    auto current = openPage(B);
    EXPECT_TRUE(CanPasteRecord(*current));
    ASSERT_TRUE(PasteRecordInto(*current));
    // The pasted expense is B's row now, and the grid waits on a new row below it.
    const int pasted = int(value(QStringLiteral("select max(ID) as v from TBTransaction")));
    EXPECT_NE(pasted, lunch);
    EXPECT_EQ(storedLines(pasted), (std::vector<TLineRow>{{B, meal, 1, Raw(-30)}, {-1, meal, 1, Raw(30)}}));
    EXPECT_TRUE(model(*current).Inserting());
    EXPECT_EQ(savedId(*current, 0), pasted);

    // The transfer A→B copied in A cannot go to B: it would move B's money to B.
    clickCell(*cash, 1, "CategoryID");
    ASSERT_EQ(savedId(*cash, 1), xfer);
    EXPECT_EQ(int(cash->GridQuery->RowSet().State()), int(TRowSetState::Browse));
    EXPECT_EQ(cash->GridQuery->RowSet().RecordCount(), 2);
    ASSERT_TRUE(CopyCurrentRecord(*cash));
    EXPECT_FALSE(CanPasteRecord(*current));
    fixture.ui.boxes.clear();
    const qint64 before = value(QStringLiteral("select count(*) as v from TBTransaction"));
    EXPECT_FALSE(PasteRecordInto(*current));
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_TRUE(fixture.ui.boxes[0].text.contains(QStringLiteral("粘贴数据出错！")));
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction")), before);
}

TEST_F(CashRegisterTest, TheExportedWorkbookHoldsTheRowsAsTheGridShowsThem)
{
    datedIncExp(A, salary, 1000, QDate(2024, 2, 1));
    datedIncExp(A, meal, 12.5, QDate(2024, 2, 3));
    auto page = openPage(A);
    QTemporaryDir dir;
    QString proposed;
    SetExportFileChooser([&](QWidget *, const QString &path) {
        proposed = path;
        return dir.filePath(path);
    });
    page->SbSaveToXls->click();
    EXPECT_EQ(proposed, QStringLiteral("钱包_2024-06-15.xlsx"));
    const TWorkbookSheet sheet = ReadFirstSheet(dir.filePath(proposed));
    EXPECT_EQ(sheet.Name, QStringLiteral("钱包_2024-06-15"));
    const QMap<QString, QString> expected{
        {"A1", "交易日期"}, {"B1", "收支分类"}, {"C1", "收 入"}, {"D1", "支 出"}, {"E1", "说 明"}, {"F1", "余 额"},
        // Dates as day numbers from 1899-12-30, amounts as numbers.
        {"A2", "45323"}, {"B2", "工资"}, {"C2", "1000"}, {"D2", ""}, {"F2", "1000"},
        {"A3", "45325"}, {"B3", "餐饮"}, {"C3", ""}, {"D3", "12.5"}, {"F3", "987.5"},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(sheet.Cells.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("A4"))) << "the empty new row is not exported";
    SetExportFileChooser(nullptr);
}

TEST_F(CashRegisterTest, TheToolBarAndTheAccountMenu)
{
    const int card = newAccount<TCreditCardAcct>(QStringLiteral("信用卡"));
    const int cheque = newAccount<TCheckAcct>(QStringLiteral("支票"));
    auto page = openPage(cheque);
    for (const char *name : {"sbAppend", "SBTrans", "SBExchange", "SBCheckAcct"})
        EXPECT_TRUE(page->findChild<QToolButton *>(QLatin1String(name))->isVisible()) << name;
    EXPECT_EQ(page->sbAppend->text(), QStringLiteral("新添收支"));
    QTest::mouseClick(page->RzTabControl, Qt::LeftButton, {}, page->RzTabControl->tabRect(TDealFm::TabOverview).center());
    EXPECT_EQ(page->GetPage(), TDealFm::TabOverview);
    EXPECT_FALSE(page->SBTrans->isVisible());

    std::vector<TAccountMenuEntry> list;
    page->GetAccountList(list);
    std::vector<int> ids;
    for (const TAccountMenuEntry &entry : list)
        ids.push_back(entry.AcctID);
    // Cash, current and credit-card accounts, and the page's own cheque account.
    EXPECT_NE(std::find(ids.begin(), ids.end(), A), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), B), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), card), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), cheque), ids.end());
}

TEST_F(CashRegisterTest, AnIncomeRowTabsFromItsAmountToTheDescriptionAndOneEnterSavesIt)
{
    auto page = openPage(A);
    typeRow(QString(), QStringLiteral("GFSR"), QStringLiteral("10"), QStringLiteral("abc"));
    ASSERT_EQ(transactions(), 1) << boxTexts().join(QLatin1Char('/')).toStdString();
    const int id = int(value(QStringLiteral("select max(ID) as v from TBTransaction")));
    EXPECT_EQ(storedLines(id), (std::vector<TLineRow>{{A, fees, 1, Raw(10)}, {-1, fees, 1, Raw(-10)}}));
    EXPECT_EQ(value(QStringLiteral("select TransType as v from TBTransaction where ID=?"), {id}), 1);
    EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select Description as v from TBTransaction where ID=?"),
                                     QStringLiteral("v"), {id}),
              QStringLiteral("abc"));
    // The saved row stays shown; a new empty row waits below it on its date cell.
    EXPECT_TRUE(model(*page).Inserting());
    EXPECT_EQ(focusedField(*page), QStringLiteral("TransDate"));
    EXPECT_TRUE(boxTexts().isEmpty());
}

// A saved row's expense changed in its cell and the row left in each way a user leaves it: the row
// is saved (是) or goes back to what is stored (否), after one question, and the book holds what the
// grid shows. (Down in the amount cell opens its calculator: the arrows leave from the next cell.)
TEST_F(CashRegisterTest, AChangedRowIsSavedOrAskedHoweverItIsLeft)
{
    struct Way {
        const char *name;
        std::function<void(TCashRegisterFm &)> leave;
    };
    const Way ways[] = {
        {"Enter three times", [](TCashRegisterFm &) {
             for (int i = 0; i < 3; ++i)
                 press(Qt::Key_Return);
         }},
        {"Tab three times", [](TCashRegisterFm &) {
             for (int i = 0; i < 3; ++i)
                 press(Qt::Key_Tab);
         }},
        {"Tab, Down", [](TCashRegisterFm &) {
             press(Qt::Key_Tab);
             press(Qt::Key_Down);
         }},
        {"Tab, Page Down", [](TCashRegisterFm &) {
             press(Qt::Key_Tab);
             press(Qt::Key_PageDown);
         }},
        {"a click on another row", [](TCashRegisterFm &page) { clickCell(page, 0, "Description"); }},
    };
    for (const Way &way : ways) {
        for (const bool save : {true, false}) {
            SCOPED_TRACE(std::string(way.name) + (save ? " / 是" : " / 否"));
            TLbQuery().ExecSQL(QStringLiteral("delete from TBStatement"));
            TLbQuery().ExecSQL(QStringLiteral("delete from TBTransaction"));
            LoadAcctObjBalance();
            datedIncExp(A, fees, 100, QDate(2024, 2, 1));
            const int lunch = datedIncExp(A, meal, 42, QDate(2024, 2, 3));
            datedIncExp(A, meal, 10, QDate(2024, 2, 4));
            auto page = openPage(A);
            ASSERT_EQ(savedId(*page, 1), lunch);
            auto *edit = enter<TLBCalcuEdit>(*page, 1, "Exp");
            ASSERT_NE(edit, nullptr);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("48"));
            fixture.ui.boxes.clear();
            fixture.ui.boxAnswers = {save ? IDYES : IDNO};
            way.leave(*page);
            EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("此记录已经改变，保存吗？")});
            const double stored = save ? 48 : 42;
            EXPECT_EQ(storedLines(lunch), (std::vector<TLineRow>{{A, meal, 1, Raw(-stored)}, {-1, meal, 1, Raw(stored)}}));
            EXPECT_EQ(transactions(), 3);
            EXPECT_NE(int(page->GridQuery->RowSet().State()), int(TRowSetState::Edit)) << "the row is still being edited";
            EXPECT_EQ(cell(*page, 1, "Exp"), save ? QStringLiteral("48.00") : QStringLiteral("42.00"));
            EXPECT_EQ(cell(*page, 1, "Bala"), save ? QStringLiteral("52.00") : QStringLiteral("58.00"));
            EXPECT_EQ(page->editBaba->Value(), Money(100 - 10 - stored));
        }
    }
}

// A new row whose only change is its date is no entry: leaving it by Up, a click on another row,
// another page or the program's 退出 asks nothing and books nothing. (Tab into the category cell
// drops its list, which the user closes with Esc.)
TEST_F(CashRegisterTest, AnEntryRowWithOnlyItsDateChangedIsLeftWithoutAQuestion)
{
    datedIncExp(A, meal, 30, QDate(2024, 2, 3));
    auto page = openPage(A);
    const auto typeDate = [&](const QString &date) {
        clickCell(*page, newRow(*page), "TransDate");
        ASSERT_EQ(focusedField(*page), QStringLiteral("TransDate"));
        press(Qt::Key_A, Qt::ControlModifier);
        keys(date);
        auto dropped = std::make_shared<bool>(false);
        WhenShown<TDropFM>([dropped](TDropFM &popup) {
            *dropped = true;
            QTest::keyClick(popup.SearchEdit(), Qt::Key_Escape);
        });
        press(Qt::Key_Tab);
        EXPECT_TRUE(*dropped) << "the category list drops as its cell is entered";
        ASSERT_TRUE(fixture.ui.boxes.empty()) << boxTexts().join(QLatin1Char('/')).toStdString();
    };
    const auto leftWithoutAQuestion = [&] {
        EXPECT_TRUE(fixture.ui.boxes.empty()) << boxTexts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(transactions(), 1);
    };
    {
        SCOPED_TRACE("a click on another row");
        typeDate(QStringLiteral("2024-03-09"));
        clickCell(*page, 0, "Description");
        leftWithoutAQuestion();
    }
    {
        SCOPED_TRACE("Up, to the row above");
        typeDate(QStringLiteral("2024-03-10"));
        press(Qt::Key_Up);
        leftWithoutAQuestion();
    }
    {
        SCOPED_TRACE("another page, then 退出");
        typeDate(QStringLiteral("2024-03-11"));
        EXPECT_EQ(SendMessage(page.get(), CM_HIDECHILDFORM), 1);
        EXPECT_EQ(SendMessage(page.get(), CM_ASKCLOSE), 0);
        leftWithoutAQuestion();
    }
}

// A date that is no date, typed over the cell's date or into a part of it, is refused where it was
// typed with the dialogs' message: the cell shows what was typed, no other date is put in its place,
// and the page is not left while it stands.
TEST_F(CashRegisterTest, ADayTheMonthLacksIsRefusedWhereItIsTyped)
{
    const int lunch = datedIncExp(A, meal, 30, QDate(2026, 2, 3));
    auto page = openPage(A);
    // Over the whole date of the entry row.
    keys(QStringLiteral("2026-02-30"));
    press(Qt::Key_Tab);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请输入正确的日期格式")});
    EXPECT_EQ(focusedField(*page), QStringLiteral("TransDate"));
    auto *picker = qobject_cast<TLBDatetimePicker *>(page->DBGrid->GridDelegate()->OpenEditor());
    ASSERT_NE(picker, nullptr);
    // The cell shows what was typed, no date put right in its place.
    EXPECT_EQ(picker->text(), QStringLiteral("2026-02-30"));
    // Leaving the page refuses it once more, and the page stays.
    fixture.ui.boxes.clear();
    EXPECT_EQ(SendMessage(page.get(), CM_HIDECHILDFORM), -1);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请输入正确的日期格式")});
    EXPECT_EQ(picker->text(), QStringLiteral("2026-02-30"));
    press(Qt::Key_Escape);
    EXPECT_EQ(page->DBGrid->GridDelegate()->OpenEditor(), nullptr);

    // Into the day of a saved row's date: its last two digits replaced.
    fixture.ui.boxes.clear();
    picker = enter<TLBDatetimePicker>(*page, 0, "TransDate");
    ASSERT_NE(picker, nullptr);
    press(Qt::Key_End);
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    keys(QStringLiteral("30"));
    press(Qt::Key_Tab);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请输入正确的日期格式")});
    EXPECT_EQ(picker->text(), QStringLiteral("2026-02-30"));
    // Esc gives the row its stored date back.
    press(Qt::Key_Escape);
    EXPECT_EQ(cell(*page, 0, "TransDate").left(10), QStringLiteral("2026-02-03"));
    EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select TDate as v from TBTransaction where ID=?"), QStringLiteral("v"), {lunch}).left(10),
              QStringLiteral("2026-02-03"));
}

TEST_F(CashRegisterTest, TheEntryRowStaysAfterADeleteAndTakesANewRowAtOnce)
{
    const int lunch = datedIncExp(A, meal, 30, QDate(2024, 2, 3));
    auto page = openPage(A);
    typeRow(QString(), QStringLiteral("KFCY"), QStringLiteral("8"), QStringLiteral("x"));
    ASSERT_EQ(transactions(), 2) << boxTexts().join(QLatin1Char('/')).toStdString();
    const int coffeeRow = int(value(QStringLiteral("select max(ID) as v from TBTransaction")));

    // The stored lunch chosen with a click and deleted with the tool bar's button.
    clickCell(*page, 0, "Description");
    ASSERT_TRUE(page->sbDelete->isEnabled());
    QTest::mouseClick(page->sbDelete, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where ID=?"), {lunch}), 0);

    // The cursor rests on the stored row left, not framed as a row being edited, and the empty entry
    // row waits below it.
    ASSERT_EQ(model(*page).rowCount(), 2);
    EXPECT_EQ(savedId(*page, 0), coffeeRow);
    EXPECT_EQ(page->DBGrid->currentIndex().row(), 0);
    EXPECT_FALSE(page->GridQuery->RowSet().Editing());
    EXPECT_FALSE(framedAsEdited(*page, 0)) << "the stored row after a delete";
    EXPECT_EQ(page->DBGrid->GridDelegate()->OpenEditor(), nullptr);
    EXPECT_TRUE(model(*page).IsEntryRow(1));
    EXPECT_EQ(cell(*page, 1, "CategoryID"), QString());

    // A click on it takes it into editing as on any stored row.
    clickCell(*page, 0, "Description");
    EXPECT_TRUE(framedAsEdited(*page, 0));
    QTest::keyClick(page->DBGrid, Qt::Key_Escape);
    QApplication::processEvents();

    // A row typed into it at once is booked, and the entry row waits again.
    clickCell(*page, 1, "TransDate");
    ASSERT_TRUE(model(*page).Inserting());
    typeRow(QString(), QStringLiteral("GFSR"), QStringLiteral("10"), QStringLiteral("y"));
    ASSERT_EQ(transactions(), 2) << boxTexts().join(QLatin1Char('/')).toStdString();
    const int income = int(value(QStringLiteral("select max(ID) as v from TBTransaction")));
    EXPECT_EQ(storedLines(income), (std::vector<TLineRow>{{A, fees, 1, Raw(10)}, {-1, fees, 1, Raw(-10)}}));
    EXPECT_EQ(model(*page).rowCount(), 3);
    EXPECT_TRUE(model(*page).Inserting());
    EXPECT_TRUE(boxTexts().isEmpty());

    // Leaving the untouched entry row for a stored row keeps it below.
    clickCell(*page, 0, "Description");
    EXPECT_FALSE(model(*page).Inserting());
    EXPECT_TRUE(model(*page).IsEntryRow(2));
}

// A row saved with a date before the rows above it moves to its place: the rows stand in the order
// the running balances are worked out in, the entry row below them.
TEST_F(CashRegisterTest, ARowSavedWithAnEarlierDateTakesItsPlaceByDate)
{
    const int opening = datedIncExp(A, fees, 500, QDate(2024, 2, 1));
    auto page = openPage(A);
    typeRow(QStringLiteral("2024-01-15"), QStringLiteral("KFCY"), QStringLiteral("12.3"), QStringLiteral("zaofan"));
    QApplication::processEvents();
    ASSERT_EQ(transactions(), 2) << boxTexts().join(QLatin1Char('/')).toStdString();
    ASSERT_EQ(model(*page).rowCount(), 3);
    EXPECT_EQ(cell(*page, 0, "TransDate"), QStringLiteral("2024-01-15"));
    EXPECT_EQ(cell(*page, 0, "Description"), QStringLiteral("zaofan"));
    EXPECT_EQ(cell(*page, 0, "Bala"), QStringLiteral("-12.30"));
    EXPECT_EQ(savedId(*page, 1), opening);
    EXPECT_EQ(cell(*page, 1, "Bala"), QStringLiteral("487.70"));
    EXPECT_TRUE(model(*page).Inserting()) << "the new row waits below";
    EXPECT_EQ(cell(*page, 2, "CategoryID"), QString());
    EXPECT_EQ(page->editBaba->Value(), Money(487.7));

    // The next row goes in at once, also dated between the two.
    typeRow(QStringLiteral("2024-01-20"), QStringLiteral("GFSR"), QStringLiteral("100"), QStringLiteral("gaofei"));
    QApplication::processEvents();
    ASSERT_EQ(model(*page).rowCount(), 4);
    EXPECT_EQ(cell(*page, 1, "Description"), QStringLiteral("gaofei"));
    EXPECT_EQ(cell(*page, 1, "Bala"), QStringLiteral("87.70"));
    EXPECT_EQ(cell(*page, 2, "Bala"), QStringLiteral("587.70"));
    EXPECT_TRUE(model(*page).Inserting());
    EXPECT_EQ(cell(*page, 3, "CategoryID"), QString());
    // Only the first row came before the account's first entry, and that was asked (and answered 是).
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("日期为2024-01-15，是否继续?")});
}

TEST_F(CashRegisterTest, ADateTypedIntoTheDateCellReplacesTheWholeDate)
{
    auto page = openPage(A);
    // Not a date: refused, the cell keeps the editor and nothing is booked.
    keys(QStringLiteral("2023-13-45"));
    press(Qt::Key_Tab);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请输入正确的日期格式")});
    EXPECT_EQ(focusedField(*page), QStringLiteral("TransDate"));
    fixture.ui.boxes.clear();
    press(Qt::Key_A, Qt::ControlModifier);
    typeRow(QStringLiteral("2023-11-30"), QStringLiteral("KFCY"), QStringLiteral("8"), QStringLiteral("x"));
    ASSERT_EQ(transactions(), 1) << boxTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select TDate as v from TBTransaction"), QStringLiteral("v")).left(10),
              QStringLiteral("2023-11-30"));
}

TEST_F(CashRegisterTest, AmountsTheDialogRefusesAreRefusedInTheGridWithItsMessage)
{
    struct Case {
        const char *name;
        const char16_t *amount;
        const char16_t *message;
    } cases[] = {
        {"negative", u"-5", u"金额不能为零和负数"},
        {"zero", u"0", u"金额不能为零和负数"},
        {"not a number", u"abc", u"请输入有效的数字"},
        {"too long", u"99999999999999", u"金额不能超过12位"},
    };
    for (const Case &c : cases) {
        auto page = openPage(A);
        fixture.ui.boxes.clear();
        typeRow(QString(), QStringLiteral("KFCY"), QString::fromUtf16(c.amount), QStringLiteral("n"));
        EXPECT_EQ(transactions(), 0) << c.name;
        ASSERT_FALSE(fixture.ui.boxes.empty()) << c.name;
        EXPECT_EQ(fixture.ui.boxes.front().text, QString::fromUtf16(c.message)) << c.name;
        page->CancelRecord();
    }
}

TEST_F(CashRegisterTest, EscCancelsTheRowBeingTypedAndKeepsThePage)
{
    const int lunch = datedIncExp(A, meal, 30, QDate(2024, 2, 3));
    auto page = openPage(A);
    // On a stored row: the amount typed and left for the description goes, the row is as stored,
    // nothing is asked.
    clickCell(*page, 0, "Exp");
    keys(QStringLiteral("99"));
    press(Qt::Key_Tab);
    ASSERT_TRUE(page->GridQuery->RowSet().Editing());
    press(Qt::Key_Escape);
    EXPECT_TRUE(fixture.ui.boxes.empty());
    EXPECT_EQ(cell(*page, 0, "Exp"), QStringLiteral("30.00"));
    EXPECT_FALSE(page->GridQuery->RowSet().Editing());
    EXPECT_EQ(storedLines(lunch), (std::vector<TLineRow>{{A, meal, 1, Raw(-30)}, {-1, meal, 1, Raw(30)}}));
    EXPECT_TRUE(page->isVisible());
    // A new row half typed: Esc leaves an empty entry row.
    press(Qt::Key_Down);
    ASSERT_TRUE(model(*page).Inserting());
    clickCell(*page, 1, "Description");
    keys(QStringLiteral("half"));
    press(Qt::Key_Escape);
    EXPECT_TRUE(model(*page).Inserting());
    EXPECT_EQ(cell(*page, model(*page).rowCount() - 1, "Description"), QString());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(transactions(), 1);
}

TEST_F(CashRegisterTest, DoubleClickingARowOpensItsDialog)
{
    const int deposit = newDeposit(QStringLiteral("定期一年"), QDate(2024, 1, 1), 12);
    const int lunch = datedIncExp(B, meal, 30, QDate(2024, 2, 3));
    TFixedLZDeposit stored;
    stored.SetOutAcct(B);
    stored.SetInAcct(deposit);
    stored.SetCurrency(1);
    stored.SetAmount(Money(500));
    stored.TransDate = DateToDateTime(QDate(2024, 2, 4));
    ASSERT_TRUE(stored.Save());
    // An exchange inside the account has no dialog.
    TCurrExchange inside;
    inside.SetAcct(B);
    inside.OutCurrency = 1;
    inside.InCurrency = 1;
    inside.SetOutAmount(Money(10));
    inside.InAmount = Money(10);
    inside.TransDate = DateToDateTime(QDate(2024, 2, 5));
    ASSERT_TRUE(inside.Save());
    auto page = openPage(B);

    // A row of a kind without a dialog says so and stays as it is; Esc then asks nothing.
    doubleClickCell(*page, 2, "CategoryID");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("这种交易不能在这里编辑。")});
    EXPECT_FALSE(page->GridQuery->RowSet().Editing());
    EXPECT_EQ(page->DBGrid->GridDelegate()->OpenEditor(), nullptr);
    fixture.ui.boxes.clear();
    press(Qt::Key_Escape);
    EXPECT_TRUE(fixture.ui.boxes.empty());
    EXPECT_TRUE(page->isVisible());

    // A deposit row opens in the deposit dialog.
    EXPECT_TRUE(editsInDialog<TLZCashDepDlgFm>(*page, 1, "CategoryID", QStringLiteral("500.00"), QStringLiteral("600")));
    EXPECT_EQ(storedLines(stored.ID), (std::vector<TLineRow>{{B, 0, 1, Raw(-600)}, {deposit, 0, 1, Raw(600)}}));

    // An expense row opens in the income and expense dialog; what is saved there is in the book.
    EXPECT_TRUE(editsInDialog<TIncExpDlgFm>(*page, 0, "Exp", QStringLiteral("30.00"), QStringLiteral("45")));
    EXPECT_EQ(storedLines(lunch), (std::vector<TLineRow>{{B, meal, 1, Raw(-45)}, {-1, meal, 1, Raw(45)}}));
}

namespace {

QStringList qtWarningTexts;
void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        qtWarningTexts << text;
}

} // namespace

// A double click on a saved row's 支出 cell as the user makes it: the first click opens the cell's
// editor, the second lands in it. The row's dialog opens once and alone: no cell editor opens
// behind it, also when the double-click time runs out while it shows, nor after it, and it saves the
// row at once. The same on the row the cursor rests on after a delete (the first click takes it into
// editing), and on the cell once more after its dialog: no editor is open there, so both clicks land
// on the cell, and the first one, on the picked cell, asks the view for an editor once the
// double-click time is over.
TEST_F(CashRegisterTest, ADoubleClickOnASavedRowOpensItsDialogAlone)
{
    struct Case
    {
        const char *name;
        bool afterDelete;
        int rounds; // the last one is looked at
    } cases[] = {{"a saved row", false, 1},
                 {"the row the cursor rests on after a delete", true, 1},
                 {"the cell once more after its dialog", false, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLbQuery().ExecSQL(QStringLiteral("delete from TBStatement"));
        TLbQuery().ExecSQL(QStringLiteral("delete from TBTransaction"));
        const int lunch = datedIncExp(B, meal, 30, QDate(2024, 2, 3));
        const int other = c.afterDelete ? datedIncExp(B, meal, 12, QDate(2024, 2, 4)) : 0;
        auto page = openPage(B);
        if (c.afterDelete) {
            clickCell(*page, 1, "Description");
            ASSERT_EQ(savedId(*page, 1), other);
            QTest::mouseClick(page->sbDelete, Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_EQ(page->DBGrid->currentIndex().row(), 0);
            ASSERT_EQ(page->DBGrid->GridDelegate()->OpenEditor(), nullptr);
        }
        ASSERT_EQ(savedId(*page, 0), lunch);
        const QModelIndex cellIndex = model(*page).index(0, page->GridColumnOf(QStringLiteral("Exp")));
        const QPoint at = page->DBGrid->visualRect(cellIndex).center();
        QWidget *viewport = page->DBGrid->viewport();
        clickCell(*page, 0, "Exp");
        for (int round = 1; round <= c.rounds; ++round) {
            SCOPED_TRACE(round);
            const QString typed = QString::number(44 + round);
            qtWarningTexts.clear();
            const QtMessageHandler former = qInstallMessageHandler(keepWarning);
            int opened = 0;
            bool editorBehind = false, framedBehind = false;
            QString shownDate;
            WhenShown<TIncExpDlgFm>([&](TIncExpDlgFm &dialog) {
                ++opened;
                // What the view would open once the double-click time is over, it opens while the dialog shows.
                QTest::qWait(QApplication::doubleClickInterval() + 100);
                editorBehind = page->DBGrid->GridDelegate()->OpenEditor() != nullptr;
                framedBehind = framedAsEdited(*page, 0);
                shownDate = dialog.edTransDate->date().toString(Qt::ISODate);
                retypeAmountAndSave(dialog, typed);
            });
            QPointer<QWidget> target = viewport->childAt(at) ? viewport->childAt(at) : viewport;
            const QPoint inTarget = target->mapFrom(viewport, at);
            QTest::mouseClick(target, Qt::LeftButton, {}, inTarget);
            QTest::mouseDClick(target, Qt::LeftButton, {}, inTarget);
            // The release goes to what is under the mouse now.
            if (target)
                QTest::mouseRelease(target, Qt::LeftButton, {}, inTarget);
            else
                QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
            const bool done = QTest::qWaitFor([&] { return opened == 1 && !QApplication::activeModalWidget(); }, 5000);
            // Nor does one open once the dialog has gone.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            qInstallMessageHandler(former);
            ASSERT_TRUE(done);
            EXPECT_EQ(opened, 1);
            EXPECT_FALSE(editorBehind);
            EXPECT_FALSE(framedBehind) << "the row stood framed for editing behind its dialog";
            EXPECT_EQ(page->DBGrid->GridDelegate()->OpenEditor(), nullptr);
            EXPECT_FALSE(framedAsEdited(*page, 0)) << "the row stood framed for editing after its dialog";
            EXPECT_EQ(shownDate, QStringLiteral("2024-02-03"));
            EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(qtWarningTexts.contains(QStringLiteral("edit: editing failed")))
                << qtWarningTexts.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(storedLines(lunch),
                      (std::vector<TLineRow>{{B, meal, 1, Raw(-(44 + round))}, {-1, meal, 1, Raw(44 + round)}}));
        }
    }
}

TEST_F(CashRegisterTest, ThePersonColumnIsShownThroughTheColumnChooserAndTakesAPerson)
{
    TFamilies father;
    father.Name = QStringLiteral("小明同学");
    ASSERT_TRUE(father.Save());
    auto page = openPage(A);
    const int person = page->GridColumnOf(QStringLiteral("PersonID"));
    ASSERT_FALSE(page->DBGrid->ColumnVisible(person));
    bool clicked = false;
    WhenShown<TCustColumnFm>([&clicked](TCustColumnFm &chooser) {
        QTreeWidget *list = chooser.DtlCustColumn;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QTreeWidgetItem *item = list->topLevelItem(r);
            if (item->text(0) != QStringLiteral("人 员"))
                continue;
            // The list lays its rows out at a turn of the event loop after it shows (a busy machine
            // may reach this step first): the click waits for the row to have its place.
            if (!QTest::qWaitFor([&] { return list->isVisible() && !list->visualItemRect(item).isEmpty(); }, 30000))
                break;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            clicked = true;
        }
        QTest::keyClick(&chooser, Qt::Key_Escape);
    });
    QHeaderView *header = page->DBGrid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::RightButton, {}, QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(clicked) << "the chooser showed its person row";
    ASSERT_TRUE(page->DBGrid->ColumnVisible(person));
    // The register is the active window again once the chooser has gone (on a busy machine that
    // comes some turns of the event loop later), so that the click below gives its cell the focus.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 30000));
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), 30000));

    // A row typed with its person: the person is in the book.
    clickCell(*page, newRow(*page), "TransDate");
    chooseInNextList(QStringLiteral("KFCY"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    keys(QStringLiteral("6"));
    press(Qt::Key_Tab);
    keys(QStringLiteral("n"));
    chooseInNextList(QStringLiteral("XMT"));
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    ASSERT_EQ(transactions(), 1) << boxTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(value(QStringLiteral("select PersonID as v from TBTransaction")), father.ID);
}

// What the grid holds when the print starts: at the print set-up, or at the box that says no printer
// is installed.
class RowsAtPrint final : public IUserInterface
{
public:
    explicit RowsAtPrint(std::function<void()> seen) : m_seen(std::move(seen)) { SetUserInterface(this); }
    ~RowsAtPrint() override { SetUserInterface(nullptr); }
    int messageBox(const QString &, const QString &, unsigned) override
    {
        m_seen();
        return IDOK;
    }
    int promptPassword(const QString &, QString &) override { return IDCANCEL; }
    void setBusy(bool) override {}

private:
    std::function<void()> m_seen;
};

TEST_F(CashRegisterTest, PrintingLeavesOutTheEmptyEntryRow)
{
    datedIncExp(A, meal, 30, QDate(2024, 2, 3));
    auto page = openPage(A);
    ASSERT_TRUE(model(*page).Inserting());
    QTemporaryDir dir;
    int printedRows = -1;
    const auto seen = [&] { printedRows = model(*page).rowCount(); };
    SetPrintSetup([&](QPrinter &printer) {
        seen();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("register.pdf")));
        return true;
    });
    {
        RowsAtPrint ui(seen);
        page->Print();
    }
    SetUserInterface(&fixture.ui);
    SetPrintSetup({});
    EXPECT_EQ(printedRows, 1);
    // The entry row waits again.
    EXPECT_TRUE(model(*page).Inserting());
    EXPECT_EQ(model(*page).rowCount(), 2);
}

} // namespace

// A register of 100,000 rows opens on its end with every total of the whole account, goes to its
// first row by Ctrl+Home, and after an edit of a row in its middle every running balance and total
// is the book's.
TEST_F(CashRegisterTest, ALargeRegisterOpensOnItsEndAndKeepsEveryBalanceThroughAnEditInItsMiddle)
{
    const int count = fillLargeAccount(A, 100000);
    ASSERT_EQ(count, 100000);
    auto page = openPage(A);
    EXPECT_LT(page->GridQuery->RecordCount(), count) << "the rows on screen first";
    expectBalancesOfTheBook(*page, A);

    // The window answers while the earlier rows come: a timer of its event loop goes off between
    // the steps of the read, and sees the grid grow by each.
    std::set<int> rowsAtBeats;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { rowsAtBeats.insert(model(*page).rowCount()); });
    beat.start(0);
    page->DBGrid->setFocus();
    QTest::keyClick(page->DBGrid, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_TRUE(waitForFirstRow(*page));
    beat.stop();
    rowsAtBeats.erase(model(*page).rowCount());
    EXPECT_GT(rowsAtBeats.size(), 2u);
    EXPECT_EQ(cell(*page, 0, "TransDate"), QStringLiteral("2000-01-01"));
    EXPECT_EQ(cell(*page, 0, "Bala"), QStringLiteral("10.00"));
    ASSERT_EQ(page->GridQuery->RecordCount(), count);
    expectBalancesOfTheBook(*page, A);

    const int middle = count / 2;
    const int trans = savedId(*page, middle);
    fixture.ui.boxAnswers = {IDYES};
    typeAmount(*page, middle, amountField(*page, middle), QStringLiteral("12345.67"));
    press(Qt::Key_Down);
    ASSERT_EQ(std::abs(value(QStringLiteral("select Sum1 as v from TBTransaction where ID = ?"), {trans})), Raw(12345.67));
    expectBalancesOfTheBook(*page, A);
}

// A large register holds the rows a screen of it shows and half a screen more, however many the
// account has; scrolled up with the mouse wheel, it reads the earlier rows before the first row read
// comes into view, the rows on screen staying where they were, each with the book's running balance.
TEST_F(CashRegisterTest, ALargeRegisterHoldsAScreenOfRowsAndReadsTheEarlierOnesAsTheUserScrollsUp)
{
    const int count = fillLargeAccount(A, 20000);
    auto page = openPage(A);
    TLBEditGrid &grid = *page->DBGrid;
    const int rowHeight = grid.verticalHeader()->defaultSectionSize();
    const int screenRows = page->screen()->availableGeometry().height() / rowHeight + 1;
    const int opened = page->GridQuery->RecordCount();
    EXPECT_GT(opened, grid.viewport()->height() / rowHeight);
    EXPECT_LE(opened, 2 * screenRows) << "a screen of rows, not the account's";
    // The rows of the account before the row at the top of the grid, as the book orders them.
    const auto rowsBeforeTop = [&] {
        const int row = grid.rowAt(0);
        return int(value(QStringLiteral("select count(*) as v from TBTransaction where AcctNo1 = ? and"
                                        " (TDate < ? or (TDate = ? and ID < ?))"),
                         {A, cell(*page, row, "TransDate"), cell(*page, row, "TransDate"), savedId(*page, row)}));
    };
    const auto wheelUp = [&] {
        const QPointF at(grid.viewport()->width() / 2.0, grid.viewport()->height() / 2.0);
        QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &wheel);
        QApplication::processEvents();
    };
    int before = rowsBeforeTop();
    EXPECT_GT(before, count - opened);
    for (int turns = 0; turns < 4 * screenRows && page->GridQuery->RecordCount() <= opened; ++turns) {
        wheelUp();
        const int now = rowsBeforeTop();
        EXPECT_LT(now, before);
        EXPECT_GE(now, before - screenRows) << "a turn of the wheel moves by a few rows";
        EXPECT_GT(grid.rowAt(0), 0) << "rows are read before the first one read comes into view";
        before = now;
    }
    EXPECT_GT(page->GridQuery->RecordCount(), opened) << "the earlier rows came";
    EXPECT_EQ(rowsBeforeTop(), before) << "the rows on screen stay where they were";
    expectBalancesOfTheBook(*page, A);
}

// A split into an income and an expense is one row of the register with two lines of the account:
// the row's amount is the two lines together, and so is what it adds to the footers and to the
// running balances, whether it is among the rows the register opens on or among those not read yet.
TEST_F(CashRegisterTest, ASplitWithTwoLinesOfTheAccountCountsInTheFootersAsItsRowShowsIt)
{
    const int count = fillLargeAccount(A, 100000);
    const QDate lastDay = QDate::fromString(
        QString::number(value(QStringLiteral("select cast(replace(max(TDate), '-', '') as integer) as v from TBTransaction"))),
        QStringLiteral("yyyyMMdd"));
    ASSERT_TRUE(lastDay.isValid());
    split(A, QDate(2000, 3, 1), 100, 30);
    const int late = split(A, lastDay, 20, 50);
    LoadAcctObjBalance();
    auto page = openPage(A);
    ASSERT_LT(page->GridQuery->RecordCount(), count) << "the early split is not read yet";
    int lateRow = -1;
    for (int row = 0; row < newRow(*page); ++row)
        if (savedId(*page, row) == late)
            lateRow = row;
    ASSERT_GE(lateRow, 0);
    EXPECT_EQ(cell(*page, lateRow, "Exp"), QStringLiteral("30.00"));
    EXPECT_EQ(raw(*page, lateRow, "Inc"), 0);
    expectBalancesOfTheBook(*page, A);

    page->DBGrid->setFocus();
    QTest::keyClick(page->DBGrid, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_TRUE(waitForFirstRow(*page));
    ASSERT_EQ(page->GridQuery->RecordCount(), count + 2);
    expectBalancesOfTheBook(*page, A);
}

// After the program's next start a large register takes its totals from the sums the book's opening
// read beside the balances (a split of lines of both signs counting as its row shows it), and keeps
// every balance and total the book's through an edit; while those sums are still being read, a page
// not shown yet waits a moment for them and then sums its own.
TEST_F(CashRegisterTest, ALargeRegisterAfterARestartTakesItsTotalsFromTheOpeningOrSumsItsOwn)
{
    fillLargeAccount(A, 30000);
    split(A, QDate(2000, 3, 1), 100, 30);
    split(A, QDate(2001, 6, 1), 20, 50);
    LoadAcctObjBalance();
    reopenBook();
    {
        auto page = openPage(A);
        EXPECT_LT(page->GridQuery->RecordCount(), 30000) << "the rows on screen first";
        expectBalancesOfTheBook(*page, A);
        const int last = newRow(*page) - 1;
        const char *field = amountField(*page, last);
        fixture.ui.boxAnswers = {IDYES};
        typeAmount(*page, last, field, QStringLiteral("777.77"));
        press(Qt::Key_Up);
        EXPECT_EQ(raw(*page, last, field), Raw(777.77));
        expectBalancesOfTheBook(*page, A);
    }

    std::vector<std::function<void()>> keptBack;
    SetFooterReadRunner([&](std::function<void()> begin) { keptBack.push_back(std::move(begin)); });
    const auto restore = qScopeGuard([] { SetFooterReadRunner({}); });
    reopenBook();
    ASSERT_NE(AcctObjBalance(), nullptr); // the balances in place, the footers' read kept back
    ASSERT_EQ(keptBack.size(), 1u);
    auto page = std::make_unique<TCashRegisterFm>();
    page->PageId = A;
    page->resize(900, 500);
    page->RefreshData();
    EXPECT_FALSE(page->IsReadyToShow()) << "waiting for the sums being read";
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->IsReadyToShow(); }, LargeReadWait));
    expectBalancesOfTheBook(*page, A);
}

// On a register whose earlier rows are not read yet, a sort by an amount takes in every row of the
// account and orders them as the book's own "order by" does, rows of one amount by date and entry,
// every running balance the book's; a row deleted before the sort stays away and one deleted in the
// sorted view leaves the others in their order; the category sorts too. A search finds a row not
// read yet.
TEST_F(CashRegisterTest, ALargeRegisterSortsByAmountAndFindsRowsNotReadYet)
{
    const int count = fillLargeAccount(A, 100000);
    {
        auto page = openPage(A);
        ASSERT_LT(page->GridQuery->RecordCount(), count);
        deleteRow(*page, newRow(*page) - 3);

        clickHeader(*page, "Inc");
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->DBGrid->SortColumn() == page->GridColumnOf(QStringLiteral("Inc")); },
                                    LargeReadWait));
        ASSERT_EQ(page->GridQuery->RecordCount(), count - 1);
        // The expenses (no income) first, then the incomes from the least to the most.
        const char *byIncome = "case when Sum1 > 0 then Sum1 end";
        expectOrder(*page, QStringLiteral("%1, TDate, ID").arg(QLatin1String(byIncome)));
        const int rows = count - 1;
        const int incomes = int(value(QStringLiteral("select count(*) as v from TBTransaction where TransType = 1")));
        EXPECT_EQ(raw(*page, rows - incomes - 1, "Inc"), 0);
        EXPECT_EQ(raw(*page, rows - incomes, "Inc"), Raw(10));
        EXPECT_EQ(raw(*page, rows - 1, "Inc"), Raw(970)) << "97 times 10.00";
        EXPECT_TRUE(model(*page).IsEntryRow(rows)) << "the entry row stays last";
        expectBalancesOfTheBook(*page, A);

        clickHeader(*page, "Inc");
        EXPECT_EQ(page->DBGrid->SortOrder(), Qt::DescendingOrder);
        EXPECT_EQ(page->DBGrid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        const QString descending = QStringLiteral("%1 desc, TDate, ID").arg(QLatin1String(byIncome));
        expectOrder(*page, descending);

        // The row below the deleted one takes its place, the cursor on it.
        const int next = savedId(*page, 6);
        deleteRow(*page, 5);
        expectOrder(*page, descending);
        EXPECT_EQ(savedId(*page, page->DBGrid->currentIndex().row()), next);
        EXPECT_EQ(page->DBGrid->SortColumn(), page->GridColumnOf(QStringLiteral("Inc")));
        expectBalancesOfTheBook(*page, A);

        // 餐饮 before 稿费收入: their first characters are B2CD and B8E5 in GBK.
        clickHeader(*page, "CategoryID");
        expectOrder(*page, QStringLiteral("CategoryID <> %1, TDate, ID").arg(meal));
        deleteRow(*page, 0);
        expectOrder(*page, QStringLiteral("CategoryID <> %1, TDate, ID").arg(meal));
    }
    {
        auto page = openPage(A);
        ASSERT_LT(page->GridQuery->RecordCount(), count);
        page->sbSearch->click();
        ASSERT_TRUE(QTest::qWaitFor([] { return FindDialog() != nullptr; }, LargeReadWait));
        TFindDlgFM *find = FindDialog();
        find->ComboBox1->setCurrentIndex(find->ComboBox1->findText(QStringLiteral("说 明")));
        find->ChooseColumn();
        find->RzButton1->click(); // 重新开始: from the first row
        find->Edit1->clear();
        QTest::keyClicks(find->Edit1, QStringLiteral("r7"));
        find->RzButtonOk->click();
        const int wanted = int(value(QStringLiteral("select ID as v from TBTransaction where Description = 'r7'")));
        EXPECT_EQ(page->GridQuery->FieldByName(QStringLiteral("ID"))->AsInteger(), wanted);
        EXPECT_EQ(cell(*page, page->DBGrid->currentIndex().row(), "Description"), QStringLiteral("r7"));
        CloseFindDialog();
    }
}

// One refresh shows one moment of the book: a save of another program between the read of the rows
// and that of their balances and totals waits for the refresh to end, and the rows, the totals and
// the balance agree before it and after it.
TEST_F(CashRegisterTest, ARefreshShowsOneMomentThoughAnotherProgramSavesBetweenItsReads)
{
    const int lunch = datedIncExp(A, meal, 42, QDate(2024, 2, 3));
    datedIncExp(A, fees, 100, QDate(2024, 2, 1));
    auto page = openPage(A);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(SharedConnection()->GetDBFile().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const auto run = [other](const char *sql) { return sqlite3_exec(other, sql, nullptr, nullptr, nullptr); };
    // The other program books a copy of the lunch, dated within the rows, in one transaction.
    const QByteArray copy = QStringLiteral(
        "BEGIN IMMEDIATE;"
        "insert into TBTransaction (TransType, Price, PersonID, Description, FIID, Commission, TotalFee, TDate, UpdateTime,"
        " CategoryID, AcctNo1, AcctNo2, Sum1, Sum2, AssetID1, AssetID2) select TransType, Price, PersonID, 'other',"
        " FIID, Commission, TotalFee, '2024-02-02', UpdateTime, CategoryID, AcctNo1, AcctNo2, Sum1, Sum2, AssetID1,"
        " AssetID2 from TBTransaction where ID = %1;"
        "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate)"
        " select last_insert_rowid(), AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, '2024-02-02'"
        " from TBStatement where TransID = %1;")
                                 .arg(lunch)
                                 .toUtf8();
    // The book as it stands before the other program's save.
    const BookBalances before = bookBalances(A);
    int committed = -1;
    page->AfterRowsRead = [&] {
        ASSERT_EQ(run(copy.constData()), SQLITE_OK);
        committed = run("COMMIT");
    };
    page->RefreshData();
    page->AfterRowsRead = {};
    EXPECT_NE(committed, SQLITE_OK) << "the other program's save came between the reads";
    EXPECT_EQ(model(*page).rowCount(), 3);
    expectBalances(*page, before);

    // Once the refresh is over the save goes in; the next refresh shows it, and still one moment.
    ASSERT_EQ(run("COMMIT"), SQLITE_OK);
    sqlite3_close(other);
    page->RefreshData();
    EXPECT_EQ(model(*page).rowCount(), 4);
    EXPECT_EQ(cell(*page, 1, "Description"), QStringLiteral("other"));
    expectBalancesOfTheBook(*page, A);
}

// What waits for every row of a large register is dropped with the read when the page is refreshed,
// closed or gone before the read ends: the print asked for never starts, and a refreshed page reads
// no more. A print the read runs to its end prints every row.
TEST_F(CashRegisterTest, APrintWaitingForEveryRowIsDroppedWhenThePageIsRefreshedClosedOrGone)
{
    const int count = fillLargeAccount(A, 100000);
    int printed = 0, printedRows = 0;
    std::unique_ptr<TCashRegisterFm> page;
    const auto seen = [&] {
        ++printed;
        printedRows = page ? model(*page).rowCount() : -1;
    };
    SetPrintSetup([&](QPrinter &) {
        seen();
        return false;
    });
    RowsAtPrint ui(seen);
    // The event loop turned until another page of the account has read every row for its search.
    const auto anotherPageReadsEveryRow = [&] {
        auto other = openPage(A);
        other->sbSearch->click();
        ASSERT_TRUE(QTest::qWaitFor([] { return FindDialog() != nullptr; }, LargeReadWait));
        CloseFindDialog();
    };
    struct End {
        const char *name;
        std::function<void()> end;
    };
    const End ends[] = {
        {"refreshed", [&] { page->RefreshData(); }},
        {"closed", [&] {
             // The page deletes itself once closed.
             page->sbClose->click();
             static_cast<void>(page.release());
         }},
        {"gone", [&] { page.reset(); }},
    };
    for (const End &end : ends) {
        page = openPage(A);
        page->Print();
        ASSERT_LT(model(*page).rowCount(), count) << end.name << ": the print waits for the earlier rows";
        end.end();
        const int held = page ? page->GridQuery->RecordCount() : 0;
        anotherPageReadsEveryRow();
        EXPECT_EQ(printed, 0) << end.name;
        if (page) {
            EXPECT_EQ(page->GridQuery->RecordCount(), held) << end.name;
        }
    }
    page = openPage(A);
    page->Print();
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed == 1; }, LargeReadWait));
    EXPECT_EQ(printedRows, count) << "every row, without the entry row";
    SetPrintSetup({});
    SetUserInterface(&fixture.ui);
}

// A row saved while every row is being read comes into the grid once, though its date puts it
// before the rows read: what waited for the rows (a print) sees each transaction once, with every
// running balance and total the book's.
TEST_F(CashRegisterTest, ARowSavedWhileEveryRowIsReadComesOnce)
{
    fillLargeAccount(A, 100000);
    auto page = openPage(A);
    // An income dated on the account's second day, typed up to its last cell.
    keys(QStringLiteral("2000-01-02"));
    chooseInNextList(QStringLiteral("GFSR"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    keys(QStringLiteral("10"));
    press(Qt::Key_Tab);
    keys(QStringLiteral("zaoqi"));
    int printed = 0, saved = 0;
    const auto seen = [&] {
        ++printed;
        const TRowSet &rows = page->GridQuery->RowSet();
        int shown = 0;
        for (int record = 0; record < rows.RecordCount(); ++record)
            shown += rows.Value(record, rows.IndexOf(QStringLiteral("ID"))).toInt() == saved ? 1 : 0;
        EXPECT_EQ(shown, 1);
        expectBalancesOfTheBook(*page, A);
    };
    SetPrintSetup([&](QPrinter &) {
        seen();
        return false;
    });
    {
        RowsAtPrint ui(seen);
        page->Print();
        ASSERT_TRUE(page->ReadingAllRows());
        // Enter saves the row before the event loop turns again: while the read runs.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        saved = int(value(QStringLiteral("select ID as v from TBTransaction where Description = 'zaoqi'")));
        ASSERT_GT(saved, 0);
        // The read over: run to its end, or dropped.
        ASSERT_TRUE(QTest::qWaitFor([&] { return printed > 0 || !page->ReadingAllRows(); }, LargeReadWait));
        EXPECT_EQ(printed, 1) << "the print asked for before the save";
    }
    SetPrintSetup({});
    SetUserInterface(&fixture.ui);
}

// The first row of a large register changed in its dialog is found again after the refresh the save
// brings, though the refresh opens the register on its end: the earlier rows are read for it, and
// the row is selected as a whole with the book's running balances.
TEST_F(CashRegisterTest, ARowChangedInItsDialogIsFoundAgainAmongTheRowsNotReadYet)
{
    fillLargeAccount(A, 100000);
    auto page = openPage(A);
    page->DBGrid->setFocus();
    QTest::keyClick(page->DBGrid, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_TRUE(waitForFirstRow(*page));
    const int first = savedId(*page, 0);
    ASSERT_TRUE(editsInDialog<TIncExpDlgFm>(*page, 0, "Inc", QStringLiteral("10.00"), QStringLiteral("11")));
    ASSERT_EQ(value(QStringLiteral("select Sum1 as v from TBTransaction where ID = ?"), {first}), Raw(11));

    // The refresh the main window sends after a save.
    SendMessage(page.get(), CM_REFRESHDATA);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->ReadingAllRows(); }, LargeReadWait));
    ASSERT_EQ(page->DBGrid->currentIndex().row(), 0);
    EXPECT_EQ(savedId(*page, 0), first);
    EXPECT_EQ(cell(*page, 0, "Bala"), QStringLiteral("11.00"));
    EXPECT_TRUE(page->DBGrid->RowSelect());
    expectBalancesOfTheBook(*page, A);
}

// A large register filled while hidden (as the window fills a page before it shows it) reads its
// account's totals in turns of the event loop: the window's timers run between them, and the page
// says it may be shown only once every total and running balance is the book's. A save between two
// turns makes the page read the register again, with the saved row; a page shown before its totals
// are in reads the rest of them at once.
TEST_F(CashRegisterTest, ALargeRegisterFilledHiddenReadsItsTotalsInTurnsAndIsReadyOnlyWithThem)
{
    fillLargeAccount(A, 100000);
    const auto turn = std::exchange(TDealFm::TotalsTurn, std::chrono::microseconds(0));
    const auto restoreTurn = qScopeGuard([turn] { TDealFm::TotalsTurn = turn; });
    auto page = std::make_unique<TCashRegisterFm>();
    page->PageId = A;
    page->resize(900, 500);
    int ready = 0, beats = 0;
    QObject::connect(page.get(), &TChildForm::ReadyToShow, [&] { ++ready; });
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++beats; });
    beat.start(0);

    page->RefreshData();
    EXPECT_FALSE(page->IsReadyToShow());
    // Between the turns the book holds the moment the rows were read in: another program's save
    // waits for the totals, and goes in once they are read.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(SharedConnection()->GetDBFile().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const auto closeOther = qScopeGuard([&other] { sqlite3_close(other); });
    const char *otherSave = "update TBTransaction set Description = 'other' where ID = (select min(ID) from TBTransaction)";
    EXPECT_EQ(sqlite3_exec(other, otherSave, nullptr, nullptr, nullptr), SQLITE_BUSY);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready == 1; }, LargeReadWait));
    EXPECT_TRUE(page->IsReadyToShow());
    EXPECT_GT(beats, 2) << "the window answered between the turns";
    expectBalancesOfTheBook(*page, A);
    EXPECT_EQ(sqlite3_exec(other, otherSave, nullptr, nullptr, nullptr), SQLITE_OK);

    page->RefreshData();
    ASSERT_FALSE(page->IsReadyToShow());
    const int saved = datedIncExp(A, fees, 7, QDate(2014, 1, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready == 2; }, LargeReadWait));
    const int last = page->GridQuery->RecordCount() - 2; // the entry row waits after the last
    EXPECT_EQ(savedId(*page, last), saved);
    expectBalancesOfTheBook(*page, A);

    page->RefreshData();
    ASSERT_FALSE(page->IsReadyToShow());
    page->show();
    EXPECT_TRUE(page->IsReadyToShow());
    expectBalancesOfTheBook(*page, A);
}
