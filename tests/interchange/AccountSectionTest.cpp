/*
 * Checks that accounts, with their groups, budgets, reminders, diary and schedules, leave one book
 * as an XML document and arrive in another with the same values. A test fills the open book,
 * exports it or wraps handwritten XML with Doc, often opens an empty book, imports, and then
 * compares Dump lists or single SQL values. The open book is shared by the model objects and the
 * queries, so whatever is needed from the source must be dumped and exported before openNewBook
 * replaces it. Other tests hand over documents that must be refused, or taken only in part, and
 * check what the book holds afterwards.
 */
#include <QDate>
#include <random>
#include <gtest/gtest.h>

#include "interchange/Export.h"
#include "interchange/Import.h"
#include "model/AcctGroup.h"
#include "model/AcctKinds.h"
#include "model/DebtAcct.h"
#include "model/DepositAcct.h"
#include "model/Budget.h"
#include "model/Diary.h"
#include "model/IncExp.h"
#include "model/ModelHooks.h"
#include "model/SampleBook.h"
#include "model/Schedule.h"
#include "model/StdTransObject.h"
#include "model/Xfer.h"
#include "store/Clock.h"
#include "store/WriteScope.h"
#include "support/BookFixture.h"

namespace {

// InsertRow hands the new row's ID back through its last argument. If the insert fails, the test
// is marked as failed but goes on, and the returned ID is 0.
int Person(const char *name, int type)
{
    TLbQuery q;
    qint64 id = 0;
    EXPECT_TRUE(q.InsertRow("TBPerson", {{"Name", QString::fromUtf8(name)}, {"Type", type}}, &id));
    return int(id);
}

// Name and currency are set here just before the save, so values put on the object earlier are
// overwritten. The ID is read after Save, and callers use it to link other accounts to this one.
int Save(TStdAcct &acct, const char *name, int currency = 1)
{
    acct.Name = QString::fromUtf8(name);
    acct.CurrType = currency;
    EXPECT_TRUE(acct.Save()) << name;
    return acct.ID;
}

// A book with an account of every kind, each with what its kind keeps, two groups and an online
// current account with its online state.
struct EveryKind {
    // The order of the saves matters, because references are stored as IDs: persons and groups
    // come first, then the current account, and after it the accounts that settle with it through
    // cacct.
    EveryKind()
    {
        const int owner = Person("张三", 0), bank = Person("工商银行", 2), lender = Person("李四", 1);
        TStdGroup group;
        group.Name = QStringLiteral("网银组");
        group.Detail().IsOnline = true;
        group.Detail().BankID = 4;
        group.Detail().SetClientNo(QStringLiteral("C-77"));
        EXPECT_TRUE(group.Save());
        TStdGroup family;
        family.Name = QStringLiteral("家庭组");
        family.Detail().InstitutionID = bank;
        EXPECT_TRUE(family.Save());
        // An account takes its groups as a list of ID strings. The current account gets both
        // groups, so its relation rows test more than a single link.
        const QStringList both{QString::number(group.ID), QString::number(family.ID)};

        TCashAcct cash;
        cash.Owner = owner;
        cash.Description = QStringLiteral("零用");
        cash.GroupIDs = {QString::number(family.ID)};
        Save(cash, "钱包");
        TCurrentAcct current;
        current.Detail().IsOnline = true;
        current.Detail().BankID = 4;
        current.Detail().SetAcctNo(QStringLiteral("6222-0001"));
        current.Detail().SetCardNo(QStringLiteral("9558"));
        current.Detail().SetContact(QStringLiteral("王经理"));
        current.Detail().SetTele(QStringLiteral("95588"));
        current.Detail().SetNote(QStringLiteral("代发工资"));
        current.Detail().Rate = 0.35;
        // The time is midnight, and Dump compares just the first ten characters, so only the day
        // of the last download has to survive.
        current.State().LastDownloadDate = QDateTime(QDate(2006, 3, 1), QTime(0, 0));
        current.State().OnlineBalance = Currency::fromDouble(1234.56);
        current.GroupIDs = both;
        // From here on capital holds a real ID; the deposit, security, bond and fund accounts
        // below all name it as their capital account.
        capital = Save(current, "工资卡");
        TCreditCardAcct card;
        card.Limited = 20000;
        card.Detail().InstitutionID = bank;
        Save(card, "信用卡");
        TCheckAcct check;
        check.HideFlag = true;
        Save(check, "支票");
        // The amounts fit together: 10000 at 2.25 % for twelve months gives 10225. The first test
        // also looks for a row that contains 定期[一年定期]到期提醒, so the name given to this deposit must
        // match the text there.
        TFixedDepositAcct deposit;
        deposit.BeginDate = QDate(2005, 1, 31);
        deposit.Term = 12;
        deposit.InitSum = 10000;
        deposit.SetYRate(2.25);
        deposit.EndAmount = 10225;
        deposit.InformDate = 5;
        deposit.SetIsRemind(true);
        deposit.SetAutoMature(true);
        deposit.cacct = capital;
        Save(deposit, "一年定期");
        TDebtAcct debt;
        debt.Creditor = lender;
        debt.Cautionern = owner;
        // The three sums of this debt are negative, while the handwritten documents further down
        // use positive ones, so both signs are covered. The instalment follows from the other
        // values: 12000 at 6 % a year over twelve monthly payments is about 1032.80 each.
        debt.CorpusSum = -12000;
        debt.RemainSum = -9000;
        debt.Times = 12;
        debt.PaidTimes = 9;
        debt.PayFreq = 1;
        debt.PayMode = TDebtAcct::EqualInstalments;
        debt.BeginDate = QDate(2005, 6, 15);
        debt.SetAnnualRate(0.06);
        debt.PaySum = -1032.8;
        Save(debt, "借款");
        TLbQuery q;
        // The asset type is a row of its own, and the asset keeps its ID. Dump reads the type by
        // name, as the same type may get another ID in the target book.
        qint64 house = 0;
        EXPECT_TRUE(q.InsertRow("TBPracType", {{"TypeName", QStringLiteral("房产")}}, &house));
        TAssetAcct asset;
        asset.AssetName = QStringLiteral("住房");
        asset.AssetType = int(house);
        asset.AssetValue = 800000;
        Save(asset, "房子");
        TSecurityAcct secu;
        secu.code1 = QStringLiteral("A123");
        secu.code2 = QStringLiteral("0456");
        secu.SetSecuAcctType(1);
        secu.cacct = capital;
        Save(secu, "股票");
        TNMarketDebtAcct bonds;
        bonds.cacct = capital;
        Save(bonds, "国债");
        TOpenFundAcct funds;
        funds.cacct = capital;
        Save(funds, "基金");
        TPracAcct items;
        Save(items, "家当");
        TExchangeAcct fx;
        // This is the one account saved in a currency other than the default 1, so an import that
        // ignored the currency would show up in the comparison.
        Save(fx, "美元户", 2);
        TInsureAcct insure;
        insure.PolicyOwner = owner;
        insure.Beneficiary = lender;
        insure.Insurer = owner;
        insure.Institution = bank;
        insure.Amount = 100000;
        // The policy starts on a leap day, a date that a careless conversion would move, and ends
        // one day short of twenty years later.
        insure.BeginDate = QDate(2004, 2, 29);
        insure.EndDate = QDate(2024, 2, 28);
        insure.Years = 20;
        insure.InsureType = 2;
        insure.AsSave = true;
        Save(insure, "寿险");
        // calendar reads purse and card_, so both must be set before it is called. The account
        // objects end with this constructor; their rows stay in the book and are reached by ID.
        purse = cash.ID;
        card_ = card.ID;
        calendar(current.ID);
    }

