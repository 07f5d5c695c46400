// The income and expense dialog: the category decides the sign, the checks refuse in their order,
// "保存并新添" starts the next entry, and an edited transaction still shows its hidden category and
// its finished account.
#include "TransDlgBook.h"
#include "controls/LBCalcuEdit.h"
#include "controls/fqDatetimePicker.h"
#include "entry/dialogs/IncExpDlg.h"
#include "model/Category.h"
#include "model/IncExp.h"
#include "model/PersonOrg.h"

namespace {

// These are IDs of categories the test book already holds. The tests pick by key, so the values
// must agree with that book's rows.
constexpr int BasicPay = 101;  // income
constexpr int Meals = 111;     // expense
constexpr int Groceries = 112; // expense
constexpr int Snacks = 113;    // expense

} // namespace

// Each test fills the dialog through its widgets, presses a save button, and then reads the stored
// rows back instead of trusting the dialog's own state.
class IncExpDlgTest : public TransDlgBook
{
protected:
    int newFamily(const QString &name)
    {
        TFamilies person;
        person.Name = name;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning int does not allow.
        EXPECT_TRUE(person.Save());
        return person.ID;
    }
};

TEST_F(IncExpDlgTest, TheCategorySignsTheAmount)
{
    struct Case {
        int category;
        int kind;
        double signedAmount;
    };
    // One expense and one income of the same amount. The user types 12.34 without a sign both
    // times, and only the category tells the dialog which way the money goes.
    for (const Case &c : {Case{Meals, 2, -12.34}, Case{BasicPay, 1, 12.34}}) {
        // Taken before the save, so that the size check shows exactly one new transaction. The new
        // one is then read as the last of the list.
        const auto before = liveIds();
        TIncExpDlgFm dialog;
        openDialog(dialog);
        pick(dialog.SelCategory, c.category);
        type(dialog.edAmount, QStringLiteral("12.34"));
        pick(dialog.SelAcct, salary);
        type(dialog.edDescription, QStringLiteral("午饭"));
        click(dialog.btnSaveExit);
        EXPECT_EQ(dialog.result(), TTransDlgFm::ResultSaved);
        ASSERT_EQ(liveIds().size(), before.size() + 1);
        const int id = liveIds().back();
        EXPECT_EQ(kindOf(id), c.kind);
        // An entry has two lines that cancel out: one on the account and a counter line under
        // account -1. For Meals that is -12.34 on salary and +12.34 on -1; for BasicPay the signs
        // swap.
        EXPECT_EQ(lines(id), (std::vector<TLineRow>{{salary, c.category, Rmb, Raw(c.signedAmount)},
                                                    {-1, c.category, Rmb, Raw(-c.signedAmount)}}));
        EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select Description from TBTransaction where ID=?"),
                                         QStringLiteral("Description"), {id}),
                  QStringLiteral("午饭"));
    }
    // Both rounds went through the same account: -12.34 + 12.34 = 0.
    EXPECT_EQ(cached(salary, Rmb), 0);
    // The chosen category was used once more.
    TCategory meals;
    ASSERT_TRUE(meals.Load(Meals));
    // Only one of the two rounds used Meals, so its count goes from 40 to 41.
    EXPECT_EQ(meals.Freq, 41);
}

TEST_F(IncExpDlgTest, ChecksRefuseInTheirOrderAndWriteNothing)
{
    // A category or account of 0 means that nothing is picked. The last field names the widget
    // that must hold the focus after the refusal, where the user has to correct the entry.
    struct Case {
        const char *name;
        int category;
        int acct;
        const char16_t *amount;
        const char16_t *message;
        const char *focus;
    };
    // The first row has no category, no account and no amount, yet expects only the category's
    // message: the checks stop at the first failure, and the category comes first.
    const Case cases[] = {
        {"no category", 0, 0, u"", u"请选择收支类别", "SelCategory"},
        {"no account", Meals, 0, u"5", u"请选择收支账户", "SelAcct"},
        {"zero", Meals, wallet, u"0", u"金额不能为零和负数", "edAmount"},
        {"negative", Meals, wallet, u"-5", u"金额不能为零和负数", "edAmount"},
        {"empty", Meals, wallet, u"", u"金额不能为零和负数", "edAmount"},
        // What is typed is taken as it is or refused: never dropped, never cut.
        {"no number", Meals, wallet, u"abc", u"请输入有效的数字", "edAmount"},
        {"too long", Meals, wallet, u"99999999999999", u"金额不能超过12位", "edAmount"},
    };
    for (const Case &c : cases) {
        // A new dialog for each case, so that no pick or text is left over from the case before.
        TIncExpDlgFm dialog;
        openDialog(dialog);
        if (c.category)
            pick(dialog.SelCategory, c.category);
        if (c.acct)
            pick(dialog.SelAcct, c.acct);
        type(dialog.edAmount, QString::fromUtf16(c.amount));
        click(dialog.btnSaveExit);
        expectRefused(dialog, c.message, c.focus, c.name);
    }
    // Counted once after the loop: a row written by any of the refused cases would show here.
    EXPECT_EQ(count("TBTransaction"), 0);
}

