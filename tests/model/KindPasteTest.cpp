// Pasting the investment, debt, household-item, asset and insurance kinds into another account of
// the same kind: the copy is stored with the target account in place of the source.

#include "KindBook.h"
#include "model/AssetInvest.h"
#include "model/ClipBoardRecord.h"
#include "model/DebtAcct.h"
#include "model/DebtLend.h"
#include "model/InsurePayFee.h"
#include "model/PracAssetBuy.h"
#include "model/StdTransObject.h"
#include "model/StockTrans.h"

namespace {

// Stores one transaction of each tested kind in a source account, copies it to the clipboard
// record, pastes it into a second account of the same type and compares the stored lines. Each
// case names the two accounts and a map of the account ids the paste should change; ids outside
// the map must come back as they were. The cases run in turn on one book, and each stores its
// transaction just before copying it, so the newest transaction after the paste is the copy.
class KindPasteTest : public KindBook
{
protected:
    void SetUp() override
    {
        KindBook::SetUp();
        cash = newAccount<TCashAcct>(QStringLiteral("现金"));
        cash2 = newAccount<TCashAcct>(QStringLiteral("资金二"));
    }
    // Sets the account's own cash account before the first save; the buy case relies on the two
    // securities accounts having different ones.
    template <typename Acct>
    static int linked(const QString &name, int capital)
    {
        Acct acct;
        acct.cacct = capital;
        return saveAccount(acct, name);
    }
    // Finds the newest transaction by its highest id, so call it straight after the paste, before
    // anything else is stored.
    static int lastTransaction() { return int(value(QStringLiteral("select max(ID) as v from TBTransaction"))); }
    // Works on its own copy of the lines and looks up each account once, so a replaced id is not
    // mapped again. Categories, objects and amounts stay as they are.
    static std::vector<TLineRow> replaced(std::vector<TLineRow> lines, const std::map<int, int> &accounts)
    {
        for (auto &line : lines)
            if (auto it = accounts.find(std::get<0>(line)); it != accounts.end())
                std::get<0>(line) = it->second;
        return lines;
    }

    TClipBoardRecord clipboard;
    int cash = 0, cash2 = 0;
};

TEST_F(KindPasteTest, APasteStoresTheCopyInTheTargetAccount)
{
    struct TCase {
        const char *name;
        int acctType, source, target;
        std::map<int, int> moved; // accounts of the source's lines and where the paste puts them
        // Run inside the loop, not when the table is built. The lambdas capture the ids by
        // reference, so those locals must outlive the loop.
        std::function<int()> store;
    };
    const int sec1 = linked<TSecurityAcct>(QStringLiteral("证券一"), cash);
    const int sec2 = linked<TSecurityAcct>(QStringLiteral("证券二"), cash2);
    TSecuritiesObj stock;
    stock.SecuCode = QStringLiteral("600000");
    stock.SecuName = QStringLiteral("浦发银行");
    // Saved first, because the buy case takes the security's ID from this object. The household
    // item below follows the same rule.
    ASSERT_TRUE(stock.Save());
    const int debt1 = newAccount<TDebtAcct>(QStringLiteral("借款一"));
    const int debt2 = newAccount<TDebtAcct>(QStringLiteral("借款二"));
    const int prac1 = newAccount<TPracAcct>(QStringLiteral("物品一"));
    const int prac2 = newAccount<TPracAcct>(QStringLiteral("物品二"));
    TPracObject item;
    item.PracName = QStringLiteral("冰箱");
    ASSERT_TRUE(item.Save());
    const int asset1 = newAccount<TAssetAcct>(QStringLiteral("住房一"));
    const int asset2 = newAccount<TAssetAcct>(QStringLiteral("住房二"));
    const int insure1 = newAccount<TInsureAcct>(QStringLiteral("保险一"));
    const int insure2 = newAccount<TInsureAcct>(QStringLiteral("保险二"));
    const TCase cases[] = {
        // The money of a trade follows the target securities account's own cash account.
        {"buy", 8, sec1, sec2, {{sec1, sec2}, {cash, cash2}},
         [&] {
             auto t = ofKindAs<TStockTrans>(13);
             // No cash account is set on the trade. It comes from the securities account, which is
             // why the map of this case also sends cash to cash2.
             t->SetAcct(sec1);
             t->SecurityID = stock.ID;
             t->SetQuantity(Money(100));
             t->SetCashAmount(Money(1000));
             EXPECT_TRUE(t->Save());
             return t->ID;
         }},
        {"repayment", 6, debt1, debt2, {{debt1, debt2}},
         [&] {
             auto t = ofKindAs<TDebtwithdrawal>(36);
             t->DebtAcct = debt1;
             // The cash account is given on the transaction itself and is missing from the map, so
             // the pasted repayment must still use it.
             t->FundAcct = cash;
             t->SetPrincipal(Money(200));
             t->SetInterest(Money(15));
             EXPECT_TRUE(t->Save());
             return t->ID;
         }},
        {"lend", 6, debt1, debt2, {{debt1, debt2}},
         [&] {
             auto t = ofKindAs<TDebtLend>(33);
             t->DebtAcct = debt1;
             t->FundAcct = cash;
             t->SetAmount(Money(500));
             EXPECT_TRUE(t->Save());
             return t->ID;
         }},
        {"item", 11, prac1, prac2, {{prac1, prac2}},
         [&] {
             auto t = ofKindAs<TPracAssetBuy>(39);
             t->PracAcct = prac1;
             t->ObjectID = item.ID;
             t->CashAcct = cash;
             t->SetQuantity(Money(1));
             t->SetCashAmount(Money(3000));
             EXPECT_TRUE(t->Save());
             return t->ID;
         }},
        {"asset", 7, asset1, asset2, {{asset1, asset2}},
         [&] {
             auto t = ofKindAs<TAssetInvest>(42);
             t->AssetAcct = asset1;
             t->CashAcct = cash;
             // The value and the cash paid differ on purpose of the comparison: 12000 against
             // 10000 would show up if the paste mixed the two.
             t->SetAssetValue(Money(12000));
             t->SetCashSum(Money(10000));
             EXPECT_TRUE(t->Save());
             return t->ID;
         }},
        {"premium", 13, insure1, insure2, {{insure1, insure2}},
         [&] {
             auto t = ofKindAs<TInsurePayFee>(46);
             t->InsureAcct = insure1;
             t->FundAcct = cash;
             t->SetFee(Money(500));
             EXPECT_TRUE(t->Save());
             return t->ID;
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int id = c.store();
        const std::vector<TLineRow> lines = storedLines(id);
        // The kind is read back from the stored header, so the copy is asked for under the kind
        // the book really holds.
        ASSERT_TRUE(clipboard.CopyRecord(c.acctType, c.source, storedKind(id), 1, id));
        ASSERT_TRUE(clipboard.PasteRecord(c.acctType, c.target, 1));
        const int pasted = lastTransaction();
        // If the paste had added no transaction, the highest id would still be the source's and
        // the line checks below would compare the wrong record.
        ASSERT_NE(pasted, id);
        EXPECT_EQ(storedKind(pasted), storedKind(id));
        EXPECT_EQ(storedLines(pasted), replaced(lines, c.moved));
        // The source must keep its lines; a paste that moved the transaction instead of copying it
        // would fail here.
        EXPECT_EQ(storedLines(id), lines);
        expectCacheMatchesBook();
    }
}

} // namespace
