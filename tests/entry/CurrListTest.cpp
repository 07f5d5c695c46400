// The currency page with the currency and exchange-rate dialogs, on the template's currencies (1 人民币,
// 2 美元, 3 港元, 4 欧元, ... and their remittance variants from 11 on): currencies typed and saved,
// each check's warning with nothing written, the protected currencies and the base currency, a used
// currency refused, the option's filter, and rates that reach the price cache and leave it again.
#include "ListsTestSupport.h"

#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>

#include "controls/LBCalcuEdit.h"
#include "entry/lists/CurrList.h"
#include "entry/lists/CurrUDG.h"
#include "entry/lists/ExchangeRateUDG.h"
#include "model/PriceMemory.h"
#include "store/BusiSetting.h"

namespace {

// These are TransObjID values of the template's rows; the tests use them both as SQL arguments and
// as keys of the price cache, so a change in the template's numbering has to be carried over here.
constexpr int Rmb = 1, Usd = 2, Hkd = 3, Eur = 4, Jpy = 5;

// The tests look at a rate in two places: the SQL helpers read the book's tables and cachedRate
// asks the price memory. In the tables a rate is a whole number of ten-thousandths, so 1.085 is
// stored as 10850, while the cache gives the plain value.
class CurrListTest : public ListsBook
{
protected:
    static qint64 currencies() { return value(QStringLiteral("select count(*) as v from TBCurrency")); }
    static qint64 rates() { return value(QStringLiteral("select count(*) as v from TBStdPrice")); }
    // The result is 0 for a name that no row has, which is how the tests see that a currency is
    // gone. A remittance variant is stored with (汇) after its name and has to be asked for with
    // that ending.
    static int currencyNamed(const QString &name)
    {
        return int(value(QStringLiteral("select TransObjID as v from TBCurrency where ChineseName=?"), {name}));
    }
    // The pair is matched in its stored direction: with 1 欧元 = 1.0850 美元 on file, (Eur, Usd) gives
    // 10850, while (Usd, Eur) matches no row and reads as 0.
    static qint64 rateOf(int first, int second)
    {
        return value(QStringLiteral("select MessureQuant as v from TBStdPrice where ObjectID=? and MessureObjectID=?"),
                     {first, second});
    }
    // The value of one unit of A in B as the price cache holds it; 0 when it holds none.
    static double cachedRate(int a, int b)
    {
        long double found = 0;
        // 0.0 stands both for a pair the cache lacks and for no cache at all. A test that expects
        // 0.0 has to check PriceMemory() as well, or it would pass without a cache.
        return PriceMemory() && PriceMemory()->FindPrice(a, b, found) ? double(found) : 0.0;
    }
    // The old rate is selected and deleted first, or the new digits would mix with it. Keys are
    // sent instead of setting the text so that the edit's own limits on input take part.
    static void typeRate(TLBCalcuEdit *edit, const QString &keys)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, keys);
    }
    // Fills the currency dialog as a user does.
    static void fill(TCurrDlg &dialog, const QString &name, const QString &abbr, const QString &rate, bool bill = false)
    {
        type(dialog.edName, name);
        type(dialog.edEnglish, abbr);
        typeRate(dialog.edRate, rate);
        click(bill ? dialog.chkBill : dialog.chkCash);
    }
    static void showTab(TListPageFm &page, int tab)
    {
        QTest::mouseClick(page.TabControl, Qt::LeftButton, {}, page.TabControl->tabRect(tab).center());
        QApplication::processEvents();
    }
};

