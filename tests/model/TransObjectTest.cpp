// Trade objects: names, the round trip of every kind with its price, the write unit of a save, the
// tests of use that guard deletion, and what the dictionaries are told.

#include <gtest/gtest.h>
#include <functional>

#include "PriceTestSupport.h"
#include "model/Price.h"
#include "model/SecuType.h"
#include "store/ChangeCount.h"
#include "store/WriteScope.h"

namespace {

// Separates the parts of a stored object name. Display names use a bar or no separator instead, so
// the expected texts are built with this constant.
const QString Sep = QString(QChar(4));

// Checks the static normalisation and the two names that apply it. The currency's own field keeps
// the plain text, so both getters must normalise it when asked.
TEST(TransObjectNames, TheRemittanceMarkIsAppendedOnceAndOnlyForRemittances)
{
    struct Case {
        const char *name;
        int cashOrBill;
        const char *normalized;
    };
    // A name that already ends in the mark's character stays as it is even for a remittance
    // currency, and a currency without the flag gets no mark.
    for (const Case &c : {Case{"美元", 1, "美元(汇)"}, Case{"美汇", 1, "美汇"}, Case{"美元", 0, "美元"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TCurrencyObj::NormalizeName(QString::fromUtf8(c.name), c.cashOrBill), QString::fromUtf8(c.normalized));
        TCurrencyObj currency;
        currency.ChineseName = QString::fromUtf8(c.name);
        currency.CashOrBill = c.cashOrBill;
        currency.EnglishAbbr = QStringLiteral("USD");
        // The display name joins Chinese name and abbreviation directly, while the stored name
        // puts the separator between them.
        EXPECT_EQ(currency.GetDisplayName(), QString::fromUtf8(c.normalized) + QStringLiteral("USD"));
        EXPECT_EQ(currency.GetObjName(), QString::fromUtf8(c.normalized) + Sep + QStringLiteral("USD"));
    }
}

// Needs no book, as both names come from the fields alone. The fund has a full name as well, to
// show that neither of its names uses it.
TEST(TransObjectNames, EveryKindHasItsDisplayAndStoredName)
{
    TPracObject item;
    item.PracName = QStringLiteral("电视机");
    TSecuritiesObj security;
    security.SecuCode = QStringLiteral("600000");
    security.SecuName = QStringLiteral("浦发银行");
    TOpenFundObj fund;
    fund.Code = QStringLiteral("110011");
    fund.ShortName = QStringLiteral("易方达");
    fund.FullName = QStringLiteral("易方达中小盘混合");
    TNMarketBondObject bond;
    bond.DebtName = QStringLiteral("凭证式国债0501");

    struct Case {
        // A reference keeps the derived class, so the virtual names are reached; the objects above
        // outlive the list.
        const TStdTransObject &object;
        QString display;
        QString stored;
    };
    // A security stores code and name, but a fund stores its short name only, although both show
    // the code on display.
    for (const Case &c : {Case{item, QStringLiteral("电视机"), QStringLiteral("电视机")},
                          Case{security, QStringLiteral("600000|浦发银行"), QStringLiteral("600000") + Sep + QStringLiteral("浦发银行")},
                          Case{fund, QStringLiteral("110011|易方达"), QStringLiteral("易方达")},
                          Case{bond, QStringLiteral("凭证式国债0501"), QStringLiteral("凭证式国债0501")}}) {
        SCOPED_TRACE(c.object.ObjectTypeID);
        EXPECT_EQ(c.object.GetDisplayName(), c.display);
        EXPECT_EQ(c.object.GetObjName(), c.stored);
    }
}

// Runs without a book. Type 7 belongs to group 3 and currency 3 and type 10 to currency 2, while a
// number outside the table, such as -3, must give the unknown market.
TEST(SecuTypes, GroupsCurrenciesAndExchanges)
{
    EXPECT_EQ(SecuTypeName(8), QStringLiteral("沪市B股"));
    EXPECT_EQ(SecuTypeName(11), QStringLiteral("未知股票"));
    EXPECT_EQ(SecuTypeGroup(7), 3);
    EXPECT_EQ(SecuTypeCurrency(7), 3);
    EXPECT_EQ(SecuTypeCurrency(10), 2);
    EXPECT_EQ(SecuTypeCurrency(0), 1); // the base currency when no book says otherwise
    EXPECT_EQ(SecuMarket(0), smIndex);
    EXPECT_EQ(SecuMarket(5), smShenzhen);
    EXPECT_EQ(SecuMarket(8), smShanghai);
    EXPECT_EQ(SecuMarket(-3), smUnknown);
}

// Adds helpers that read the price table and reload objects through the factory, so that the tests
// check what was stored and not what the saved object still holds in memory.
class TransObjectTest : public PricedBook
{
protected:
    // Counts the rows that price the object, not those in which it serves as the measure of
    // another.
    static qint64 priceRows(int object) { return number(QStringLiteral("select count(*) from TBStdPrice where ObjectID = ?"), {object}); }
    // Expects exactly one row, which also proves that a repeated save replaced the price instead
    // of adding one. The values must follow the field order of TPriceEntry: date, measure, its
    // quantity, object, its quantity.
    static TPriceEntry onlyPrice(int object)
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select * from TBStdPrice where ObjectID = ?"), {object}));
        EXPECT_EQ(q.RecordCount(), 1);
        // Without a row an empty entry is returned, so the caller's comparison fails instead of a
        // read from no record.
        if (q.Eof())
            return {};
        return {q.FieldByName(QStringLiteral("PriceDate"))->AsDateTime(), q.FieldByName(QStringLiteral("MessureObjectID"))->AsInteger(),
                q.FieldByName(QStringLiteral("MessureQuant"))->AsCurrency(), object,
                q.FieldByName(QStringLiteral("ObjectQuant"))->AsCurrency()};
    }
    // The stored row decides which class the factory builds. If that is not T the result is null,
    // so callers assert it before use.
    template <class T>
    static std::unique_ptr<T> reload(int id)
    {
        std::unique_ptr<TStdTransObject> object = TStdTransObject::CreateFromID(id);
        EXPECT_TRUE(object && object->Loaded);
        return std::unique_ptr<T>(dynamic_cast<T *>(object.release()));
    }
};

// Follows a new currency through its first save, a reload and a change of rate, with the cache
// checked against the table at the end.
TEST_F(TransObjectTest, ACurrencyStoresItsNormalisedNameAndOneRateInObjectOne)
{
    TCurrencyObj baht;
    // The blanks around the name are removed before the mark is added, so the row holds the
    // trimmed name followed by the mark.
    baht.ChineseName = QStringLiteral(" 泰铢 ");
    baht.EnglishAbbr = QStringLiteral("THB");
    baht.CashOrBill = 1;
    baht.RMBPrice = amount(0.2134);
    ASSERT_TRUE(baht.Save());
    EXPECT_GT(baht.ID, 19);
    EXPECT_EQ(GetTransObjName(baht.ID), QStringLiteral("泰铢(汇)") + Sep + QStringLiteral("THB"));

    auto back = reload<TCurrencyObj>(baht.ID);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ChineseName, QStringLiteral("泰铢(汇)"));
    EXPECT_EQ(back->EnglishAbbr, QStringLiteral("THB"));
    EXPECT_EQ(back->CashOrBill, 1);
    EXPECT_EQ(back->RMBPrice, amount(0.2134));
    // One unit of the new currency is worth 0.2134 of object 1. The row carries the fixed date
    // 2003-01-01, not the day of the save.
    EXPECT_EQ(onlyPrice(baht.ID), (TPriceEntry{day(2003, 1, 1), 1, amount(0.2134), baht.ID, Currency::fromInt(1)}));

