// What an imported document names: every reference attribute of the format resolves, is made, is
// refused naming its name, or is named in the result; every line goes to an account its entry
// offers and that holds its currency; plans and reminders are held to the same; an item listed
// twice with other values is refused.
#include <QRegularExpression>
#include <functional>
#include <map>
#include <set>

#include "TransBook.h"
#include "interchange/TransCodec.h"
#include "model/AcctKinds.h"

namespace {

// The name that stands for an item nothing holds. The same text is also written out in the section
// case bodies, their SQL and the split and person replacements below, so a change here has to be
// made there too, and no fixture may hold an item of this name.
const QString Unknown = QStringLiteral("无此项");

// What one import left behind, copied out of the importer so that it outlives it. The tests read
// code 0 as imported and -1 as refused, with the reason in error.
struct TResult {
    int code = 0;
    QString error;
    // passedOver names items left out whole, such as a person of a type that can't be recorded;
    // storedOtherwise names items that were stored with something changed or missing, such as a
    // transfer with one side.
    QStringList passedOver, storedOtherwise;
};

// Starts each test on a book that already holds the objects of alltrans.xml, and keeps that
// document cut in pieces: the text before its TRANSLIST and each TRANS by itself. A test changes
// one attribute of one TRANS, joins it to the head again with withTrans, imports it with run, and
// compares snapshot before and after.
class ReferenceRuleTest : public TransBook
{
protected:
    // Fills the book first and then cuts up the document. A failed ASSERT here keeps the test body
    // from running, so the tests may rely on m_head and m_trans being filled.
    void SetUp() override
    {
        TransBook::SetUp();
        // This card and the cheque account below give accountOfKind something to find for kinds 3
        // and 4; the card is also named by a reminder case further down.
        save(TCreditCardAcct(), QStringLiteral("信用卡"));
        save(TCheckAcct(), QStringLiteral("支票"));
        ASSERT_EQ(import(fixtureFile("alltrans.xml")), 0); // the objects, and holdings to sell
        const QString all = QString::fromUtf8(fixtureFile("alltrans.xml"));
        // The cut leaves INOUTDATA open, which is why withTrans has to add the closing tag itself.
        m_head = all.left(all.indexOf(QStringLiteral("<TRANSLIST>")));
        // The space after TRANS keeps TRANSLIST and TRANSFEES from matching, the lazy .*? stops at
        // the first closing tag so that two transactions don't run together, and the dot has to
        // match line breaks because a TRANS may span lines.
        static const QRegularExpression trans(QStringLiteral("<TRANS .*?</TRANS>"), QRegularExpression::DotMatchesEverythingOption);
        for (auto match = trans.globalMatch(all); match.hasNext();)
            m_trans.append(match.next().captured(0));
        // One TRANS for each type counted from 0. The tests also pick entries by position (0, 3
        // and 5), so the order of the transactions in the file matters as well as their number.
        ASSERT_EQ(m_trans.size(), TStdTransaction::MaxTransType + 1);
    }

    // Imports the text into the open book with everything selected. Each call has an importer of
    // its own, so messages of one import can't turn up in the result of the next.
    static TResult run(const QByteArray &text)
    {
        TImport importer;
        importer.SelectAll();
        TResult result;
        result.code = importer.ImportText(text);
        result.error = importer.LastError;
        result.passedOver = importer.PassedOver;
        result.storedOtherwise = importer.StoredOtherwise;
        return result;
    }
    // The document of alltrans.xml with only this TRANS in its TRANSLIST.
    QByteArray withTrans(const QString &trans) const
    {
        // The head goes along so that the document still carries the items the TRANS names; what a
        // test then finds unresolved is just the attribute it changed.
        return (m_head + QStringLiteral("<TRANSLIST>") + trans + QStringLiteral("</TRANSLIST></INOUTDATA>")).toUtf8();
    }
    // Picks the table entry for a TRANS through TransElementOf. A text without TRANSTYPE gives 0,
    // because toInt of an empty capture is 0.
    static int kindOf(const QString &trans)
    {
        static const QRegularExpression kind(QStringLiteral("TRANSTYPE=\"(\\d+)\""));
        return kind.match(trans).captured(1).toInt();
    }
    // The TRANS with one attribute of its kind's element set to the value.
    static QString withAttr(const QString &trans, const char *attr, const QString &value)
    {
        // The match begins at the kind's own element, so an attribute of the same name on the
        // TRANS tag or on a child line stays as it is. The \b keeps ACCTNAME from matching inside
        // INACCTNAME, and [^>]* keeps the search within the one start tag.
        const QRegularExpression given(QStringLiteral("(<%1 [^>]*\\b%2=\")[^\"]*\"")
                                           .arg(QLatin1String(TransElementOf(kindOf(trans))->name), QLatin1String(attr)));
        // Group 1 puts back everything up to the opening quote, so just the value changes; the
        // value is escaped to keep the XML well formed. When the element lacks the attribute
        // nothing matches and the text comes back unchanged, which is why the callers first skip
        // attributes that attrOf finds empty.
        return QString(trans).replace(given, QStringLiteral("\\1") + value.toHtmlEscaped() + u'"');
    }
    // Reads the value by the same pattern withAttr writes by. A missing attribute and an empty one
    // both give an empty string, and the tests skip both. The text is returned as it stands in the
    // XML, without undoing escapes.
    static QString attrOf(const QString &trans, const char *attr)
    {
        const QRegularExpression given(QStringLiteral("<%1 [^>]*\\b%2=\"([^\"]*)\"")
                                           .arg(QLatin1String(TransElementOf(kindOf(trans))->name), QLatin1String(attr)));
        return given.match(trans).captured(1);
    }
    // What the book holds, to see that a refusal changed nothing.
    static QStringList snapshot()
    {
        // The held lines plus a row count for each table an import may add to. TBPerson and
        // TBPracType belong here because an import makes missing persons and types: a document
        // refused for a later item must not leave them behind. The tables listed below are
        // compared by count, so a changed value in an existing row doesn't show in that part.
        QStringList all = heldLines();
        for (const char *table : {"TBTransaction", "TBStdAcct", "TBPerson", "TBCategory", "TBStdTransObject", "TBSchedule",
                                  "TBRemindSetting", "TBBudget", "TBBudgetItem", "TBPracType", "TBAcctTransFee"})
            all << QString::number(value(QStringLiteral("select count(*) as v from %1").arg(QLatin1String(table))));
        return all;
    }
    // The first account of a kind by ID, so that repeated calls name the same account even after
    // more are added. CurrType 1 is 人民币 and 2 is 美元, the number makeDollarAccounts saves with. The
    // name is empty when the book has no such account.
    static QString accountOfKind(int kind, bool dollars = false)
    {
        return TLbQuery().GetSQLValue(QStringLiteral("select Name as v from TBStdAcct where AcctType=? and CurrType=? order by ID"),
                                      QStringLiteral("v"), {kind, dollars ? 2 : 1});
    }
    // A twin in 美元 of every kind of account.
    static void makeDollarAccounts()
    {
        // The last argument is the CurrType that accountOfKind looks for when asked for dollars.
        // No current account is made here, so for kind 2 the lookup relies on a dollar account the
        // book already holds.
        save(TCashAcct(), QStringLiteral("美元现金"), 2);
        save(TCreditCardAcct(), QStringLiteral("美元信用卡"), 2);
        save(TCheckAcct(), QStringLiteral("美元支票"), 2);
        // The one account here that is given values of its own before it is saved: a start date, a
        // term and an opening sum.
        TFixedDepositAcct deposit;
        deposit.BeginDate = QDate(2024, 1, 1);
        deposit.Term = 12;
        deposit.InitSum = 1000;
        save(deposit, QStringLiteral("美元定期"), 2);
        save(TDebtAcct(), QStringLiteral("美元借款"), 2);
        save(TAssetAcct(), QStringLiteral("美元房产"), 2);
        save(TSecurityAcct(), QStringLiteral("美元股票账户"), 2);
        save(TNMarketDebtAcct(), QStringLiteral("美元债券账户"), 2);
        save(TOpenFundAcct(), QStringLiteral("美元基金账户"), 2);
        save(TPracAcct(), QStringLiteral("美元家居物品"), 2);
        save(TExchangeAcct(), QStringLiteral("美元外汇账户"), 2);
        save(TInsureAcct(), QStringLiteral("美元保险"), 2);
    }

