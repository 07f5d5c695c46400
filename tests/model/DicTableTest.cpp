/*
 * Checks the in-memory dictionaries behind the pick lists: how entries are filtered, shown and
 * ordered, and that they follow the book as its records change. Tests save, rename, hide, write
 * off or delete records through the model classes, which updates the live dictionaries, and then
 * compare these with a second set built afresh from the same book. Rows written by plain SQL
 * bypass that path, so they are inserted before the dictionary is first asked for or are followed
 * by an explicit load. Two tests need no book and work on a bare table or on plain strings.
 */
#include <gtest/gtest.h>

#include "model/AcctKinds.h"
#include "model/Category.h"
#include "model/DicTableUT.h"
#include "model/ModelHooks.h"
#include "model/PersonOrg.h"
#include "store/BaseQuery.h"
#include "store/BusiSetting.h"
#include "support/BookFixture.h"

namespace {

class DicTableTest : public ::testing::Test, public BookFixture
{
protected:
    void SetUp() override
    {
        // The hooks go in before the book is opened; after both steps the shared dictionary list
        // must exist, as the tests dereference it unchecked.
        InstallModelHooks(book);
        openNewBook();
        ASSERT_NE(DicTableList(), nullptr);
    }
    // ASSERT_TRUE leaves only this helper: a failed statement fails the test, but the test body
    // runs on.
    void exec(const QString &sql) { ASSERT_TRUE(TBaseQuery(&settings.DBConnect()).ExecSQL(sql)) << sql.toStdString(); }

    static std::vector<std::tuple<QString, int, QString, QString, int>> entries(const TDicTable &t)
    {
        std::vector<std::tuple<QString, int, QString, QString, int>> out;
        for (int i = 0; i < t.GetCount(); ++i) {
            const ADicRec &e = t.GetItem(i);
            // The ID is element 1, which the sort in expectSameAsFreshBuild relies on. Table order
            // is kept, so comparing two results checks the order as well.
            out.emplace_back(e.Text, e.ID, e.Keys.GroupText, e.Keys.TypeText, e.Keys.Flag1);
        }
        return out;
    }
    // The live dictionaries answer as a fresh build from the book would.
    void expectSameAsFreshBuild()
    {
        TDicTableList fresh;
        EXPECT_EQ(entries(DicTableList()->GetCategoryDicTable()), entries(fresh.GetCategoryDicTable()));
        EXPECT_EQ(entries(DicTableList()->GetPersonDicTable()), entries(fresh.GetPersonDicTable()));
        // An edited account moves to the end until the next load: the same entries, in another order.
        auto byId = [](auto list) {
            std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return std::get<1>(a) < std::get<1>(b); });
            return list;
        };
        EXPECT_EQ(byId(entries(DicTableList()->GetAcctDicTable())), byId(entries(fresh.GetAcctDicTable())));
    }
};

} // namespace

TEST(DicTable, FilterTestsFlagsListsAndTheTypeSet)
{
    TDicTable t;
    t.AddEntryEx(QStringLiteral("a"), 1, QStringLiteral("1"), QStringLiteral("5"));
    t.AddEntryEx(QStringLiteral("b"), 2, QStringLiteral("2"), QStringLiteral("8"));
    // passes1 is for entry a (group 1, type 5), passes2 for b (group 2, type 8). An entry matches
    // a list when its text between commas occurs in it: ",1," is in ",1,2," but not in "1,2".
    struct Case { bool on; int flag1; const char *group; const char *type; unsigned set; bool passes1; bool passes2; };
    const Case cases[] = {
        {false, 0, ",9,", ",9,", 0, true, true},        // filter off: everything passes
        {true, 3, "", "", 0, true, true},               // 3 is no condition
        {true, 0, "", "", 0, false, false},             // entries carry Flag1 1
        {true, 1, ",1,2,", "", 0, true, true},
        {true, 1, "1,2", "", 0, false, false},          // without the enclosing commas the ends miss
        {true, 1, "", ",5,", 0, true, false},
        {true, 1, "", ",5,", TIndex::SetOf({8}), false, true}, // the set replaces the type text
    };
    for (const Case &c : cases) {
        t.FilterOn = c.on;
        t.Filter.Flag1 = c.flag1;
        t.Filter.GroupText = QLatin1String(c.group);
        t.Filter.TypeText = QLatin1String(c.type);
        t.Filter.TypeSet = c.set;
        EXPECT_EQ(t.MatchFilter(0), c.passes1) << c.group << " " << c.type;
        EXPECT_EQ(t.MatchFilter(1), c.passes2) << c.group << " " << c.type;
    }
    // The set won over the type text in the last case without clearing it.
    EXPECT_EQ(t.Filter.TypeText, QStringLiteral(",5,"));
}