TEST_F(CurrListTest, ACurrencyTypedIntoTheDialogIsStoredWithItsRate)
{
    // The handler is registered first because AddCurrency runs the dialog modally and comes back
    // only when it is closed.
    whenModal<TCurrDlg>([](TCurrDlg &dialog) {
        // The last digit typed is not taken: 1.23456 becomes 1.2345, cut and not rounded to
        // 1.2346, and 12345 is what reaches the tables.
        fill(dialog, QStringLiteral("泰铢"), QStringLiteral("thb"), QStringLiteral("1.23456"));
        EXPECT_EQ(dialog.edEnglish->text(), QStringLiteral("THB")) << "typed letters appear upper-cased";
        EXPECT_EQ(dialog.edRate->text(), QStringLiteral("1.2345")) << "a rate takes four decimals";
        click(dialog.btnSaveNew);
        EXPECT_TRUE(dialog.edName->text().isEmpty());
        EXPECT_TRUE(dialog.chkCash->isChecked());
        // The same name as the remittance variant is another currency.
        fill(dialog, QStringLiteral("泰铢"), QStringLiteral("thb"), QStringLiteral("0.2"), true);
        click(dialog.btnSaveNew);
        click(dialog.btnCancel);
    });
    const int saved = AddCurrency();

    const int cash = currencyNamed(QStringLiteral("泰铢")), bill = currencyNamed(QStringLiteral("泰铢(汇)"));
    // The template has 19 currencies, so an id above 19 shows a new row and not one that was there
    // before.
    ASSERT_GT(cash, 19);
    ASSERT_GT(bill, cash);
    EXPECT_EQ(saved, bill) << "the last saved currency";
    EXPECT_EQ(value(QStringLiteral("select RMBPrice as v from TBCurrency where TransObjID=?"), {cash}), 12345);
    EXPECT_EQ(text(QStringLiteral("select EnglishAbbr as v from TBCurrency where TransObjID=?"), {cash}), QStringLiteral("THB"));
    EXPECT_EQ(value(QStringLiteral("select CashOrBill as v from TBCurrency where TransObjID=?"), {bill}), 1);
    // A currency's rate to 人民币 is kept twice, as RMBPrice in its own row and as a pair in
    // TBStdPrice; both must hold 12345. The save has to reach the cache too, as the 0.2 of the
    // remittance variant shows.
    EXPECT_EQ(rateOf(cash, Rmb), 12345);
    EXPECT_DOUBLE_EQ(cachedRate(bill, Rmb), 0.2);
}

TEST_F(CurrListTest, EachCurrencyCheckWarnsAndWritesNothing)
{
    struct Case {
        QString name, abbr, rate;
        bool bill;
        QString warning;
    };
    // Each row breaks one check and is good otherwise, so the warning tells which check fired. The
    // row for 欧元 asks for the remittance kind: it clashes with the stored variant, yet the warning
    // names it without the ending. The row with usd is caught because the letters are upper-cased
    // before they are compared.
    const Case cases[] = {
        {QStringLiteral(" "), QStringLiteral("ABC"), QStringLiteral("1"), false, QStringLiteral("请输入货币名称！")},
        {QStringLiteral("新币"), QString(), QStringLiteral("1"), false, QStringLiteral("请输入英文简称！")},
        {QStringLiteral("美元"), QStringLiteral("ABC"), QStringLiteral("1"), false, QStringLiteral("货币名称美元已经存在")},
        {QStringLiteral("欧元"), QStringLiteral("ABC"), QStringLiteral("1"), true, QStringLiteral("货币名称欧元已经存在")},
        {QStringLiteral("新币"), QStringLiteral("usd"), QStringLiteral("1"), false, QStringLiteral("英文简称USD已经存在")},
        {QStringLiteral("新币"), QStringLiteral("ABC"), QStringLiteral("0"), false, QStringLiteral("请输入汇率！")},
    };
    TCurrDlg dialog;
    dialog.Prepare(0);
    dialog.show();
    const qint64 before = currencies();
    for (const Case &c : cases) {
        fill(dialog, c.name, c.abbr, c.rate, c.bill);
        takeBoxes();
        click(dialog.btnSaveExit);
        EXPECT_EQ(takeBoxes(), QStringList{c.warning});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(currencies(), before);
    }
    // The last case is the one with rate 0, so the rate field is expected; a case added at the end
    // of the table changes this line.
    EXPECT_EQ(dialog.focusWidget(), dialog.edRate) << "the focus is on the field the warning names";
    EXPECT_FALSE(dialog.SavedAny());
}

