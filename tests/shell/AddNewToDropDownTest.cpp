// "新增" of the pick lists through the controller: the dialog of the kind, the list refilled from its
// dictionary with its own filter, and the new entry found in it.
#include <gtest/gtest.h>

#include "MainCtrlTestSupport.h"
#include <QPushButton>
#include <QTimer>

#include "controls/DropFM.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "model/DicTableUT.h"
#include "model/ModelHooks.h"

namespace {

// Drives the controller's "new entry" calls with faked entry dialogs and checks which entries the
// pick lists hold afterwards. SetUp fills the person and account dictionaries with one entry that
// the filters of the tests let in and one that they keep out. A test fills a list with a filter,
// asks the controller for a new entry, and compares the returned id and the keys of the refilled
// list. New persons reach the dictionary through the fake's callback, while new accounts are put
// there by the test itself beforehand.
class AddNewToDropDownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks are installed before the book is opened, and the dictionaries are cleared
        // afterwards so that they hold just the entries below.
        InstallModelHooks(f.books.book);
        f.books.openNewBook();
        TPersonDicTable &persons = DicTableList()->GetPersonDicTable();
        persons.Clear();
        persons.AddPerson(QStringLiteral("爸爸"), 10, QStringLiteral("0"));
        persons.AddPerson(QStringLiteral("老王"), 20, QStringLiteral("1"));
        // Stands in for what a saved person dialog leaves behind: without the entry in the
        // dictionary, the refill could not find the new id.
        entry.onAddPerson = [](int kind, int id) {
            DicTableList()->GetPersonDicTable().AddPerson(QStringLiteral("新人%1").arg(id), id, QString::number(kind));
        };
        TAcctDicTable &accounts = DicTableList()->GetAcctDicTable();
        accounts.Clear();
        // The fourth argument is the kind the filters go by: "1" passes the set {1, 2, 3}, "5"
        // does not.
        accounts.AddAcct(QStringLiteral("钱包"), 1, false, QStringLiteral("1"), QStringLiteral("1"), false, true);
        accounts.AddAcct(QStringLiteral("定期"), 2, false, QStringLiteral("5"), QStringLiteral("1"), false, true);
    }
    void TearDown() override { f.books.book.CloseBook(); }

    static QList<int> Keys(const TLBDropDownList &list)
    {
        QList<int> keys;
        for (const TPickItem &i : list.Items)
            keys << i.Key;
        return keys;
    }

    CtrlFixture f;
    FakeEntryServices entry;
    TLBDropDownList list;
};

TEST_F(AddNewToDropDownTest, ANewPersonIsListedWithTheListsFilter)
{
    FillPersonDropDown(1, list);
    ASSERT_EQ(Keys(list), QList<int>({10}));
    int newId = 0;
    // The kind is matched without regard to case: "FAMILY" here and "Family" in the next test both
    // work.
    EXPECT_TRUE(f.ctrl->AddNewToDropDown(QStringLiteral("FAMILY"), newId, list));
    EXPECT_EQ(newId, 100);
    EXPECT_EQ(Keys(list), QList<int>({10, 100}));

    // An institution is no family member: created, but not in the family list.
    EXPECT_FALSE(f.ctrl->AddNewToDropDown(QStringLiteral("Institution"), newId, list));
    EXPECT_EQ(newId, 102);
    EXPECT_EQ(Keys(list), QList<int>({10, 100}));

    // Cancelled ("Currency" of the fake): the list stays.
    EXPECT_FALSE(f.ctrl->AddNewToDropDown(QStringLiteral("Currency"), newId, list));
    EXPECT_EQ(Keys(list), QList<int>({10, 100}));
}

TEST_F(AddNewToDropDownTest, ThePickListsNewButtonSelectsTheNewEntry)
{
    FillPersonDropDown(1, list);
    list.OnAddNew = [this](QObject *, int &newId, bool &) {
        f.ctrl->AddNewToDropDown(QStringLiteral("Family"), newId, list);
    };
    list.SetKey(10);
    list.resize(120, 21);
    // The list must be on screen before its pop-up can open.
    list.show();
    // "新增" of the pop-up, once it shows.
    QTimer::singleShot(50, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *popup = qobject_cast<TDropFM *>(w); popup && popup->isVisible())
                popup->AddNewButton()->click();
    });
    // The checks follow directly, so the call has to return with the new entry already chosen.
    list.DropDown(QChar(), false);
    EXPECT_EQ(list.Key(), 100);
    EXPECT_EQ(list.text(), QStringLiteral("新人100"));
}

TEST_F(AddNewToDropDownTest, ANewAccountIsInTheRefilledListOrNot)
{
    FillAcctDropDown(TIndex::SetOf({1, 2, 3}), 3, list);
    ASSERT_EQ(Keys(list), QList<int>({1}));
    // The fake hands back the id set here, so the account must be in the dictionary before the
    // call.
    entry.chosenKind = 1;
    entry.newAccountId = 3;
    DicTableList()->GetAcctDicTable().AddAcct(QStringLiteral("零钱"), 3, false, QStringLiteral("1"),
                                              QStringLiteral("1"), false, true);
    EXPECT_EQ(f.ctrl->AddNewAccount(list, false), 3);
    EXPECT_EQ(Keys(list), QList<int>({1, 3}));

    entry.newAccountId = 4; // a fixed deposit: not a kind of the list
    DicTableList()->GetAcctDicTable().AddAcct(QStringLiteral("三年定期"), 4, false, QStringLiteral("5"),
                                              QStringLiteral("1"), false, true);
    // -1 stands for an account that was created but does not fit the list, 0 below for a choice
    // that was cancelled.
    EXPECT_EQ(f.ctrl->AddNewAccount(list, false), -1);
    entry.chosenKind = 0;
    EXPECT_EQ(f.ctrl->AddNewAccount(list, false), 0);

    entry.newAccountId = 4;
    // With the kind given by the caller, the id comes back even though the list leaves the account
    // out.
    EXPECT_EQ(f.ctrl->AddNewAccountOfKind(list, 5, false, 0), 4);
    EXPECT_EQ(Keys(list), QList<int>({1, 3}));
}

TEST_F(AddNewToDropDownTest, TheRegisterMenusListAccountsOfTheirKinds)
{
    TObjectStrings accounts;
    TMainCtrl::FillAccountList(accounts, TIndex::SetOf({1, 2, 3}));
    EXPECT_EQ(accounts, TObjectStrings({{QStringLiteral("钱包"), 1}}));
    // The same object is filled again, so the result also shows that old entries are replaced and
    // not added to.
    TMainCtrl::FillAccountList(accounts, TIndex::SetOf({5}));
    EXPECT_EQ(accounts, TObjectStrings({{QStringLiteral("定期"), 2}}));
}

} // namespace
