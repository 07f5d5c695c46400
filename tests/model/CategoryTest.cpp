/*
 * Exercises categories in a new book, looking at how a change to one reaches its parent, its
 * subcategories and the dictionary table. Every test opens its own book after the model hooks are
 * installed. make() saves a category and hands back a freshly loaded copy, so values assigned by
 * Save are visible. Such copies do not follow later changes made through other objects, which is
 * why the checks load the category again.
 */
#include <gtest/gtest.h>

#include "model/Category.h"
#include "model/DicTableUT.h"
#include "model/ModelHooks.h"
#include "store/BaseQuery.h"
#include "store/ChangeCount.h"
#include "support/BookFixture.h"

namespace {

class CategoryTest : public ::testing::Test, public BookFixture
{
protected:
    void SetUp() override
    {
        InstallModelHooks(book);
        openNewBook();
    }
    // ASSERT_TRUE ends only this helper; the calling test is marked as failed but runs on.
    void exec(const QString &sql, const SqlParams &p = {}) { ASSERT_TRUE(TBaseQuery(&settings.DBConnect()).ExecSQL(sql, p)); }
    // A saved category, loaded again.
    std::unique_ptr<TCategory> make(const QString &name, int type, int parent = 0)
    {
        TCategory c;
        c.CName = name;
        c.CType = type;
        c.ID1 = parent;
        EXPECT_TRUE(c.Save());
        return loaded(c.ID);
    }
    std::unique_ptr<TCategory> loaded(int id)
    {
        auto c = std::make_unique<TCategory>();
        EXPECT_TRUE(c->Load(id));
        return c;
    }
};

} // namespace

// The kind given for a subcategory is overridden by its parent's: the 1 passed here is stored as
// 2. It also follows when the parent changes kind or the subcategory moves to another parent.
TEST_F(CategoryTest, SubcategoriesTakeTheirTopCategorysKind)
{
    auto top = make(QStringLiteral("餐饮"), 2);
    EXPECT_GE(top->ID, 100); // user categories start after the system's
    auto sub = make(QStringLiteral("午餐"), 1, top->ID);
    EXPECT_EQ(loaded(sub->ID)->CType, 2);

    auto t = loaded(top->ID);
    t->CType = 1;
    ASSERT_TRUE(t->Save());
    EXPECT_EQ(loaded(sub->ID)->CType, 1);

    auto other = make(QStringLiteral("理财"), 4);
    sub->ID1 = other->ID;
    ASSERT_TRUE(sub->Save());
    EXPECT_EQ(loaded(sub->ID)->CType, 4);
    EXPECT_TRUE(sub->NameExists(QStringLiteral("餐饮")));
    EXPECT_FALSE(sub->NameExists(QStringLiteral("午餐"))); // its own name
}

// A new category gets the highest Freq among its siblings plus 10: 700 gives 710 at the top, and
// the first two subcategories get 10 and 20.
TEST_F(CategoryTest, NewCategoriesSortFirstAmongTheirSiblings)
{
    exec(QStringLiteral("update TBCategory set Freq=700 where ID=6"));
    auto top = make(QStringLiteral("交通"), 2);
    EXPECT_EQ(top->Freq, 710);
    EXPECT_EQ(make(QStringLiteral("公交"), 2, top->ID)->Freq, 10);
    auto second = make(QStringLiteral("地铁"), 2, top->ID);
    EXPECT_EQ(second->Freq, 20);

    TCategory c;
    // Raises the category and its parent by one each, 20 to 21 and 710 to 711.
    ASSERT_TRUE(c.IncFreq(second->ID, true));
    EXPECT_EQ(loaded(second->ID)->Freq, 21);
    EXPECT_EQ(loaded(top->ID)->Freq, 711);
}

// Showing one subcategory brings back its parent but not its sibling, so b stays hidden.
TEST_F(CategoryTest, HidingReachesSubcategoriesAndShowingOneShowsItsParent)
{
    auto top = make(QStringLiteral("娱乐"), 2);
    auto a = make(QStringLiteral("电影"), 2, top->ID);
    auto b = make(QStringLiteral("旅游"), 2, top->ID);
    TCategory c;
    ASSERT_TRUE(c.ToggleHide(top->ID));
    EXPECT_TRUE(loaded(a->ID)->HideFlag);
    EXPECT_TRUE(loaded(b->ID)->HideFlag);
    ASSERT_TRUE(c.ToggleHide(a->ID));
    EXPECT_FALSE(loaded(a->ID)->HideFlag);
    EXPECT_FALSE(loaded(top->ID)->HideFlag);
    EXPECT_TRUE(loaded(b->ID)->HideFlag);
    TCategoryDicTable &d = DicTableList()->GetCategoryDicTable();
    // The dictionary table must agree with the store: group text 1 for hidden, 0 for shown.
    EXPECT_EQ(d.GetItem(d.IndexOfID(b->ID)).Keys.GroupText, QStringLiteral("1"));
    EXPECT_EQ(d.GetItem(d.IndexOfID(top->ID)).Keys.GroupText, QStringLiteral("0"));
}

// One reference from any of these tables is enough to block deletion, and a refused deletion must
// not move the change counter.
TEST_F(CategoryTest, ACategoryInUseAnywhereCannotBeDeleted)
{
    const char *uses[] = {
        "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (1, 1, ?, 1, 10000, '2006-01-01')",
        "insert into TBOldStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (1, 1, ?, 1, 10000, '2006-01-01')",
        "insert into TBPlanStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) values (1, 1, ?, 1, 10000, '2006-01-01')",
        "insert into TBBudgetItem (BudgetID, CategoryID) values (1, ?)",
    };
    for (const char *use : uses) {
        auto c = make(QStringLiteral("用途%1").arg(qHash(QLatin1String(use)) % 1000), 2);
        exec(QLatin1String(use), {c->ID});
        const int before = ChangeCount();
        EXPECT_TRUE(c->IsUsed());
        EXPECT_FALSE(c->Delete()) << use;
        EXPECT_TRUE(loaded(c->ID)->Loaded);
        EXPECT_EQ(ChangeCount(), before);
    }
    auto parent = make(QStringLiteral("父类"), 1);
    make(QStringLiteral("子类"), 1, parent->ID);
    // Having a subcategory blocks deletion too, as does being a system category such as 6.
    EXPECT_FALSE(parent->Delete());
    auto system = loaded(6);
    EXPECT_FALSE(system->Delete());

    auto unused = make(QStringLiteral("空闲"), 1);
    const int before = ChangeCount();
    EXPECT_TRUE(unused->Delete());
    EXPECT_EQ(ChangeCount(), before + 1);
    TCategory gone;
    EXPECT_FALSE(gone.Load(unused->ID));
}