    // A budget, reminder settings, a diary and schedules that name the accounts.
    void calendar(int salary)
    {
        // The lowest expense and income categories from ID 100 upwards are looked up rather than
        // written as fixed numbers. The budget items use both, the planned rent only the expense
        // one.
        TLbQuery q;
        const int expense = q.GetSQLValue("select min(ID) as ID from TBCategory where CType=2 and ID>=100", "ID").toInt();
        const int income = q.GetSQLValue("select min(ID) as ID from TBCategory where CType=1 and ID>=100", "ID").toInt();
        TBudget budget;
        budget.Name = QStringLiteral("家庭预算");
        budget.Description = QStringLiteral("二〇〇六");
        budget.CurrTypeID = 1;
        budget.BeginDate = QDate(2006, 1, 1);
        budget.EndDate = QDate(2006, 12, 31);
        budget.SetBudgetWay(2);
        EXPECT_TRUE(budget.Save());
        // Only the first and the last of the twelve months are filled, with the sum and a quarter
        // of it: -500 gives -125 and 8000 gives 2000. Dump reads all twelve columns, so a value
        // that slips by one month is noticed.
        for (auto [category, sum] : {std::pair{expense, -500}, std::pair{income, 8000}}) {
            TBudgetItem item;
            item.BudgetID = budget.ID;
            item.CategoryID = category;
            item.Sum(1) = Currency::fromInt(sum);
            item.Sum(12) = Currency::fromDouble(sum / 4.0);
            EXPECT_TRUE(item.Save());
        }
        TSecuritiesObj security;
        security.SecuCode = QStringLiteral("600000");
        security.SecuName = QStringLiteral("浦发银行");
        EXPECT_TRUE(security.Save());
        EXPECT_TRUE(q.ExecSQL("update TBRemindTypeSet set IsRemind=0 where ID in (1, 3)"));
        // What ObjectID refers to depends on the type: an account for 1 and 2, a security for 3,
        // and nothing for 5, where it is 0. The parameters fill the question marks in the order
        // salary, card_, security. Dump resolves the IDs by the same rule.
        EXPECT_TRUE(q.ExecSQL("insert into TBRemindSetting (RemindType, ObjectID, MinValue, MaxValue) values "
                              "(1, ?, 1000000, 500000000), (2, ?, 0, 150000000), (3, ?, 80000, 120000), (5, 0, 0, 1000)",
                              {salary, card_, security.ID}));
        // The first text holds a carriage return and a line feed. An XML parser turns that pair
        // into a single line feed unless the return is written as a character reference, so this
        // entry shows whether line breaks survive the trip.
        for (auto [day, text] : {std::pair{QDate(2006, 1, 1), QStringLiteral("新年\r\n第二行")},
                                 std::pair{QDate(2006, 1, 2), QStringLiteral("abc")}}) {
            TDiary diary;
            diary.TheDate = day;
            diary.Content = text;
            EXPECT_TRUE(diary.Save());
        }
        TSchedule water;
        water.Describe = QStringLiteral("交水费");
        water.Begindate = QDate(2006, 1, 5);
        water.SetCyc(TSchedule::Months);
        water.Frequency = 1;
        water.RepeatTimes = 12;
        water.ExcutedTimes = 2;
        water.AheadDays = 3;
        EXPECT_TRUE(water.Save());
        // A finished schedule has to stay behind on export. The schedule query in Dump leaves such
        // rows out as well, so the source and the target can still be equal.
        TSchedule done;
        done.Describe = QStringLiteral("已结束");
        done.EndFlag = true;
        EXPECT_TRUE(done.Save());
        TPlanTrans rent;
        rent.Describe = QStringLiteral("房租");
        rent.Begindate = QDate(2006, 2, 1);
        rent.SetCyc(TSchedule::Months);
        rent.Frequency = 1;
        rent.RepeatTimes = 24;
        rent.AutoExecute = true;
        // The planned transaction is made by the plan and filled through the returned pointer. It
        // is neither saved nor deleted here; saving the plan is what stores it. Kind 2 is used as
        // an income or expense, and kind 4 further down as a transfer.
        auto *pay = dynamic_cast<TIncExp *>(rent.CreateTransaction(2));
        pay->TransDate = DateToDateTime(rent.Begindate);
        pay->SetAcct(salary);
        pay->SetCategory(expense);
        pay->SetAmount(Currency::fromInt(2000));
        EXPECT_TRUE(rent.Save());
        TPlanTrans saving;
        saving.Describe = QStringLiteral("存钱");
        saving.Begindate = QDate(2006, 2, 10);
        saving.SetCyc(TSchedule::Weeks);
        saving.Frequency = 2;
        saving.RepeatTimes = 10;
        auto *move = dynamic_cast<TXfer *>(saving.CreateTransaction(4));
        // The transfer names two accounts, so its plan can only be restored when both the salary
        // account and the purse are found in the target.
        move->TransDate = DateToDateTime(saving.Begindate);
        move->SetOutAcct(salary);
        move->SetInAcct(purse);
        move->SetCurrency(1);
        move->SetAmount(Currency::fromInt(500));
        EXPECT_TRUE(saving.Save());
    }
    // These IDs belong to the book that was open when the object was built. They mean nothing
    // after openNewBook, and the tests find accounts of a target by name.
    int capital = 0, purse = 0, card_ = 0;
};

// The rows a comparison covers, with every reference resolved to its name.
QStringList Dump()
{
    // Rows are compared between books whose IDs may differ, so references are replaced by names.
    // Left joins keep a row whose reference is empty, and the prefix 组: keeps a group's detail
    // apart from that of an account of the same name. A new column or table that should travel
    // must be added here, or its loss goes unnoticed.
    const char *const queries[] = {
        "select a.Name, a.AcctType, c.ChineseName, c.CashOrBill, a.Description, coalesce(p.Name,''), a.HideFlag, "
        "a.Finished, a.WriteOff, coalesce(k.Name,'') from TBStdAcct a left join TBCurrency c on c.TransObjID=a.CurrType "
        "left join TBPerson p on p.ID=a.Owner left join TBStdAcct k on k.ID=a.CAcct",
        "select coalesce(a.Name, '组:' || g.Name), coalesce(p.Name,''), d.AcctNo, d.CardNo, d.ClientNo, d.Rate, d.Contact, "
        "d.Tele, d.BankID, d.IsOnline, d.Note from TBAcctDetail d left join TBStdAcct a on a.ID=d.AcctID "
        "left join TBAcctGroup g on g.ID=d.GroupID left join TBPerson p on p.ID=d.InstitutionID",
        "select a.Name, substr(s.LastDownloadDate,1,10), s.OnlineBalance from TBAcctState s join TBStdAcct a on a.ID=s.AcctID",
        "select g.Name from TBAcctGroup g",
        "select a.Name, g.Name from TBAcctRelation r join TBStdAcct a on a.ID=r.AcctID join TBAcctGroup g on g.ID=r.GroupID",
        "select a.Name, k.Limited from TBCreditCardAcct k join TBStdAcct a on a.ID=k.AcctID",
        "select a.Name, k.Type, k.Term, k.InitSum, k.TaxDeduct, k.EndAmount, k.BeginDate, k.EndDate, k.Yrate, "
        "k.InformDate, k.RemindFlag from TBDepositAcct k join TBStdAcct a on a.ID=k.AcctID",
        "select a.Name, c.Name, g.Name, k.PayFreq, k.PayMode, k.BeginDate, k.EndDate, k.CorpusSum, k.Times, "
        "k.AnnualRate, k.PaySum, k.PaidTimes, k.RemainSum from TBDebtAcct k join TBStdAcct a on a.ID=k.AcctID "
        "left join TBPerson c on c.ID=k.Creditor left join TBPerson g on g.ID=k.Cautionern",
        "select a.Name, r.TDate, r.Rate from TBDebtRate r join TBStdAcct a on a.ID=r.AcctID",
        "select a.Name, k.AssetName, k.AssetValue, t.TypeName from TBAssetAcct k join TBStdAcct a on a.ID=k.AcctID "
        "left join TBPracType t on t.ID=k.AssetType",
        "select a.Name, k.Code1, k.Code2, k.SecuAcctType from TBSecurityAcct k join TBStdAcct a on a.ID=k.AcctID",
        "select a.Name, o.Name, b.Name, i.Name, n.Name, k.Amount, k.BeginDate, k.EndDate, k.Years, k.IsForLife, "
        "k.InsureType, k.AsSave from TBInsure k join TBStdAcct a on a.ID=k.AcctID left join TBPerson o on o.ID=k.Owner "
        "left join TBPerson b on b.ID=k.Beneficiary left join TBPerson i on i.ID=k.Insurer "
        "left join TBPerson n on n.ID=k.Institution",
        "select a.Name, s.Describe, s.Begindate, s.Cyc, s.Frequency, s.Type, s.RepeatTimes, s.AheadDays, s.AutoExecute, "
        "s.Endflag, s.ExcutedTimes, s.AcctRole from TBSchedule s join TBStdAcct a on a.ID=s.AcctID",
        "select b.Name, b.Description, c.ChineseName, b.BeginDate, b.EndDate, b.BudgetWay from TBBudget b "
        "left join TBCurrency c on c.TransObjID=b.CurrTypeID",
        "select b.Name, c.CName, i.Sum1, i.Sum2, i.Sum3, i.Sum4, i.Sum5, i.Sum6, i.Sum7, i.Sum8, i.Sum9, i.Sum10, i.Sum11, "
        "i.Sum12 from TBBudgetItem i join TBBudget b on b.ID=i.BudgetID join TBCategory c on c.ID=i.CategoryID",
        "select '提醒', ID, IsRemind from TBRemindTypeSet",
        "select r.RemindType, coalesce(a.Name, s.SecuCode, r.ObjectID), r.MinValue, r.MaxValue from TBRemindSetting r "
        "left join TBStdAcct a on a.ID=r.ObjectID and r.RemindType in (1, 2) "
        "left join TBSecurities s on s.TransObjID=r.ObjectID and r.RemindType=3",
        "select d.TheDate, d.Content from TBDiary d",
        "select s.Describe, s.Begindate, s.Cyc, s.Frequency, s.Type, s.RepeatTimes, s.AheadDays, s.AutoExecute, s.Endflag, "
        "s.ExcutedTimes, t.TransType, t.TDate from TBSchedule s left join TBPlanTransaction t on t.ID=s.PlanTransId "
        "where s.AcctID<=0 and s.Endflag=0",
        "select s.Describe, a.Name, c.CName, p.Amount, p.TransObjectID from TBSchedule s "
        "join TBPlanStatement p on p.TransID=s.PlanTransId left join TBStdAcct a on a.ID=p.AcctID "
        "left join TBCategory c on c.ID=p.CategoryID where s.AcctID<=0",
    };
    QStringList rows;
    TLbQuery q;
    for (const char *sql : queries) {
        EXPECT_TRUE(q.OpenSQL(QString::fromUtf8(sql))) << sql;
        for (; !q.Eof(); q.Next()) {
            QStringList row;
            // The fields of a row are joined with bars into one string, so a difference in any
            // column makes the whole row differ.
            for (int i = 0; i < q.FieldCount(); ++i)
                row << q.Fields(i)->AsString();
            rows << row.join(u'|');
        }
        // The same query object runs the next statement, so the finished one is closed first.
        q.Close();
    }
    // The statements give no order, and SQL promises none without it. Sorting makes two lists of
    // equal rows equal, which the test with altered documents needs for its direct comparison.
    rows.sort();
    return rows;
}

// The two dumps hold the same rows; the rows of one only are listed.
void ExpectSameRows(const QStringList &actual, const QStringList &expected)
{
    // Both directions are checked, so a failure prints the lost rows and the added ones, which
    // tells more than two long lists side by side.
    QStringList missing, extra;
    for (const QString &row : expected)
        if (!actual.contains(row))
            missing << row;
    for (const QString &row : actual)
        if (!expected.contains(row))
            extra << row;
    EXPECT_TRUE(missing.isEmpty() && extra.isEmpty())
        << "missing:\n" << missing.join(u'\n').toStdString() << "\nextra:\n" << extra.join(u'\n').toStdString();
    // The loops above ask only whether a row occurs. A row stored twice, as after an import that
    // adds instead of updating, passes them and is caught by the size.
    EXPECT_EQ(actual.size(), expected.size());
}

// The defaults choose no account and keep online balances. A filter restricts the period data to
// one account, as the second test shows, though the document may still hold the accounts it refers
// to.
QByteArray Export(uint16_t options, int filter = 0, bool keep = true, int addTransType = 1)
{
    TExport exporter;
    exporter.Options = options;
    exporter.FilterAcctID = filter;
    exporter.SetKeepAcctOnlineBala(keep);
    exporter.SetAddTransType(addTransType);
    EXPECT_TRUE(exporter.BuildDocument());
    return exporter.DocumentBytes();
}

// This is for imports that must succeed: any result but 0 marks the test as failed and prints the
// error text. Tests that expect a refusal, or that need the import object afterwards, use TImport
// directly.
int Import(const QByteArray &text, uint16_t options = TInOut::AllOptions)
{
    TImport import;
    import.Options = options;
    const int result = import.ImportText(text);
    EXPECT_EQ(result, 0) << import.LastError.toStdString();
    return result;
}

// The second text goes into the root element as attributes, for example
// KEEPACCTONLINEBALA="False", and the first becomes its content. Neither is escaped, so both must
// already be valid XML in UTF-8, as the header declares.
QByteArray Doc(const char *body, const char *root = "")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><INOUTDATA ") + root + ">" + body + "</INOUTDATA>";
}

class AccountSectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The transaction kinds and the model hooks are set up before the first book is opened, so
        // they are in place when it is created and filled.
        RegisterModelTransKinds();
        InstallModelHooks(fixture.book);
        fixture.openNewBook(QStringLiteral("来源"));
    }
    // This also runs after a failed ASSERT. The book is closed while the kinds are still
    // registered; then the clock, which one test fixes, and the kind table are reset, because they
    // outlive the fixture and would reach the next test.
    void TearDown() override
    {
        fixture.book.CloseBook();
        Clock::reset();
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
    }
    // Members are destroyed in reverse order, so the query goes before the fixture that owns the
    // book. Keep them in this order.
    BookFixture fixture;
    TLbQuery q;
};

} // namespace

TEST_F(AccountSectionTest, EveryAccountKindTravelsIntoAFreshBookValueForValue)
{
    EveryKind book;
    const QStringList source = Dump();
    // Without this check the comparison below could pass with the reminder absent from both books.
    ASSERT_EQ(source.filter(QStringLiteral("定期[一年定期]到期提醒")).size(), 1) << "the renewal travels with the deposit";
    const QByteArray document = Export(TInOut::AllOptions);
    EXPECT_FALSE(document.contains("PASSWORD")) << "no password leaves the book";
    EXPECT_FALSE(document.contains("已结束")) << "a finished schedule stays";

    // From here on Dump, Import and Export all work on the target, which is why the rows and the
    // document were taken first.
    fixture.openNewBook(QStringLiteral("目标"));
    ASSERT_EQ(Import(document), 0);
    const QStringList target = Dump();
    ExpectSameRows(target, source);
    // The same document again changes nothing.
    ASSERT_EQ(Import(document), 0);
    ExpectSameRows(Dump(), source);
    // And the new book writes the same document.
    EXPECT_EQ(Export(TInOut::AllOptions).toStdString(), document.toStdString());
}