    QString m_head; // the document's sections before its TRANSLIST
    // The text of each TRANS of the file, in file order.
    QStringList m_trans;
};

// Tells whether a field of the transaction table names another item, so that the first test knows
// which attributes to spoil. A WriteOnly field doesn't count, since the test then expects nothing
// of the import for it. Persons and split lines aren't fields of these forms and are tried
// separately.
bool IsReference(const TTransField &field)
{
    switch (field.form) {
    case TTransForm::Account:
    case TTransForm::Currency:
    case TTransForm::Category:
    case TTransForm::Security:
    case TTransForm::Bond:
    case TTransForm::Fund:
    case TTransForm::Prac: return field.use != TTransUse::WriteOnly;
    default: return false;
    }
}

// The account kinds the entry of each element offers for each of its accounts, as the dialogs list
// them: 1 cash, 2 current, 3 credit card, 4 cheque, 5 fixed deposit, 6 debt, 7 asset, 8 securities,
// 9 bonds, 10 funds, 11 household goods, 12 foreign exchange, 13 insurance. Empty: any.
std::set<int> OfferedKinds(const QString &element, const QString &attr)
{
    // The sets that several elements share. moneyOrExchange is money with foreign exchange added;
    // adjusted leaves out fixed deposits, assets, household goods and insurance (5, 7, 11, 13).
    const std::set<int> money{1, 2, 3, 4}, moneyOrExchange{1, 2, 3, 4, 12}, adjusted{1, 2, 3, 4, 6, 8, 9, 10, 12};
    if (element == u"CASHADJUST" || element == u"RECONCILE")
        return adjusted;
    if (element == u"INCEXP" || element == u"SPLIT")
        return money;
    // The same as adjusted but without debts (6).
    if (element == u"INVESTFEE")
        return {1, 2, 3, 4, 8, 9, 10, 12};
    // Every kind but household goods (11), which is also why the plan test below expects a
    // transfer plan into household goods to be refused.
    if (element == u"CASHXFER")
        return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13};
    // The empty set means any kind, so the kind test expects no refusal here, whichever account is
    // put in.
    if (element == u"CURREXCHANGE")
        return {};
    if (element == u"CURRCHGXFER")
        return moneyOrExchange;
    // The two sides differ: the account paid into must be a fixed deposit, the one paid from an
    // ordinary money account.
    if (element == u"LZCASHDEP")
        return attr == u"INACCTNAME" ? std::set<int>{5} : money;
    // The money leaving a deposit may go to a trading account (8, 9, 10) too, but not to foreign
    // exchange (12).
    if (element == u"CASHWITHDRAW" || element == u"FIXDEPMATURE")
        return attr == u"FIXEDACCTNAME" ? std::set<int>{5} : std::set<int>{1, 2, 3, 4, 8, 9, 10};
    // This has to come before the prefixes below: the money account of a STOCK element would
    // otherwise be taken for the element's own account and be held to kind 8.
    if (attr == u"FUNDACCTNAME" || attr == u"FUNDACCT" || attr == u"CASHACCTNAME" || attr == u"CASHACCT")
        return moneyOrExchange;
    // Elsewhere the element's own account, of the kind its name begins with.
    const std::pair<const char16_t *, int> own[] = {{u"STOCK", 8}, {u"NMARKETBOND", 9}, {u"FUND", 10}, {u"DEBT", 6},
                                                    {u"PRAC", 11},  {u"ASSET", 7},        {u"INSURE", 13}};
    // No prefix in the table begins another, so the order of the pairs doesn't matter. Only the
    // start of the name is compared: STOCKIN, STOCKOUT and STOCKDIVID all come to kind 8.
    for (const auto &[prefix, kind] : own)
        if (element.startsWith(QStringView(prefix)))
            return {kind};
    // An empty set reads as any kind, so an element that is missing above would pass unchecked.
    // The failure makes a new element show up until its kinds are added.
    ADD_FAILURE() << "no kinds for " << element.toStdString() << " " << attr.toStdString();
    return {};
}

// The elements whose accounts may hold other currencies than each other and than the element
// names: an exchange between two accounts, household goods and the money paid for them, and the
// elements of one account and no currency.
bool CurrenciesApart(const QString &element)
{
    // Whole names are compared, not prefixes. An element that isn't in the list is expected to
    // refuse an account in another currency, so a new element falls under the strict rule until it
    // is added here.
    static const QStringList apart{
        QStringLiteral("CURRCHGXFER"),   QStringLiteral("PRACASSETBUY"),  QStringLiteral("PRACASSETSELL"),
        QStringLiteral("INCEXP"),        QStringLiteral("INVESTFEE"),     QStringLiteral("SPLIT"),
        QStringLiteral("STOCKIN"),       QStringLiteral("STOCKOUT"),      QStringLiteral("STOCKDIVID"),
        QStringLiteral("NMARKETBONDIN"), QStringLiteral("NMARKETBONDOUT"), QStringLiteral("FUNDIN"),
        QStringLiteral("FUNDOUT"),       QStringLiteral("PRACCHECK"),     QStringLiteral("ASSETINCDEC"),
        QStringLiteral("INSUREBALAIN"),  QStringLiteral("INSUREBALAOUT")};
    return apart.contains(element);
}

// True for either of the two messages about currencies: an account that doesn't hold the
// transaction's currency, or a transfer whose two accounts differ. Fragments are matched because
// the full messages carry names. A refusal for another reason gives false.
bool NamesCurrency(const QString &error)
{
    return error.contains(QStringLiteral("的币种不是交易的币种")) || error.contains(QStringLiteral("转出转入账户货币不相同"));
}

} // namespace