    // Saving again must overwrite that row. With a second row onlyPrice would fail.
    back->RMBPrice = amount(0.25);
    ASSERT_TRUE(back->Save());
    EXPECT_EQ(onlyPrice(baht.ID).MessureQuant, amount(0.25));
    EXPECT_NEAR(double(cache().GetPrice(baht.ID, 1)), 0.25, 1e-15);
    // The cache is updated in place by the save, so it has to equal what a fresh load of the table
    // gives.
    EXPECT_EQ(sorted(cache().Entries()), freshLoad());
}

// Object 1 is the measure of the other rates, so saving it must write no price row, and a rate of
// zero must not overwrite a stored one.
TEST_F(TransObjectTest, ObjectOneHasNoRateOfItsOwnAndARateOfZeroKeepsTheFormerRate)
{
    auto rmb = reload<TCurrencyObj>(1);
    ASSERT_TRUE(rmb);
    ASSERT_TRUE(rmb->Save());
    EXPECT_EQ(priceRows(1), 0);
    EXPECT_EQ(cache().GetMeasureOf(1), -1);
    // With no row of its own, object 1 is priced in object 2 by inverting that currency's rate.
    EXPECT_NEAR(double(cache().GetPrice(1, 2)), double(1 / UsdRate), 1e-15);

    auto usd = reload<TCurrencyObj>(2);
    ASSERT_TRUE(usd);
    usd->RMBPrice = Currency();
    ASSERT_TRUE(usd->Save());
    // The zero was not written: the former 7.97 is still the only row.
    EXPECT_EQ(onlyPrice(2).MessureQuant, amount(7.97));
}