TEST_F(AccountSectionTest, OnlyTheChosenAccountCarriesItsPeriodAndOtherAccountsOfTheTargetStayAsTheyWere)
{
    // A book of two accounts: a deposit chosen for the export, and the current account it settles with.
    TCurrentAcct current;
    const int capital = Save(current, "工资卡");
    TFixedDepositAcct deposit;
    deposit.cacct = capital;
    deposit.InitSum = 5000;
    const int chosen = Save(deposit, "定期");
    // The deposit is the chosen account, and keeping online balances is off, so the import further
    // down may update accounts the target already has.
    const QByteArray document = Export(TInOut::AllOptions, chosen, false, 2);
    const XmlDoc parsed = XmlDoc::Parse(document);
    QStringList withPeriod;
    // The current account is in the document too, since the deposit refers to it, but only the
    // chosen account may have a TRANS element.
    for (const XmlElem &account : parsed.Root().FirstChild("ACCTLIST").Children())
        if (account.FirstChild("TRANS"))
            withPeriod << account.Attr("NAME");
    EXPECT_EQ(withPeriod, QStringList{QStringLiteral("定期")});

    // Another book with accounts and history of its own, one account named as one of the document.
    fixture.openNewBook(QStringLiteral("另一本"));
    // This account shares its name with one in the document, which carries no account number. The
    // local number must still be there after the import.
    TCurrentAcct mine;
    mine.Detail().SetAcctNo(QStringLiteral("本地账号"));
    const int mineID = Save(mine, "工资卡");
    TCashAcct purse;
    purse.Description = QStringLiteral("自己的");
    const int purseID = Save(purse, "钱包");
    TCreditCardAcct card;
    card.Limited = 500;
    Save(card, "信用卡");
    const int category = q.GetSQLValue("select min(ID) as ID from TBCategory where CType=2 and ID>=100", "ID").toInt();
    for (int acct : {mineID, purseID}) {
        TIncExp expense;
        expense.TransDate = DateToDateTime(QDate(2006, 1, 10));
        expense.SetAcct(acct);
        expense.SetCategory(category);
        expense.SetAmount(Currency::fromInt(35));
        ASSERT_TRUE(expense.Save());
    }
    // Dump reads no transactions, so the statement lines are added by hand. Rows that begin with
    // 定期 are dropped first, as that account is meant to appear. The lines are added after this
    // step, so a transaction wrongly written to the deposit would still show as a difference.
    auto others = [this] {
        QStringList rows = Dump();
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const QString &row) { return row.startsWith(u"定期"); }), rows.end());
        TLbQuery lines;
        EXPECT_TRUE(lines.OpenSQL("select a.Name, s.TransDate, s.Amount, s.TransObjectID from TBStatement s join TBStdAcct a on a.ID=s.AcctID"));
        for (; !lines.Eof(); lines.Next())
            rows << lines.Fields(0)->AsString() + lines.Fields(1)->AsString() + lines.Fields(2)->AsString() + lines.Fields(3)->AsString();
        rows.sort();
        return rows;
    };
    // The snapshot is taken after the target has been filled and before the import, so it covers
    // both accounts with their expenses.
    const QStringList before = others();
    ASSERT_EQ(Import(document), 0);
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBStdAcct where Name='定期'", "N"), QStringLiteral("1"));
    // The account the book shares with the document is updated only with what the document holds
    // for it (an empty detail), and nothing else of the book changes.
    const QStringList after = others();
    ExpectSameRows(after, before);
}

