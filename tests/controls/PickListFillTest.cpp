// Filling the pick lists from the dictionaries of an open book: each filter lists exactly its entries,
// and a drop-down list keeps its filter for the refill after "新增".
#include <gtest/gtest.h>

#include "controls/ControlUtils.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "model/DicTableUT.h"
#include "model/ModelHooks.h"
#include "store/BaseObject.h"
#include "store/Exception.h"
#include "support/BookFixture.h"

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Keeps the order of the items, so the comparisons below check the sequence as well as the
// membership.
QList<int> keysOf(const TPickItems &items)
{
    QList<int> keys;
    for (const TPickItem &i : items)
        keys << i.Key;
    return keys;
}

QList<int> idsOf(const TObjectStrings &list)
{
    QList<int> ids;
    for (const TObjectString &i : list)
        ids << i.ID;
    return ids;
}

// Dictionaries of two-level categories with hidden parents and children, five accounts (one hidden,
// one finished) and persons of the three kinds.
class PickListFillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallModelHooks(fixture.book);
        fixture.openNewBook();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the dictionaries.
        ASSERT_NE(DicTableList(), nullptr);
        TDicTableList &d = *DicTableList();

        TCategoryDicTable &c = d.GetCategoryDicTable();
        // Entries that a new book brings along would turn up in the expected lists, so each of the
        // three dictionaries is emptied before it is filled.
        c.Clear();
        // The expected lists name the keys in the order they are added here.
        c.SetSorted(false);
        // The second argument is the key, the fifth the parent's key and the last the hidden flag.
        // So 201 and 202 are hidden children of the hidden 200, while 301 is a hidden child of the
        // visible 300.
        c.AddCategory(s("分拆收支"), -1, 0, 0, 0, s("0"));
        c.AddCategory(s("工资,收入@$003E7749"), 100, 0, 0, 0, s("0"));
        c.AddCategory(s("奖金,收入@$003E7749"), 101, 0, 0, 100, s("0"));
        c.AddCategory(s("旧爱好,支出@$00426CC4"), 200, 0, 0, 0, s("1"));
        c.AddCategory(s("钓鱼,支出@$00426CC4"), 201, 0, 0, 200, s("1"));
        c.AddCategory(s("集邮,支出@$00426CC4"), 202, 0, 0, 200, s("1"));
        c.AddCategory(s("交通,支出@$00426CC4"), 300, 0, 0, 0, s("0"));
        c.AddCategory(s("打车,支出@$00426CC4"), 301, 0, 0, 300, s("1"));

        TAcctDicTable &a = d.GetAcctDicTable();
        a.Clear();
        // After the name and ID come the hidden flag, the kind, the currency, the finished flag
        // and the flag the capital filter looks at. That last one is false for account 2 alone,
        // which is why capital 0 finds just that account.
        a.AddAcct(s("钱包"), 1, false, s("1"), s("1"), false, true);
        a.AddAcct(s("工资卡,活期"), 2, false, s("2"), s("1"), false, false);
        a.AddAcct(s("旧卡"), 3, true, s("2"), s("1"), false, true);
        a.AddAcct(s("一年定期"), 4, false, s("5"), s("1"), true, true);
        a.AddAcct(s("美元户"), 5, false, s("2"), s("2"), false, true);

        TPersonDicTable &p = d.GetPersonDicTable();
        p.Clear();
        // The last argument is the person kind, 0 to 2. The fill functions take a bit set of
        // kinds, so kind 0 is bit 1, kind 1 is bit 2 and kind 2 is bit 4.
        p.AddPerson(s("爸爸"), 10, s("0"));
        p.AddPerson(s("妈妈"), 11, s("0"));
        p.AddPerson(s("老王@$003E7749"), 20, s("1"));
        p.AddPerson(s("工商银行@$00426CC4"), 30, s("2"));
    }
    void TearDown() override { fixture.book.CloseBook(); }

    BookFixture fixture;
    TLBDropDownList list;
    TLBTreeCloumDropDownList tree;
};

