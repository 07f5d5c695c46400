#include <gtest/gtest.h>

#include "model/AcctKinds.h"
#include "model/DicTableUT.h"
#include "model/ModelHooks.h"
#include "ModelBook.h"

namespace {

// The book opened with every hook of the model.
class ModelHooksTest : public ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        ASSERT_NE(DicTableList(), nullptr);
    }

    // The cache answers as a rebuild from the book would.
    static void expectCacheAsRebuilt()
    {
        TAcctObjBalance fresh;
        fresh.LoadFromQuery();
        std::vector<std::pair<QString, TAcctObjBalanceItem *>> mine, theirs;
        AcctObjBalance()->CopyItemsTo(mine);
        fresh.CopyItemsTo(theirs);
        ASSERT_EQ(mine.size(), theirs.size());
        for (size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i].first, theirs[i].first);
            EXPECT_EQ(mine[i].second->Total, theirs[i].second->Total);
            EXPECT_EQ(mine[i].second->TodaySum, theirs[i].second->TodaySum);
        }
    }
};

} // namespace

TEST_F(ModelHooksTest, DeletingOrWritingOffAnAccountKeepsTheBalanceCacheAsRebuilt)
{
    TCashAcct wallet, purse;
    wallet.Name = QStringLiteral("钱包");
    purse.Name = QStringLiteral("零钱");
    ASSERT_TRUE(wallet.Save());
    ASSERT_TRUE(purse.Save());
    saved(TestToday, {line(wallet.ID, 1, 100, 6), line(-1, 1, -100, 6)});
    saved(TestToday, {line(purse.ID, 1, 30, 6), line(-1, 1, -30, 6)});
    ASSERT_NE(AcctObjBalance()->FindItem(wallet.ID, 1), nullptr);
    expectCacheAsRebuilt();

    ASSERT_TRUE(purse.WriteOff());
    expectCacheAsRebuilt();
    ASSERT_TRUE(wallet.Delete());
    EXPECT_EQ(AcctObjBalance()->FindItem(wallet.ID, 1), nullptr);
    expectCacheAsRebuilt();
}

TEST_F(ModelHooksTest, ANewObjectNameReachesTheBalanceCache)
{
    TCashAcct wallet;
    wallet.Name = QStringLiteral("钱包");
    ASSERT_TRUE(wallet.Save());
    saved(TestToday, {line(wallet.ID, 2, 10, 6), line(-1, 2, -10, 6)});
    DicTableList()->GetTransObjectDicTable().Currencies.AddEntry(QStringLiteral("美金"), 2, QStringLiteral("2"));
    EXPECT_EQ(AcctObjBalance()->FindItem(wallet.ID, 2)->GetObjName(), QStringLiteral("美金"));
}