TEST_F(AccountSectionTest, AnUpdateTakesOnlyTheDetailAndStateOfAnAccountOfTheSameKind)
{
    TCurrentAcct current;
    current.Detail().SetAcctNo(QStringLiteral("旧账号"));
    Save(current, "工资卡");
    TCreditCardAcct card;
    card.Limited = 500;
    Save(card, "信用卡");
    TLbQuery q;
    // The order inside this document is deliberate. 新证券 names the capital account 资金 and the group
    // 二组 before either has its own element, so both must be found further on. The existing 工资卡
    // comes with another currency and description, and 信用卡 with another kind than the book has.
    // Type 14 is expected to be passed over without stopping the import.
    const QByteArray accounts =
        "<ACCTLIST><ACCTGROUP NAME=\"组\"><ACCTDETAIL ISONLINE=\"False\" NOTE=\"新注\"/></ACCTGROUP>"
        "<ACCOUNT NAME=\"工资卡\" TYPE=\"2\" CURRNAME=\"美元\" CURRTYPE=\"0\" DESCRIPTION=\"改了\">"
        "<ACCTDETAIL ISONLINE=\"True\" BANK=\"4\" INSTITUTION=\"某行\" ACCTNO=\"新账号\"/>"
        "<ACCTSTAT LASTDOWNDATE=\"2006-05-04\" ONLINEBALA=\"99.5\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"信用卡\" TYPE=\"5\" CURRNAME=\"人民币\" CURRTYPE=\"0\">"
        "<ACCTDETAIL ACCTNO=\"不该写\"/><DEPOSITEACCT TERM=\"3\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"新基金\" TYPE=\"10\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"新基金\"/>"
        "<ACCOUNT NAME=\"新证券\" TYPE=\"8\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"资金\"><SECUACCT TYPE=\"1\"/>"
        "<ACCTGROUP NAME=\"组\"/><ACCTGROUP NAME=\"二组\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"资金\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"
        "<ACCOUNT NAME=\"第十四种\" TYPE=\"14\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"
        "<ACCTGROUP NAME=\"二组\"/></ACCTLIST>";
    // The first round keeps online data, so the existing account must not change. The second
    // allows the update, and the third repeats it to show that nothing is added twice.
    for (const char *keep : {"True", "False", "False"}) {
        // The attribute text is a temporary that lives until the end of this statement, long
        // enough for Doc to copy it.
        ASSERT_EQ(Import(Doc(accounts, QByteArray("KEEPACCTONLINEBALA=\"").append(keep).append("\"").constData())), 0);
        const bool updated = QByteArray(keep) == "False";
        EXPECT_EQ(q.GetSQLValue("select AcctNo from TBAcctDetail d join TBStdAcct a on a.ID=d.AcctID where a.Name='工资卡'", "AcctNo"),
                  updated ? QStringLiteral("新账号") : QStringLiteral("旧账号"));
        // The institution stays 0 even after the update: the document names one, but has no person
        // entry for it.
        EXPECT_EQ(q.GetSQLValue("select BankID || '/' || IsOnline || '/' || InstitutionID as V from TBAcctDetail d "
                                "join TBStdAcct a on a.ID=d.AcctID where a.Name='工资卡'", "V"),
                  updated ? QStringLiteral("4/1/0") : QStringLiteral("0/0/0"));
        // Amounts are stored in ten-thousandths, so 99.5 becomes 995000.
        EXPECT_EQ(q.GetSQLValue("select OnlineBalance from TBAcctState s join TBStdAcct a on a.ID=s.AcctID where a.Name='工资卡'",
                                "OnlineBalance"),
                  updated ? QStringLiteral("995000") : QStringLiteral("0"));
        // Name, currency, description and kind stay; a credit card stays a credit card.
        EXPECT_EQ(q.GetSQLValue("select CurrType || Description as V from TBStdAcct where Name='工资卡'", "V"), QStringLiteral("1"));
        // The document calls this account type 5 while the book has it as 3. On such a mismatch
        // neither its number nor its deposit data may be written, which the next checks confirm.
        EXPECT_EQ(q.GetSQLValue("select AcctType from TBStdAcct where Name='信用卡'", "AcctType"), QStringLiteral("3"));
        EXPECT_EQ(q.GetSQLValue("select AcctNo from TBAcctDetail d join TBStdAcct a on a.ID=d.AcctID where a.Name='信用卡'", "AcctNo"),
                  QString());
        EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBDepositAcct", "N"), QStringLiteral("0"));
        // Groups are stored once and an update takes the document's details.
        EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBAcctGroup where Name='组'", "N"), QStringLiteral("1"));
        EXPECT_EQ(q.GetSQLValue("select Note from TBAcctDetail d join TBAcctGroup g on g.ID=d.GroupID where g.Name='组'", "Note"),
                  QStringLiteral("新注"));
    }
    // A capital account naming itself gives none; one of the document is created first.
    EXPECT_EQ(q.GetSQLValue("select CAcct from TBStdAcct where Name='新基金'", "CAcct"), QStringLiteral("0"));
    EXPECT_EQ(q.GetSQLValue("select k.Name from TBStdAcct a join TBStdAcct k on k.ID=a.CAcct where a.Name='新证券'", "Name"),
              QStringLiteral("资金"));
    // The inner select sorts the names so that the joined text is predictable: 二 (U+4E8C) comes
    // before 组 (U+7EC4).
    EXPECT_EQ(q.GetSQLValue("select group_concat(g.Name, ',') as G from (select g.Name from TBAcctRelation r join TBAcctGroup g "
                            "on g.ID=r.GroupID join TBStdAcct a on a.ID=r.AcctID where a.Name='新证券' order by g.Name) g", "G"),
              QStringLiteral("二组,组"));
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBStdAcct where Name='第十四种'", "N"), QStringLiteral("0"));
}

