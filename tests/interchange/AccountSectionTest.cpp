#include <QDate>
#include <gtest/gtest.h>

#include "interchange/Export.h"
#include "interchange/Import.h"
#include "model/AcctGroup.h"
#include "model/AcctKinds.h"
#include "model/DebtAcct.h"
#include "model/DepositAcct.h"
#include "model/IncExp.h"
#include "support/BookFixture.h"

namespace {

int Person(const char *name, int type)
{
    TLbQuery q;
    qint64 id = 0;
    EXPECT_TRUE(q.InsertRow("TBPerson", {{"Name", QString::fromUtf8(name)}, {"Type", type}}, &id));
    return int(id);
}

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
        current.State().LastDownloadDate = QDateTime(QDate(2006, 3, 1), QTime(0, 0));
        current.State().OnlineBalance = Currency::fromDouble(1234.56);
        current.GroupIDs = both;
        capital = Save(current, "工资卡");
        TCreditCardAcct card;
        card.Limited = 20000;
        card.Detail().InstitutionID = bank;
        Save(card, "信用卡");
        TCheckAcct check;
        check.HideFlag = true;
        Save(check, "支票");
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
        Save(fx, "美元户", 2);
        TInsureAcct insure;
        insure.PolicyOwner = owner;
        insure.Beneficiary = lender;
        insure.Insurer = owner;
        insure.Institution = bank;
        insure.Amount = 100000;
        insure.BeginDate = QDate(2004, 2, 29);
        insure.EndDate = QDate(2024, 2, 28);
        insure.Years = 20;
        insure.InsureType = 2;
        insure.AsSave = true;
        Save(insure, "寿险");
    }
    int capital = 0;
};

// The rows a comparison covers, with every reference resolved to its name.
QStringList Dump()
{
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
    };
    QStringList rows;
    TLbQuery q;
    for (const char *sql : queries) {
        EXPECT_TRUE(q.OpenSQL(QString::fromUtf8(sql))) << sql;
        for (; !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row << q.Fields(i)->AsString();
            rows << row.join(u'|');
        }
        q.Close();
    }
    rows.sort();
    return rows;
}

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

int Import(const QByteArray &text, uint16_t options = TInOut::AllOptions)
{
    TImport import;
    import.Options = options;
    const int result = import.ImportText(text);
    EXPECT_EQ(result, 0) << import.LastError.toStdString();
    return result;
}

QByteArray Doc(const char *body, const char *root = "")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><INOUTDATA ") + root + ">" + body + "</INOUTDATA>";
}

class AccountSectionTest : public ::testing::Test
{
protected:
    void SetUp() override { fixture.openNewBook(QStringLiteral("来源")); }
    BookFixture fixture;
    TLbQuery q;
};

} // namespace

TEST_F(AccountSectionTest, EveryAccountKindTravelsIntoAFreshBookValueForValue)
{
    EveryKind book;
    const QStringList source = Dump();
    ASSERT_EQ(source.filter(QStringLiteral("定期[一年定期]到期提醒")).size(), 1) << "the renewal travels with the deposit";
    const QByteArray document = Export(TInOut::AllOptions);
    EXPECT_FALSE(document.contains("PASSWORD")) << "no password leaves the book";

    fixture.openNewBook(QStringLiteral("目标"));
    ASSERT_EQ(Import(document), 0);
    const QStringList target = Dump();
    EXPECT_EQ(target, source);
    // The same document again changes nothing.
    ASSERT_EQ(Import(document), 0);
    EXPECT_EQ(Dump(), source);
    // And the new book writes the same document.
    EXPECT_EQ(Export(TInOut::AllOptions), document);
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
    const QByteArray document = Export(TInOut::AllOptions, chosen, false, 2);
    const XmlDoc parsed = XmlDoc::Parse(document);
    QStringList withPeriod;
    for (const XmlElem &account : parsed.Root().FirstChild("ACCTLIST").Children())
        if (account.FirstChild("TRANS"))
            withPeriod << account.Attr("NAME");
    EXPECT_EQ(withPeriod, QStringList{QStringLiteral("定期")});

    // Another book with accounts and history of its own, one account named as one of the document.
    fixture.openNewBook(QStringLiteral("另一本"));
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
    const QStringList before = others();
    ASSERT_EQ(Import(document), 0);
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBStdAcct where Name='定期'", "N"), QStringLiteral("1"));
    // The account the book shares with the document is updated only with what the document holds
    // for it (an empty detail), and nothing else of the book changes.
    const QStringList after = others();
    EXPECT_EQ(after, before);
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
    for (const char *keep : {"True", "False", "False"}) {
        ASSERT_EQ(Import(Doc(accounts, QByteArray("KEEPACCTONLINEBALA=\"").append(keep).append("\"").constData())), 0);
        const bool updated = QByteArray(keep) == "False";
        EXPECT_EQ(q.GetSQLValue("select AcctNo from TBAcctDetail d join TBStdAcct a on a.ID=d.AcctID where a.Name='工资卡'", "AcctNo"),
                  updated ? QStringLiteral("新账号") : QStringLiteral("旧账号"));
        EXPECT_EQ(q.GetSQLValue("select BankID || '/' || IsOnline || '/' || InstitutionID as V from TBAcctDetail d "
                                "join TBStdAcct a on a.ID=d.AcctID where a.Name='工资卡'", "V"),
                  updated ? QStringLiteral("4/1/0") : QStringLiteral("0/0/0"));
        EXPECT_EQ(q.GetSQLValue("select OnlineBalance from TBAcctState s join TBStdAcct a on a.ID=s.AcctID where a.Name='工资卡'",
                                "OnlineBalance"),
                  updated ? QStringLiteral("995000") : QStringLiteral("0"));
        // Name, currency, description and kind stay; a credit card stays a credit card.
        EXPECT_EQ(q.GetSQLValue("select CurrType || Description as V from TBStdAcct where Name='工资卡'", "V"), QStringLiteral("1"));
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
    EXPECT_EQ(q.GetSQLValue("select group_concat(g.Name, ',') as G from (select g.Name from TBAcctRelation r join TBAcctGroup g "
                            "on g.ID=r.GroupID join TBStdAcct a on a.ID=r.AcctID where a.Name='新证券' order by g.Name) g", "G"),
              QStringLiteral("二组,组"));
    EXPECT_EQ(q.GetSQLValue("select count(*) as N from TBStdAcct where Name='第十四种'", "N"), QStringLiteral("0"));
}
