/*
 * Feeds small hand-built interchange documents to the import and checks what the book holds
 * afterwards, through its transaction and statement tables and its account balances. The fixture
 * class wraps an element as a transaction, reads back the newest transaction and books income rows
 * directly. Three of the tests are tables of cases: the first runs its cases in order on one
 * growing book, the other two empty both tables before each case. Amounts and quantities come back
 * as raw integers at ten thousand to the unit, so 50 reads as 500000.
 */
#include <functional>

#include "TransBook.h"
#include "model/IncExp.h"

namespace {

// The helpers are static and keep no state of their own; they work on whatever book is open.
// lineOf and lastLines look at the transaction with the highest ID, so they must be called before
// anything else is booked after the import under check.
class TransImportTest : public TransBook
{
protected:
    // Wraps one child element in a TRANS with empty person, description and FIID. The kind is
    // written as given, with no range check, so a case can pass 60 to see how the import treats
    // it.
    static QString trans(int kind, const QString &child, const QString &date = QStringLiteral("2024-03-01"))
    {
        // The three texts go in through one arg call, which replaces all places in a single pass;
        // with chained calls a percent sign and digit inside an earlier text could be taken for a
        // place.
        return QStringLiteral("<TRANS TRANSDATE=\"%1\" TRANSTYPE=\"%2\" PERSON=\"\" DESCRIPTION=\"\" FIID=\"\">%3</TRANS>")
            .arg(date, QString::number(kind), child);
    }
    // Gives 0 for a book without transactions, because max over no rows is null and coalesce
    // replaces it.
    static int lastId() { return int(value(QStringLiteral("select coalesce(max(ID),0) as v from TBTransaction"))); }
    // The amount of the last transaction's line on an account in an object (raw).
    static qint64 lineOf(const QString &account, int object = 1)
    {
        // Sums the matching lines, so several lines on the same account and object come back as
        // one figure. No matching line also gives 0: an expected 0 means nothing moved, not that a
        // line exists.
        return value(QStringLiteral("select coalesce(sum(Amount),0) as v from TBStatement where TransID=? and AcctID=? "
                                    "and TransObjectID=?"),
                     {lastId(), acct(account), object});
    }
    // The last transaction's lines as (account, amount raw), in line order.
    static std::vector<std::pair<int, qint64>> lastLines()
    {
        TLbQuery q;
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot
        // stand in a function that returns one. The order by ID lets a caller compare the lines as
        // a sequence.
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select AcctID, Amount from TBStatement where TransID=? order by ID"), {lastId()}));
        std::vector<std::pair<int, qint64>> rows;
        for (; !q.Eof(); q.Next())
            rows.emplace_back(q.Fields(0)->AsInteger(), q.Fields(1)->AsInt64());
        return rows;
    }
    static int object(const QString &table, const QString &column, const QString &name)
    {
        // Table and column are put into the text because SQL binds values, not identifiers; the
        // name itself is bound.
        return int(value(QStringLiteral("select TransObjID as v from %1 where %2=?").arg(table, column), {name}));
    }
    // Books a transaction through the model instead of the import and returns its ID, so that a
    // test can later ask whether that very row is still there. The amount is in whole units, not
    // raw. A non-empty fiid makes the row count as downloaded when a period is deleted with
    // ADDTRANSTYPE 3.
    static int incExp(const QString &account, int category, double amount, const QDate &date, const QString &fiid = {})
    {
        TIncExp t;
        t.SetAcct(acct(account));
        t.SetCategory(category);
        t.SetAmount(Currency::fromDouble(amount));
        t.TransDate = DateToDateTime(date);
        t.FIID = fiid;
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
};

// The import rules of the elements, one case each: what a case stores is read from the book; a
// reference nothing resolves, or money that comes from no account, refuses the document.
TEST_F(TransImportTest, EachElementFollowsItsImportRule)
{
    ASSERT_EQ(import(fixtureFile("alltrans.xml")), 0); // the objects, and stock to count and sell
    // Looked up once, after the fixture document has created the objects; the checks below capture
    // these IDs by reference and run while they are still in scope.
    const int fridge = object(QStringLiteral("TBPracObj"), QStringLiteral("PracName"), QStringLiteral("冰箱"));
    const int stock = object(QStringLiteral("TBSecurities"), QStringLiteral("SecuCode"), QStringLiteral("600000"));
    const qint64 cashBefore = balance(QStringLiteral("现金"), 1, QDate(2024, 3, 1));
    // A case has one of three outcomes. Stored means the import returns 0 and adds rows; passed
    // over means it returns 0, adds none and names the reason in passedOver; refused means it
    // returns -1 with the text in refusal. A case with stored false therefore fills in either
    // refusal or passedOver.
    struct Case {
        const char *what;
        QString element;
        bool stored;
        // Called only for a stored case, straight after its import, so lastId still points at what
        // the case added.
        std::function<void()> check;
        QString refusal = {};    // the import's reason when it refuses the document
        QString passedOver = {}; // what the import names as passed over
        QString accounts = {};   // the document's ACCTLIST
    };
    // The order matters: stored cases stay in the book and shift the balances that later ones
    // meet. Expected values are therefore single lines of the newest transaction, or are worked
    // out from a balance read at check time, not fixed running totals.
    const Case cases[] = {
        {"an income under an expense category is an expense that moves the balance as the income did",
         trans(1, QStringLiteral("<INCEXP ACCTNAME=\"现金\" CATEGORY=\"早午晚餐\" AMOUNT=\"50\"/>")), true,
         [&] {
             // The document says kind 1, but the expense category turns the stored kind into 2.
             EXPECT_EQ(value(QStringLiteral("select TransType as v from TBTransaction where ID=?"), {lastId()}), 2);
             // The sign stays that of an income: 50 becomes +500000, although the transaction is
             // now an expense.
             EXPECT_EQ(lineOf(QStringLiteral("现金")), 500000);
         }},
        {"an element name in other letter case is not found", trans(1, QStringLiteral("<incexp ACCTNAME=\"现金\" CATEGORY=\"奖金\" AMOUNT=\"5\"/>")),
         false, {}, {}, QStringLiteral("第1笔交易（2024-03-01）：没有交易类型1的元素INCEXP")},
        {"a fifth decimal is rounded", trans(1, QStringLiteral("<INCEXP ACCTNAME=\"现金\" CATEGORY=\"奖金\" AMOUNT=\"12.34567\"/>")), true,
         [&] { EXPECT_EQ(lineOf(QStringLiteral("现金")), 123457); }},
        {"a balance adjustment without direction is a decrease",
         trans(0, QStringLiteral("<CASHADJUST ACCTNAME=\"现金\" QUANTITY=\"5\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>")), true,
         [&] { EXPECT_EQ(lineOf(QStringLiteral("现金")), -50000); }},
        {"a bank balance alone books the difference to the balance before",
         trans(7, QStringLiteral("<RECONCILE ACCTNAME=\"现金\" CURRNAME=\"人民币\" CURRTYPE=\"0\" NEWBALA=\"100\"/>"),
               QStringLiteral("2024-03-02")),
         true, [&] { EXPECT_EQ(lineOf(QStringLiteral("现金")), 1000000 - balance(QStringLiteral("现金"), 1, QDate(2024, 3, 1))); }},
        {"a booked adjustment overrides the bank balance",
         trans(7, QStringLiteral("<RECONCILE ACCTNAME=\"现金\" QUANTITY=\"3\" CURRNAME=\"人民币\" CURRTYPE=\"0\" NEWBALA=\"100\"/>")), true,
         [&] { EXPECT_EQ(lineOf(QStringLiteral("现金")), 30000); }},
        {"a reconciliation without either books nothing", trans(7, QStringLiteral("<RECONCILE ACCTNAME=\"现金\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>")),
         false, {}, {}, QStringLiteral("第1笔交易（2024-03-01）：没有要记录的金额")},
        {"a transfer from an account nobody holds goes into the incoming account alone",
         trans(4, QStringLiteral("<CASHXFER OUTACCT=\"没有这个账户\" INACCT=\"现金\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"8\"/>")), true,
         [&] {
             EXPECT_EQ(value(QStringLiteral("select TransType as v from TBTransaction where ID=?"), {lastId()}), 4);
             // The side without a known account is still written, under account 0, so the two
             // lines cancel out: -80000 and +80000. The outgoing line comes first.
             EXPECT_EQ(lastLines(), (std::vector<std::pair<int, qint64>>{{0, -80000}, {acct(QStringLiteral("现金")), 80000}}));
         }},
        {"a transfer to an account nobody holds comes out of the outgoing account alone",
         trans(4, QStringLiteral("<CASHXFER OUTACCT=\"现金\" INACCT=\"没有这个账户\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"8\"/>")), true,
         [&] { EXPECT_EQ(lastLines(), (std::vector<std::pair<int, qint64>>{{acct(QStringLiteral("现金")), -80000}, {0, 80000}})); }},
        {"a transfer between accounts nobody holds",
         trans(4, QStringLiteral("<CASHXFER OUTACCT=\"没有这个账户\" INACCT=\"也没有\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"8\"/>")), false, {},
         QStringLiteral("导入文件中的交易所用的账户在账簿和文件中都没有：没有这个账户、也没有")},
        {"a transfer from an account to itself",
         trans(4, QStringLiteral("<CASHXFER OUTACCT=\"现金\" INACCT=\"现金\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"8\"/>")), false, {},
         QStringLiteral("导入文件中的第1笔交易（2024-03-01）：转出转入账户不能相同")},
        {"an exchange transfer from an account to itself",
         trans(6, QStringLiteral("<CURRCHGXFER OUTACCT=\"美元卡\" INACCT=\"美元卡\" OUTAMOUNT=\"1\" INAMOUNT=\"1\" PRICE=\"1\"/>")), false, {},
         QStringLiteral("导入文件中的第1笔交易（2024-03-01）：转入转出账户不能相同")},
        {"a person neither the book nor the document holds is made another person",
         QStringLiteral("<TRANS TRANSDATE=\"2024-03-01\" TRANSTYPE=\"1\" PERSON=\"李四\" DESCRIPTION=\"借书\">"
                        "<INCEXP ACCTNAME=\"现金\" CATEGORY=\"奖金\" AMOUNT=\"5\"/></TRANS>"),
         true,
         [&] {
             // The join runs through the transaction's PersonID, so this checks that the new
             // person is linked to the transaction as well as that its type is 1.
             EXPECT_EQ(value(QStringLiteral("select p.Type as v from TBTransaction t join TBPerson p on p.ID=t.PersonID "
                                            "where t.ID=? and p.Name='李四'"),
                             {lastId()}),
                       1);
         }},
        {"a kind outside 0-52 is skipped", trans(60, QStringLiteral("<INCEXP ACCTNAME=\"现金\" CATEGORY=\"奖金\" AMOUNT=\"5\"/>")), false, {},
         {}, QStringLiteral("第1笔交易（2024-03-01）：交易类型60本程序不能记录")},
        {"a purchase without cash account pays from the securities account itself",
         trans(13, QStringLiteral("<STOCKBUY INVESTACCTNAME=\"股票账户\" BONDNAME=\"600000\" PRICE=\"10\" QUANTITY=\"10\" CASHSUM=\"100\" "
                                  "TOTALFEE=\"0\" COMMISSION=\"0\" FUNDACCTNAME=\"\"/>")),
         true,
         [&] {
             // The securities account gets two lines: the quantity of 10 under the stock's own
             // object, and the 100 paid under object 1, the default of lineOf, as -1000000.
             EXPECT_EQ(lineOf(QStringLiteral("股票账户"), stock), 100000);
             EXPECT_EQ(lineOf(QStringLiteral("股票账户")), -1000000);
         }},
        {"a fund is named by its whole short name",
         trans(29, QStringLiteral("<FUNDBUY INVESTACCTNAME=\"基金账户\" BONDNAME=\"华夏\" PRICE=\"1\" QUANTITY=\"1\" CASHSUM=\"1\" FUNDACCTNAME=\"工资卡\"/>")),
         false, {}, QStringLiteral("导入文件中的交易所用的基金在账簿和文件中都没有：华夏")},
        {"a security code nobody knows",
         trans(11, QStringLiteral("<STOCKIN ACCTNAME=\"股票账户\" BONDNAME=\"999999\" QUANTITY=\"10\" COST=\"10\"/>")), false, {},
         QStringLiteral("导入文件中的交易所用的证券在账簿和文件中都没有：999999")},
        {"a bond nobody knows",
         trans(20, QStringLiteral("<NMARKETBONDIN ACCTNAME=\"债券账户\" BONDNAME=\"没有这个债券\" QUANTITY=\"5\" COST=\"5\"/>")), false, {},
         QStringLiteral("导入文件中的交易所用的债券在账簿和文件中都没有：没有这个债券")},
        {"a currency of the bill rate nobody holds",
         trans(0, QStringLiteral("<CASHADJUST ACCTNAME=\"现金\" QUANTITY=\"5\" INCDEC=\"1\" CURRNAME=\"火星币\" CURRTYPE=\"1\"/>")), false, {},
         QStringLiteral("导入文件中的交易所用的币种在账簿和文件中都没有：火星币（CURRTYPE=1）")},
        {"a currency without its rate kind",
         trans(0, QStringLiteral("<CASHADJUST ACCTNAME=\"现金\" QUANTITY=\"5\" INCDEC=\"1\" CURRNAME=\"人民币\"/>")), false, {},
         QStringLiteral("导入文件中的第1笔交易（2024-03-01）缺少必需的数据：CASHADJUST 的 CURRTYPE")},
        {"an account the document lists but that cannot be made",
         trans(1, QStringLiteral("<INCEXP ACCTNAME=\"无类型账户\" CATEGORY=\"奖金\" AMOUNT=\"5\"/>")), false, {},
         QStringLiteral("导入文件中的交易所用的账户无法建立：无类型账户"), {},
         QStringLiteral("<ACCOUNT NAME=\"无类型账户\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>")},
        {"an interest moves no quantity",
         trans(18, QStringLiteral("<STOCKINTEREST INVESTACCTNAME=\"股票账户\" BONDNAME=\"600000\" INTERSUM=\"6\" FUNDACCTNAME=\"工资卡\"/>")), true,
         [&] {
             EXPECT_EQ(lineOf(QStringLiteral("股票账户"), stock), 0);
             EXPECT_EQ(lineOf(QStringLiteral("工资卡")), 60000);
         }},
        {"a borrowing written negative is a borrowing of the same principal",
         trans(34, QStringLiteral("<DEBTLEND DEBTACCT=\"房贷\" FUNDACCT=\"工资卡\" AMOUNT=\"-2000\"/>")), true,
         [&] { EXPECT_EQ(lineOf(QStringLiteral("工资卡")), 20000000); }},
        {"a repayment made takes the principal without sign",
         trans(35, QStringLiteral("<DEBTWITHDRAW DEBTACCT=\"房贷\" FUNDACCT=\"工资卡\" CORPUS=\"-300\" INTEREST=\"-10\"/>")), true,
         [&] { EXPECT_EQ(lineOf(QStringLiteral("工资卡")), -3100000); }},
        {"a repayment received of the same figures is its mirror",
         trans(36, QStringLiteral("<DEBTWITHDRAW DEBTACCT=\"借出款\" FUNDACCT=\"工资卡\" CORPUS=\"300\" INTEREST=\"10\"/>")), true,
         [&] { EXPECT_EQ(lineOf(QStringLiteral("工资卡")), 3100000); }},
        {"goods of an unknown item are kept under item -1",
         trans(39, QStringLiteral("<PRACASSETBUY QUANTITY=\"1\" PRICE=\"5\" PRACOBJNAME=\"没有这个物品\" PRACACCTNAME=\"家居物品\" CASHSUM=\"5\" "
                                  "CASHACCTNAME=\"现金\"/>")),
         true, [&] { EXPECT_EQ(lineOf(QStringLiteral("家居物品"), -1), 10000); }},
        {"goods without an item are kept under item -1",
         trans(39, QStringLiteral("<PRACASSETBUY QUANTITY=\"1\" PRICE=\"5\" PRACOBJNAME=\"\" PRACACCTNAME=\"家居物品\" CASHSUM=\"5\" "
                                  "CASHACCTNAME=\"现金\"/>")),
         true, [&] { EXPECT_EQ(lineOf(QStringLiteral("家居物品"), -1), 10000); }},
        {"a value change written negative takes its direction from the kind",
         trans(44, QStringLiteral("<ASSETINCDEC ACCTNAME=\"房产\" VALUE=\"-100\"/>")), true,
         [&] { EXPECT_EQ(lineOf(QStringLiteral("房产")), 1000000); }},
        {"a premium with neither account",
         trans(46, QStringLiteral("<INSUREPAYFEE INSUREACCTNAME=\"\" FUNDACCTNAME=\"\" AMOUNT=\"100\"/>")), false, {},
         QStringLiteral("导入文件中的第1笔交易（2024-03-01）：没有保险账户和资金账户")},
        {"a counted stock dated back is taken against the stock up to its own date",
         trans(39, QStringLiteral("<PRACASSETBUY QUANTITY=\"3\" PRICE=\"1\" PRACOBJNAME=\"冰箱\" PRACACCTNAME=\"家居物品\" CASHSUM=\"3\" "
                                  "CASHACCTNAME=\"现金\"/>"),
               QStringLiteral("2024-05-01"))
             + trans(41, QStringLiteral("<PRACCHECK ACCTNAME=\"家居物品\" PRACOBJNAME=\"冰箱\" QUANTITY=\"4\"/>"), QStringLiteral("2024-04-01")),
         true,
         [&] {
             // The document first buys 3 dated 2024-05-01 and then counts 4 dated 2024-04-01, so
             // the count is the newest transaction although its date is earlier. Its line must be
             // 40000 less the stock up to 2024-03-31; had the later purchase been included, it
             // would be 30000 lower.
             const qint64 before = balance(QStringLiteral("家居物品"), fridge, QDate(2024, 3, 31));
             EXPECT_EQ(lineOf(QStringLiteral("家居物品"), fridge), 40000 - before);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the import, because the book already holds the fixture's transactions and
        // those of earlier cases.
        const int rows = count();
        QString error;
        QStringList passedOver;
        // A passed-over transaction does not fail the import, so 0 is expected for it as for a
        // stored one. The assertion is fatal: a wrong result ends the whole test, as later cases
        // build on this book.
        ASSERT_EQ(import(document(c.element, {}, c.accounts), TInOut::TransInfo, &error, &passedOver), c.refusal.isEmpty() ? 0 : -1)
            << error.toStdString();
        // Compared for success too, where the refusal is empty: an import that returns 0 must
        // leave no error text.
        EXPECT_EQ(error, c.refusal);
        EXPECT_EQ(passedOver, c.passedOver.isEmpty() ? QStringList() : QStringList{c.passedOver});
        // Tests for growth, not for exactly one row, since the counted stock case stores two
        // transactions. For a refused document it shows that no transaction stayed behind.
        EXPECT_EQ(count() > rows, c.stored);
        if (c.stored && c.check)
            c.check();
    }
    // Makes sure the fixture gave the cash account a balance by 2024-03-01, so that the cases on
    // it did not start from zero.
    EXPECT_NE(cashBefore, 0);
}

// The same document imported twice adds its transactions twice; a kind that is no number fails the
// import, and what the document deleted before it is back.
TEST_F(TransImportTest, AKindThatIsNoNumberUndoesTheWholeImport)
{
    const QString income = trans(1, QStringLiteral("<INCEXP ACCTNAME=\"现金\" CATEGORY=\"奖金\" AMOUNT=\"5\"/>"), QStringLiteral("2024-02-01"));
    ASSERT_EQ(import(document(income)), 0);
    ASSERT_EQ(import(document(income)), 0);
    EXPECT_EQ(count(), 2);

    // Covers the whole of 2024, so under ADDTRANSTYPE 2 both incomes of 2024-02-01 fall within
    // what the document deletes.
    const QString period = QStringLiteral("<ACCOUNT NAME=\"现金\"><TRANS BEGINDATE=\"2024-01-01\" ENDDATE=\"2024-12-31\"/></ACCOUNT>");
    QString error;
    const QString noKind = QStringLiteral("<TRANS TRANSDATE=\"2024-02-01\" TRANSTYPE=\"x\"/>");
    // The good income stands before the one with kind x, so the document has a valid transaction
    // to add ahead of the failure.
    EXPECT_EQ(import(document(income + noKind, QStringLiteral("ADDTRANSTYPE=\"2\""), period),
                     TInOut::AllOptions, &error),
              -1);
    EXPECT_FALSE(error.isEmpty());
    // Two is the count from before: a deletion left standing would give fewer, an income kept from
    // the failed document another number.
    EXPECT_EQ(count(), 2);
    // Both incomes of 5 are back with their lines as well: 2 × 5 = 10, raw 100000.
    EXPECT_EQ(balance(QStringLiteral("现金")), 100000);
}

// Which transactions of the account's period the document deletes, by ADDTRANSTYPE and
// DELTRANSDATETYPE: one row before the period, two inside (one downloaded), one after.
TEST_F(TransImportTest, APeriodDeletesOnlyWhatItsKindAndItsReadableBoundsName)
{
    // add and del are written to ADDTRANSTYPE and DELTRANSDATETYPE, and bounds goes as it stands
    // into the account's TRANS element. left holds positions in the list of booked rows, not IDs.
    struct Case {
        int add, del;
        QString bounds;
        QList<int> left; // of the rows before, inside, inside downloaded, after
        int result = 0;
    };
    const QString both = QStringLiteral("BEGINDATE=\"2024-01-15\" ENDDATE=\"2024-02-15\"");
    // The rows are dated 01-01, 02-01 twice and 03-01, against a period of 01-15 to 02-15. ADD 1
    // deletes nothing, ADD 2 takes both inner rows, ADD 3 just the downloaded one. DEL 2 runs from
    // the begin onwards, so the later row goes too and {0} is left; without a begin it deletes
    // nothing. DEL 3 runs up to the end and leaves {3}. Month 99 refuses the document, while
    // slashes, single digits and a time of day can be read.
    const Case cases[] = {
        {1, 1, both, {0, 1, 2, 3}},
        {2, 1, both, {0, 3}},
        {3, 1, both, {0, 1, 3}},
        {2, 2, QStringLiteral("ENDDATE=\"2024-02-15\""), {0, 1, 2, 3}},
        {2, 2, both, {0}},
        {2, 3, both, {3}},
        {2, 1, QStringLiteral("BEGINDATE=\"2024-99-15\" ENDDATE=\"2024-02-15\""), {0, 1, 2, 3}, -1},
        {2, 1, QStringLiteral("BEGINDATE=\"2024/1/15\" ENDDATE=\"2024-2-15T23:59:59\""), {0, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("ADD %1 DEL %2 %3").arg(c.add).arg(c.del).arg(c.bounds).toStdString());
        // Both tables are emptied directly so that a case starts with its four rows alone,
        // whatever the one before left.
        TLbQuery().ExecSQL(QStringLiteral("delete from TBStatement"));
        TLbQuery().ExecSQL(QStringLiteral("delete from TBTransaction"));
        const QList<int> rows{incExp(QStringLiteral("现金"), 102, 1, QDate(2024, 1, 1)),
                              incExp(QStringLiteral("现金"), 102, 2, QDate(2024, 2, 1)),
                              incExp(QStringLiteral("现金"), 102, 4, QDate(2024, 2, 1), QStringLiteral("bank-1")),
                              incExp(QStringLiteral("现金"), 102, 8, QDate(2024, 3, 1))};
        const QString root = QStringLiteral("ADDTRANSTYPE=\"%1\" DELTRANSDATETYPE=\"%2\"").arg(c.add).arg(c.del);
        // The document carries no transactions, so a change in the book can come only from the
        // period.
        ASSERT_EQ(import(document(QString(), root, QStringLiteral("<ACCOUNT NAME=\"现金\"><TRANS %1/></ACCOUNT>").arg(c.bounds))), c.result);
        QList<int> left;
        for (int i = 0; i < rows.size(); ++i)
            if (count(QStringLiteral("ID=?"), {rows[i]}) == 1)
                left.append(i);
        EXPECT_EQ(left, c.left);
        // A deleted transaction must take its statement lines along; a line left without its
        // transaction would be counted here.
        EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStatement where TransID not in (select ID from TBTransaction)")), 0);
    }
}

// A repayment deleted with its period gives its debt account the principal back, as deleting it by
// hand would.
TEST_F(TransImportTest, ADeletedRepaymentMovesItsDebtAccountBack)
{
    ASSERT_EQ(import(fixtureFile("alltrans.xml")), 0);
    // Loads the account afresh at each call, so the figure comes from the book and not from an
    // object read before the import. The cast relies on this account being a debt account. An
    // account that is not found gives -1, and the final comparison then fails, as -1 is not -1 +
    // 400.
    const auto remaining = [] {
        std::unique_ptr<TStdAcct> debt = TStdAcct::CreateFromID(acct(QStringLiteral("借出款")));
        return debt ? static_cast<TDebtAcct &>(*debt).GetRemainSum() : -1.0;
    };
    const double before = remaining();
    // Begin and end are the same day, which shows that the period includes its bounds.
    const QString period = QStringLiteral("<ACCOUNT NAME=\"借出款\"><TRANS BEGINDATE=\"2024-02-07\" ENDDATE=\"2024-02-07\"/></ACCOUNT>");
    ASSERT_EQ(import(document(QString(), QStringLiteral("ADDTRANSTYPE=\"2\""), period), TInOut::TransInfo), 0);
    EXPECT_EQ(count(QStringLiteral("TransType=36")), 0);
    EXPECT_DOUBLE_EQ(remaining(), before + 400); // the principal of the repayment received on 2024-02-07
}

// The opening, closing and online balances a document asks for, as the balance adjustments booked;
// a date that cannot be read refuses the document.
TEST_F(TransImportTest, TheDocumentsBalancesBookTheDifferencesOnlyOnReadableDates)
{
    // account holds the children of the ACCOUNT element, root the attributes of the document. An
    // empty booked list means that no adjustment may appear, which also holds for the refused
    // documents.
    struct Case {
        const char *what;
        QString root;
        QString account;
        QList<std::pair<QDate, qint64>> booked; // the adjustments: date and signed amount
        int result = 0;
    };
    const QString keepFalse = QStringLiteral("KEEPACCTONLINEBALA=\"False\"");
    // Every case starts from 800 booked on 2024-01-10. An opening balance of 1000 books the
    // missing 200 as 2000000 on the begin date. An opening balance of 800 already agrees and books
    // nothing, so the online 900 books 100 on its own date. With balances kept, neither figure has
    // an effect.
    const Case cases[] = {
        {"balances kept as they are", QStringLiteral("KEEPACCTONLINEBALA=\"True\""),
         QStringLiteral("<TRANS BEGINDATE=\"2024-02-01\" BEGINBALA=\"1000\"/><ACCTSTAT LASTDOWNDATE=\"2024-05-01\" ONLINEBALA=\"5\"/>"), {}},
        {"an opening balance of 1000 over 800", keepFalse, QStringLiteral("<TRANS BEGINDATE=\"2024-02-01\" BEGINBALA=\"1000\"/>"),
         {{QDate(2024, 2, 1), 2000000}}},
        {"an online balance after the period's begin without closing balance", keepFalse,
         QStringLiteral("<TRANS BEGINDATE=\"2024-02-01\" ENDDATE=\"2024-02-28\" BEGINBALA=\"800\"/>"
                        "<ACCTSTAT LASTDOWNDATE=\"2024-05-01\" ONLINEBALA=\"900\"/>"),
         {{QDate(2024, 5, 1), 1000000}}},
        {"a state without online balance", keepFalse, QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"2024-05-01\"/>"), {}},
        {"an online balance dated with no date refuses the document", keepFalse,
         QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"2024-05-41\" ONLINEBALA=\"900\"/>"), {}, -1},
        {"an opening balance dated with no date refuses the document", keepFalse,
         QStringLiteral("<TRANS BEGINDATE=\"昨天\" BEGINBALA=\"1000\"/>"), {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLbQuery().ExecSQL(QStringLiteral("delete from TBStatement"));
        TLbQuery().ExecSQL(QStringLiteral("delete from TBTransaction"));
        // The sum that the opening and online balances are measured against; changing it changes
        // the expected differences.
        incExp(QStringLiteral("现金"), 102, 800, QDate(2024, 1, 10));
        ASSERT_EQ(import(document(QString(), c.root, QStringLiteral("<ACCOUNT NAME=\"现金\">%1</ACCOUNT>").arg(c.account)),
                         TInOut::TransInfo),
                  c.result);
        TLbQuery q;
        // Kind 0 is the balance adjustment, so the income of 800 stays out of the result. Sorting
        // by ID gives the order of booking, which the list comparison depends on.
        ASSERT_TRUE(q.OpenSQL(QStringLiteral("select t.TDate, s.Amount from TBTransaction t join TBStatement s on s.TransID=t.ID "
                                             "where t.TransType=0 order by t.ID")));
        QList<std::pair<QDate, qint64>> booked;
        for (; !q.Eof(); q.Next())
            booked.append({QDate::fromString(q.Fields(0)->AsString(), Qt::ISODate), q.Fields(1)->AsInt64()});
        EXPECT_EQ(booked, c.booked);
    }
    // A download's adjustment says so.
    ASSERT_EQ(import(document(QString(), keepFalse + QStringLiteral(" ADDTRANSTYPE=\"3\""),
                              QStringLiteral("<ACCOUNT NAME=\"现金\"><ACCTSTAT LASTDOWNDATE=\"2024-05-01\" ONLINEBALA=\"0\"/></ACCOUNT>")),
                     TInOut::TransInfo),
              0);
    // The description and the FIID together mark the adjustment as coming from a download, and
    // exactly one such row may exist.
    EXPECT_EQ(count(QStringLiteral("TransType=0 and Description='联网余额调整' and FIID='online'")), 1);
    EXPECT_EQ(balance(QStringLiteral("现金")), 0);
}

} // namespace