TEST_F(TransObjectTest, AHouseholdItemKeepsOneValueInTheCurrencyItIsValuedIn)
{
    // The type must exist before SetPracType, which looks up its name in this table.
    exec(QStringLiteral("insert into TBPracType (ID, TypeName) values (5, '家电')"));
    TPracObject tv;
    tv.PracName = QStringLiteral("电视机");
    tv.SetPracType(5);
    tv.Description = QStringLiteral("  客厅  ");
    tv.Value = Currency::fromInt(3000);
    // The setter takes the currency's name along with the id, so CurrName is right even before the
    // save.
    tv.SetMessureObjID(2);
    EXPECT_EQ(tv.PracTypeName, QStringLiteral("家电"));
    EXPECT_EQ(tv.CurrName, QStringLiteral("美元"));
    ASSERT_TRUE(tv.Save());

    auto back = reload<TPracObject>(tv.ID);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PracName, QStringLiteral("电视机"));
    EXPECT_EQ(back->Type, 5);
    EXPECT_EQ(back->PracTypeName, QStringLiteral("家电"));
    EXPECT_EQ(back->Description, QStringLiteral("  客厅")); // not trimmed, only cut
    EXPECT_EQ(back->Value, Currency::fromInt(3000));
    EXPECT_EQ(back->MessureObjID, 2);
    EXPECT_EQ(back->CurrName, QStringLiteral("美元"));
    // The value is kept as a price: one item is worth 3,000 of currency 2, under the same fixed
    // date as a currency's rate.
    EXPECT_EQ(onlyPrice(tv.ID), (TPriceEntry{day(2003, 1, 1), 2, Currency::fromInt(3000), tv.ID, Currency::fromInt(1)}));

    // A change of currency must replace the price row, not leave one for each currency. The old
    // pair has to leave the cache too, or the item would still be priced in currency 2.
    back->SetMessureObjID(3);
    back->Value = Currency::fromInt(20000);
    ASSERT_TRUE(back->Save());
    EXPECT_EQ(onlyPrice(tv.ID).MessureObjectID, 3);
    EXPECT_EQ(cache().IndexOfPair(tv.ID, 2), -1);
    EXPECT_EQ(sorted(cache().Entries()), freshLoad());

    back->SetMessureObjID(999); // no such currency: nothing changes
    EXPECT_EQ(back->MessureObjID, 3);
    // An unknown type behaves differently from an unknown currency: its name becomes empty instead
    // of keeping the former one.
    back->SetPracType(77);
    EXPECT_EQ(back->PracTypeName, QString());
}

// Widths count bytes, two for each of these characters: the name has 12 characters or 24 bytes and
// is cut to 10 characters or 20 bytes. The code loses its blanks.
TEST_F(TransObjectTest, ASecurityIsStoredTrimmedAndCutToItsByteWidths)
{
    TSecuritiesObj security;
    security.SecuCode = QStringLiteral("  600000  ");
    security.SecuName = QStringLiteral("上海浦东发展银行股份有限"); // 24 bytes
    security.SecuType = 2;
    ASSERT_TRUE(security.Save());

    auto back = reload<TSecuritiesObj>(security.ID);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SecuCode, QStringLiteral("600000"));
    EXPECT_EQ(back->SecuName, QStringLiteral("上海浦东发展银行股份")); // 20 bytes
    EXPECT_EQ(back->SecuType, 2);
    // The object name is made of the trimmed and cut texts, so it agrees with the security's own
    // row.
    EXPECT_EQ(GetTransObjName(security.ID), QStringLiteral("600000") + Sep + QStringLiteral("上海浦东发展银行股份"));
    // Unlike a currency, household item or bond, a security gets no price row from its save.
    EXPECT_EQ(priceRows(security.ID), 0);
}