TEST_F(AccountSectionTest, KindChildrenAreReadForNewAccountsWithTheirDefaultsForWhatTheyLack)
{
    // Any row already there for this currency and kind is removed, so the lookup can find only the
    // one inserted next. Its rate 33300 stands for 3.33 %, while the deposit stores the same rate
    // as 3330000.
    ASSERT_TRUE(q.ExecSQL("delete from HbRate where CurrType=1 and DepoType=40"));
    ASSERT_TRUE(q.ExecSQL("insert into HbRate (CurrType, DepoType, DepoTime, ARate) values (1, 40, 12, 33300)"));
    TCreditCardAcct card;
    card.Limited = 500;
    Save(card, "旧卡");
    // The seven accounts each leave something out or bend a rule. The creditor of 欠款 is defined
    // after the account list, so the name must be resolved from a later section. For 保单 the amount
    // 9 is dropped along with the unreadable type; the check expects 0 and not none, so an
    // insurance row does exist, with an empty amount.
    const QByteArray accounts =
        "<ACCTLIST>"
        "<ACCOUNT NAME=\"月末存\" TYPE=\"5\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEPOSITEACCT TYPE=\"0\" TERM=\"1\" "
        "INITSUM=\"1000\" BEGINDATE=\"2005-01-31\" YRATE=\"1.71\" ENDAMOUNT=\"1001.43\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"查表存\" TYPE=\"5\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEPOSITEACCT TYPE=\"0\" TERM=\"12\" "
        "INITSUM=\"10000\" BEGINDATE=\"2006-03-01\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"欠款\" TYPE=\"6\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEBTACCT REMAINTIMES=\"3\" TIMES=\"6\" "
        "PAYMODE=\"1\" PAYFREQ=\"1\" CORPUSSUM=\"6000\" REMAINSUM=\"3000\" BEGINDATE=\"2006-01-10\" CREDITOR=\"老王\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"空债\" TYPE=\"6\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEBTACCT/></ACCOUNT>"
        "<ACCOUNT NAME=\"保单\" TYPE=\"13\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><INSUREACCT TYPE=\"x\" AMOUNT=\"9\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"车\" TYPE=\"7\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><ASSETACCT NAME=\"轿车\" TYPE=\"交通工具\" VALUE=\"150000\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"旧卡\" TYPE=\"3\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><CREDITCARDACCT LIMITED=\"99999\"/></ACCOUNT>"
        "</ACCTLIST><PERSONS><PERSON NAME=\"老王\" TYPE=\"1\"/></PERSONS>";
    ASSERT_EQ(Import(Doc(accounts, "KEEPACCTONLINEBALA=\"False\"")), 0);
    // GetSQLValue picks its column by name, so each statement passed to this helper must call its
    // result V.
    auto row = [this](const char *sql) { return q.GetSQLValue(QString::fromUtf8(sql), "V"); };
    // Month ends kept inside the month; the document's rate and maturity amount taken as they are.
    EXPECT_EQ(row("select EndDate || '/' || Yrate || '/' || EndAmount as V from TBDepositAcct k join TBStdAcct a on a.ID=k.AcctID where a.Name='月末存'"),
              QStringLiteral("2005-02-28/1710000.0/10014300"));
    // Without a rate the table's for the term, kind and currency; without a maturity amount one year of 3.33 %.
    EXPECT_EQ(row("select EndDate || '/' || Yrate || '/' || EndAmount as V from TBDepositAcct k join TBStdAcct a on a.ID=k.AcctID where a.Name='查表存'"),
              QStringLiteral("2007-03-01/3330000.0/103330000"));
    // The number in REMAINTIMES goes into PaidTimes as it stands. Here 3 of 6 looks the same
    // either way; 借出 in the next test, with 4 of 6, shows the difference. The inner join on the
    // creditor makes the result empty if the person was not linked.
    EXPECT_EQ(row("select c.Name || '/' || k.PaidTimes || '/' || k.Times || '/' || k.PayMode || '/' || k.RemainSum as V from TBDebtAcct k "
                  "join TBStdAcct a on a.ID=k.AcctID join TBPerson c on c.ID=k.Creditor where a.Name='欠款'"),
              QStringLiteral("老王/3/6/1/30000000"));
    // An empty debt child stores a sane account without a repayment plan.
    EXPECT_EQ(row("select k.PayMode || '/' || k.Times || '/' || k.CorpusSum as V from TBDebtAcct k join TBStdAcct a on a.ID=k.AcctID where a.Name='空债'"),
              QStringLiteral("0/0/0"));
    EXPECT_EQ(row("select count(*) as V from TBSchedule s join TBStdAcct a on a.ID=s.AcctID where a.Name='空债'"), QStringLiteral("0"));
    // The debt with payment mode 1 gets exactly one repayment schedule, in contrast to the empty
    // one before it.
    EXPECT_EQ(row("select count(*) as V from TBSchedule s join TBStdAcct a on a.ID=s.AcctID where a.Name='欠款'"), QStringLiteral("1"));
    // A policy whose type is no number: the account without policy data.
    EXPECT_EQ(row("select coalesce(max(k.Amount), 'none') as V from TBStdAcct a left join TBInsure k on k.AcctID=a.ID where a.Name='保单'"),
              QStringLiteral("0"));
    // The asset's type travels by name and is added once.
    EXPECT_EQ(row("select t.TypeName || '/' || k.AssetValue as V from TBAssetAcct k join TBStdAcct a on a.ID=k.AcctID "
                  "join TBPracType t on t.ID=k.AssetType where a.Name='车'"),
              QStringLiteral("交通工具/1500000000"));
    // A card the book has keeps its limit, even with the update on.
    EXPECT_EQ(row("select k.Limited as V from TBCreditCardAcct k join TBStdAcct a on a.ID=k.AcctID where a.Name='旧卡'"), QStringLiteral("5000000"));
}

TEST_F(AccountSectionTest, AfterTheTransactionsOnlyTheAccountsCreatedByTheImportTakeTheirDocumentStateAgain)
{
    // This debt is in the book before the import and is also named in the document, with other
    // figures. It stands for the accounts that the refresh must leave alone.
    TDebtAcct mine;
    mine.Times = 12;
    mine.PaidTimes = 12;
    mine.CorpusSum = 1200;
    mine.RemainSum = 1200;
    Save(mine, "我的债");
    const QByteArray accounts =
        "<ACCTLIST>"
        "<ACCOUNT NAME=\"定期\" TYPE=\"5\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEPOSITEACCT TYPE=\"0\" TERM=\"3\" INITSUM=\"1010\" "
        "BEGINDATE=\"2006-04-01\" ENDDATE=\"2006-07-01\" YRATE=\"2\" ENDAMOUNT=\"1015.05\" ISMATURE=\"False\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"借出\" TYPE=\"6\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEBTACCT REMAINTIMES=\"4\" TIMES=\"6\" PAYMODE=\"0\" "
        "CORPUSSUM=\"600\" REMAINSUM=\"400\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"我的债\" TYPE=\"6\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEBTACCT REMAINTIMES=\"1\" REMAINSUM=\"1\"/></ACCOUNT>"
        "</ACCTLIST>";
    // The import object is kept, because RefreshDebtAccounts is called on it later and depends on
    // what this run created.
    TImport import;
    import.Options = TInOut::AcctInfo;
    ASSERT_EQ(import.ImportText(Doc(accounts)), 0) << import.LastError.toStdString();
    // What replayed repayments and a renewal would leave behind.
    ASSERT_TRUE(q.ExecSQL("update TBDepositAcct set BeginDate='2006-07-01', EndDate='2006-10-01', InitSum=10150500"));
    // There is no condition, so both debts are changed: the imported one and the one the book
    // already had. Only the first may be put back.
    ASSERT_TRUE(q.ExecSQL("update TBDebtAcct set PaidTimes=2, RemainSum=2000000"));
    // The refresh writes to the book, so it runs inside a write scope, which must be committed
    // before the results are read.
    WriteScope scope;
    import.RefreshDebtAccounts();
    ASSERT_TRUE(scope.commit());
    auto row = [this](const char *sql) { return q.GetSQLValue(QString::fromUtf8(sql), "V"); };
    // Both dates and the initial sum are back to the document's values; 1010 is stored as
    // 10100000.
    EXPECT_EQ(row("select BeginDate || '/' || EndDate || '/' || InitSum as V from TBDepositAcct"), QStringLiteral("2006-04-01/2006-07-01/10100000"));
    // REMAINTIMES 4 gives PaidTimes 4, not 6 less 4. The value 2 written above would hide that
    // mistake if the refresh did nothing, so the expected 4 proves both points.
    EXPECT_EQ(row("select k.PaidTimes || '/' || k.RemainSum as V from TBDebtAcct k join TBStdAcct a on a.ID=k.AcctID where a.Name='借出'"),
              QStringLiteral("4/4000000"));
    // The existing debt keeps the 2 and 2000000 from the update, and takes neither the document's
    // 1 and 1 nor its own earlier figures.
    EXPECT_EQ(row("select k.PaidTimes || '/' || k.RemainSum as V from TBDebtAcct k join TBStdAcct a on a.ID=k.AcctID where a.Name='我的债'"),
              QStringLiteral("2/2000000"));
}