TEST_F(CurrListTest, TheBooksOwnCurrenciesAreProtected)
{
    // fields stands for the name, the abbreviation and the two kinds, which are locked together.
    // The rate has its own flag because 美元 and 港元 keep a fixed identity but an editable rate; for
    // 人民币 both are locked.
    struct Case {
        int id;
        bool fields, rate;
    };
    for (const Case c : {Case{Rmb, false, false}, Case{Usd, false, true}, Case{Hkd, false, true}, Case{Eur, true, true}}) {
        TCurrDlg dialog;
        ASSERT_TRUE(dialog.Prepare(c.id));
        EXPECT_EQ(dialog.edName->isEnabled(), c.fields) << c.id;
        EXPECT_EQ(dialog.edEnglish->isEnabled(), c.fields) << c.id;
        EXPECT_EQ(dialog.chkCash->isEnabled(), c.fields) << c.id;
        EXPECT_EQ(dialog.chkBill->isEnabled(), c.fields) << c.id;
        EXPECT_EQ(dialog.edRate->isEnabled(), c.rate) << c.id;
    }

    auto page = openPage<TCurrListFm>();
    for (const auto &[id, deletable] : {std::pair{Rmb, false}, {Usd, false}, {Hkd, false}, {Eur, true}}) {
        clickGridRow(page->DBGRID, QStringLiteral("TransObjID"), id);
        EXPECT_EQ(page->btnDel->isEnabled(), deletable) << id;
        // Editing stays open for a protected currency, since the dialog itself locks the fields;
        // the page cuts off only the deletion.
        EXPECT_TRUE(page->btnEdit->isEnabled());
        EXPECT_EQ(page->btnLocalCurr->isEnabled(), id != Rmb) << "the base currency is the base already";
    }
    EXPECT_EQ(gridColumn(page->DBGRID, 0).first(), QStringLiteral("√"));

    // 欧元 made the base currency cannot be deleted.
    clickGridRow(page->DBGRID, QStringLiteral("TransObjID"), Eur);
    press(page->btnLocalCurr);
    // The new base currency has to reach the setting in memory and the TBSystem row; the two are
    // read separately so that one left behind shows.
    EXPECT_EQ(BusiSetting()->GetBaseCurrency(), Eur);
    EXPECT_EQ(value(QStringLiteral("select NameValue as v from TBSystem where ID=1")), Eur);
    EXPECT_FALSE(page->btnLocalCurr->isEnabled());
    EXPECT_EQ(gridColumn(page->DBGRID, 0)[gridRow(page->DBGRID, QStringLiteral("TransObjID"), Eur)], QStringLiteral("√"));
    takeBoxes();
    const qint64 before = currencies();
    // 欧元 was deletable a moment ago, so this refusal comes from its being the base currency. The
    // list has one entry: the refusal takes the place of the question whether to delete.
    press(page->btnDel);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("你不能删除本币！")});
    EXPECT_EQ(currencies(), before);
}