// Every reference attribute of every transaction element, as the transaction table lists them,
// naming what nothing holds: refused naming the name, but for a transfer's side and a household
// item, which the transaction goes without, said in the result.
TEST_F(ReferenceRuleTest, EveryReferenceOfEveryTransactionElementResolvesOrIsNamed)
{
    // All the attributes are tried on one book. Imports that go through leave their transaction
    // there, so the snapshot has to be taken afresh for each attribute and not once at the start.
    for (const QString &trans : m_trans) {
        const TTransElement &element = *TransElementOf(kindOf(trans));
        for (const TTransField &field : element.fields) {
            // An attribute the file leaves out or empty names nothing, so there would be no name
            // to spoil.
            if (!IsReference(field) || attrOf(trans, field.attr).isEmpty())
                continue;
            SCOPED_TRACE(std::string(element.name) + " " + field.attr);
            const QStringList before = snapshot();
            const TResult result = run(withTrans(withAttr(trans, field.attr, Unknown)));
            // These two kinds of reference can be done without: a transfer keeps its other side
            // and a household item is left off, so the transaction is stored and the name appears
            // in storedOtherwise. Other references refuse the document and must leave the book as
            // it was.
            if (field.use == TTransUse::OneSide || field.form == TTransForm::Prac) {
                EXPECT_EQ(result.code, 0) << result.error.toStdString();
                EXPECT_TRUE(result.storedOtherwise.join(u'\n').contains(Unknown)) << result.storedOtherwise.join(u'\n').toStdString();
            } else {
                EXPECT_EQ(result.code, -1);
                EXPECT_TRUE(result.error.contains(Unknown)) << result.error.toStdString();
                EXPECT_EQ(snapshot(), before);
            }
        }
    }
    // The split's lines and the transaction's person, beside the element's fields.
    const QString split = m_trans[3];
    // withAttr reaches only the kind's own start tag, so the category of a line inside the split
    // is changed by plain text. If the fixture stopped holding this category the replacement would
    // do nothing, the import would go through and the -1 below would fail.
    const TResult line = run(withTrans(QString(split).replace(QStringLiteral("CATEGORY=\"奖金\""), QStringLiteral("CATEGORY=\"无此项\""))));
    EXPECT_EQ(line.code, -1);
    EXPECT_TRUE(line.error.contains(Unknown)) << line.error.toStdString();
    // DESCRIPTION is part of the text searched for, to pin the replacement to the place where a
    // PERSON is directly followed by a description.
    const TResult person = run(withTrans(QString(m_trans[0]).replace(QStringLiteral("PERSON=\"张三\" DESCRIPTION"), QStringLiteral("PERSON=\"无此项\" DESCRIPTION"))));
    EXPECT_EQ(person.code, 0) << person.error.toStdString();
    // The join checks two things at once: the person was made with Type 1, and the stored
    // transaction points at it.
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction t join TBPerson p on p.ID=t.PersonID where p.Name=? and p.Type=1"),
                    {Unknown}),
              1)
        << "a person nothing holds is made another person";
}

// Every account attribute of every element, given an account of each kind: refused naming the kind
// when the element's entry does not offer it there.
TEST_F(ReferenceRuleTest, EveryAccountAttributeTakesOnlyTheKindsItsEntryOffers)
{
    for (const QString &trans : m_trans) {
        const TTransElement &element = *TransElementOf(kindOf(trans));
        for (const TTransField &field : element.fields) {
            if (field.form != TTransForm::Account || attrOf(trans, field.attr).isEmpty())
                continue;
            // Taken from the list in this file and not from the importer's table, so the test
            // holds the importer to an independent statement of the rule.
            const std::set<int> offered = OfferedKinds(QLatin1String(element.name), QLatin1String(field.attr));
            for (int kind = 1; kind <= 13; ++kind) {
                const QString account = accountOfKind(kind);
                // A trade's money may stay in its own trading account.
                const QString name = QLatin1String(element.name);
                const bool trade = name.startsWith(u"STOCK") || name.startsWith(u"NMARKETBOND") || name.startsWith(u"FUND");
                // The exception to moneyOrExchange. The element's first field is taken as its own
                // account; when the money account tried is that very account, it is accepted
                // although its kind (8, 9 or 10) isn't offered. Another account of the same kind
                // gets no such exception.
                const bool own = trade && QByteArray(field.attr) == "FUNDACCTNAME" && account == attrOf(trans, element.fields[0].attr);
                SCOPED_TRACE(std::string(element.name) + " " + field.attr + " " + account.toStdString());
                const TResult result = run(withTrans(withAttr(trans, field.attr, account)));
                // Just this message counts. Putting in another account may get the document
                // refused for other reasons, such as a currency or two equal sides, and those
                // don't concern this test.
                const bool refused = result.error.contains(QStringLiteral("不能用于这种交易"));
                // For example, a DEBT element's own account offers {6}: kind 1 isn't in the set
                // and must be refused, kind 6 must not. An empty set makes the right side false
                // for all 13 kinds.
                EXPECT_EQ(refused, !offered.empty() && !offered.count(kind) && !own) << result.error.toStdString();
                if (refused) {
                    EXPECT_TRUE(result.error.contains(account));
                }
            }
        }
    }
}

// Every account attribute given the 美元 twin of its account: refused when the element's lines
// there would be in another currency than the account holds, whatever the element's number of
// currency fields.
TEST_F(ReferenceRuleTest, EveryAccountAttributeHoldsTheCurrencyOfItsLines)
{
    // Has to come before the loop, since accountOfKind would otherwise return an empty name for
    // kinds with no dollar account in the book.
    makeDollarAccounts();
    for (const QString &trans : m_trans) {
        const TTransElement &element = *TransElementOf(kindOf(trans));
        for (const TTransField &field : element.fields) {
            const QString given = field.form == TTransForm::Account ? attrOf(trans, field.attr) : QString();
            if (given.isEmpty())
                continue;
            // The twin is of the same kind as the account in the file, so the rule on kinds can't
            // be what refuses it and the currency is the one thing that changed.
            const int kind = int(value(QStringLiteral("select AcctType as v from TBStdAcct where Name=?"), {given}));
            const QString twin = accountOfKind(kind, true);
            SCOPED_TRACE(std::string(element.name) + " " + field.attr + " " + twin.toStdString());
            const QStringList before = snapshot();
            const TResult result = run(withTrans(withAttr(trans, field.attr, twin)));
            // Foreign exchange accounts (12) aren't held to a single currency here, and neither
            // are the elements CurrenciesApart lists.
            const bool refused = kind != 12 && !CurrenciesApart(QLatin1String(element.name));
            // Checked in both directions: the currency must be named where it matters, and must
            // not be named where the element allows it to differ. For the latter case nothing else
            // about the result is tested.
            EXPECT_EQ(NamesCurrency(result.error), refused) << result.error.toStdString();
            if (refused) {
                EXPECT_EQ(snapshot(), before);
            }
        }
    }
    // An exchange on an account of one currency would leave the other currency's line on it.
    const TResult exchange = run(withTrans(withAttr(m_trans[5], "ACCTNAME", QStringLiteral("工资卡"))));
    EXPECT_TRUE(exchange.error.contains(QStringLiteral("账户“工资卡”的币种不是交易的币种"))) << exchange.error.toStdString();
}