TEST_F(PickListFillTest, CategoriesShownOrAllButNeverTheSplitEntry)
{
    FillCategoryDropDown(list, false);
    // The hidden 200, 201, 202 and 301 are left out.
    EXPECT_EQ(keysOf(list.Items), QList<int>({100, 101, 300}));
    FillCategoryTree(tree, true);
    EXPECT_EQ(keysOf(tree.Items), QList<int>({100, 101, 200, 201, 202, 300, 301}));
}

TEST_F(PickListFillTest, RemovingHiddenCategoriesKeepsTheKeyedOneAndItsParent)
{
    // Filled with the hidden categories too, otherwise there would be nothing to remove.
    FillCategoryDropDown(list, true);
    list.AddItem(s("外来"), 999); // not a category of the dictionary: stays
    // Of the hidden entries 200, 201, 202 and 301, the keyed 201 stays, and so does 200 because it
    // is the parent of 201. The sibling 202 and the unrelated 301 go.
    RemoveHiddenCategories(list, 201);
    EXPECT_EQ(keysOf(list.Items), QList<int>({100, 101, 200, 201, 300, 999}));

    FillCategoryTree(tree, true);
    // 100 is not hidden and has no parent, so nothing needs keeping and the four hidden entries
    // go.
    RemoveHiddenCategoriesTree(tree, 100);
    EXPECT_EQ(keysOf(tree.Items), QList<int>({100, 101, 300}));
}

TEST_F(PickListFillTest, AccountFilters)
{
    struct Case {
        std::initializer_list<int> kinds;
        // For finished, 0 takes running accounts and 1 finished ones. For capital, 3 sets no
        // condition, so kinds 1 and 2 give accounts 1, 2 and 5, which 1 and 0 split into 1 and 5
        // on one side and 2 on the other.
        int finished, capital;
        const char *currencies;
        QList<int> ids;
    } cases[] = {
        {{}, 0, 1, "", {1, 2, 4, 5}},          // no kinds: every visible account, finished or not
        {{1, 2}, 0, 3, "", {1, 2, 5}},
        {{1, 2}, 0, 1, "", {1, 5}},            // only accounts without a capital account
        {{1, 2}, 0, 0, "", {2}},
        {{2}, 3, 3, ",2,", {5}},
        {{5}, 1, 3, "", {4}},
        {{5}, 0, 3, "", {}},
    };
    // The same list is filled again for each case, so a fill must replace the earlier items and
    // not add to them. Without kinds the capital filter has no effect either: account 2 is listed
    // in the first case although capital is 1.
    for (const Case &c : cases) {
        FillAcctDropDown(TIndex::SetOf(c.kinds), c.finished, list, c.capital, s(c.currencies));
        EXPECT_EQ(keysOf(list.Items), c.ids) << c.finished << c.capital << c.currencies;
        // The tag tells whether the list was filled with a restriction on the kinds.
        EXPECT_EQ(Tag(&list), c.kinds.size() ? 1 : 0);
        TObjectStrings strings;
        FillAcctStrings(TIndex::SetOf(c.kinds), c.finished, strings, c.capital, s(c.currencies));
        EXPECT_EQ(idsOf(strings), c.ids);
    }
}

TEST_F(PickListFillTest, TheExtraAccountIsListedByItsPlainName)
{
    const unsigned kinds = TIndex::SetOf({1, 2});
    // Account 3 is hidden and fails the filter, so it is put after the regular entries and not in
    // its dictionary position.
    FillAcctDropDown(kinds, 0, list, 3, QString(), 3); // hidden
    EXPECT_EQ(keysOf(list.Items), QList<int>({1, 2, 5, 3}));
    EXPECT_EQ(list.Items.back().Text, s("旧卡"));
    FillAcctDropDown(kinds, 0, list, 3, QString(), 2); // already listed: its text becomes the plain name
    EXPECT_EQ(keysOf(list.Items), QList<int>({1, 2, 5}));
    EXPECT_EQ(list.Items[1].Text, s("工资卡"));

    TObjectStrings strings;
    // Unlike the drop-down list, the string list keeps the two-part text of an extra account that
    // is already listed.
    FillAcctStrings(kinds, 0, strings, 3, QString(), 2);
    EXPECT_EQ(idsOf(strings), QList<int>({1, 2, 5}));
    EXPECT_EQ(strings[1].Text, s("工资卡 | 活期"));
    FillAcctStrings(kinds, 0, strings, 3, QString(), 3);
    EXPECT_EQ(idsOf(strings), QList<int>({1, 2, 5, 3}));
}