TEST_F(CurrListTest, ThePageAddsRenamesAndDeletesACurrencyAndRefusesAUsedOne)
{
    auto page = openPage<TCurrListFm>();
    ASSERT_TRUE(pressWithDialog<TCurrDlg>(page->btnAdd, [](TCurrDlg &dialog) {
        fill(dialog, QStringLiteral("韩元"), QStringLiteral("KRW"), QStringLiteral("0.0055"));
        click(dialog.btnSaveExit);
    }));
    const int won = currencyNamed(QStringLiteral("韩元"));
    ASSERT_GT(won, 0);
    ASSERT_GE(gridRow(page->DBGRID, QStringLiteral("TransObjID"), won), 0) << "the page lists it";
    EXPECT_EQ(page->CurrentCurrency(), won);

    clickGridRow(page->DBGRID, QStringLiteral("TransObjID"), won);
    ASSERT_TRUE(pressWithDialog<TCurrDlg>(page->btnEdit, [](TCurrDlg &dialog) {
        EXPECT_EQ(dialog.edName->text(), QStringLiteral("韩元"));
        EXPECT_EQ(dialog.edRate->text(), QStringLiteral("0.0055"));
        type(dialog.edName, QStringLiteral("韩国元"));
        click(dialog.btnSaveExit);
    }));
    EXPECT_EQ(text(QStringLiteral("select ChineseName as v from TBCurrency where TransObjID=?"), {won}), QStringLiteral("韩国元"));
    // The object's name joins the Chinese name and the abbreviation with the character of code 4,
    // so a rename has to rewrite this row along with TBCurrency.
    EXPECT_EQ(text(QStringLiteral("select ObjName as v from TBStdTransObject where TransObjID=?"), {won}),
              QStringLiteral("韩国元") + QChar(4) + QStringLiteral("KRW"));

    clickGridRow(page->DBGRID, QStringLiteral("TransObjID"), won);
    // One answer is queued: the first press gets No and keeps the currency; the second finds none
    // left, and the default answer lets the deletion go on.
    fixture.ui.boxAnswers = {IDNO};
    takeBoxes();
    press(page->btnDel);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("你是否确定要删除该货币？")});
    EXPECT_GT(currencyNamed(QStringLiteral("韩国元")), 0);
    press(page->btnDel);
    EXPECT_EQ(currencyNamed(QStringLiteral("韩国元")), 0);
    EXPECT_EQ(rateOf(won, Rmb), 0) << "its rate goes with it";
    EXPECT_LT(gridRow(page->DBGRID, QStringLiteral("TransObjID"), won), 0);

    // 日元 that an account holds is refused.
    bookExpense(int(value(QStringLiteral("select min(ID) as v from TBCategory where CType=2 and ID>=100"))), 0, Jpy);
    // The page was filled before the expense was booked, so it is read again before the row is
    // picked.
    page->RefreshData();
    clickGridRow(page->DBGRID, QStringLiteral("TransObjID"), Jpy);
    const qint64 before = currencies();
    takeBoxes();
    press(page->btnDel);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("该货币已经使用，不能删除！")});
    EXPECT_EQ(currencies(), before);
}

TEST_F(CurrListTest, TheOptionFiltersCashOrRemittance)
{
    auto page = openPage<TCurrListFm>();
    // The option is picked through the open menu: actionGeometry gives its rectangle inside the
    // popup, which is why the menu has to be visible before the click.
    const auto pickOption = [&](QAction *option) {
        press(page->btnOption);
        ASSERT_TRUE(page->PmOption->isVisible()) << "the option menu drops under its button";
        QTest::mouseClick(page->PmOption, Qt::LeftButton, {}, page->PmOption->actionGeometry(option).center());
        QApplication::processEvents();
    };
    pickOption(page->actBill);
    QStringList names = gridColumn(page->DBGRID, 1);
    // all_of is true for an empty list, so the count is asserted first. These 9 remittance
    // variants and the 10 cash currencies below add up to the 19 of the full list.
    ASSERT_EQ(names.size(), 9);
    EXPECT_TRUE(std::all_of(names.begin(), names.end(), [](const QString &n) { return n.endsWith(QStringLiteral("(汇)")); }));
    pickOption(page->actCash);
    EXPECT_EQ(gridColumn(page->DBGRID, 1).size(), 10);
    EXPECT_EQ(gridColumn(page->DBGRID, 1).first(), QStringLiteral("人民币"));
    pickOption(page->actAll);
    EXPECT_EQ(gridColumn(page->DBGRID, 1).size(), 19);
}