namespace {

// A document of just the given sections, without the head of alltrans.xml. A name in it must
// therefore come from the body itself or from the open book.
QByteArray Doc(const QString &body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><INOUTDATA VERSION=\"1.1\">") + body
            + QStringLiteral("</INOUTDATA>"))
        .toUtf8();
}

// An account of the document of that kind, with the attributes and children given.
QString Account(const QString &name, int kind, const QString &attrs = {}, const QString &children = {})
{
    // The currency is fixed, so the cases about an unknown or a missing currency write their
    // ACCOUNT out by hand. Values go in without escaping and have to be valid XML text as they
    // stand.
    return QStringLiteral("<ACCOUNT NAME=\"%1\" TYPE=\"%2\" CURRNAME=\"人民币\" CURRTYPE=\"0\" %3>%4</ACCOUNT>")
        .arg(name)
        .arg(kind)
        .arg(attrs, children);
}

QString InAcctList(const QString &accounts) { return QStringLiteral("<ACCTLIST>") + accounts + QStringLiteral("</ACCTLIST>"); }

// Refused: code -1, the name in the error and the book unchanged. Made: the import goes through
// and the missing item now exists. Noted: the import goes through and the name is in
// storedOtherwise.
enum class Expect { Refused, Made, Noted };

// A reference attribute outside the transactions, one case each: where ("ELEMENT ATTRIBUTE", an
// element that is also an item given under its parent, and what the case is), the document naming
// what nothing holds, and what the import does with it.
struct TSectionCase {
    // The first two words are data and not just a label: the last test compares them with the
    // element and attribute names of an exported document, so their spelling and case must match,
    // as in "PLAN InAcctName".
    const char *where;
    QString body;
    Expect expect;
    // Needed for Made alone, where the select must give exactly 1; the other outcomes leave it
    // empty.
    QString made = {}; // what a made item is found by: a select of one row
};

// The element and attribute of a case: the first two words of where.
QString PairOf(const char *where) { return QString::fromUtf8(where).section(u' ', 0, 1); }

// One list for two tests: one imports each body, the other checks that the list covers what the
// export writes. A case added here has to satisfy both.
std::vector<TSectionCase> SectionCases()
{
    // The type is filled in first with arg(2) or arg(4), then the remaining four places together.
    // A place given an empty QString stays in the document as an empty attribute, so the name that
    // nothing holds is the one thing wrong with the plan.
    const QString plan = QStringLiteral("<PLANS><PLAN NAME=\"计划\" PlanType=\"3\" TransType=\"%1\" ACCTNAME=\"%2\" InAcctName=\"%3\" "
                                        "CategoryName=\"%4\" Person=\"%5\" Amount=\"10\"/></PLANS>");
    // The name is fixed here and the type varies, because the type decides what kind of item
    // ITEMNAME is looked up as: a balance's account, a credit card, a security or a fund.
    const QString reminder = QStringLiteral("<REMINDSET><REMINDITEM REMINDTYPE=\"%1\" ITEMNAME=\"无此项\" MINVALUE=\"1\"/></REMINDSET>");
    // Carries two references, the currency and the line's category. Each case spoils one and gives
    // a good name for the other, so the refusal can be traced to a single cause.
    const QString budget = QStringLiteral("<BUDGETS><BUDGET NAME=\"家用\" CURRNAME=\"%1\" CURRTYPE=\"0\" WAY=\"1\">"
                                          "<BUDGETITEM CATEGORYNAME=\"%2\" SUM1=\"5\"/></BUDGET></BUDGETS>");
    // Counts the persons made with the name; %1 is the Type they are expected to get.
    const QString person = QStringLiteral("select count(*) as v from TBPerson where Name='无此项' and Type=%1");
    return {
        {"ACCOUNT OWNER", InAcctList(Account(QStringLiteral("新账户"), 1, QStringLiteral("OWNER=\"无此项\""))), Expect::Made,
         QStringLiteral("select count(*) as v from TBStdAcct a join TBPerson p on p.ID=a.Owner where p.Name='无此项'")},
        {"ACCOUNT CURRNAME",
         InAcctList(QStringLiteral("<ACCOUNT NAME=\"新账户\" TYPE=\"1\" CURRNAME=\"无此项\" CURRTYPE=\"0\"/>")), Expect::Refused},
        {"ACCOUNT/ACCTGROUP NAME", InAcctList(Account(QStringLiteral("新账户"), 1, {}, QStringLiteral("<ACCTGROUP NAME=\"无此项\"/>"))),
         Expect::Refused},
        {"ACCOUNT CACCT of a fixed deposit",
         InAcctList(Account(QStringLiteral("新定期"), 5, QStringLiteral("CACCT=\"无此项\""),
                            QStringLiteral("<DEPOSITEACCT TYPE=\"0\" TERM=\"12\" INITSUM=\"100\" BEGINDATE=\"2024-01-01\"/>"))),
         Expect::Refused},
        {"ACCOUNT CACCT of a securities account",
         InAcctList(Account(QStringLiteral("新股票"), 8, QStringLiteral("CACCT=\"无此项\""), QStringLiteral("<SECUACCT TYPE=\"1\"/>"))),
         Expect::Refused},
        {"ACCOUNT CACCT of a bond account", InAcctList(Account(QStringLiteral("新债券"), 9, QStringLiteral("CACCT=\"无此项\""))),
         Expect::Refused},
        {"ACCOUNT CACCT of a fund account", InAcctList(Account(QStringLiteral("新基金"), 10, QStringLiteral("CACCT=\"无此项\""))),
         Expect::Refused},
        {"ACCTDETAIL INSTITUTION",
         InAcctList(Account(QStringLiteral("新卡"), 2, {}, QStringLiteral("<ACCTDETAIL ISONLINE=\"False\" INSTITUTION=\"无此项\"/>"))),
         Expect::Made,
         QStringLiteral("select count(*) as v from TBAcctDetail d join TBPerson p on p.ID=d.InstitutionID where p.Name='无此项' and p.Type=2")},
        {"DEBTACCT CREDITOR", InAcctList(Account(QStringLiteral("新债"), 6, {}, QStringLiteral("<DEBTACCT CREDITOR=\"无此项\"/>"))),
         Expect::Made, person.arg(1)},
        {"DEBTACCT CAUTIONERN", InAcctList(Account(QStringLiteral("新债"), 6, {}, QStringLiteral("<DEBTACCT CAUTIONERN=\"无此项\"/>"))),
         Expect::Made, person.arg(1)},
        {"INSUREACCT OWNER", InAcctList(Account(QStringLiteral("新保险"), 13, {}, QStringLiteral("<INSUREACCT TYPE=\"1\" OWNER=\"无此项\"/>"))),
         Expect::Made, person.arg(1)},
        {"INSUREACCT BENEFICIARY",
         InAcctList(Account(QStringLiteral("新保险"), 13, {}, QStringLiteral("<INSUREACCT TYPE=\"1\" BENEFICIARY=\"无此项\"/>"))),
         Expect::Made, person.arg(1)},
        {"INSUREACCT INSURER",
         InAcctList(Account(QStringLiteral("新保险"), 13, {}, QStringLiteral("<INSUREACCT TYPE=\"1\" INSURER=\"无此项\"/>"))),
         Expect::Made, person.arg(1)},
        {"INSUREACCT INSTITUTION",
         InAcctList(Account(QStringLiteral("新保险"), 13, {}, QStringLiteral("<INSUREACCT TYPE=\"1\" INSTITUTION=\"无此项\"/>"))),
         Expect::Made, person.arg(1)},
        {"ASSETACCT TYPE",
         InAcctList(Account(QStringLiteral("新资产"), 7, {}, QStringLiteral("<ASSETACCT NAME=\"车\" TYPE=\"无此项\" VALUE=\"9\"/>"))),
         Expect::Made,
         QStringLiteral("select count(*) as v from TBAssetAcct a join TBPracType t on t.ID=a.AssetType where t.TypeName='无此项'")},
        {"CATEGORY FNAME", QStringLiteral("<CATEGORYLIST><CATEGORY NAME=\"新分类\" FNAME=\"无此项\" CTYPE=\"2\"/></CATEGORYLIST>"),
         Expect::Noted},
        {"PRAC CURRNAME",
         QStringLiteral("<PRACS><PRAC NAME=\"新物品\" TYPE=\"家电\" CURRNAME=\"无此项\" CURRTYPE=\"0\" PRICE=\"1\"/></PRACS>"),
         Expect::Refused},
        {"PRAC TYPE", QStringLiteral("<PRACS><PRAC NAME=\"新物品\" TYPE=\"无此项\" CURRNAME=\"人民币\" CURRTYPE=\"0\" PRICE=\"1\"/></PRACS>"),
         Expect::Made,
         QStringLiteral("select count(*) as v from TBPracObj o join TBPracType t on t.ID=o.Type where t.TypeName='无此项'")},
        {"OPENFUND CURRNAME",
         QStringLiteral("<OPENFUNDS><OPENFUND SHORTNAME=\"新基金\" FULLNAME=\"新基金\" CURRNAME=\"无此项\" CURRTYPE=\"0\"/></OPENFUNDS>"),
         Expect::Refused},
        {"DEBTOBJECT CURRNAME",
         QStringLiteral("<DEBTOBJECTS><DEBTOBJECT NAME=\"新债券\" CURRNAME=\"无此项\" CURRTYPE=\"0\"/></DEBTOBJECTS>"), Expect::Refused},
        {"BUDGET CURRNAME", budget.arg(Unknown, QStringLiteral("早午晚餐")), Expect::Refused},
        {"BUDGETITEM CATEGORYNAME", budget.arg(QStringLiteral("人民币"), Unknown), Expect::Refused},
        {"REMINDITEM ITEMNAME of a balance", reminder.arg(1), Expect::Refused},
        {"REMINDITEM ITEMNAME of a credit card", reminder.arg(2), Expect::Refused},
        {"REMINDITEM ITEMNAME of a security", reminder.arg(3), Expect::Refused},
        {"REMINDITEM ITEMNAME of a fund", reminder.arg(4), Expect::Refused},
        {"PLAN ACCTNAME of a reminder", QStringLiteral("<PLANS><PLAN NAME=\"提醒\" PlanType=\"2\" ACCTNAME=\"无此项\"/></PLANS>"),
         Expect::Refused},
        {"PLAN ACCTNAME", plan.arg(2).arg(Unknown, QString(), QStringLiteral("早午晚餐"), QString()), Expect::Refused},
        {"PLAN InAcctName", plan.arg(4).arg(QStringLiteral("现金"), Unknown, QString(), QString()), Expect::Refused},
        {"PLAN CategoryName", plan.arg(2).arg(QStringLiteral("现金"), QString(), Unknown, QString()), Expect::Refused},
        {"PLAN Person", plan.arg(2).arg(QStringLiteral("现金"), QString(), QStringLiteral("早午晚餐"), Unknown), Expect::Made,
         person.arg(1)},
        {"TRANSFEES/ACCT NAME",
         QStringLiteral("<TRANSFEES><ACCT NAME=\"无此项\"><TRANSFEE TYPE=\"1\" YJFL=\"0.003\"/></ACCT></TRANSFEES>"), Expect::Refused},
    };
}

} // namespace

