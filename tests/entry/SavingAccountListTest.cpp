// The certificate list: its rows and balances, the total in the base currency, the option that lists
// matured certificates and its settings key, and a deletion that closes the register first.
#include <QCheckBox>
#include <QLabel>

#include "ListsTestSupport.h"
#include "entry/lists/SavingAccountList.h"
#include "model/DepositAcct.h"
#include "model/DicTableUT.h"
#include "model/PriceMemory.h"
#include "model/Xfer.h"
#include "store/Settings.h"

namespace {

// Opens the certificate list page on a book with one yuan and one dollar certificate, and compares
// what the grid, the total label, the settings and the book hold. SetUp builds the data in
// dependency order: the rate, then a wallet for each currency, then the certificates paid from
// those wallets. The tests open a page after that, so it starts with the finished data. Cells are
// read through column(), which looks a column up by its caption, and the IDs kept in yuan and
// dollars tie a row to its account.
class SavingAccountListTest : public ListsBook
{
protected:
    static constexpr int Rmb = 1;
    static constexpr int Usd = 2;

    void SetUp() override
    {
        // The base fixture goes first, because the rate, the wallets and the certificates are
        // stored on top of what it sets up.
        ListsBook::SetUp();
        RegisterModelTransKinds();
        // One US dollar is 8.27 yuan.
        EnsurePriceMemory().UpdatePrice(Usd, Rmb, true, Currency::fromDouble(8.27), Currency::fromInt(1),
                                        DateToDateTime(WizardToday));
        // The wallets have to be saved before the certificates: newDeposit takes the paying
        // account from wallets[currency], which would still be 0.
        for (int currency : {Rmb, Usd}) {
            TCashAcct wallet;
            wallet.Name = QStringLiteral("钱包%1").arg(currency);
            wallet.CurrType = currency;
            ASSERT_TRUE(wallet.Save());
            wallets[currency] = wallet.ID;
        }
        yuan = newDeposit(QStringLiteral("人民币一年"), Rmb, 1000, 1020);
        dollars = newDeposit(QStringLiteral("美元半年"), Usd, 100, 101);
    }
    // A lump sum paid in from the wallet of its currency on 2024-01-15, 12 months.
    int newDeposit(const QString &name, int currency, int amount, double endAmount)
    {
        TFixedDepositAcct acct;
        acct.Name = name;
        acct.CurrType = currency;
        acct.BeginDate = QDate(2024, 1, 15);
        // Both certificates run 12 months whatever their name says, so both are expected to mature
        // on 2025-01-15.
        acct.Term = 12;
        acct.InitSum = amount;
        acct.EndAmount = endAmount;
        acct.SetIsRemind(false);
        EXPECT_TRUE(acct.Save());
        TFixedLZDeposit paid;
        // The certificate was saved first because the transfer needs its ID as the receiving
        // account.
        paid.SetOutAcct(wallets[currency]);
        paid.SetInAcct(acct.ID);
        paid.SetCurrency(currency);
        paid.SetAmount(Currency::fromInt(amount));
        paid.TransDate = DateToDateTime(acct.BeginDate);
        EXPECT_TRUE(paid.Save());
        return acct.ID;
    }
    static QString option(const char *key)
    {
        // The default is an empty string, so a key that was not written differs from both "0" and
        // "1" and fails the comparison.
        return Settings().IniFile().ReadString(QStringLiteral("TSavingAccountListFm"), QLatin1String(key), QString());
    }
    static int column(const TSavingAccountListFm &page, const char *caption)
    {
        // The first column with the caption wins, and -1 means that there is none. Looking it up
        // keeps the tests independent of the column order.
        for (int c = 0; c < page.LBBGAccount->GridModel()->columnCount(); ++c)
            if (page.LBBGAccount->GridModel()->Column(c).Caption == QString::fromUtf8(caption))
                return c;
        return -1;
    }

