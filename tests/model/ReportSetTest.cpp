// Report options in the book's ".RPTSet" file and the report styles in the settings ini file.

#include <gtest/gtest.h>

#include "model/ReportSet.h"
#include "store/Clock.h"
#include "store/GbkText.h"
#include "support/TempRoot.h"

namespace {

// Checks how report options and report styles survive the trip through their ini files. Each call
// of options() makes a new object bound to the same file in a temporary folder, so a value saved
// by one object and read by another has really passed through the file. Tests of incomplete or
// malformed input write the file's text directly and then load it over preset values. The clock is
// fixed because a new option set takes its comparison period from today.
class ReportSetTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(9, 0))); }
    void TearDown() override { Clock::reset(); }

    // The file name is derived from the book's path. The section separates one report page from
    // another within that file.
    TReportSet options(const QString &section = QStringLiteral("TDayIncExpReport"))
    {
        TReportSet o;
        o.GetIniFile().FileName = TReportSet::IniFileNameOf(root.file(QStringLiteral("家庭.tb1")));
        o.Section = section;
        return o;
    }
    // The text is encoded as GBK, the encoding in which the option file is stored, so Chinese
    // titles are read back correctly.
    void writeFile(const char *text) { TempRoot::writeBytes(options().GetIniFile().FileName, gbk::encode(QString::fromUtf8(text))); }

    TempRoot root;
};

TEST_F(ReportSetTest, ANewSetAndTheNameTables)
{
    TReportSet o;
    EXPECT_TRUE(o.EnableListDetail);
    EXPECT_TRUE(o.EnableListChild);
    EXPECT_FALSE(o.ListChild);
    // The default comparison period ends today and begins 30 days earlier: 15 June back to 16 May.
    EXPECT_EQ(o.BeginDate2, QDate(2024, 5, 16));
    EXPECT_EQ(o.EndDate2, QDate(2024, 6, 15));
    // 30 December 1899 is day zero of the TDateTime scale, so this is a date that has not been
    // set.
    EXPECT_EQ(o.BeginDate, QDate(1899, 12, 30));
    EXPECT_EQ(DateSectionNames().size(), 13);
    EXPECT_EQ(DateSectionNames()[11], QStringLiteral("自定义日期"));
    EXPECT_EQ(ReportKindNames().size(), 21);
    EXPECT_EQ(ReportKindNames()[16], QStringLiteral("预算收支对比"));
}

TEST_F(ReportSetTest, EveryStoredKeyRoundTrips)
{
    TReportSet saved = options();
    // Square brackets in a title are replaced by their full-width forms. The change shows in the
    // saving object as well as in the loaded one.
    saved.SetReportTitle(QStringLiteral("[家庭]日常收支表"));
    saved.AcctSetString = QStringLiteral("3,5");
    saved.AcctTypeSetStr = QString();
    saved.CategorySetStr = QStringLiteral("110,111");
    saved.DateSectIndex = 11;
    saved.DateSectIndex2 = 7;
    saved.BeginDate = QDate(2024, 1, 1);
    saved.EndDate = QDate(2024, 3, 31);
    saved.BeginDate2 = QDate(2023, 1, 1);
    saved.EndDate2 = QDate(2023, 3, 31);
    saved.SecuTypeStr = QStringLiteral("1,2");
    // Five decimals on purpose: amounts are written with four, so the file and the reloaded value
    // hold 1234.5679.
    saved.MaxSum = 1234.56789;
    saved.MinSum = -20.5;
    saved.Showdescribe = saved.GroupByObj = saved.GroupByPerson = saved.ListChild = saved.DateOrderAscending = true;
    saved.GroupDateSect = 2;
    saved.PersonSetStr = QStringLiteral("4"); // not stored
    saved.SaveToIni();
    EXPECT_EQ(saved.ReportTitle, QStringLiteral("【家庭】日常收支表"));

    const QString file = gbk::decode(TempRoot::readBytes(saved.GetIniFile().FileName));
    EXPECT_TRUE(file.contains(QStringLiteral("MaxSum=1234.5679")));
    // Flags are written as -1 for true and 0 for false.
    EXPECT_TRUE(file.contains(QStringLiteral("DateOrderAscending=-1")));
    EXPECT_TRUE(file.contains(QStringLiteral("SumOrderAscending=0")));
    EXPECT_TRUE(file.contains(QStringLiteral("BeginDate=2024-01-01")));

    TReportSet read = options();
    read.LoadFromIni();
    EXPECT_EQ(read.ReportTitle, QStringLiteral("【家庭】日常收支表"));
    EXPECT_EQ(read.AcctSetString, QStringLiteral("3,5"));
    EXPECT_EQ(read.AcctTypeSetStr, QString());
    EXPECT_EQ(read.CategorySetStr, QStringLiteral("110,111"));
    EXPECT_EQ(read.ObjSetStr, QString());
    EXPECT_EQ(read.SecuTypeStr, QStringLiteral("1,2"));
    EXPECT_EQ(read.DateSectIndex, 11);
    EXPECT_EQ(read.DateSectIndex2, 7);
    EXPECT_EQ(read.BeginDate, QDate(2024, 1, 1));
    EXPECT_EQ(read.EndDate, QDate(2024, 3, 31));
    EXPECT_EQ(read.BeginDate2, QDate(2023, 1, 1));
    EXPECT_EQ(read.EndDate2, QDate(2023, 3, 31));
    EXPECT_DOUBLE_EQ(read.MaxSum, 1234.5679);
    EXPECT_DOUBLE_EQ(read.MinSum, -20.5);
    EXPECT_TRUE(read.Showdescribe && read.GroupByObj && read.GroupByPerson && read.ListChild && read.DateOrderAscending);
    // The flags left unset must read as false, which would reveal two keys that were mixed up when
    // writing or reading.
    EXPECT_FALSE(read.GroupByAcct || read.GroupByCategory || read.GroupByDescri || read.GroupByPracKind
                 || read.ListDetail || read.SumOrderAscending);
    EXPECT_EQ(read.GroupDateSect, 2);
    EXPECT_EQ(read.PersonSetStr, QString());

    // Another page's section stays apart.
    TReportSet other = options(QStringLiteral("TMonthAvgReport"));
    // Loads from the same file under a section that was not written, so the title stays empty.
    other.LoadFromIni();
    EXPECT_EQ(other.ReportTitle, QString());
}