// Every reference attribute outside the transactions, each naming what nothing holds: refused
// naming it, made as a transaction's person or type is made, or stored as the result says.
TEST_F(ReferenceRuleTest, EveryReferenceOfEverySectionResolvesIsMadeOrIsNamed)
{
    int book = 0;
    for (const TSectionCase &c : SectionCases()) {
        SCOPED_TRACE(c.where);
        // A shared book would spoil the later cases: a person made for CREDITOR would already be
        // there for CAUTIONERN, and the count of 1 would hold without anything being made. The
        // snapshot has to follow this line so that it describes the new book.
        openBook(QStringLiteral("乙%1").arg(++book)); // each case on a book as the fixture makes it
        const QStringList before = snapshot();
        const TResult result = run(Doc(c.body));
        switch (c.expect) {
        case Expect::Refused:
            EXPECT_EQ(result.code, -1);
            EXPECT_TRUE(result.error.contains(Unknown)) << result.error.toStdString();
            EXPECT_EQ(snapshot(), before);
            break;
        case Expect::Made:
            EXPECT_EQ(result.code, 0) << result.error.toStdString();
            // Exactly one row, so an item made twice fails as well as one not made.
            EXPECT_EQ(value(c.made), 1);
            break;
        case Expect::Noted:
            EXPECT_EQ(result.code, 0) << result.error.toStdString();
            EXPECT_TRUE(result.storedOtherwise.join(u'\n').contains(Unknown)) << result.storedOtherwise.join(u'\n').toStdString();
            break;
        }
    }
}