TEST(DicTable, DisplayAndPlainTexts)
{
    // Each case holds stored text, display text and plain text. Display cuts the text at '@' and
    // turns the comma into a bar; plain also trims the indent and stops at the comma or at
    // character 4, which parts code and name.
    const std::tuple<QString, QString, QString> cases[] = {
        {QStringLiteral("  早餐,支  出@$00426CC4"), QStringLiteral("  早餐 | 支  出"), QStringLiteral("早餐")},
        {QStringLiteral("600001\x04示例股份"), QStringLiteral("600001\x04示例股份"), QStringLiteral("600001")},
        {QStringLiteral("张三@$003E7749"), QStringLiteral("张三"), QStringLiteral("张三")},
    };
    for (const auto &[text, display, plain] : cases) {
        EXPECT_EQ(DicDisplayText(text), display);
        EXPECT_EQ(DicPlainText(text), plain);
    }
}

TEST_F(DicTableTest, SplitEntryIsNamedButNeverOffered)
{
    TCategoryDicTable &c = DicTableList()->GetCategoryDicTable();
    EXPECT_EQ(c.GetText(-1), QStringLiteral("分拆收支"));
    c.FilterOn = false;
    // Turning the filter off lets ordinary entries through, but not this one; it is in the table
    // so that -1 has a name.
    EXPECT_FALSE(c.MatchFilter(c.IndexOfID(-1)));
    EXPECT_EQ(c.GetText(6), QStringLiteral("对账收入"));
    EXPECT_EQ(c.IndexOfID(20), -1); // a principal category is neither income nor expense
}

TEST_F(DicTableTest, CategoriesOrderByFrequencyParentAndGbkText)
{
    TCategory food;
    food.CName = QStringLiteral("日常");
    food.CType = 2;
    ASSERT_TRUE(food.Save());
    for (const char16_t *name : {u"餐饮", u"交通"}) {
        TCategory sub;
        sub.CName = QString::fromUtf16(name);
        // No CType is set: the expense text expected in the subcategories' entries comes from the
        // parent's type 2.
        sub.ID1 = food.ID;
        ASSERT_TRUE(sub.Save());
        ASSERT_TRUE(sub.SetFreq(sub.ID, 5));
    }
    TCategoryDicTable &c = DicTableList()->GetCategoryDicTable();
    const int top = c.IndexOfID(food.ID);
    ASSERT_GE(top, 0);
    // Equal frequencies: the higher GBK text first ("交通" is BDBB, "餐饮" B2CD), unlike UTF-16 order.
    EXPECT_EQ(c.GetItem(top + 1).Text, QStringLiteral("  交通,支  出@$00426CC4"));
    EXPECT_EQ(c.GetItem(top + 2).Text, QStringLiteral("  餐饮,支  出@$00426CC4"));
    // The most used top category comes first.
    ASSERT_TRUE(food.SetFreq(food.ID, 100000));
    // c was taken before SetFreq, so the new order shows that the live table itself was re-sorted.
    EXPECT_EQ(c.GetItem(0).ID, food.ID);
    expectSameAsFreshBuild();
}

TEST_F(DicTableTest, EverySaveRenameAndDeleteKeepsTheDictionariesAsAFreshBuild)
{
    TCategory cat;
    cat.CName = QStringLiteral("  零花钱  ");
    cat.CType = 1;
    ASSERT_TRUE(cat.Save());
    EXPECT_EQ(cat.CName, QStringLiteral("零花钱"));
    expectSameAsFreshBuild();
    cat.CName = QStringLiteral("奖金");
    ASSERT_TRUE(cat.Save());
    expectSameAsFreshBuild();
    ASSERT_TRUE(cat.ToggleHide(cat.ID));
    expectSameAsFreshBuild();
    cat.CType = 3; // no longer income: it leaves the pick lists
    ASSERT_TRUE(cat.Save());
    expectSameAsFreshBuild();
    ASSERT_TRUE(cat.Load(cat.ID));
    ASSERT_TRUE(cat.Delete());
    expectSameAsFreshBuild();

    // Asked for before the first save, so that the saves below have an existing table to update.
    DicTableList()->GetPersonDicTable();
    TOtherPerson friendOf;
    friendOf.Name = QStringLiteral("李四");
    ASSERT_TRUE(friendOf.Save());
    EXPECT_EQ(DicTableList()->GetPersonDicTable().GetText(friendOf.ID), QStringLiteral("李四"));
    friendOf.Name = QStringLiteral("李四四");
    ASSERT_TRUE(friendOf.Save());
    expectSameAsFreshBuild();
    ASSERT_TRUE(friendOf.Delete());
    EXPECT_EQ(DicTableList()->GetPersonDicTable().GetText(friendOf.ID), QString());
    expectSameAsFreshBuild();
}

