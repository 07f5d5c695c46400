// The cash register on a small book: rows typed into the grid's cells become income and expense
// transactions with their lines, transfers are listed read-only, the running balance and the footer
// follow, the amount cells take what the user types as the register's rules say, edits keep what the
// grid does not show, and rows are copied, pasted and exported.

#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "WorkbookReader.h"
#include "controls/LBBrowseGrid.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/RowSetModel.h"
#include "entry/registers/CashRegisterFm.h"
#include "entry/registers/DealExport.h"
#include "entry/registers/DealRecordCommands.h"
#include "model/CashBook.h"
#include "model/ClipBoardRecord.h"
#include "model/IncExp.h"
#include "model/Xfer.h"
#include "store/BaseQuery.h"
#include "store/MessageBox.h"
#include "store/RowSet.h"

namespace {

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
    static bool put(TCashRegisterFm &page, int row, const char *field, const QVariant &value)
    {
        return model(page).setData(model(page).index(row, page.GridColumnOf(QLatin1String(field))), value);
    }
    // Opens the cell editor of a cell as a click into it does.
    template <typename Editor>
    static Editor *enter(TCashRegisterFm &page, int row, const char *field)
    {
        page.DBGrid->setCurrentIndex(model(page).index(row, page.GridColumnOf(QLatin1String(field))));
        QApplication::processEvents();
        page.DBGrid->ShowCellEditor();
        if (!page.DBGrid->GridDelegate()->OpenEditor())
            ADD_FAILURE() << "no editor; focus " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
                          ;
        return qobject_cast<Editor *>(page.DBGrid->GridDelegate()->OpenEditor());
    }
    // Types a text into an amount cell and leaves it with Enter.
    static void typeAmount(TCashRegisterFm &page, int row, const char *field, const QString &text)
    {
        auto *edit = enter<TLBCalcuEdit>(page, row, field);
        ASSERT_NE(edit, nullptr) << field;
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Picks a category in the category cell and leaves it with Tab.
    static void pickCategory(TCashRegisterFm &page, int row, int category)
    {
        // A new row's category cell drops its list as it is entered: the key is set on the edit
        // instead, the list kept closed.
        const auto popupEvent = page.DBGrid->OnPopupCellSelBoxEvent;
        page.DBGrid->OnPopupCellSelBoxEvent = [](int, bool &canPopup) { canPopup = false; };
        auto *list = enter<TLBDropDownList>(page, row, "CategoryID");
        page.DBGrid->OnPopupCellSelBoxEvent = popupEvent;
        ASSERT_NE(list, nullptr);
        list->SetKey(category);
        QTest::keyClick(list, Qt::Key_Tab);
        QApplication::processEvents();
    }
    static QString focusedField(TCashRegisterFm &page)
    {
        return page.DBGrid->GridColumn(page.DBGrid->currentIndex().column()).FieldName;
    }
    int savedId(TCashRegisterFm &page, int row) const
    {
        return int(raw(page, row, "ID"));
    }

    int A = 0, B = 0, salary = 0, meal = 0;
};

TEST_F(CashRegisterTest, IncomeAndExpenseTypedIntoTheGridAreInTheBookBesideATransfer)
{
    datedIncExp(A, salary, 200, QDate(2024, 1, 2));
    const int xfer = datedTransfer(B, A, 500, QDate(2024, 1, 10));
    auto page = openPage(A);
    ASSERT_EQ(model(*page).rowCount(), 3); // two stored rows and the new one

    // The transfer is a read-only row with the counter account's name and its kind.
    EXPECT_EQ(savedId(*page, 1), xfer);
    EXPECT_TRUE(cell(*page, 1, "CategoryID").startsWith(QStringLiteral("工资卡|")));
    EXPECT_EQ(cell(*page, 1, "Inc"), QStringLiteral("500.00"));
    EXPECT_EQ(page->RowKind(1), 4);
    page->CancelRecord();
    page->GridQuery->RowSet().SetRecNo(2);
    EXPECT_FALSE(page->CanEditRow());
    page->AppendRecord();

    // An income: the category, then Tab lands on the income cell.
    int row = newRow(*page);
    ASSERT_TRUE(put(*page, row, "TransDate", QStringLiteral("2024-02-01")));
    pickCategory(*page, row, salary);
    EXPECT_EQ(focusedField(*page), QStringLiteral("Inc"));
    typeAmount(*page, row, "Inc", QStringLiteral("1,234.5"));
    ASSERT_TRUE(page->PostRecord());
    const int income = savedId(*page, row);
    EXPECT_EQ(storedLines(income), (std::vector<TLineRow>{{A, salary, 1, Raw(1234.5)}, {-1, salary, 1, Raw(-1234.5)}}));

    // An expense: Tab from its category skips the income cell.
    page->AppendRecord();
    row = newRow(*page);
    EXPECT_EQ(cell(*page, row, "TransDate"), QStringLiteral("2024-02-01"));
    pickCategory(*page, row, meal);
    EXPECT_EQ(focusedField(*page), QStringLiteral("Exp"));
    typeAmount(*page, row, "Exp", QStringLiteral("34.5"));
    ASSERT_TRUE(put(*page, row, "Description", QStringLiteral("午饭")));
    ASSERT_TRUE(page->PostRecord());
    const int expense = savedId(*page, row);
    EXPECT_EQ(storedLines(expense), (std::vector<TLineRow>{{A, meal, 1, Raw(-34.5)}, {-1, meal, 1, Raw(34.5)}}));
    EXPECT_EQ(cell(*page, row, "CategoryID"), QStringLiteral("餐饮"));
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

TEST_F(CashRegisterTest, TheAmountCellsTakeNumbersOnlyAndHoldOneAmount)
{
    auto page = openPage(A);
    const int row = newRow(*page);
    pickCategory(*page, row, meal);

    struct Step {
        const char *field;
        QString text;
        qint64 inc, exp;
    } steps[] = {
        {"Inc", QStringLiteral("-25"), 0, Raw(25)},    // a negative income is an expense
        {"Inc", QStringLiteral("40"), Raw(40), 0},     // typing an income clears the expense
        {"Inc", QString(), Raw(40), 0},                // clearing the text keeps the amount
        {"Inc", QStringLiteral("abc"), Raw(40), 0},    // a text that is no number changes nothing
        {"Exp", QStringLiteral("7.5"), 0, Raw(7.5)},   // and the other way round
        {"Exp", QStringLiteral("0"), 0, 0},            // typing 0 does clear it
    };
    for (const Step &step : steps) {
        typeAmount(*page, row, step.field, step.text);
        EXPECT_EQ(raw(*page, row, "Inc"), step.inc) << step.field << " " << step.text.toStdString();
        EXPECT_EQ(raw(*page, row, "Exp"), step.exp) << step.field << " " << step.text.toStdString();
    }
}

TEST_F(CashRegisterTest, TheColumnOfTheAmountAndTheKindOfTheCategoryGiveTheSign)
{
    struct Case {
        int category;
        const char *field;
        qint64 accountLine;
        int kind;
    };
    const Case cases[] = {
        {salary, "Inc", Raw(100), 1},
        {meal, "Exp", Raw(-100), 2},
        {salary, "Exp", Raw(-100), 1}, // a negative income: the account still goes down
        {meal, "Inc", Raw(100), 2},    // a negative expense
    };
    for (const Case &c : cases) {
        auto page = openPage(A);
        const int row = newRow(*page);
        ASSERT_TRUE(put(*page, row, "CategoryID", c.category));
        ASSERT_TRUE(put(*page, row, c.field, QStringLiteral("100")));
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

TEST_F(CashRegisterTest, RowsWithoutCategoryOrWithTwoAmountsAreRefused)
{
    const QString message = QStringLiteral("请输入收支项目和正确的收支金额！");
    auto page = openPage(A);
    int row = newRow(*page);
    ASSERT_TRUE(put(*page, row, "Exp", QStringLiteral("12")));
    fixture.ui.boxes.clear();
    EXPECT_FALSE(page->PostRecord());
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, message);

    // Both amounts, set in the row set as no typing can.
    ASSERT_TRUE(put(*page, row, "CategoryID", meal));
    TRowSet &rows = page->GridQuery->RowSet();
    rows.SetValue(rows.IndexOf(QStringLiteral("Inc")), qint64(Raw(3)));
    fixture.ui.boxes.clear();
    EXPECT_FALSE(page->PostRecord());
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, message);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction")), 0);

    // A category with both amounts 0 is kept with the amount 0.
    rows.SetValue(rows.IndexOf(QStringLiteral("Inc")), qint64(0));
    rows.SetValue(rows.IndexOf(QStringLiteral("Exp")), qint64(0));
    EXPECT_TRUE(page->PostRecord());
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction")), 1);
    EXPECT_EQ(cell(*page, row, "Exp"), QStringLiteral("0.00"));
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
    page->CancelRecord();
    ASSERT_TRUE(put(*page, 0, "Description", QStringLiteral("改过")));
    ASSERT_TRUE(put(*page, 0, "Exp", QStringLiteral("25")));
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
    cash->CancelRecord();
    cash->GridQuery->RowSet().SetRecNo(1);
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
    cash->GridQuery->RowSet().SetRecNo(2);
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
    page->RzTabControl->setCurrentIndex(TDealFm::TabOverview);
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

} // namespace