TEST_F(IncExpDlgTest, SaveAndNewKeepsTheDateAndStartsOver)
{
    const int mother = newFamily(QStringLiteral("妈妈"));
    TIncExpDlgFm dialog;
    // Set before the dialog is opened, which is when it takes the account into its list.
    dialog.PresetAcct = salary;
    openDialog(dialog);
    EXPECT_EQ(dialog.SelAcct->Key(), salary);
    typeDate(dialog.edTransDate, QStringLiteral("2024-06-01"));
    // Two rounds in the same dialog. The second starts from what the first left behind, so a field
    // that was not reset properly would show up in it.
    for (const char16_t *amount : {u"10", u"20"}) {
        pick(dialog.SelCategory, Groceries);
        type(dialog.edAmount, QString::fromUtf16(amount));
        pick(dialog.SelPerson, mother);
        type(dialog.edDescription, QStringLiteral("菜场"));
        click(dialog.btnSaveNew);
        EXPECT_TRUE(dialog.isVisible());
        // Date and account stay for the next entry, while category, amount, person and description
        // go back to blank.
        EXPECT_EQ(dialog.edTransDate->date(), QDate(2024, 6, 1));
        EXPECT_EQ(dialog.SelCategory->Key(), 0);
        EXPECT_EQ(dialog.edAmount->text(), QStringLiteral("0.00"));
        EXPECT_EQ(dialog.SelPerson->Key(), 0);
        EXPECT_EQ(dialog.SelAcct->Key(), salary);
        EXPECT_TRUE(dialog.edDescription->text().isEmpty());
        // With the ID back at 0 the next save adds a transaction; if it kept the stored ID, the
        // second round would write over the first.
        EXPECT_EQ(dialog.TransID, 0);
    }
    const auto ids = liveIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    // Both rows must carry the typed date and the person, though the person was cleared and picked
    // again in between.
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where TDate='2024-06-01' and PersonID=?"),
                    {mother}),
              2);
    // -10 - 20 = -30 on the preset account.
    EXPECT_EQ(cached(salary, Rmb), Raw(-30));
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(IncExpDlgTest, HiddenCategoryAndFinishedAccountOnlyForTheirOwnTransaction)
{
    // Stored while the category is still shown and the account still open; both are put out of use
    // only afterwards.
    TIncExp stored;
    stored.SetAcct(wallet);
    stored.SetCategory(Groceries);
    stored.SetAmount(Currency::fromInt(8));
    ASSERT_TRUE(stored.Save());
    TCategory category;
    ASSERT_TRUE(category.ToggleHide(Groceries));
    // Snacks is hidden too but used by no transaction. It is the counter-check that editing brings
    // back only the transaction's own category.
    ASSERT_TRUE(category.ToggleHide(Snacks));
    auto account = TStdAcct::CreateFromID(wallet);
    ASSERT_TRUE(account);
    account->SetFinished(true);

    TIncExpDlgFm fresh;
    openDialog(fresh);
    // A negative index means that the list does not offer the key.
    EXPECT_LT(fresh.SelCategory->IndexOfKey(Groceries), 0);
    EXPECT_LT(fresh.SelCategory->IndexOfKey(Snacks), 0);
    EXPECT_GE(fresh.SelCategory->IndexOfKey(Meals), 0);
    EXPECT_LT(fresh.SelAcct->IndexOfKey(wallet), 0);
    EXPECT_GE(fresh.SelAcct->IndexOfKey(salary), 0);
    // Accounts of other kinds are not offered.
    EXPECT_LT(fresh.SelAcct->IndexOfKey(exchange), 0);

    // Declared before the dialog that gets its raw pointer, so it is destroyed after that dialog.
    auto loaded = TStdTransaction::CreateFromID(stored.ID);
    ASSERT_TRUE(loaded);
    TIncExpDlgFm edit;
    edit.TransID = stored.ID;
    openDialog(edit, loaded.get());
    EXPECT_EQ(edit.SelCategory->Key(), Groceries);
    EXPECT_LT(edit.SelCategory->IndexOfKey(Snacks), 0);
    EXPECT_EQ(edit.SelAcct->Key(), wallet);
    EXPECT_EQ(edit.edAmount->text(), QStringLiteral("8.00"));
    click(edit.btnSaveExit);
    EXPECT_EQ(edit.result(), TTransDlgFm::ResultSaved);
    // Saving without a change updates the same transaction: the ID is still the only one, and the
    // lines still read -8 and 8.
    EXPECT_EQ(liveIds(), std::vector<int>{stored.ID});
    EXPECT_EQ(lines(stored.ID), (std::vector<TLineRow>{{wallet, Groceries, Rmb, Raw(-8)}, {-1, Groceries, Rmb, Raw(8)}}));
}