TEST_F(CurrListTest, EachRateCheckWarnsAndWritesNothing)
{
    // One dialog is filled in step by step, so that each save gets past the checks met so far and
    // stops at the next: first currency, second currency, two different ones, then the rate. The
    // order of the steps follows the order of the dialog's checks.
    TExchangeRateDlg dialog;
    dialog.Prepare(0, 0);
    dialog.show();
    EXPECT_TRUE(dialog.lblRate->text().isEmpty());
    const qint64 before = rates();
    const auto saveWarns = [&](const QString &warning) {
        takeBoxes();
        click(dialog.btnSaveExit);
        EXPECT_EQ(takeBoxes(), QStringList{warning});
        EXPECT_EQ(rates(), before);
        EXPECT_TRUE(dialog.isVisible());
    };
    saveWarns(QStringLiteral("请输入货币！"));
    choose(dialog.SelCurr1, QStringLiteral("oy"));
    ASSERT_EQ(dialog.SelCurr1->Key(), Eur);
    saveWarns(QStringLiteral("请输入货币！"));
    choose(dialog.SelCurr2, QStringLiteral("oy"));
    EXPECT_EQ(dialog.lblRate->text(), QStringLiteral("EUR/EUR"));
    saveWarns(QStringLiteral("请输入两种不同的货币！"));
    choose(dialog.SelCurr2, QStringLiteral("my"));
    EXPECT_EQ(dialog.lblRate->text(), QStringLiteral("EUR/USD"));
    saveWarns(QStringLiteral("请输入汇率！"));
    typeRate(dialog.edRate, QStringLiteral("0"));
    saveWarns(QStringLiteral("请输入汇率！"));

    // The reverse of a stored pair (美元/人民币) is refused: two currencies have one rate.
    choose(dialog.SelCurr1, QStringLiteral("rmb"));
    choose(dialog.SelCurr2, QStringLiteral("my"));
    ASSERT_EQ(dialog.SelCurr1->Key(), Rmb);
    ASSERT_EQ(dialog.SelCurr2->Key(), Usd);
    typeRate(dialog.edRate, QStringLiteral("0.14"));
    takeBoxes();
    click(dialog.btnSaveExit);
    // The warning names the pair in its stored direction, USD/RMB, though RMB/USD was chosen, so
    // it points at the rate that can be edited.
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("这两种货币之间已有汇率USD/RMB，请修改该汇率！")});
    EXPECT_EQ(rates(), before);
    EXPECT_EQ(rateOf(Rmb, Usd), 0);
}