TEST_F(AccountSectionTest, WrittenOffAccountsAndPlaceholdersTravelAsWrittenOff)
{
    TCashAcct old;
    const int id = Save(old, "旧钱包");
    ASSERT_TRUE(old.WriteOff());
    // BuildDocument is not called. The document holds just what the next calls write, which makes
    // the placeholder the last account in the list.
    TExport exporter;
    // The name is read from the written element and used to find the account in the target, so the
    // test does not depend on how writing off affects it.
    const QString name = exporter.WriteAccount(id).Attr("NAME");
    EXPECT_EQ(exporter.AccountNameOrPlaceholder(0, 5), QStringLiteral("已注销5类型"));
    // The second call must give the same name again, since a placeholder may be needed for several
    // references of one kind.
    EXPECT_EQ(exporter.AccountNameOrPlaceholder(0, 5), QStringLiteral("已注销5类型"));
    const QByteArray document = exporter.DocumentBytes();
    const XmlDoc parsed = XmlDoc::Parse(document);
    const XmlElem placeholder = parsed.Root().FirstChild("ACCTLIST").Children().last();
    // This has to be an ASSERT, because the lines below take the first child without asking again.
    ASSERT_EQ(placeholder.ChildCount(), 1) << "the kind's element, empty";
    EXPECT_EQ(placeholder.Children()[0].Name(), QStringLiteral("DEPOSITEACCT"));
    EXPECT_TRUE(placeholder.Children()[0].AttrNames().isEmpty());
    EXPECT_EQ(placeholder.Children()[0].ChildCount(), 0);
    EXPECT_TRUE(document.contains("<DEPOSITEACCT/>"));

    fixture.openNewBook(QStringLiteral("目标"));
    ASSERT_EQ(Import(document), 0);
    // The two flags are joined as text, so 10 means written off but not hidden. For the
    // placeholder, 115 means written off, hidden and of type 5.
    EXPECT_EQ(q.GetSQLValue("select WriteOff || HideFlag as V from TBStdAcct where Name=?", "V", {name}), QStringLiteral("10"));
    EXPECT_EQ(q.GetSQLValue("select WriteOff || HideFlag || AcctType as V from TBStdAcct where Name='已注销5类型'", "V"),
              QStringLiteral("115"));
}

TEST_F(AccountSectionTest, ThePeriodCarriesTheAccountsOwnAmountsWhateverItHoldsBeside)
{
    TCurrentAcct current;
    const int id = Save(current, "工资卡");
    const int category = q.GetSQLValue("select min(ID) as ID from TBCategory where CType=2 and ID>=100", "ID").toInt();
    const int income = q.GetSQLValue("select min(ID) as ID from TBCategory where CType=1 and ID>=100", "ID").toInt();
    // One entry lies before the period, one inside and one after it. The amounts are all positive
    // here; the category decides the sign, so 35 counts as -35.
    for (auto [day, cat, amount] : {std::tuple{QDate(2006, 1, 10), category, 35}, std::tuple{QDate(2006, 2, 10), income, 100},
                                    std::tuple{QDate(2007, 1, 5), income, 1000}}) {
        TIncExp t;
        t.TransDate = DateToDateTime(day);
        t.SetAcct(id);
        t.SetCategory(cat);
        t.SetAmount(Currency::fromInt(amount));
        ASSERT_TRUE(t.Save());
    }
    // A line of another object in the account (held units, valued by prices the document does not carry).
    ASSERT_TRUE(q.ExecSQL("insert into TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) values (0, ?, 2, 70000, '2006-03-01')", {id}));
    // The exporter is set up by hand, as the Export helper has no way to pass a period.
    TExport exporter;
    exporter.Options = TInOut::AcctInfo;
    exporter.SetKeepAcctOnlineBala(false);
    exporter.FilterBeginDate = QDate(2006, 2, 1);
    exporter.FilterEndDate = QDate(2006, 12, 31);
    ASSERT_TRUE(exporter.BuildDocument());
    const XmlElem period = exporter.FindAccountNode(QStringLiteral("工资卡"), false).FirstChild("TRANS");
    EXPECT_EQ(period.Attr("BEGINDATE").toStdString(), "2006-02-01");
    EXPECT_EQ(period.Attr("ENDDATE").toStdString(), "2006-12-31");
    // The opening balance is the entry before the period, -35. Adding 100 from February gives the
    // closing 65, and the 1000 of 2007 stays out. The inserted line of object 2 stands for 7
    // units; if it were counted, the closing balance would be 72.
    EXPECT_EQ(period.Attr("BEGINBALA").toStdString(), "-35");
    EXPECT_EQ(period.Attr("ENDBALA").toStdString(), "65");
}

