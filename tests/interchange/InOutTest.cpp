/*
 * Checks the building blocks that TInOut offers to export and import. The text conversions are
 * static and need no book, and the node finders work on a document held in memory. Name lookups
 * need an open book and a LoadLookups call before the first question. Options pass through the
 * settings file, under the section named by OptionSection.
 */
#include "interchange/InOut.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

#include "support/BookFixture.h"

namespace {

// Runs a check under a locale that writes decimal commas.
struct CommaLocale
{
    // Sets the C library's locale and Qt's default, since number formatting can depend on either.
    // setlocale changes nothing where the system lacks de_DE.UTF-8.
    CommaLocale()
    {
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // Also runs when a fatal assertion leaves the test early, so later tests do not inherit
    // decimal commas.
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

TEST(InOutTest, ValueFormsIgnoreTheUserLocale)
{
    CommaLocale comma;
    // Amounts are whole numbers of ten-thousandths: 12345000 / 10000 gives 1234.5, with trailing
    // zeros dropped.
    EXPECT_EQ(TInOut::AmountText(12345000), QString("1234.5"));
    EXPECT_EQ(TInOut::AmountText(-200000), QString("-20"));
    EXPECT_EQ(TInOut::AmountText(0), QString("0"));
    EXPECT_EQ(TInOut::AmountText(123456), QString("12.3456"));
    // The whole part is 0 here, so the minus sign has to be kept separately from it.
    EXPECT_EQ(TInOut::AmountText(-5), QString("-0.0005"));

    // A fifth decimal is rounded, halves away from zero: 12.34567 is 123456.7 units and becomes
    // 123457, while -0.00005 is half a unit and becomes -1. The fifteen-digit amount is refused
    // although its 1.2e18 units would still fit int64_t, so the accepted range ends before that of
    // the type.
    const struct { const char *text; std::optional<int64_t> raw; } amounts[] = {
        {"12.34567", 123457}, {"12.34564", 123456}, {"-0.00005", -1}, {"1234.5", 12345000}, {"-20", -200000},
        {".5", 5000}, {"7.", 70000}, {"abc", std::nullopt}, {"", std::nullopt}, {"1,5", std::nullopt},
        {"1e3", std::nullopt}, {"-", std::nullopt}, {"123456789012345", std::nullopt}};
    for (const auto &c : amounts)
        EXPECT_EQ(TInOut::ParseAmount(QString::fromUtf8(c.text)), c.raw) << c.text;

    // Floats are written out in plain digits, without an exponent, however small or large the
    // samples are.
    EXPECT_EQ(TInOut::FloatText(0.035), QString("0.035"));
    EXPECT_EQ(TInOut::FloatText(0.0000487), QString("0.0000487"));
    EXPECT_EQ(TInOut::FloatText(1e20), QString("100000000000000000000"));
    EXPECT_EQ(TInOut::FloatText(-2.5), QString("-2.5"));
    EXPECT_EQ(TInOut::ParseFloat("2.5"), 2.5);
    EXPECT_FALSE(TInOut::ParseFloat("2,5").has_value());

    // Nonzero numbers count as true, negative ones included. Unknown words and empty text give
    // false, not an error.
    for (const char *yes : {"true", "True", "TRUE", "1", "2", "-1"})
        EXPECT_TRUE(TInOut::ParseBool(yes)) << yes;
    for (const char *no : {"FALSE", "false", "0", "yes", ""})
        EXPECT_FALSE(TInOut::ParseBool(no)) << no;

    EXPECT_EQ(TInOut::ParseInt("12"), 12);
    EXPECT_FALSE(TInOut::ParseInt("x").has_value());
    EXPECT_FALSE(TInOut::ParseInt("").has_value());

    EXPECT_EQ(TInOut::ParseDate("2005-01-31"), 38383); // days since 1899-12-30
    EXPECT_EQ(TInOut::ParseDate("2005-01-31 10:30:00"), 38383);
    // Unlike ParseInt, ParseDate has no separate failure result: empty text and an impossible
    // month both give 0.
    EXPECT_EQ(TInOut::ParseDate(""), 0);
    EXPECT_EQ(TInOut::ParseDate("2005-13-01"), 0);
    EXPECT_EQ(TInOut::DateText(38383), QString("2005-01-31"));
}

TEST(InOutTest, FilterControlCharsKeepsLineEndsAndMultiByteText)
{
    // A tab is dropped like the other control characters; only the line-end characters survive.
    EXPECT_EQ(TInOut::FilterControlChars("a\tb"), QByteArray("ab"));
    EXPECT_EQ(TInOut::FilterControlChars("a\r\nb"), QByteArray("a\r\nb"));
    EXPECT_EQ(TInOut::FilterControlChars(QByteArray("x\x01\x0B\x0C\x1Fy")), QByteArray("xy"));
    EXPECT_EQ(TInOut::FilterControlChars("\xC8\xCB\x88\xD2\x40"), QByteArray("\xC8\xCB\x88\xD2\x40"));
}

TEST(InOutTest, FindersFoldAsciiCaseAndCreateOnlyWhenAsked)
{
    TInOut frame;
    // A search without the create flag must not change the document: not even a root element
    // appears.
    EXPECT_TRUE(frame.FindSection("PERSONS", false).IsNull());
    EXPECT_TRUE(frame.Document().Root().IsNull());

    XmlElem persons = frame.FindSection("PERSONS", true);
    ASSERT_FALSE(persons.IsNull());
    EXPECT_EQ(frame.Document().Root().Name(), QString("INOUTDATA"));
    EXPECT_TRUE(frame.Document().Serialize().startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"));

    XmlElem zhang = frame.FindPersonNode("Zhang", true);
    // Creation is allowed here, yet the node that differs only in case is reused; the child count
    // of 1 below confirms it.
    EXPECT_EQ(frame.FindPersonNode("zhang", true), zhang);
    EXPECT_EQ(frame.FindPersonNode("ZHANG", false), zhang);
    EXPECT_TRUE(frame.FindPersonNode(QString::fromUtf8("Ｚhang"), false).IsNull()); // full-width Z is no Z
    EXPECT_EQ(persons.ChildCount(), 1);
    EXPECT_EQ(zhang.AttrNames(), (QList<QByteArray>{"NAME"}));

    XmlElem cash = frame.FindAccountNode("Cash", true);
    EXPECT_EQ(frame.FindAccountNode("cash", false), cash);

    // A currency is identified by its name together with CASHORBILL, so the same name with 1 is
    // not found.
    XmlElem dollar = frame.FindCurrencyNode(QString::fromUtf8("美元"), 0, true);
    EXPECT_EQ(dollar.Attr("CASHORBILL"), QString("0"));
    EXPECT_TRUE(frame.FindCurrencyNode(QString::fromUtf8("美元"), 1, false).IsNull());
    dollar.SetAttr("CASHORBILL", "00");
    EXPECT_EQ(frame.FindCurrencyNode(QString::fromUtf8("美元"), 0, false), dollar); // compared as numbers
}

TEST(InOutTest, LookupsCompareWholeNamesAndTheFirstLoadedWins)
{
    BookFixture fixture;
    fixture.openNewBook();
    TLbQuery q;
    ASSERT_TRUE(q.ExecSQL("insert into TBStdAcct (Name, AcctType) values ('Cash', 1)"));
    // The second fund's name is the tail of the first one's. A partial match would answer 901 for
    // it, as that row is inserted first.
    for (int id : {901, 902}) {
        ASSERT_TRUE(q.ExecSQL("insert into TBOpenFund (TransObjID, ShortName) values (?, ?)",
                              {id, id == 901 ? QString::fromUtf8("华夏成长") : QString::fromUtf8("成长")}));
    }
    // Both names are equal once case is folded, so the lookup has to settle on one: the lower ID.
    ASSERT_TRUE(q.ExecSQL("insert into TBPracType (TypeName) values ('Tv'), ('TV')"));
    TInOut frame;
    // Has to follow the inserts, since the lookups below answer from what it loads.
    ASSERT_TRUE(frame.LoadLookups());
    EXPECT_GT(frame.AccountIDOf("cash"), 0);
    EXPECT_EQ(frame.AccountIDOf("cas"), 0);
    EXPECT_EQ(frame.FundIDOf(QString::fromUtf8("成长")), 902);
    EXPECT_EQ(frame.FundIDOf(QString::fromUtf8("华夏成长")), 901);
    EXPECT_EQ(frame.FundIDOf(""), 0);
    EXPECT_EQ(frame.CurrencyIDOf(QString::fromUtf8("美元"), 0), 2);
    EXPECT_EQ(frame.CurrencyIDOf(QString::fromUtf8("美元(汇)"), 1), 11);
    // 0 means not found: the name exists, but only with 1 as its second key.
    EXPECT_EQ(frame.CurrencyIDOf(QString::fromUtf8("美元(汇)"), 0), 0);
    const int first = frame.PracTypeIDOf("tv");
    EXPECT_GT(first, 0);
    EXPECT_EQ(q.GetSQLValue("select min(ID) as V from TBPracType where TypeName='Tv'", "V").toInt(), first);
    EXPECT_EQ(frame.CategoryIDOf(QString::fromUtf8("奖金")), 102);
}

TEST(InOutTest, OptionsDefaultToEverySectionAndSurviveSaving)
{
    BookFixture fixture;
    // No book is opened, as options need only the fixture's settings.
    TInOut frame;
    frame.OptionSection = "NoSuchSection";
    frame.LoadOptions();
    EXPECT_EQ(frame.Options, TInOut::AllOptions);

    frame.OptionSection = "ExportOption";
    frame.Options = TInOut::Person | TInOut::Category | TInOut::RemindSet;
    frame.SaveOptions();
    EXPECT_EQ(fixture.settings.IniFile().ReadString("ExportOption", "Person", ""), QString("1"));
    // Unselected sections are stored as an explicit 0, because a section missing from the settings
    // loads as everything selected.
    EXPECT_EQ(fixture.settings.IniFile().ReadString("ExportOption", "AcctInfo", ""), QString("0"));
    // A fresh object, so the options compared below can only come from the settings.
    TInOut again;
    again.OptionSection = "ExportOption";
    again.LoadOptions();
    EXPECT_EQ(again.Options, TInOut::Person | TInOut::Category | TInOut::RemindSet);
}
