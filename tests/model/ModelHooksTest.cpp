#include <gtest/gtest.h>

#include "model/AcctKinds.h"
#include "model/BalanceBuild.h"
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

// Right after an opening the balances are still summed in the background: the trade-object
// dictionaries loaded meanwhile (a report's first statement, the home page's month) and a name given
// meanwhile do not wait for the sums; the items the sums bring take the name once they are in.
TEST_F(ModelHooksTest, TheDictionariesLoadedWhileTheBalancesAreSummedWaitForNothing)
{
    TCashAcct wallet;
    wallet.Name = QStringLiteral("钱包");
    ASSERT_TRUE(wallet.Save());
    saved(TestToday, {line(wallet.ID, 2, 10, 6), line(-1, 2, -10, 6)});
    const QString file = fixture.book.BookFile;
    std::vector<std::function<void()>> keptBack;
    SetBalanceBuildRunner([&](std::function<void()> begin) { keptBack.push_back(std::move(begin)); });
    fixture.book.CloseBook();
    QString hash;
    ASSERT_EQ(fixture.book.CanOpenBook(file, hash), 0);
    fixture.book.OpenBook(file, hash);
    ASSERT_FALSE(AcctObjBalanceReady()) << "the opening's build is kept back";

    TTransObjectDicTable &objects = DicTableList()->GetTransObjectDicTable();
    TLbQuery q;
    objects.Load(q);
    EXPECT_FALSE(AcctObjBalanceReady()) << "loading the dictionaries waited for the balances";
    objects.Currencies.AddEntry(QStringLiteral("美金"), 2, QStringLiteral("2"));
    EXPECT_FALSE(AcctObjBalanceReady()) << "a new name waited for the balances";

    for (auto &begin : std::exchange(keptBack, {}))
        begin();
    SetBalanceBuildRunner({});
    ASSERT_NE(AcctObjBalance()->FindItem(wallet.ID, 2), nullptr);
    EXPECT_EQ(AcctObjBalance()->FindItem(wallet.ID, 2)->GetObjName(), QStringLiteral("美金"));
}
