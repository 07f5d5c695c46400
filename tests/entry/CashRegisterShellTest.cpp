// The cash register inside the shell, on the sample book: the page controller creates it from the
// installed factory, each open register gets its bar in the navigation bar, and "记账" returns to the
// register shown last.
#include <gtest/gtest.h>

#include "entry/registers/CashRegisterFm.h"
#include "entry/EntryScreens.h"
#include "model/BusiTransUT.h"
#include "model/ModelHooks.h"
#include "shell/MainCtrlTestSupport.h"
#include "store/BaseObject.h"
#include "store/RowSet.h"

namespace {

int AccountNamed(const QString &name)
{
    return TLbQuery().GetSQLValue(QStringLiteral("select ID from TBStdAcct where Name=?"), QStringLiteral("ID"), {name}).toInt();
}

int RegisterBars(const TViewBarList &bar)
{
    int n = 0;
    for (int i = 0; i < bar.Count(); ++i)
        n += bar.GetBarNode(i).ClassType == QStringLiteral("TCASHREGISTERFM") && bar.GetBarNode(i).InnerNum > 0;
    return n;
}

TEST(CashRegisterInShell, TheSampleBooksAccountsOpenTheirRegistersEachWithItsBar)
{
    InstallEntryScreens();
    BookFixture books;
    InstallModelHooks(books.book);
    RegisterModelTransKinds();
    TestHost host;
    {
        TMainCtrl ctrl(host, &books.book);
        ASSERT_TRUE(ctrl.LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1"))));
        const int cash = AccountNamed(QStringLiteral("钱包现金"));
        const int salary = AccountNamed(QStringLiteral("工资卡"));
        ASSERT_GT(cash, 0);
        ASSERT_GT(salary, 0);

        ASSERT_TRUE(ctrl.ShowPage(QStringLiteral("TCashRegisterFm"), cash, 0));
        auto *page = qobject_cast<TCashRegisterFm *>(ctrl.CurrentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PageId, cash);
        page->ChooseDateSect(TDateSect::All);
        EXPECT_GT(page->GridQuery->RowSet().RecordCount(), 10) << "the sample account's rows are listed";

        ASSERT_TRUE(ctrl.ShowPage(QStringLiteral("TCashRegisterFm"), salary, 0));
        EXPECT_EQ(RegisterBars(*host.bar), 2);
        ASSERT_TRUE(ctrl.ShowPage(QStringLiteral("TCashRegisterFm"), cash, 0));
        EXPECT_EQ(RegisterBars(*host.bar), 2) << "a register shown again keeps its one bar";
        ASSERT_TRUE(ctrl.ShowPage(QStringLiteral("TCashRegisterFm"), salary, 0));

        // "记账" goes back to the register shown last.
        ASSERT_TRUE(ctrl.ShowPage(QStringLiteral("TCashRegisterFm"), cash, 0));
        ASSERT_TRUE(ctrl.ShowLastView());
        EXPECT_EQ(ctrl.CurrentPage()->PageId, cash);
        ctrl.UnloadBook(true);
    }
    for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
        RegisterTransKind(kind, nullptr);
}

} // namespace