// Sets fields to values other than their neighbours' where it can, so that a swapped or forgotten
// column shows up after the reload.
TEST_F(TransObjectTest, AFundAndABondReadBackEveryField)
{
    TOpenFundObj fund;
    fund.Code = QStringLiteral("110011");
    fund.ShortName = QStringLiteral("易方达中小盘");
    fund.FullName = QStringLiteral("易方达中小盘混合型证券投资基金");
    fund.SGRate = 0.015;
    fund.SHRate = 0.005;
    fund.CurrType = 2;
    ASSERT_TRUE(fund.Save());
    auto fundBack = reload<TOpenFundObj>(fund.ID);
    ASSERT_TRUE(fundBack);
    EXPECT_EQ(fundBack->Code, fund.Code);
    EXPECT_EQ(fundBack->ShortName, fund.ShortName);
    EXPECT_EQ(fundBack->FullName, fund.FullName);
    EXPECT_DOUBLE_EQ(fundBack->SGRate, 0.015);
    EXPECT_DOUBLE_EQ(fundBack->SHRate, 0.005);
    EXPECT_EQ(fundBack->CurrType, 2);

    TNMarketBondObject bond;
    bond.DebtName = QStringLiteral("凭证式国债0501");
    bond.PubDate = day(2005, 3, 1);
    bond.EndDate = day(2008, 3, 1);
    bond.Rate = 3.37;
    bond.PayDate1 = day(2006, 3, 1);
    bond.PayCost1 = amount(3.37);
    // Zero stands for no date and must come back as zero, not as some converted date.
    bond.PayDate2 = 0; // none
    bond.PayType = 1;
    bond.ParValue = Currency::fromInt(100);
    bond.TaxFlag = true;
    ASSERT_TRUE(bond.Save());
    auto bondBack = reload<TNMarketBondObject>(bond.ID);
    ASSERT_TRUE(bondBack);
    EXPECT_EQ(bondBack->DebtName, bond.DebtName);
    EXPECT_EQ(bondBack->PubDate, bond.PubDate);
    EXPECT_EQ(bondBack->EndDate, bond.EndDate);
    EXPECT_DOUBLE_EQ(bondBack->Rate, 3.37);
    EXPECT_EQ(bondBack->PayDate1, bond.PayDate1);
    EXPECT_EQ(bondBack->PayCost1, bond.PayCost1);
    EXPECT_EQ(bondBack->PayDate2, 0);
    EXPECT_EQ(bondBack->PayType, 1);
    EXPECT_EQ(bondBack->ParValue, bond.ParValue);
    EXPECT_TRUE(bondBack->TaxFlag);
    // The currency was never set on the bond, so this is the default that was stored.
    EXPECT_EQ(bondBack->CurrType, 1);
    // The bond's price: 100 units at par, today.
    EXPECT_EQ(onlyPrice(bond.ID), (TPriceEntry{day(2024, 6, 15), 1, Currency::fromInt(100), bond.ID, Currency::fromInt(100)}));
    // The price is the quotient of the two stored quantities, 100 / 100, and not the par value.
    EXPECT_NEAR(double(cache().GetPrice(bond.ID, 1)), 1.0, 1e-15);
}

// Covers ids that lead nowhere: one without a row, one whose kind has no class, and one that
// belongs to another kind.
TEST_F(TransObjectTest, TheFactoryBuildsOnlyStoredObjectsOfKnownKinds)
{
    EXPECT_EQ(TStdTransObject::CreateFromID(4711), nullptr);
    // The row exists but no class handles kind 6, so the factory must return null as it does for
    // an absent id.
    exec(QStringLiteral("insert into TBStdTransObject (TransObjID, ObjectTypeID, ObjName) values (500, 6, 'x')"));
    EXPECT_EQ(TStdTransObject::CreateFromID(500), nullptr);
    auto usd = TStdTransObject::CreateFromID(2);
    ASSERT_NE(usd, nullptr);
    EXPECT_NE(dynamic_cast<TCurrencyObj *>(usd.get()), nullptr);

    TSecuritiesObj security; // an id without a row gets a new one
    security.ID = 4711;
    security.SecuCode = QStringLiteral("000001");
    ASSERT_TRUE(security.Save());
    // The preset 4711 is dropped and the new id lies above 500, the row inserted before. No detail
    // row may remain under the old number.
    EXPECT_GT(security.ID, 500);
    EXPECT_EQ(number(QStringLiteral("select count(*) from TBSecurities where TransObjID = 4711")), 0);

    TSecuritiesObj intruder; // an id of another kind is refused
    intruder.ID = 2;
    intruder.SecuCode = QStringLiteral("600000");
    // Id 2 is a currency. Saving a security over it would give one object two kinds, so both Save
    // and Load refuse, and the id stays as it was set.
    EXPECT_FALSE(intruder.Save());
    EXPECT_EQ(intruder.ID, 2);
    EXPECT_FALSE(intruder.Load(2));
    EXPECT_EQ(number(QStringLiteral("select count(*) from TBSecurities where TransObjID = 2")), 0);
}