// A plan is checked as the transaction it makes, a reminder as the reminder screen takes it.
TEST_F(ReferenceRuleTest, PlansAndRemindersAreCheckedAsWhatTheyMake)
{
    // Unlike the template of the section cases this one has no Person and gives a start date.
    const QString plan = QStringLiteral("<PLANS><PLAN NAME=\"计划\" PlanType=\"3\" TransType=\"%1\" ACCTNAME=\"%2\" InAcctName=\"%3\" "
                                        "CategoryName=\"%4\" Amount=\"10\" BEGINDATE=\"2024-07-01\"/></PLANS>");
    const QString reminder = QStringLiteral("<REMINDSET><REMINDITEM REMINDTYPE=\"%1\" ITEMNAME=\"%2\" MINVALUE=\"1\"/></REMINDSET>");
    struct Case {
        const char *what;
        QString body;
        // The whole message, compared for equality, so a change of wording in the importer has to
        // be made here too.
        QString refusal; // empty: stored
    };
    const Case cases[] = {
        {"an expense plan on a fixed deposit", plan.arg(2).arg(QStringLiteral("定期存款"), QString(), QStringLiteral("早午晚餐")),
         QStringLiteral("导入文件中的计划交易“计划”：定期账户“定期存款”不能用于这种交易（PLAN 的 ACCTNAME）")},
        {"an income plan on a current account", plan.arg(1).arg(QStringLiteral("工资卡"), QString(), QStringLiteral("基本工资")), {}},
        {"a transfer plan from 人民币 into 美元", plan.arg(4).arg(QStringLiteral("工资卡"), QStringLiteral("美元卡"), QString()),
         QStringLiteral("导入文件中的计划交易“计划”：账户“工资卡”的币种不是交易的币种")},
        {"a transfer plan from an account to itself", plan.arg(4).arg(QStringLiteral("工资卡"), QStringLiteral("工资卡"), QString()),
         QStringLiteral("导入文件中的计划交易“计划”：转出转入账户不能相同")},
        {"a transfer plan into household goods", plan.arg(4).arg(QStringLiteral("工资卡"), QStringLiteral("家居物品"), QString()),
         QStringLiteral("导入文件中的计划交易“计划”：家居物品账户“家居物品”不能用于这种交易（PLAN 的 InAcctName）")},
        {"a transfer plan between two accounts of one currency", plan.arg(4).arg(QStringLiteral("工资卡"), QStringLiteral("现金"), QString()), {}},
        {"a credit-card reminder on a cash account", reminder.arg(2).arg(QStringLiteral("现金")),
         QStringLiteral("导入文件中的提醒设置“现金”：现金账户“现金”不能用于这种提醒（REMINDITEM 的 ITEMNAME）")},
        {"a credit-card reminder on a credit card", reminder.arg(2).arg(QStringLiteral("信用卡")), {}},
        {"a balance reminder on a fixed deposit", reminder.arg(1).arg(QStringLiteral("定期存款")),
         QStringLiteral("导入文件中的提醒设置“定期存款”：定期账户“定期存款”不能用于这种提醒（REMINDITEM 的 ITEMNAME）")},
        {"a balance reminder on a current account", reminder.arg(1).arg(QStringLiteral("工资卡")), {}},
    };
    // The cases share one book, so each takes its own snapshot.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = snapshot();
        const TResult result = run(Doc(c.body));
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(result.code, 0) << result.error.toStdString();
            // A stored plan or reminder adds a row to TBSchedule or TBRemindSetting, and the
            // snapshot counts both. This shows that something was really stored and not merely
            // accepted.
            EXPECT_NE(snapshot(), before);
        } else {
            EXPECT_EQ(result.error, c.refusal);
            EXPECT_EQ(snapshot(), before);
        }
        // Every plan here has the same name, so a stored one is removed before the next case. The
        // stored reminders may stay, since they are on different accounts.
        TLbQuery().ExecSQL(QStringLiteral("delete from TBSchedule where Describe='计划'"));
    }
}