TEST_F(ReportSetTest, MissingKeysKeepThePageDefaults)
{
    // The section name is in lower case while the options ask for TDayIncExpReport, so sections
    // are found without regard to case.
    writeFile("[tdayincexpreport]\r\nReportTitle=月度\r\n");
    TReportSet o = options();
    // Missing keys are not all treated alike. The date section index and the detail flag keep what
    // the page preset, while the category set becomes empty and GroupDateSect goes back to 0.
    o.DateSectIndex = 3;
    o.ListDetail = true;
    o.GroupDateSect = 4;
    o.CategorySetStr = QStringLiteral("9");
    o.LoadFromIni();
    EXPECT_EQ(o.ReportTitle, QStringLiteral("月度"));
    EXPECT_EQ(o.CategorySetStr, QString());
    EXPECT_EQ(o.DateSectIndex, 3);
    EXPECT_TRUE(o.ListDetail);
    EXPECT_EQ(o.GroupDateSect, 0);
}

TEST_F(ReportSetTest, AMalformedValueFallsBackForThatKeyOnly)
{
    // Mixes bad and good values, so that one bad key cannot spoil its neighbours. A month of 13
    // and the texts abc, 12x and yes are rejected, whereas 29 February is valid in 2024, and both
    // true and 5 count as true.
    writeFile("[TDayIncExpReport]\r\nDateSectIndex=abc\r\nBeginDate=2024-13-01\r\nEndDate=2024-02-29\r\n"
              "MaxSum=12x\r\nListChild=yes\r\nListDetail=true\r\nDateOrderAscending=5\r\nSumOrderAscending=0\r\n");
    TReportSet o = options();
    o.DateSectIndex = 6;
    o.MaxSum = 9;
    // Preset to true so that the stored 0 has a visible effect.
    o.SumOrderAscending = true;
    o.LoadFromIni();
    EXPECT_EQ(o.DateSectIndex, 6);
    EXPECT_EQ(o.BeginDate, QDate(1899, 12, 30));
    EXPECT_EQ(o.EndDate, QDate(2024, 2, 29));
    EXPECT_EQ(o.MaxSum, 9);
    EXPECT_FALSE(o.ListChild);
    EXPECT_TRUE(o.ListDetail);
    EXPECT_TRUE(o.DateOrderAscending);
    EXPECT_FALSE(o.SumOrderAscending);
}

TEST_F(ReportSetTest, ReportStyles)
{
    TLBIniFile ini(root.file(QStringLiteral("Ledgerbay.ini")));
    TReportTypeSet styles(ini);
    // False tells the caller that nothing was stored. The object then holds the default styles,
    // and the same call has written them to the file.
    EXPECT_FALSE(styles.LoadFromIni()); // an empty section: the defaults, written
    EXPECT_EQ(styles.TitleStyle.FontColor, TColor(0x800000));
    EXPECT_TRUE(styles.TitleStyle.Bolded && styles.SubtotalStyle.Bolded && styles.AlltoldStyle.Bolded
                && styles.HeadStyle.Bolded);
    EXPECT_FALSE(styles.PageheadStyle.Bolded || styles.Detail.Bolded);
    EXPECT_TRUE(styles.PrintColorFul);
    // TColor keeps blue in the high byte and red in the low one, while the text is in red, green,
    // blue order. So 0x800000 is written as #000080.
    EXPECT_EQ(ini.ReadString(QStringLiteral("ReportTypeSet"), QStringLiteral("TitleStyleFontColor"), QString()),
              QStringLiteral("#000080"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ReportTypeSet"), QStringLiteral("DetailBackColor"), QString()),
              QStringLiteral("#FFFFFF"));

    // A deleted key reads as its plain default, not the default set.
    ASSERT_TRUE(ini.DeleteKey(QStringLiteral("ReportTypeSet"), QStringLiteral("TitleStyleFontColor")));
    ASSERT_TRUE(ini.DeleteKey(QStringLiteral("ReportTypeSet"), QStringLiteral("TitleStyleBolded")));
    ASSERT_TRUE(ini.DeleteKey(QStringLiteral("ReportTypeSet"), QStringLiteral("PrintColorFul")));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("ReportTypeSet"), QStringLiteral("DetailFontColor"), QStringLiteral("#000080")));
    // A second object is used, so no value can be left over from the first load.
    TReportTypeSet read(ini);
    EXPECT_TRUE(read.LoadFromIni());
    // The section now has content, so the default set is not applied. The missing colour reads as
    // 0 and the missing flags as false, although the default set has 0x800000 and true.
    EXPECT_EQ(read.TitleStyle.FontColor, 0);
    EXPECT_FALSE(read.TitleStyle.Bolded);
    EXPECT_EQ(read.TitleStyle.BackColor, TColor(0xFFFFFF));
    EXPECT_FALSE(read.PrintColorFul);
    EXPECT_EQ(read.Detail.FontColor, TColor(0x800000));
    EXPECT_TRUE(read.HeadStyle.Bolded);
}

} // namespace