// Looks at two ways a save can come to nothing: it fails by itself, or it succeeds inside a
// caller's write unit that is then rolled back.
TEST_F(TransObjectTest, AFailedSaveLeavesNoRowNoDictionaryEntryAndNoChange)
{
    RecordingDictionaries dictionaries;
    const qint64 objects = number(QStringLiteral("select count(*) from TBStdTransObject"));
    const int changes = ChangeCount();
    TPracObject item;
    item.PracName = QStringLiteral("冰箱");
    // Assigned directly because SetMessureObjID ignores an id that is no currency. The failure
    // comes while the value is stored, so the rows already written have to be undone.
    item.MessureObjID = 0; // its value cannot be stored
    EXPECT_FALSE(item.Save());
    EXPECT_EQ(item.ID, 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from TBStdTransObject")), objects);
    EXPECT_EQ(number(QStringLiteral("select count(*) from TBPracObj")), 0);
    // Neither the change count nor the dictionaries may hear of a save that left no rows.
    EXPECT_EQ(ChangeCount(), changes);
    EXPECT_TRUE(dictionaries.calls.empty());

    // A save that its caller's write unit rolls back leaves the cache and the dictionaries alone.
    const std::vector<TPriceEntry> before = sorted(cache().Entries());
    {
        // The block ends the write unit before the checks. The inner save reports success, yet the
        // cache and the dictionaries must wait for the outer unit, because they could not be
        // rolled back with the table.
        WriteScope outer;
        TCurrencyObj baht;
        baht.ChineseName = QStringLiteral("泰铢");
        baht.RMBPrice = amount(0.21);
        ASSERT_TRUE(baht.Save());
        outer.fail();
    }
    EXPECT_EQ(number(QStringLiteral("select count(*) from TBStdTransObject")), objects);
    EXPECT_EQ(sorted(cache().Entries()), before);
    EXPECT_TRUE(dictionaries.calls.empty());
    EXPECT_EQ(ChangeCount(), changes);
}

// Records what the dictionaries are told after each successful save. The calls are compared by
// position, so the expected list must keep the order in which the objects are saved.
TEST_F(TransObjectTest, SavedObjectsReachTheirDictionaryWithTheirFilterTexts)
{
    RecordingDictionaries dictionaries;
    TPracObject item;
    item.PracName = QStringLiteral("电视机");
    item.Type = 5;
    TSecuritiesObj bShare;
    bShare.SecuCode = QStringLiteral("900901");
    bShare.SecuName = QStringLiteral("云赛B股");
    bShare.SecuType = 8;
    TOpenFundObj fund;
    fund.Code = QStringLiteral("110011");
    fund.ShortName = QStringLiteral("易方达");
    fund.CurrType = 2;
    TNMarketBondObject bond;
    bond.DebtName = QStringLiteral("国债");
    bond.CurrType = 3;
    TCurrencyObj baht;
    baht.ChineseName = QStringLiteral("泰铢");
    baht.EnglishAbbr = QStringLiteral("THB");
    baht.RMBPrice = amount(0.21);

    // The pointers refer to the objects above, so the ids given by Save are at hand when the
    // expected calls are built below.
    const std::vector<TStdTransObject *> objects = {&item, &bShare, &fund, &bond, &baht};
    for (TStdTransObject *object : objects)
        ASSERT_TRUE(object->Save());

    // Security and fund are announced by their display names, but the currency by its stored name
    // with the separator. The group text is the type of an item, the currency of a fund or bond,
    // and a currency's own id.
    const std::vector<RecordingDictionaries::Call> expected = {
        {true, 2, QStringLiteral("电视机"), item.ID, QStringLiteral("5"), QString()}, // its kind, for kind-filtered lists
        {true, 3, QStringLiteral("900901|云赛B股"), bShare.ID, QStringLiteral("2"), QStringLiteral("2")},
        {true, 4, QStringLiteral("110011|易方达"), fund.ID, QStringLiteral("2"), QString()},
        {true, 5, QStringLiteral("国债"), bond.ID, QStringLiteral("3"), QString()},
        {true, 1, QStringLiteral("泰铢") + Sep + QStringLiteral("THB"), baht.ID, QString::number(baht.ID), QString()},
    };
    // An ASSERT, because the loop indexes the recorded calls by the length of the expected list.
    ASSERT_EQ(dictionaries.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].objectTypeID);
        const RecordingDictionaries::Call &call = dictionaries.calls[i];
        EXPECT_EQ(call.added, expected[i].added);
        EXPECT_EQ(call.objectTypeID, expected[i].objectTypeID);
        EXPECT_EQ(call.id, expected[i].id);
        EXPECT_EQ(call.text, expected[i].text);
        EXPECT_EQ(call.groupText, expected[i].groupText);
        EXPECT_EQ(call.typeText, expected[i].typeText);
    }
}