TEST_F(AccountSectionTest, APlugInsDocumentChangesOnlyTheAccountsOfItsOwnInstitution)
{
    // The two accounts differ in their bank number, 4 and 5, and the document claims 4 for both.
    // The import runs for bank 4, so only the first may change.
    TCurrentAcct served, other;
    served.Detail().IsOnline = other.Detail().IsOnline = true;
    served.Detail().BankID = 4;
    other.Detail().BankID = 5;
    Save(served, "四号行");
    Save(other, "五号行");
    const QByteArray accounts =
        "<ACCTLIST><ACCOUNT NAME=\"四号行\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><ACCTDETAIL ISONLINE=\"True\" BANK=\"4\" "
        "ACCTNO=\"一二三四五六七八九十一二\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"五号行\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><ACCTDETAIL ISONLINE=\"True\" BANK=\"4\" ACCTNO=\"抢走\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"新户\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><ACCTDETAIL ISONLINE=\"True\" BANK=\"9\"/></ACCOUNT></ACCTLIST>";
    TImport import;
    import.SelectAll();
    import.PluginBankID = 4;
    ASSERT_EQ(import.ImportText(Doc(accounts, "KEEPACCTONLINEBALA=\"False\"")), 0) << import.LastError.toStdString();
    // The name is bound as a parameter, and the bank number and account number come back joined by
    // a slash, so an empty number leaves the slash at the end.
    auto detail = [this](const char *name) {
        return q.GetSQLValue("select d.BankID || '/' || d.AcctNo as V from TBAcctDetail d join TBStdAcct a on a.ID=d.AcctID where a.Name=?",
                             "V", {QString::fromUtf8(name)}).toStdString();
    };
    // The longest number the book keeps (25 bytes) is kept whole.
    EXPECT_EQ(detail("四号行"), "4/一二三四五六七八九十一二");
    // The account of bank 5 keeps its own bank and its empty number, although the document tries
    // to give it both.
    EXPECT_EQ(detail("五号行"), "5/");
    // The new account asked for bank 9 but gets 4, the number of the plug-in for which the import
    // runs.
    EXPECT_EQ(detail("新户"), "4/");

    // One character more would be cut: the document is refused instead.
    TImport longer;
    // Settings are made anew for each import object. This one repeats those of the first, so the
    // longer number is the only difference.
    longer.SelectAll();
    longer.PluginBankID = 4;
    // The replacement works on a copy, so the original text stays as it was.
    EXPECT_EQ(longer.ImportText(Doc(QByteArray(accounts).replace("一二三四五六七八九十一二", "一二三四五六七八九十一二三"),
                                    "KEEPACCTONLINEBALA=\"False\"")),
              -1);
    EXPECT_TRUE(longer.LastError.contains(QStringLiteral("ACCTDETAIL 的 ACCTNO"))) << longer.LastError.toStdString();
    // The refused document leaves the number from the first import in place.
    EXPECT_EQ(detail("四号行"), "4/一二三四五六七八九十一二");

    // An account to be stored without its kind refuses the document, and nothing of it is kept.
    TImport strict;
    strict.SelectAll();
    // 甲 is complete and comes before 乙, which has no type. The count of 0 below therefore shows
    // that work already done for 甲 is undone.
    EXPECT_EQ(strict.ImportText(Doc("<ACCTLIST><ACCOUNT NAME=\"甲\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"
                                    "<ACCOUNT NAME=\"乙\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></ACCTLIST>")),
              -1);
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBStdAcct where Name='甲'", "N").toStdString(), "0");
}

TEST_F(AccountSectionTest, MutatedAccountDocumentsNeverCrashAndAFailureChangesNothing)
{
    EveryKind book;
    const QByteArray seed = Export(TInOut::AcctInfo | TInOut::Budget | TInOut::RemindSet | TInOut::PlanDiary, 0, false, 2);
    fixture.openNewBook(QStringLiteral("目标"));
    // The start value is fixed, and the standard defines the sequence of this generator, so a
    // failing case number leads to the same document on the next run.
    std::mt19937 random(47);
    // Gives a number from 0 to n-1. For an empty list n is raised to 1, which avoids a division by
    // zero and yields 0.
    auto pick = [&](int n) { return int(random() % unsigned(std::max(n, 1))); };
    // The values probe the readers: empty text, numbers too large for an int or a double, a date
    // that does not exist, names that occur in the seed, and an amount half the size of the
    // smallest stored unit, 0.0001.
    const char *values[] = {"", "-1", "0", "14", "x", "1e400", "99999999999999999", "2005-02-30", "钱包", "工资卡",
                            "True", "已注销6类型", "\xE2\x80\xAE", "-0.00005"};
    QStringList before = Dump();
    int imported = 0;
    for (int n = 0; n < 150; ++n) {
        // The seed is parsed again each round, so edits do not pile up in the document. The target
        // book is not renewed and goes on with what earlier rounds imported.
        XmlDoc doc = XmlDoc::Parse(seed);
        QList<XmlElem> elements;
        // Collects the entries of each section and their direct children as targets for edits.
        // Changes made through a copied XmlElem have to reach the document, since that is what
        // gets serialized later.
        for (const XmlElem &section : doc.Root().Children())
            for (const XmlElem &item : section.Children()) {
                elements << item;
                elements << item.Children();
            }
        // Makes one to four edits. About one in eight adds a child; the others change an
        // attribute, and an element without attributes is left as it is.
        for (int edits = 1 + pick(4); edits > 0; --edits) {
            XmlElem e = elements[pick(int(elements.size()))];
            const QList<QByteArray> names = e.AttrNames();
            if (pick(8) == 0)
                e.AppendChild(e.Name().toLatin1().constData()); // a nested copy of the element's name, empty
            else if (!names.isEmpty())
                e.SetAttr(names[pick(int(names.size()))].constData(), QString::fromUtf8(values[pick(int(std::size(values)))]));
        }
        TImport import;
        import.SelectAll();
        // A refusal is a valid outcome here, so the Import helper, which reports it as a failure,
        // cannot be used.
        const int result = import.ImportText(doc.Serialize());
        const QStringList after = Dump();
        if (result != 0) {
            EXPECT_EQ(after, before) << "case " << n << ": " << import.LastError.toStdString();
        }
        imported += result == 0;
        // An accepted document may change the book, so the next round is measured against the
        // state it left.
        before = after;
    }
    // If all 150 documents were refused, the test would say nothing about altered data that is
    // accepted, so at least one must get through.
    EXPECT_GT(imported, 0);
    // The flag is global and must be cleared on the refusing paths as well.
    EXPECT_FALSE(InOutBusy);
}

TEST_F(AccountSectionTest, TheSampleBooksAccountsBudgetsAndCalendarTravelIntoAFreshBook)
{
    // The clock is fixed before the sample entries are made, so dates that depend on today are the
    // same on each run and in both books. TearDown resets it.
    Clock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
    fixture.openNewBook(QStringLiteral("例子"));
    ASSERT_TRUE(MakeSampleEntries());
    const QStringList source = Dump();
    // Transactions are left out of the export. Dump does not read the statement table, so the two
    // books can still be compared row by row.
    const QByteArray document = Export(TInOut::AllOptions & ~TInOut::TransInfo);
    fixture.openNewBook(QStringLiteral("目标"));
    ASSERT_EQ(Import(document), 0);
    ExpectSameRows(Dump(), source);
}