TEST_F(CurrListTest, RatesFromThePageReachThePriceCacheAndLeaveItWhenDeleted)
{
    auto page = openPage<TCurrListFm>();
    showTab(*page, 1);
    EXPECT_FALSE(page->btnLocalCurr->isVisible());
    EXPECT_FALSE(page->btnOption->isVisible());

    // A new pair: 1 欧元 = 1.0850 美元.
    ASSERT_TRUE(pressWithDialog<TExchangeRateDlg>(page->btnAdd, [](TExchangeRateDlg &dialog) {
        choose(dialog.SelCurr1, QStringLiteral("oy"));
        choose(dialog.SelCurr2, QStringLiteral("my"));
        typeRate(dialog.edRate, QStringLiteral("1.085"));
        click(dialog.btnSaveExit);
    }));
    EXPECT_EQ(rateOf(Eur, Usd), 10850);
    EXPECT_DOUBLE_EQ(cachedRate(Eur, Usd), 1.085);
    // A rate is known by its two currencies, so both fields are compared: 欧元 has a rate to 人民币 as
    // well, and ObjectID alone could hit that one. RecordOfRow turns the grid's row into the
    // record of the row set, whose order may differ.
    const int row = [&] {
        for (int r = 0; r < page->RateGrid->GridModel()->rowCount(); ++r) {
            const TRowSet *rows = page->RateGrid->DataSet();
            const int record = page->RateGrid->GridModel()->RecordOfRow(r);
            if (rows->Value(record, rows->IndexOf(QStringLiteral("ObjectID"))).toInt() == Eur
                && rows->Value(record, rows->IndexOf(QStringLiteral("MessureObjectID"))).toInt() == Usd)
                return r;
        }
        return -1;
    }();
    ASSERT_GE(row, 0) << "the page lists the new rate";
    EXPECT_EQ(gridColumn(page->RateGrid, 3)[row], QStringLiteral("EUR/USD"));
    EXPECT_EQ(gridColumn(page->RateGrid, 4)[row], QStringLiteral("1.0850"));

    // A stored pair keeps its currencies; the new rate replaces the old in the book and the cache.
    clickAt(page->RateGrid, page->RateGrid->GridModel()->index(row, 0));
    ASSERT_TRUE(pressWithDialog<TExchangeRateDlg>(page->btnEdit, [](TExchangeRateDlg &dialog) {
        EXPECT_FALSE(dialog.SelCurr1->isEnabled());
        EXPECT_FALSE(dialog.SelCurr2->isEnabled());
        EXPECT_EQ(dialog.edRate->text(), QStringLiteral("1.0850"));
        typeRate(dialog.edRate, QStringLiteral("1.1"));
        click(dialog.btnSaveExit);
    }));
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStdPrice where ObjectID=? and MessureObjectID=?"), {Eur, Usd}), 1);
    EXPECT_EQ(rateOf(Eur, Usd), 11000);
    EXPECT_DOUBLE_EQ(cachedRate(Eur, Usd), 1.1);

    // Deleted after the question: gone from the book and from the cache, so 欧元 converts to 美元
    // through 人民币 again (10.02 / 7.97).
    const int again = page->RateGrid->currentIndex().row();
    clickAt(page->RateGrid, page->RateGrid->GridModel()->index(again, 0));
    takeBoxes();
    press(page->btnDel);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("你是否确定要删除该外汇汇率？")});
    EXPECT_EQ(rateOf(Eur, Usd), 0);
    EXPECT_EQ(cachedRate(Eur, Usd), 0.0);
    // cachedRate gave 0.0 above, which a missing cache would give too; this rules that out.
    // FindPrice looks for a held pair, while GetPrice goes on to compute one through 人民币: 10.02 /
    // 7.97 is about 1.2572, well away from the deleted 1.1.
    ASSERT_NE(PriceMemory(), nullptr);
    EXPECT_NEAR(double(PriceMemory()->GetPrice(Eur, Usd)), 10.02 / 7.97, 1e-9);
}

TEST_F(CurrListTest, ARateAgainstTheRenminbiIsTheCurrencysOwnRate)
{
    auto page = openPage<TCurrListFm>();
    showTab(*page, 1);
    const int row = gridRow(page->RateGrid, QStringLiteral("ObjectID"), Usd);
    ASSERT_GE(row, 0);
    clickAt(page->RateGrid, page->RateGrid->GridModel()->index(row, 0));
    ASSERT_TRUE(pressWithDialog<TExchangeRateDlg>(page->btnEdit, [](TExchangeRateDlg &dialog) {
        EXPECT_EQ(dialog.lblRate->text(), QStringLiteral("USD/RMB"));
        typeRate(dialog.edRate, QStringLiteral("7.25"));
        click(dialog.btnSaveExit);
    }));
    // Edited as a pair, the rate must also land in the currency's own row: 7.25 is 72500 in both
    // tables. If they went apart, the list would show one rate and the conversions would use
    // another.
    EXPECT_EQ(rateOf(Usd, Rmb), 72500);
    EXPECT_EQ(value(QStringLiteral("select RMBPrice as v from TBCurrency where TransObjID=?"), {Usd}), 72500)
        << "the currency list shows the rate the conversions use";
    EXPECT_DOUBLE_EQ(cachedRate(Usd, Rmb), 7.25);
    showTab(*page, 0);
    EXPECT_EQ(gridColumn(page->DBGRID, 3)[gridRow(page->DBGRID, QStringLiteral("TransObjID"), Usd)], QStringLiteral("7.2500"));
}

} // namespace