// Names are compared after normalisation and abbreviations without regard to case. The object's
// own row is left out, so a stored currency can keep its name.
TEST_F(TransObjectTest, CurrencyNamesAreCheckedAgainstTheOtherCurrencies)
{
    TCurrencyObj fresh;
    EXPECT_TRUE(fresh.ChineseNameExists(QStringLiteral("美元"), 0));
    // The same plain name with the flag set is looked up with the mark appended, and that currency
    // exists too.
    EXPECT_TRUE(fresh.ChineseNameExists(QStringLiteral("美元"), 1)); // as "美元(汇)"
    EXPECT_FALSE(fresh.ChineseNameExists(QStringLiteral("泰铢"), 0));
    EXPECT_TRUE(fresh.EnglishAbbrExists(QStringLiteral("usd"), 0));
    EXPECT_FALSE(fresh.EnglishAbbrExists(QStringLiteral("THB"), 0));
    TCurrencyObj usd;
    ASSERT_TRUE(usd.Load(2));
    EXPECT_FALSE(usd.ChineseNameExists(QStringLiteral("美元"), 0)); // itself
}

// --- In use ------------------------------------------------------------------------------------------

struct UseCase {
    const char *what;
    // A function instead of an object, because every case needs an unsaved one that gets its own
    // id.
    std::function<std::unique_ptr<TStdTransObject>()> make;
    // One statement that makes the object used; the test binds the saved id to it.
    const char *reference; // ?1: the object's id
};

// Makes an unsaved currency with a rate, so that saving it also writes a price row. That row must
// not count as use.
std::unique_ptr<TStdTransObject> newCurrency()
{
    auto c = std::make_unique<TCurrencyObj>();
    c->ChineseName = QStringLiteral("泰铢");
    c->RMBPrice = Currency::fromDouble(0.21);
    return c;
}
std::unique_ptr<TStdTransObject> newItem()
{
    auto i = std::make_unique<TPracObject>();
    i->PracName = QStringLiteral("冰箱");
    return i;
}
std::unique_ptr<TStdTransObject> newSecurity()
{
    auto s = std::make_unique<TSecuritiesObj>();
    s->SecuCode = QStringLiteral("600000");
    return s;
}
std::unique_ptr<TStdTransObject> newFund()
{
    auto f = std::make_unique<TOpenFundObj>();
    f->Code = QStringLiteral("110011");
    return f;
}
std::unique_ptr<TStdTransObject> newBond()
{
    auto b = std::make_unique<TNMarketBondObject>();
    b->DebtName = QStringLiteral("国债");
    return b;
}

// Joins adjacent string literals, so the table name must be a literal too. The line it inserts has
// just an object and a date, which is enough to count as use.
#define LINE(table) "insert into " table " (TransObjectID, TransDate) values (?1, '2024-01-01')"

