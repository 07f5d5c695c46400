// The list pages in the real main window: the navigation bar's "收支分类", "人员机构设置" and
// "货币与汇率" open them on a new book and an edit made there reaches the book; and "新增" of a
// transaction dialog's person list opens the person dialog and the list selects the new person.
#include "MainWindowTestSupport.h"

#include <QComboBox>
#include <QRadioButton>

#include "controls/LBCalcuEdit.h"
#include "controls/ViewBarList.h"
#include "entry/EntryScreens.h"
#include "entry/dialogs/IncExpDlg.h"
#include "entry/registers/CashRegisterFm.h"
#include "controls/LBBrowseGrid.h"
#include "model/BussAccountUT.h"
#include "entry/lists/CategoryList.h"
#include "entry/lists/CurrList.h"
#include "entry/lists/CurrUDG.h"
#include "entry/lists/EditCategory.h"
#include "entry/lists/PersonList.h"
#include "entry/lists/PersonUDG.h"
#include "model/PriceMemory.h"
#include "model/Reminder.h"
#include "controls/fqDatetimePicker.h"
#include "shell/MainCtrl.h"
#include "shell/MainFormTestSupport.h"

namespace {

using ListsFlowTest = MainWindowBook;

// Goes through three list pages in one window. Each is opened from the navigation bar, changed
// through the dialog its button opens, and then checked in the database as well as on the page,
// since either could be right without the other.
TEST_F(ListsFlowTest, TheNavigationBarOpensEachListAndItsEditsReachTheBook)
{
    auto *categories = openFromBar<TCategoryListFm>(QStringLiteral("收支分类"));
    ASSERT_NE(categories, nullptr);
    EXPECT_TRUE(categories->isVisible());
    EXPECT_GT(categories->LBBGCategory->topLevelItemCount(), 0) << "the page lists the new book's categories";
    // The step runs inside the press, while the editor is open, and ends with OK. The press
    // returns false when no editor came up, which stops the test before it looks for the row.
    ASSERT_TRUE(ListsBook::pressWithDialog<TEditCategoryFm>(categories->sbAddCategory, [](TEditCategoryFm &editor) {
        WizardBook::type(editor.RzEditName, QStringLiteral("宠物"));
        WizardBook::click(editor.RdExpense);
        WizardBook::click(editor.BtnOk);
    }));
    // CType 2 is an expense, the kind chosen with the radio button.
    EXPECT_EQ(WizardBook::value(QStringLiteral("select CType as v from TBCategory where CName='宠物' and ID1=0")), 2);
    // The page's current category must have a node in the tree, so the tree was brought up to date
    // with the addition.
    EXPECT_NE(categories->ItemOf(categories->CurrentId()), nullptr);

    auto *persons = openFromBar<TPersonListFm>(QStringLiteral("人员机构设置"));
    ASSERT_NE(persons, nullptr);
    EXPECT_TRUE(persons->isVisible());
    ASSERT_TRUE(ListsBook::pressWithDialog<TPersonDlg>(persons->sbAdd, [](TPersonDlg &dialog) {
        WizardBook::type(dialog.edName, QStringLiteral("妈妈"));
        WizardBook::click(dialog.btnSaveExit);
    }));
    const int mother = int(WizardBook::value(QStringLiteral("select ID as v from TBPerson where Name='妈妈' and Type=0")));
    EXPECT_GT(mother, 0);
    // gridRow gives -1 for a key the grid does not show, so 0 or more means that the new person is
    // listed.
    EXPECT_GE(ListsBook::gridRow(persons->DBGRID, QStringLiteral("ID"), mother), 0);

    auto *currencies = openFromBar<TCurrListFm>(QStringLiteral("货币与汇率"));
    ASSERT_NE(currencies, nullptr);
    EXPECT_TRUE(currencies->isVisible());
    // The row is clicked first because the edit button works on the current row.
    ListsBook::clickGridRow(currencies->DBGRID, QStringLiteral("TransObjID"), 2);
    ASSERT_TRUE(ListsBook::pressWithDialog<TCurrDlg>(currencies->btnEdit, [](TCurrDlg &dialog) {
        dialog.edRate->setFocus();
        // The old rate is selected whole, so that the typed one replaces it and is not inserted
        // into it.
        dialog.edRate->selectAll();
        QTest::keyClicks(dialog.edRate, QStringLiteral("7.1"));
        WizardBook::click(dialog.btnSaveExit);
    }));
    // The rate is stored as a whole number with four decimals: 7.1 * 10000 = 71000.
    EXPECT_EQ(WizardBook::value(QStringLiteral("select RMBPrice as v from TBCurrency where TransObjID=2")), 71000);
    // A dollar is now worth 7.1 in the base currency.
    ASSERT_NE(PriceMemory(), nullptr);
    // The prices held in memory must follow the edit too, without the book being loaded again.
    EXPECT_DOUBLE_EQ(double(PriceMemory()->GetPrice(2, 1)), 7.1);
    // The grid shows the rate with all four decimals, so 7.1 reads 7.1000.
    const QStringList rates = ListsBook::gridColumn(currencies->DBGRID, 3);
    EXPECT_EQ(rates[ListsBook::gridRow(currencies->DBGRID, QStringLiteral("TransObjID"), 2)], QStringLiteral("7.1000"));
}

// Drops the list, presses its "新增" and runs the step on the editor that opens; false when none did.
template <typename Editor>
bool addNewThrough(TLBDropDownList *list, std::function<void(Editor &)> step)
{
    bool opened = false;
    // Both hooks are set before the click that starts the chain: the click drops the list, the
    // first hook presses the popup's button, and that opens the editor for the second hook. A
    // failed ASSERT in the first leaves only that lambda; the editor then stays closed and the
    // caller gets false.
    WhenShown<TDropFM>([](TDropFM &popup) {
        ASSERT_TRUE(popup.AddNewButton()->isVisible());
        QTest::mouseClick(popup.AddNewButton(), Qt::LeftButton);
    });
    // The step is held by copy, but the flag by reference, so the editor has to be dealt with
    // before this function returns.
    WizardBook::whenModal<Editor>([&opened, step](Editor &editor) {
        opened = true;
        step(editor);
    });
    QTest::mouseClick(list->DropButton(), Qt::LeftButton);
    QApplication::processEvents();
    return opened;
}

TEST_F(ListsFlowTest, AddNewInATransactionDialogsListsAddsAndSelectsWhatWasAdded)
{
    // Shown and not executed, so that the test keeps control while the dialog is open. The null
    // passed to Prepare stands for a new entry with no stored transaction behind it.
    TIncExpDlgFm dialog;
    dialog.Prepare(nullptr);
    dialog.show();
    // Keyboard focus goes only to widgets of the active window.
    QApplication::setActiveWindow(&dialog);
    ASSERT_EQ(dialog.SelPerson->Key(), 0);

    ASSERT_TRUE(addNewThrough<TPersonDlg>(dialog.SelPerson, [](TPersonDlg &person) {
        EXPECT_EQ(person.cbType->currentIndex(), 0) << "a family member";
        WizardBook::type(person.edName, QStringLiteral("小明"));
        WizardBook::click(person.btnSaveExit);
    })) << "新增 opens the person dialog";
    // The ID is read from the table and not from the list, so that comparing it with the list's
    // key checks the selection independently.
    const int id = int(WizardBook::value(QStringLiteral("select ID as v from TBPerson where Name='小明'")));
    ASSERT_GT(id, 0);
    EXPECT_EQ(dialog.SelPerson->Key(), id) << "the list selects the new person";
    EXPECT_EQ(dialog.SelPerson->text(), QStringLiteral("小明"));
    // The query gives 1 when the column is null, which tells an unknown birthday from an empty
    // text or a default date.
    EXPECT_EQ(WizardBook::value(QStringLiteral("select Birth is null as v from TBPerson where ID=?"), {id}), 1)
        << "a person added from a pick list has no birthday until one is given";

    // The same path with another editor type: here the new item is a category and must be selected
    // by its own ID.
    ASSERT_TRUE(addNewThrough<TEditCategoryFm>(dialog.SelCategory, [](TEditCategoryFm &editor) {
        WizardBook::type(editor.RzEditName, QStringLiteral("宠物"));
        WizardBook::click(editor.RdExpense);
        WizardBook::click(editor.BtnOk);
    })) << "新增 opens the category editor";
    const int pets = int(WizardBook::value(QStringLiteral("select ID as v from TBCategory where CName='宠物'")));
    ASSERT_GT(pets, 0);
    EXPECT_EQ(dialog.SelCategory->Key(), pets) << "the list selects the new category";
}

TEST_F(ListsFlowTest, AddNewInARegistersCategoryCellAddsAndTakesWhatWasAdded)
{
    // A register page belongs to one account, so an account is saved first and its ID is passed to
    // ShowPage.
    TCashAcct wallet;
    wallet.Name = QStringLiteral("钱包");
    wallet.CurrType = 1;
    ASSERT_TRUE(wallet.Save());
    ASSERT_TRUE(form->Ctrl().ShowPage(QStringLiteral("TCashRegisterFm"), wallet.ID, 0, false));
    auto *page = qobject_cast<TCashRegisterFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(page, nullptr);
    // Lets the page finish its layout before positions in its grid are worked out.
    QApplication::processEvents();

    // The category cell of the entry row, clicked: its list drops at once; "新增" there.
    bool opened = false;
    // addNewThrough cannot serve here: it needs the list beforehand, and a cell's list exists only
    // once the cell is clicked. The same two hooks are therefore set by hand.
    WhenShown<TDropFM>([](TDropFM &popup) {
        ASSERT_TRUE(popup.AddNewButton()->isVisible());
        QTest::mouseClick(popup.AddNewButton(), Qt::LeftButton);
    });
    WizardBook::whenModal<TEditCategoryFm>([&opened](TEditCategoryFm &editor) {
        opened = true;
        WizardBook::type(editor.RzEditName, QStringLiteral("宠物"));
        WizardBook::click(editor.RdExpense);
        WizardBook::click(editor.BtnOk);
    });
    const QAbstractItemModel &rows = *page->DBGrid->model();
    // The entry row is the last row of the model. The column is found by its field name, so the
    // test does not depend on the column order.
    const QModelIndex cell = rows.index(rows.rowCount() - 1, page->GridColumnOf(QStringLiteral("CategoryID")));
    // A cell scrolled out of view has its rectangle outside the viewport, and a click at its
    // centre would miss it.
    page->DBGrid->scrollTo(cell);
    QTest::mouseClick(page->DBGrid->viewport(), Qt::LeftButton, {}, page->DBGrid->visualRect(cell).center());
    QApplication::processEvents();
    ASSERT_TRUE(opened) << "新增 opens the category editor";
    // The view's cell editors are children of its viewport. The list must still be there after the
    // category editor has closed, since the new key is read from it.
    auto *list = page->DBGrid->viewport()->findChild<TLBDropDownList *>();
    ASSERT_NE(list, nullptr) << "the cell's pick list is open";
    const int pets = int(WizardBook::value(QStringLiteral("select ID as v from TBCategory where CName='宠物'")));
    ASSERT_GT(pets, 0);
    EXPECT_EQ(list->Key(), pets) << "the cell takes the new category";
}

// The birthday reminders of the book as the engine works them out today.
QStringList birthdayReminders()
{
    // A new engine on each call, so that the texts come from the book as it stands and not from an
    // earlier run.
    TReminder reminder;
    QStringList texts;
    for (const TRemindEntry &entry : reminder.GetReminders())
        if (entry.Remind.RemindText.contains(QStringLiteral("的生日")))
            texts << entry.Remind.RemindText;
    return texts;
}

// A new person's birthday starts unknown and reminds of nothing; a birthday typed over the blank is
// stored and reminded; one that is no date is refused with nothing written; erased with Delete over
// the whole text it is unknown again. On a new book and on the sample book.
TEST_F(ListsFlowTest, ABirthdayStartsUnknownCanBeGivenAndErasedAndAnUnknownOneRemindsOfNothing)
{
    // The first round uses the fixture's new book; the second loads the sample book into the same
    // window and repeats every step.
    for (const bool sample : {false, true}) {
        SCOPED_TRACE(sample ? "sample book" : "new book");
        if (sample) {
            ASSERT_TRUE(form->Ctrl().LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1"))));
        }
        auto *persons = openFromBar<TPersonListFm>(QStringLiteral("人员机构设置"));
        ASSERT_NE(persons, nullptr);
        // A book may have birthdays of its own to remind of, so later checks compare with this
        // list and not with an empty one.
        const QStringList remindedBefore = birthdayReminders();
        ASSERT_TRUE(ListsBook::pressWithDialog<TPersonDlg>(persons->sbAdd, [](TPersonDlg &dialog) {
            EXPECT_EQ(dialog.cbType->currentIndex(), 0) << "a family member";
            EXPECT_TRUE(dialog.dpkDate->isVisible());
            EXPECT_TRUE(dialog.dpkDate->IsBlank()) << "a new person's birthday is unknown";
            EXPECT_EQ(dialog.dpkDate->text().trimmed(), QString());
            WizardBook::type(dialog.edName, QStringLiteral("张三"));
            WizardBook::click(dialog.btnSaveExit);
        }));
        const int id = int(WizardBook::value(QStringLiteral("select ID as v from TBPerson where Name='张三'")));
        ASSERT_GT(id, 0);
        // A null date is read as "none", so that it cannot be mistaken for an empty text stored in
        // its place.
        const auto birth = [id] { return WizardBook::text(QStringLiteral("select coalesce(Birth, 'none') as v from TBPerson where ID=?"), {id}); };
        const auto birthCell = [&] {
            // The row is looked up each time, since a saved edit may reload or reorder the grid. A
            // missing row gives a text of its own, or it would look like a blank birthday.
            const int row = ListsBook::gridRow(persons->DBGRID, QStringLiteral("ID"), id);
            return row < 0 ? QStringLiteral("not listed") : persons->DBGRID->model()->index(row, 4).data().toString();
        };
        EXPECT_EQ(birth(), QStringLiteral("none")) << "stored as no date";
        EXPECT_EQ(birthCell(), QString());
        EXPECT_EQ(birthdayReminders(), remindedBefore) << "an unknown birthday reminds of nothing";

        // Tomorrow's birthday typed over the blank.
        ListsBook::clickGridRow(persons->DBGRID, QStringLiteral("ID"), id);
        ASSERT_TRUE(ListsBook::pressWithDialog<TPersonDlg>(persons->sbEdit, [](TPersonDlg &dialog) {
            EXPECT_TRUE(dialog.dpkDate->IsBlank()) << "the unknown birthday shows blank";
            dialog.dpkDate->setFocus();
            // Typed without selecting anything first: the field is blank, and the keys must build
            // the whole date from there.
            QTest::keyClicks(dialog.dpkDate, QStringLiteral("1990-06-16"));
            WizardBook::click(dialog.btnSaveExit);
        }));
        EXPECT_EQ(birth(), QStringLiteral("1990-06-16"));
        EXPECT_EQ(birthCell(), QStringLiteral("1990-06-16"));
        // Born 1990-06-16, the person has this year's birthday on 2024-06-16, one day after the
        // fixed day 2024-06-15. The other reminders stay as they were, and the new one comes last.
        EXPECT_EQ(birthdayReminders(), remindedBefore + QStringList{QStringLiteral("今天离\"张三\"的生日[2024-06-16]还有1天")});

        // A text that is no date is refused and nothing is written; Delete over the whole text erases
        // the birthday.
        books.ui.takeBoxTexts();
        ListsBook::clickGridRow(persons->DBGRID, QStringLiteral("ID"), id);
        ASSERT_TRUE(ListsBook::pressWithDialog<TPersonDlg>(persons->sbEdit, [&](TPersonDlg &dialog) {
            EXPECT_EQ(dialog.dpkDate->text(), QStringLiteral("1990-06-16"));
            dialog.dpkDate->setFocus();
            QTest::keyClick(dialog.dpkDate, Qt::Key_A, Qt::ControlModifier);
            // Month 13 and day 45 do not exist, but the keys are accepted; only the save checks
            // the text.
            QTest::keyClicks(dialog.dpkDate, QStringLiteral("1990-13-45"));
            WizardBook::click(dialog.btnSaveExit);
            // Checked inside the step, because a refusal leaves the dialog open. Taking the texts
            // also empties the list.
            EXPECT_EQ(books.ui.takeBoxTexts(), QStringList{QStringLiteral("请输入正确的日期格式！")});
            EXPECT_TRUE(dialog.isVisible());
            // The table is read while the dialog is still open and must hold the earlier date.
            EXPECT_EQ(birth(), QStringLiteral("1990-06-16"));
            dialog.dpkDate->setFocus();
            QTest::keyClick(dialog.dpkDate, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(dialog.dpkDate, Qt::Key_Delete);
            EXPECT_TRUE(dialog.dpkDate->IsBlank());
            // This save goes through and closes the dialog. A step has to end that way, or the
            // modal dialog would keep the press from returning.
            WizardBook::click(dialog.btnSaveExit);
        }));
        EXPECT_EQ(birth(), QStringLiteral("none"));
        EXPECT_EQ(birthCell(), QString());
        // With the birthday gone the list is back to the one taken at the start, so the reminder
        // is worked out from the stored date and not kept.
        EXPECT_EQ(birthdayReminders(), remindedBefore);
        ListsBook::clickGridRow(persons->DBGRID, QStringLiteral("ID"), id);
        ASSERT_TRUE(ListsBook::pressWithDialog<TPersonDlg>(persons->sbEdit, [](TPersonDlg &dialog) {
            EXPECT_TRUE(dialog.dpkDate->IsBlank()) << "erased, the birthday shows blank when opened again";
            // Cancelled, so that this last look writes nothing.
            WizardBook::click(dialog.btnCancel);
        }));
    }
}

} // namespace