TEST_F(IncExpDlgTest, ADateTypedOverTheDateReplacesTheWholeDate)
{
    TIncExpDlgFm dialog;
    openDialog(dialog);
    pick(dialog.SelCategory, Meals);
    type(dialog.edAmount, QStringLiteral("5"));
    pick(dialog.SelAcct, wallet);
    // A text that is no date is refused; the date stays in view as typed.
    typeDate(dialog.edTransDate, QStringLiteral("2023-02-30"));
    click(dialog.btnSaveExit);
    expectRefused(dialog, u"请输入正确的日期格式", "edTransDate", "no date");
    EXPECT_EQ(dialog.edTransDate->text(), QStringLiteral("2023-02-30")) << "no nearest date put in its place";
    EXPECT_EQ(count("TBTransaction"), 0);
    // Another year, typed whole.
    typeDate(dialog.edTransDate, QStringLiteral("2023-11-30"));
    // The same dialog is saved again, so the refusal must have left category, amount and account
    // in place. The new date lies in the usual range and raises no question.
    click(dialog.btnSaveExit);
    EXPECT_EQ(dialog.result(), TTransDlgFm::ResultSaved);
    ASSERT_EQ(liveIds().size(), 1u);
    // The first ten characters are the date, yyyy-MM-dd; a time part after it would be cut off.
    EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select TDate as v from TBTransaction"), QStringLiteral("v")).left(10),
              QStringLiteral("2023-11-30"));
}

// A date before 1980 or more than a year after today (2024-06-15) asks "日期为…，是否继续?" before the
// entry is saved; 否 (the default) stores nothing. The edges themselves are usual.
TEST_F(IncExpDlgTest, AnUnusualDateAsksBeforeTheEntryIsSaved)
{
    // Each limit is tested with the day next to it. A year after 2024-06-15 is 2025-06-15, which
    // passes; 2025-06-16 is asked about.
    struct Case {
        const char16_t *date;
        bool asked;
    } cases[] = {
        {u"1900-01-01", true}, {u"1979-12-31", true},  {u"1980-01-01", false},
        {u"2025-06-15", false}, {u"2025-06-16", true}, {u"2999-12-31", true},
    };
    for (const Case &c : cases) {
        const QString date = QString::fromUtf16(c.date);
        SCOPED_TRACE(date.toStdString());
        const auto before = liveIds();
        TIncExpDlgFm dialog;
        openDialog(dialog);
        typeDate(dialog.edTransDate, date);
        pick(dialog.SelCategory, Meals);
        type(dialog.edAmount, QStringLiteral("8"));
        pick(dialog.SelAcct, wallet);
        if (c.asked) {
            // The answer is queued before the click, because the question comes up and is answered
            // while the click is handled.
            fixture.ui.boxAnswers = {IDNO};
            click(dialog.btnSaveExit);
            EXPECT_EQ(warnings(), QStringList{QStringLiteral("日期为%1，是否继续?").arg(date)});
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.focusWidget(), dialog.edTransDate);
            EXPECT_EQ(liveIds(), before);
            // The first question is dropped and a yes is queued for the same dialog, so that the
            // click below, shared with the dates that raise no question, now saves.
            fixture.ui.boxes.clear();
            fixture.ui.boxAnswers = {IDYES};
        }
        click(dialog.btnSaveExit);
        EXPECT_EQ(dialog.result(), TTransDlgFm::ResultSaved);
        ASSERT_EQ(liveIds().size(), before.size() + 1);
        EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select TDate as v from TBTransaction where ID=?"),
                                         QStringLiteral("v"), {liveIds().back()}).left(10),
                  date);
        // Without this the question of this date would still be in the list that the next asked
        // date compares exactly.
        fixture.ui.boxes.clear();
    }
}