    // Indexed directly by currency code, 1 or 2; slot 0 stays unused.
    int wallets[3] = {};
    int yuan = 0;
    int dollars = 0;
};

TEST_F(SavingAccountListTest, TheCertificatesWithTheirBalancesAndTheTotalInTheBaseCurrency)
{
    auto page = openPage<TSavingAccountListFm>();
    TLBBrowseGrid *grid = page->LBBGAccount;
    EXPECT_EQ(gridColumn(grid, column(*page, "存单名称")), (QStringList{QStringLiteral("人民币一年"), QStringLiteral("美元半年")}));
    EXPECT_EQ(gridColumn(grid, column(*page, "存期")), (QStringList{QStringLiteral("12月"), QStringLiteral("12月")}));
    EXPECT_EQ(gridColumn(grid, column(*page, "到期日期")), (QStringList{QStringLiteral("2025-01-15"), QStringLiteral("2025-01-15")}));
    // Each balance in its own currency; the total 1000 + 100 × 8.27 = 1827 yuan.
    EXPECT_EQ(gridColumn(grid, column(*page, "余额")), (QStringList{QStringLiteral("1,000.00"), QStringLiteral("100.00")}));
    EXPECT_EQ(page->RzlblSum->text(), QStringLiteral("1,827.00"));
    EXPECT_EQ(page->RzlblSumDesc->text(), QStringLiteral("余额合计折合") + GetCurrencyName(Rmb) + QStringLiteral("为："));
    EXPECT_EQ(gridColumn(grid, column(*page, "到期本息")), (QStringList{QStringLiteral("1,020.00"), QStringLiteral("101.00")}));
    // The column follows the finished flag: blank here, and "已到期" in the next test once
    // SetFinished(true) was called.
    EXPECT_EQ(gridColumn(grid, column(*page, "是否到期")), (QStringList{QString(), QString()}));
}

TEST_F(SavingAccountListTest, AMaturedCertificateIsListedOnlyWithItsOptionWhichIsKeptInTheSettings)
{
    {
        std::unique_ptr<TStdAcct> acct = TStdAcct::CreateFromID(dollars);
        ASSERT_TRUE(acct && acct->SetFinished(true));
    }
    {
        // The block destroys this page before the options are read back, so the second page has to
        // get its state from the settings.
        auto page = openPage<TSavingAccountListFm>();
        EXPECT_EQ(gridColumn(page->LBBGAccount, column(*page, "存单名称")), QStringList{QStringLiteral("人民币一年")});
        // The matured dollar certificate is left out of the total as well as the rows: 1827 less
        // 827 is 1000.
        EXPECT_EQ(page->RzlblSum->text(), QStringLiteral("1,000.00"));
        page->RzcbShowAccount->setFocus();
        QTest::keyClick(page->RzcbShowAccount, Qt::Key_Space);
        QApplication::processEvents();
        EXPECT_EQ(gridColumn(page->LBBGAccount, column(*page, "是否到期")), (QStringList{QString(), QStringLiteral("已到期")}));
        EXPECT_EQ(page->RzlblSum->text(), QStringLiteral("1,827.00"));
    }
    EXPECT_EQ(option("ShowCompleteAccount"), QStringLiteral("1"));
    EXPECT_EQ(option("ShowHideAccount"), QStringLiteral("0"));
    auto again = openPage<TSavingAccountListFm>();
    EXPECT_TRUE(again->RzcbShowAccount->isChecked());
    EXPECT_EQ(gridColumn(again->LBBGAccount, column(*again, "存单名称")).size(), 2);
}

TEST_F(SavingAccountListTest, DeletingACertificateAsksThenRemovesItFromTheBookAndTheList)
{
    auto page = openPage<TSavingAccountListFm>();
    // The row is found by account ID, and the assertion stops the test before a negative row is
    // used for the click.
    const int row = gridRow(page->LBBGAccount, QStringLiteral("AcctID"), dollars);
    ASSERT_GE(row, 0);
    clickAt(page->LBBGAccount, page->LBBGAccount->GridModel()->index(row, column(*page, "存单名称")));
    EXPECT_EQ(page->CurrentAccount(), dollars);
    // One refusal is queued, for the first press. The second press has no queued answer and is
    // expected to go through as confirmed.
    fixture.ui.boxAnswers = {IDNO};
    press(page->sbDelete);
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, QStringLiteral("账户\"美元半年\"将被永久删除！\r删除账户将会影响与此账户相关的资料，\r"
                                                       "比如：相关的收支，转账记录、财务计划等。\r您是否真的要删除此账户？"));
    EXPECT_TRUE(TStdAcct::AcctExists(dollars));
    press(page->sbDelete);
    EXPECT_FALSE(TStdAcct::AcctExists(dollars));
    // The open page must drop the row and its 827 yuan by itself; it is not reopened here.
    EXPECT_EQ(gridColumn(page->LBBGAccount, column(*page, "存单名称")), QStringList{QStringLiteral("人民币一年")});
    EXPECT_EQ(page->RzlblSum->text(), QStringLiteral("1,000.00"));
}

} // namespace