TEST_F(DicTableTest, AccountSavesWriteOffsAndDeletesKeepTheAccountDictionaryCurrent)
{
    DicTableList()->GetAcctDicTable();
    TCashAcct wallet;
    wallet.Name = QStringLiteral("钱包");
    wallet.CurrType = 1;
    ASSERT_TRUE(wallet.Save());
    EXPECT_EQ(DicTableList()->GetAcctDicTable().GetText(wallet.ID), QStringLiteral("钱包"));
    TCashAcct purse;
    purse.Name = QStringLiteral("零钱");
    purse.CurrType = 2;
    ASSERT_TRUE(purse.Save());
    expectSameAsFreshBuild();
    wallet.Name = QStringLiteral("大钱包");
    ASSERT_TRUE(wallet.Save());
    expectSameAsFreshBuild();
    ASSERT_TRUE(purse.WriteOff());
    // A written-off account keeps its entry, under a common text in place of its name; a deleted
    // one, below, loses it.
    EXPECT_EQ(DicTableList()->GetAcctDicTable().GetText(purse.ID), QStringLiteral("已注销账户"));
    expectSameAsFreshBuild();
    ASSERT_TRUE(wallet.Delete());
    EXPECT_EQ(DicTableList()->GetAcctDicTable().IndexOfID(wallet.ID), -1);
    expectSameAsFreshBuild();
}

TEST_F(DicTableTest, WrittenOffAndHiddenAccountsAreNamedButNeverOffered)
{
    exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, CAcct, HideFlag, WriteOff) values "
                        "(1, '现金', 1, 1, 0, 0, 0), (2, '旧卡', 3, 2, 1, 0, 1), (3, '私房钱', 1, 1, 0, 1, 0)"));
    TAcctDicTable &a = DicTableList()->GetAcctDicTable();
    ASSERT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.GetText(2), QStringLiteral("已注销账户"));
    a.FilterOn = false;
    EXPECT_TRUE(a.MatchFilter(a.IndexOfID(1)));
    // Both are refused though the filter is off: 2 is written off, 3 hidden.
    EXPECT_FALSE(a.MatchFilter(a.IndexOfID(2)));
    EXPECT_FALSE(a.MatchFilter(a.IndexOfID(3)));
    // The currency comes back as text, for a written-off account too; an unknown ID gives an empty
    // string.
    EXPECT_EQ(GetAcctCurrType(2), QStringLiteral("2"));
    EXPECT_EQ(a.GetItem(a.IndexOfID(2)).Keys.Flag1, 0); // linked to a capital account
    EXPECT_EQ(GetAcctCurrType(99), QString());

    // With the caches switched off nothing changes.
    BusiSetting()->KeepCachesLive = false;
    a.AddAcct(QStringLiteral("x"), 9, false, QStringLiteral("1"), QStringLiteral("1"), false, true);
    a.RemoveEntry(1);
    EXPECT_EQ(a.GetCount(), 3);
    BusiSetting()->KeepCachesLive = true;
}

TEST_F(DicTableTest, TradeObjectDictionariesAndTheGoodsKinds)
{
    TTransObjectDicTable &t = DicTableList()->GetTransObjectDicTable();
    EXPECT_EQ(GetCurrencyName(1), QStringLiteral("人民币"));
    EXPECT_EQ(t.GoodsTypes.GetCount(), 0); // "<所有物品>" only comes with a kind
    exec(QStringLiteral("insert into TBPracType (ID, TypeName) values (1, '家电')"));
    TLbQuery q;
    // The row came in by SQL, so the dictionary learns of it only from this load. The result is
    // two entries: the all-goods entry and the one kind.
    t.Load(q);
    ASSERT_EQ(t.GoodsTypes.GetCount(), 2);
    EXPECT_EQ(t.GoodsTypes.GetText(0), QStringLiteral("<所有物品>"));
    EXPECT_EQ(t.GoodsTypes.GetText(1), QStringLiteral("家电"));

    int renamed = 0;
    SetObjectRenameHandler([&](int id, const QString &name) { renamed = id; EXPECT_EQ(name, QStringLiteral("美元")); });
    t.Currencies.AddEntry(QStringLiteral("美元"), 2, QStringLiteral("2"));
    // The handler captures renamed by reference, so it must be gone before the test returns.
    SetObjectRenameHandler(nullptr);
    EXPECT_EQ(renamed, 2);
}