TEST_F(PickListFillTest, PersonKindsAndTheRefillKeepsTheFilter)
{
    TObjectStrings strings;
    // Bit 8 matches none of the three kinds, so the result is empty, whereas 0 means no
    // restriction.
    FillPersonStrings(8, strings);
    EXPECT_TRUE(strings.isEmpty());
    FillPersonStrings(0, strings);
    EXPECT_EQ(idsOf(strings), QList<int>({10, 11, 20, 30}));
    // 6 is 2 + 4, the kinds of persons 20 and 30.
    FillPersonStrings(6, strings);
    EXPECT_EQ(idsOf(strings), QList<int>({20, 30}));
    FillPersonTree(2, tree);
    EXPECT_EQ(keysOf(tree.Items), QList<int>({20}));

    FillPersonDropDown(1, list);
    EXPECT_EQ(keysOf(list.Items), QList<int>({10, 11}));
    // Another fill moves the dictionary's filter; the list's refill restores its own.
    FillPersonStrings(4, strings);
    TPersonDicTable &persons = DicTableList()->GetPersonDicTable();
    persons.AddPerson(s("小明"), 12, s("0"));
    // With the filter 4 left by the fill before, this would list person 30; the list's own filter
    // 1 gives kind 0, including the new 12.
    FillDropDownList(persons, list);
    EXPECT_EQ(keysOf(list.Items), QList<int>({10, 11, 12}));
}

TEST_F(PickListFillTest, CurrenciesAreAllListed)
{
    TDicTable &currencies = DicTableList()->GetTransObjectDicTable().Currencies;
    // A group filter is switched on beforehand, so the fill has to get past a filter someone else
    // left in the dictionary.
    currencies.Filter.GroupText = s(",1,");
    currencies.FilterOn = true;
    FillCurrencyDropDown(list);
    EXPECT_EQ(list.Items.size(), currencies.GetCount());
    // Keeps the size comparison above from passing on an empty list or a single entry.
    EXPECT_GT(list.Items.size(), 1);
    EXPECT_EQ(Tag(&list), 0);
    ASSERT_NE(list.SavedFilter(), nullptr);
}

TEST_F(PickListFillTest, LoadingFromADataSetChecksItsFields)
{
    TLbQuery q;
    list.Dataset = &q;
    list.KeyField = QStringLiteral("ID");
    list.DispField = QStringLiteral("Name");
    list.AllowNone = true;
    list.LoadFromDataset(); // not open: nothing happens
    EXPECT_TRUE(list.Items.isEmpty());

    // In a union the first select names the columns, so the aliases ID and Name hold for the
    // second row too.
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select 41 as ID, '张三' as Name union all select 42, '李四'")));
    list.LoadFromDataset();
    // AllowNone puts the none item with key 0 before the two records.
    EXPECT_EQ(keysOf(list.Items), QList<int>({0, 41, 42}));
    EXPECT_EQ(list.Key(), 0);
    EXPECT_EQ(list.text(), QString());

    const struct {
        const char *keyField, *dispField, *message;
    } missing[] = {{"PersonID", "Name", "keyfield不存在"}, {"ID", "PName", "Dispfield不存在"}};
    for (const auto &m : missing) {
        list.KeyField = QString::fromUtf8(m.keyField);
        list.DispField = QString::fromUtf8(m.dispField);
        try {
            list.LoadFromDataset();
            // Reached only if the load returned normally; without it a missing exception would go
            // unnoticed.
            ADD_FAILURE() << "a missing field raises: " << m.message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(m.message));
        }
    }
    // The fields are checked before the list is emptied, so a failed load leaves the earlier items
    // in place.
    EXPECT_EQ(keysOf(list.Items), QList<int>({0, 41, 42}));
    // The query is destroyed at the end of this body but the list is a fixture member and lives
    // longer, so its pointer has to be cleared.
    list.Dataset = nullptr;
}

} // namespace