// Lists one reference per case, so a failing trace names the very place that was overlooked. The
// id 900 only fills the column of the referring row; no object with that id is created.
const std::vector<UseCase> &useCases()
{
    static const std::vector<UseCase> cases = {
        {"currency budget", newCurrency, "insert into TBBudget (Name, CurrTypeID) values ('b', ?1)"},
        {"currency live line", newCurrency, LINE("TBStatement")},
        {"currency archived line", newCurrency, LINE("TBOldStatement")},
        {"currency planned line", newCurrency, LINE("TBPlanStatement")},
        {"currency account", newCurrency, "insert into TBStdAcct (Name, CurrType) values ('a', ?1)"},
        {"base currency", newCurrency, "update TBSystem set NameValue = cast(?1 as text) where ID = 1"},
        {"fund currency", newCurrency, "insert into TBOpenFund (TransObjID, CurrType) values (900, ?1)"},
        {"bond currency", newCurrency, "insert into TBDebtObject (TransObjID, CurrType) values (900, ?1)"},
        {"price measure", newCurrency,
         "insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) "
         "values ('2024-01-01', 900, ?1, 10000, 10000)"},
        {"item live line", newItem, LINE("TBStatement")},
        {"item archived line", newItem, LINE("TBOldStatement")},
        {"item planned line", newItem, LINE("TBPlanStatement")},
        {"security line", newSecurity, LINE("TBPlanStatement")},
        {"security reminder", newSecurity, "insert into TBRemindSetting (RemindType, ObjectID) values (3, ?1)"},
        {"fund line", newFund, LINE("TBOldStatement")},
        {"fund reminder", newFund, "insert into TBRemindSetting (RemindType, ObjectID) values (4, ?1)"},
        {"bond line", newBond, LINE("TBStatement")},
    };
    return cases;
}

// Each object is checked unused first, then referenced, then refused. Without the first check an
// object that always reports use would pass.
TEST_F(TransObjectTest, AnObjectInUseIsNotDeleted)
{
    for (const UseCase &c : useCases()) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TStdTransObject> object = c.make();
        ASSERT_TRUE(object->Save());
        EXPECT_FALSE(object->IsUsed()); // a currency's own rate does not count
        // Opened after the save, so only the reference is rolled back. This matters most for the
        // base currency case, which changes a setting that later cases share.
        WriteScope scope;                // every case's reference is undone afterwards
        exec(QString::fromLatin1(c.reference), {object->ID});
        EXPECT_TRUE(object->IsUsed());
        EXPECT_FALSE(object->Delete());
        // A refused deletion must leave the object's row and kind in place.
        EXPECT_EQ(GetTransObjType(object->ID), object->ObjectTypeID);
        // Marks the unit as failed; the rollback comes when scope ends with this pass of the loop.
        scope.fail();
    }
}

// Prices do not count as use of a security, so the deletion goes through and has to clear rows on
// both sides: those that price it and those measured in it.
TEST_F(TransObjectTest, DeletingAnObjectRemovesEveryPriceThatNamesItAndItsEntries)
{
    RecordingDictionaries dictionaries;
    TSecuritiesObj security;
    security.SecuCode = QStringLiteral("600000");
    ASSERT_TRUE(security.Save());
    savePrice(security.ID, 12.5);
    exec(QStringLiteral("insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) "
                        "values ('2024-01-01', 2, ?, 10000, 10000)"),
         {security.ID});
    // The row above was written by plain SQL, which the cache does not see. Without this load the
    // deletion would have no cached entry of that pair to remove.
    cache().Load();
    const int changes = ChangeCount();
    // Cleared after the preparations, so the one call expected below can only come from the
    // deletion. The change count is taken at the same point.
    dictionaries.calls.clear();

    ASSERT_TRUE(security.Delete());
    EXPECT_EQ(number(QStringLiteral("select count(*) from TBStdPrice where ObjectID = ?1 or MessureObjectID = ?1"), {security.ID}), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from TBSecurities where TransObjID = ?"), {security.ID}), 0);
    EXPECT_EQ(GetTransObjType(security.ID), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from TBStdPrice where ObjectID = 2")), 1); // the rate stays
    // Both entries that name the security must be gone from the cache as well, or it would differ
    // from the table.
    EXPECT_EQ(sorted(cache().Entries()), freshLoad());
    ASSERT_EQ(dictionaries.calls.size(), 1u);
    EXPECT_FALSE(dictionaries.calls[0].added);
    EXPECT_EQ(dictionaries.calls[0].id, security.ID);
    // The deletion touches several tables but counts as a single change.
    EXPECT_EQ(ChangeCount(), changes + 1);
    EXPECT_FALSE(security.Delete()); // nothing left to delete
}

} // namespace