// The same item twice in one section with other values: refused naming it, whichever section; the
// same item twice as it stands is one item.
TEST_F(ReferenceRuleTest, AnItemTwiceInASectionWithOtherValuesIsRefused)
{
    struct Case {
        const char *section;
        // second is empty when the repetition lies inside one item, such as two equal categories
        // in a budget or two equal fee types under one account. The checks of the items by
        // themselves are then left out.
        QString first, second; // the item twice, the second with another value
        QString refusal;
    };
    // Closed as an empty element; the case with budget lines replaces the "/>" with its two lines
    // and a closing tag.
    const QString budget = QStringLiteral("<BUDGET NAME=\"家用\" CURRNAME=\"人民币\" CURRTYPE=\"0\" WAY=\"%1\"/>");
    const QString line = QStringLiteral("<BUDGETITEM CATEGORYNAME=\"早午晚餐\" SUM1=\"%1\"/>");
    const QString reminder = QStringLiteral("<REMINDITEM REMINDTYPE=\"1\" ITEMNAME=\"现金\" MINVALUE=\"%1\"/>");
    const QString plan = QStringLiteral("<PLAN NAME=\"交房租\" PlanType=\"2\" BEGINDATE=\"%1\"/>");
    const QString fee = QStringLiteral("<TRANSFEE TYPE=\"1\" YJFL=\"%1\"/>");
    const Case cases[] = {
        {"ACCTLIST", Account(QStringLiteral("零钱"), 1), Account(QStringLiteral("零钱"), 2), QStringLiteral("导入文件中的账户“零钱”出现了两次")},
        {"ACCTLIST", QStringLiteral("<ACCTGROUP NAME=\"家\"/>"), QStringLiteral("<ACCTGROUP NAME=\"家\"><ACCTDETAIL NOTE=\"x\"/></ACCTGROUP>"),
         QStringLiteral("导入文件中的账户组“家”出现了两次")},
        {"CATEGORYLIST", QStringLiteral("<CATEGORY NAME=\"宠物\" CTYPE=\"2\"/>"), QStringLiteral("<CATEGORY NAME=\"宠物\" CTYPE=\"1\"/>"),
         QStringLiteral("导入文件中的分类“宠物”出现了两次")},
        {"SECURITIES", QStringLiteral("<SECURITY TYPE=\"1\" NAME=\"甲\" CODE=\"600001\"/>"),
         QStringLiteral("<SECURITY TYPE=\"1\" NAME=\"乙\" CODE=\"600001\"/>"), QStringLiteral("导入文件中的证券“600001”出现了两次")},
        {"OPENFUNDS", QStringLiteral("<OPENFUND SHORTNAME=\"稳健\" FULLNAME=\"稳健一号\"/>"),
         QStringLiteral("<OPENFUND SHORTNAME=\"稳健\" FULLNAME=\"稳健二号\"/>"), QStringLiteral("导入文件中的基金“稳健”出现了两次")},
        {"DEBTOBJECTS", QStringLiteral("<DEBTOBJECT NAME=\"国债\" RATE=\"3\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"),
         QStringLiteral("<DEBTOBJECT NAME=\"国债\" RATE=\"4\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"),
         QStringLiteral("导入文件中的债券“国债”出现了两次")},
        {"PRACS", QStringLiteral("<PRAC NAME=\"沙发\" TYPE=\"家具\" CURRNAME=\"人民币\" CURRTYPE=\"0\" PRICE=\"1\"/>"),
         QStringLiteral("<PRAC NAME=\"沙发\" TYPE=\"家具\" CURRNAME=\"人民币\" CURRTYPE=\"0\" PRICE=\"2\"/>"),
         QStringLiteral("导入文件中的物品“沙发”出现了两次")},
        {"BUDGETS", budget.arg(1), budget.arg(2), QStringLiteral("导入文件中的预算“家用”出现了两次")},
        {"BUDGETS", budget.arg(1).replace(QStringLiteral("/>"), QStringLiteral(">") + line.arg(5) + line.arg(6) + QStringLiteral("</BUDGET>")), {},
         QStringLiteral("导入文件中的预算“家用”的分类“早午晚餐”出现了两次")},
        {"REMINDSET", reminder.arg(1), reminder.arg(2), QStringLiteral("导入文件中的提醒设置“现金（REMINDTYPE=1）”出现了两次")},
        {"PLANS", plan.arg(QStringLiteral("2024-07-01")), plan.arg(QStringLiteral("2024-08-01")), QStringLiteral("导入文件中的日程“交房租”出现了两次")},
        {"TRANSFEES", QStringLiteral("<ACCT NAME=\"股票账户\">") + fee.arg(1) + QStringLiteral("</ACCT>"),
         QStringLiteral("<ACCT NAME=\"股票账户\">") + fee.arg(2) + QStringLiteral("</ACCT>"), QStringLiteral("导入文件中的交易费率“股票账户”出现了两次")},
        {"TRANSFEES", QStringLiteral("<ACCT NAME=\"股票账户\">") + fee.arg(1) + fee.arg(2) + QStringLiteral("</ACCT>"), {},
         QStringLiteral("导入文件中的交易费率“股票账户”的费用类型“1”出现了两次")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        // Wraps the items in the section's element; %1 occurs twice and both places are filled by
        // the one argument.
        const auto section = [&](const QString &items) {
            return Doc(QStringLiteral("<%1>%2</%1>").arg(QLatin1String(c.section), items));
        };
        const QStringList before = snapshot();
        const TResult twice = run(section(c.first + c.second));
        // The message must name the repeated item itself, whatever the section, and the items
        // before the repetition must not have been stored.
        EXPECT_EQ(twice.error, c.refusal);
        EXPECT_EQ(snapshot(), before);
        if (!c.second.isEmpty()) {
            EXPECT_EQ(run(section(c.first + c.first)).code, 0) << "the same item twice as it stands";
            // Shows that the second item is valid in itself, so the refusal above came from the
            // pair. By now the book holds the first version, so this also shows that differing
            // from an item in the book isn't refused the way differing within a document is.
            EXPECT_EQ(run(section(c.second)).code, 0) << "the second alone";
        }
    }
}

// A bond whose currency nothing resolves is refused as itself, not blamed on the item after it; a
// person the result names as not imported is not stored behind it.
TEST_F(ReferenceRuleTest, EachItemAnswersForItsOwnCause)
{
    // The budget after the bond is valid and there on purpose: the error has to name the bond and
    // its currency, not the item that happens to come next.
    const TResult bond = run(Doc(QStringLiteral(
        "<DEBTOBJECTS><DEBTOBJECT NAME=\"地方债\" CURRNAME=\"火星币\" CURRTYPE=\"0\" PARVALUE=\"100\"/></DEBTOBJECTS>"
        "<BUDGETS><BUDGET NAME=\"我的预算\" CURRNAME=\"人民币\" CURRTYPE=\"0\" WAY=\"1\"/></BUDGETS>")));
    EXPECT_EQ(bond.error, QStringLiteral("导入文件中的债券“地方债”所用的币种在账簿和文件中都没有：火星币"));

    // A person nothing holds is normally made from the transaction. This one is listed in the
    // document with a type that can't be recorded and is passed over, so making it from the
    // transaction would bring back what the result says was left out.
    const TResult odd = run(Doc(QStringLiteral(
        "<PERSONS><PERSON NAME=\"怪人\" TYPE=\"7\" ADDRESS=\"某地\"/></PERSONS><TRANSLIST>"
        "<TRANS TRANSDATE=\"2024-03-01\" TRANSTYPE=\"2\" PERSON=\"怪人\" DESCRIPTION=\"买书\">"
        "<INCEXP ACCTNAME=\"现金\" CATEGORY=\"早午晚餐\" AMOUNT=\"5\"/></TRANS></TRANSLIST>")));
    EXPECT_EQ(odd.code, 0) << odd.error.toStdString();
    EXPECT_EQ(odd.passedOver, QStringList{QStringLiteral("人员“怪人”：人员类型7本程序不能记录")});
    EXPECT_EQ(odd.storedOtherwise, QStringList{QStringLiteral("第1笔交易（2024-03-01 买书）：人员“怪人”没有导入，记录为没有人员")});
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBPerson where Name='怪人'")), 0);
    // PersonID 0 is how a transaction without a person is stored.
    EXPECT_EQ(value(QStringLiteral("select PersonID as v from TBTransaction where Description='买书'")), 0);

    // With no currency given at all the account is passed over and named, whereas a currency that
    // is given but unknown refuses the document, as the ACCOUNT CURRNAME case shows.
    const TResult noCurrency = run(Doc(InAcctList(QStringLiteral("<ACCOUNT NAME=\"无币种\" TYPE=\"1\"/>"))));
    EXPECT_EQ(noCurrency.passedOver, QStringList{QStringLiteral("账户“无币种”：缺少币种（CURRNAME、CURRTYPE）")});
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStdAcct where Name='无币种'")), 0);

    // The account paid into exists nowhere, so the transfer is stored with its paying side alone;
    // the message names the attribute and the account that were dropped.
    const TResult oneSided = run(Doc(QStringLiteral(
        "<TRANSLIST><TRANS TRANSDATE=\"2024-03-02\" TRANSTYPE=\"4\" DESCRIPTION=\"转出\">"
        "<CASHXFER OUTACCT=\"现金\" INACCT=\"别处\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"8\"/></TRANS></TRANSLIST>")));
    EXPECT_EQ(oneSided.code, 0) << oneSided.error.toStdString();
    EXPECT_EQ(oneSided.storedOtherwise,
              QStringList{QStringLiteral("第1笔交易（2024-03-02 转出）：INACCT 的账户“别处”在账簿和文件中都没有，只记录了另一方")});
}

// The section cases hold every attribute the export writes that names another item: a book whose
// items name each other in every way the sections carry is exported, and each attribute whose value
// is the key of an item of the document (or a household-item type) is one of the cases.
TEST_F(ReferenceRuleTest, TheSectionCasesHoldEveryReferenceTheExportWrites)
{
    // The credit card reminder in the document below names this card and the document doesn't
    // define it, so it has to be in the book beforehand.
    save(TCreditCardAcct(), QStringLiteral("备用卡"));
    // Fills every reference the sections can carry. The walk below recognizes references by value,
    // so a plain attribute added here must not have the name of an item, or it would count as one.
    // 猫粮 stands before its parent 宠物, so the parent has to be found whatever the order. An item
    // that fails to import would be missing from the export, hence the check for an empty error.
    ASSERT_EQ(run(Doc(QStringLiteral(
                  "<PERSONS><PERSON NAME=\"李四\" TYPE=\"0\"/><PERSON NAME=\"某银行\" TYPE=\"2\"/></PERSONS>"
                  "<CATEGORYLIST><CATEGORY NAME=\"猫粮\" FNAME=\"宠物\" CTYPE=\"2\"/><CATEGORY NAME=\"宠物\" CTYPE=\"2\"/></CATEGORYLIST>"
                  "<ACCTLIST><ACCTGROUP NAME=\"日常\"/>"
                  "<ACCOUNT NAME=\"零用\" TYPE=\"2\" OWNER=\"李四\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><ACCTGROUP NAME=\"日常\"/>"
                  "<ACCTDETAIL ISONLINE=\"False\" INSTITUTION=\"某银行\"/></ACCOUNT>"
                  "<ACCOUNT NAME=\"小额贷\" TYPE=\"6\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEBTACCT CREDITOR=\"李四\" CAUTIONERN=\"李四\"/></ACCOUNT>"
                  "<ACCOUNT NAME=\"寿险\" TYPE=\"13\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><INSUREACCT TYPE=\"1\" OWNER=\"李四\" "
                  "BENEFICIARY=\"李四\" INSURER=\"李四\" INSTITUTION=\"某银行\"/></ACCOUNT>"
                  "<ACCOUNT NAME=\"汽车\" TYPE=\"7\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><ASSETACCT NAME=\"轿车\" TYPE=\"交通工具\" VALUE=\"1\"/></ACCOUNT>"
                  "<ACCOUNT NAME=\"理财\" TYPE=\"10\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"零用\"/>"
                  "<ACCOUNT NAME=\"国债户\" TYPE=\"9\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"零用\"/>"
                  "<ACCOUNT NAME=\"炒股\" TYPE=\"8\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"零用\"><SECUACCT TYPE=\"1\"/></ACCOUNT>"
                  "<ACCOUNT NAME=\"存单\" TYPE=\"5\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"零用\">"
                  "<DEPOSITEACCT TYPE=\"0\" TERM=\"12\" INITSUM=\"100\" BEGINDATE=\"2024-01-01\"/></ACCOUNT></ACCTLIST>"
                  "<BUDGETS><BUDGET NAME=\"家用\" CURRNAME=\"人民币\" CURRTYPE=\"0\" WAY=\"1\"><BUDGETITEM CATEGORYNAME=\"宠物\" SUM1=\"5\"/>"
                  "</BUDGET></BUDGETS>"
                  "<REMINDSET><REMINDITEM REMINDTYPE=\"1\" ITEMNAME=\"零用\"/><REMINDITEM REMINDTYPE=\"2\" ITEMNAME=\"备用卡\"/>"
                  "<REMINDITEM REMINDTYPE=\"3\" ITEMNAME=\"600000\"/><REMINDITEM REMINDTYPE=\"4\" ITEMNAME=\"华夏成长\"/></REMINDSET>"
                  "<PLANS><PLAN NAME=\"月供\" PlanType=\"3\" TransType=\"4\" ACCTNAME=\"零用\" InAcctName=\"现金\" Amount=\"1\" "
                  "REPEATTIMES=\"5\"/><PLAN NAME=\"喂猫\" PlanType=\"3\" TransType=\"2\" ACCTNAME=\"零用\" CategoryName=\"猫粮\" "
                  "Person=\"李四\" Amount=\"1\" REPEATTIMES=\"5\"/></PLANS>"
                  "<TRANSFEES><ACCT NAME=\"炒股\"><TRANSFEE TYPE=\"1\" YJFL=\"0.003\"/></ACCT></TRANSFEES>")))
                  .error,
              QString());
    TExport exporter;
    exporter.SelectAll();
    ASSERT_TRUE(exporter.BuildDocument());
    // The exported bytes are parsed again, so the test reads what the export actually writes and
    // not the document imported above.
    const XmlDoc document = XmlDoc::Parse(exporter.DocumentBytes());
    ASSERT_FALSE(document.IsNull());

    // The items' keys, by the element that is the item.
    const std::map<QString, const char *> keys{{QStringLiteral("PERSON"), "NAME"},   {QStringLiteral("ACCOUNT"), "NAME"},
                                               {QStringLiteral("ACCTGROUP"), "NAME"}, {QStringLiteral("CATEGORY"), "NAME"},
                                               {QStringLiteral("CURRENCY"), "CNNAME"}, {QStringLiteral("SECURITY"), "CODE"},
                                               {QStringLiteral("OPENFUND"), "SHORTNAME"}, {QStringLiteral("DEBTOBJECT"), "NAME"},
                                               {QStringLiteral("PRAC"), "NAME"}};
    // An ACCTGROUP inside an ACCOUNT points at a group, while one directly in ACCTLIST is the
    // group. The path ACCOUNT/ACCTGROUP isn't among the keys, so its NAME counts as a reference
    // and not as a definition. An ACCT under TRANSFEES gets a path in the same way.
    const auto pathOf = [](const XmlElem &e, const XmlElem &parent) {
        const bool nested = (e.Name() == u"ACCTGROUP" && parent.Name() == u"ACCOUNT") || (e.Name() == u"ACCT" && parent.Name() == u"TRANSFEES");
        return nested ? parent.Name() + u'/' + e.Name() : e.Name();
    };
    QSet<QString> names;
    // Household item types have no entry among the keys above, so their names are read from the
    // book; without them ASSETACCT TYPE and PRAC TYPE would not be recognized as references.
    for (const QString &type : TLbQuery().GetSQLValue(QStringLiteral("select group_concat(TypeName, '|') as v from TBPracType"),
                                                      QStringLiteral("v")).split(u'|'))
        names.insert(type);
    // Gathers the key of each item in the document, going down through all its elements. It is a
    // std::function because a lambda held in auto can't call itself by name.
    std::function<void(const XmlElem &, const XmlElem &)> collect = [&](const XmlElem &e, const XmlElem &parent) {
        if (const auto key = keys.find(pathOf(e, parent)); key != keys.end())
            names.insert(e.Attr(key->second));
        for (const XmlElem &child : e.Children())
            collect(child, e);
    };
    std::set<QString> written;
    // Gathers each attribute that holds one of the names, written as path and attribute like the
    // first two words of a case.
    std::function<void(const XmlElem &, const XmlElem &)> walk = [&](const XmlElem &e, const XmlElem &parent) {
        if (e.Name() == u"TRANSLIST")
            return; // the transaction table's, read by the tests above
        const QString path = pathOf(e, parent);
        const auto key = keys.find(path);
        for (const QByteArray &attr : e.AttrNames()) {
            const QString text = e.Attr(attr.constData());
            // An item's own key is left out, or every item would refer to itself: in ACCOUNT,
            // NAME=零用 is skipped while CACCT=零用 gives "ACCOUNT CACCT". Empty values are left out
            // because an item with an empty key would make them match.
            if ((key == keys.end() || attr != key->second) && !text.isEmpty() && names.contains(text))
                written.insert(path + u' ' + QString::fromLatin1(attr));
        }
        for (const XmlElem &child : e.Children())
            walk(child, e);
    };
    // The names have to be complete before the walk starts, since an attribute may name an item
    // that comes later in the document.
    collect(document.Root(), {});
    walk(document.Root(), {});
    std::set<QString> cases;
    // Cases that differ in their last words fall together here: the four on ACCOUNT CACCT become
    // one entry.
    for (const TSectionCase &c : SectionCases())
        cases.insert(PairOf(c.where));
    // Equality works both ways. A reference the export writes without a case fails, and so does a
    // case whose attribute the document above doesn't fill. A new reference attribute therefore
    // needs a case in SectionCases and a value in that document.
    EXPECT_EQ(written, cases);
}
