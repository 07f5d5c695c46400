/*
 * Runs TColorScheme against real ini files in a temporary folder. A test first writes the settings
 * file or extra scheme files as raw bytes, then builds the scheme, because the constructor reads
 * the settings and may write to them. Colours are then asked for through the scheme, while the
 * result on disk is read through a separate TLBIniFile or as bytes, so memory and file are checked
 * apart. The last tests look at how scheme files in a folder are found, and whether the shipped
 * ones are complete.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <algorithm>

#include "controls/ColorScheme.h"
#include "store/platform/Folders.h"
#include "store/Utils.h"
#include "support/TempRoot.h"

namespace {

class ColorSchemeTest : public ::testing::Test
{
protected:
    // Must stay above `settings`: members are initialised in the order of declaration, and the
    // path of the settings file is taken from this root.
    TempRoot root;
    TLBIniFile settings{root.file(QStringLiteral("Program/Ledgerbay.ini"))};

    // Writes the bytes unchanged beside the settings file, so line ends and odd values reach the
    // reader exactly as given, and returns the full path for LoadFromFile.
    QString schemeFile(const QString &name, const QByteArray &body)
    {
        const QString path = root.file(QStringLiteral("Program/") + name);
        TempRoot::writeBytes(path, body);
        return path;
    }
};

} // namespace

TEST_F(ColorSchemeTest, SettingsWithoutSectionGiveTheDefaultsAndGetThemWritten)
{
    // The file exists but has no [ColorScheme] section, so no colour can come from it.
    TempRoot::writeBytes(settings.FileName, "[Ledgerbay]\r\nSchemeFile=\r\n");
    TColorScheme scheme(settings, settings.FileName);
    // Opened after the scheme is built, so it reads what the constructor left on disk.
    TLBIniFile written(settings.FileName);
    for (int k = 0; k < scColorCount; ++k) {
        const auto key = TSchemeColor(k);
        EXPECT_EQ(scheme.Color(key), TColorScheme::DefaultColor(key)) << TColorScheme::KeyName(key).toStdString();
        EXPECT_EQ(written.ReadStringNoDef(TColorScheme::Section, TColorScheme::KeyName(key)),
                  ColorToHex(TColorScheme::DefaultColor(key)));
    }
    EXPECT_EQ(TColorScheme::KeyName(scCaptionBar), QStringLiteral("CFM1_CaptionBar"));
    // Equal to the number of colours: one entry for each and no further key in the section.
    EXPECT_EQ(written.ReadSection(TColorScheme::Section), int(scColorCount));
    // A literal value beside the loop, which has DefaultColor and ColorToHex on the expected side
    // and would not notice if both changed together.
    EXPECT_EQ(written.ReadStringNoDef(TColorScheme::Section, QStringLiteral("BackGround")), QStringLiteral("#EFEBE7"));
}

TEST_F(ColorSchemeTest, ValuesInEveryFormAreReadAndWrittenBackNormalised)
{
    // One colour per form: a colour name, a decimal number, text that is no hex number, and hex in
    // lower case.
    TempRoot::writeBytes(settings.FileName,
                         "[ColorScheme]\r\nMain=clRed\r\nBackGround=255\r\nViewBar=#zzzzzz\r\nPanel=#00ff00\r\n");
    TColorScheme scheme(settings, settings.FileName);
    EXPECT_EQ(scheme.Color(scMain), RGBToColor(255, 0, 0));
    EXPECT_EQ(scheme.Color(scBackGround), RGBToColor(255, 0, 0)); // decimal 0x00BBGGRR
    // An unreadable value falls back to that colour's own default, and the default then replaces
    // the bad text in the file.
    EXPECT_EQ(scheme.Color(scViewBar), TColorScheme::DefaultColor(scViewBar));
    EXPECT_EQ(scheme.Color(scPanel), RGBToColor(0, 255, 0));
    const TLBIniFile written(settings.FileName);
    EXPECT_EQ(written.ReadStringNoDef(TColorScheme::Section, QStringLiteral("Main")), QStringLiteral("#FF0000"));
    // 255 is 0x0000FF with red in the lowest byte, so it is pure red; written as #RRGGBB the red
    // comes first and gives #FF0000.
    EXPECT_EQ(written.ReadStringNoDef(TColorScheme::Section, QStringLiteral("BackGround")), QStringLiteral("#FF0000"));
    EXPECT_EQ(written.ReadStringNoDef(TColorScheme::Section, QStringLiteral("ViewBar")), QStringLiteral("#F7EBD6"));
    EXPECT_EQ(written.ReadStringNoDef(TColorScheme::Section, QStringLiteral("Panel")), QStringLiteral("#00FF00"));
}

TEST_F(ColorSchemeTest, ASchemeFileIsReadWithoutTouchingTheSettingsAndTheDefaultReturns)
{
    TempRoot::writeBytes(settings.FileName, "[ColorScheme]\r\nMain=#010203\r\n");
    TColorScheme scheme(settings, settings.FileName);
    // Taken after the scheme is built, since the constructor may itself write to the settings
    // file; from here on the bytes must not change.
    const QByteArray settingsBytes = TempRoot::readBytes(settings.FileName);
    const QString other = schemeFile(QStringLiteral("Blue.ini"),
                                     "[ColorScheme]\r\nSchemeName=Blue\r\nMain=#0000FF\r\nCFM1_ToolBar=#123456\r\n");

    ASSERT_TRUE(scheme.LoadFromFile(other));
    EXPECT_EQ(scheme.Color(scMain), RGBToColor(0, 0, 255));
    EXPECT_EQ(scheme.Color(scToolBar), RGBToColor(0x12, 0x34, 0x56));
    EXPECT_EQ(scheme.Color(scBackGround), TColorScheme::DefaultColor(scBackGround)); // not carried over
    EXPECT_EQ(TempRoot::readBytes(settings.FileName), settingsBytes);
    // The four lines written above. A fifth line break would mean that loading had added missing
    // colours to the scheme file, as it does for the settings.
    EXPECT_EQ(TempRoot::readBytes(other).count("\r\n"), 4);

    // A missing file changes nothing; the settings file ("默认") brings its colours back.
    EXPECT_FALSE(scheme.LoadFromFile(root.file(QStringLiteral("Program/Missing.ini"))));
    EXPECT_EQ(scheme.Color(scMain), RGBToColor(0, 0, 255));
    ASSERT_TRUE(scheme.LoadFromFile(settings.FileName));
    EXPECT_EQ(scheme.Color(scMain), RGBToColor(1, 2, 3));
    // Blue.ini had set this colour to #123456. The settings do not name it, so it returns to the
    // default and does not keep the value of the scheme loaded before.
    EXPECT_EQ(scheme.Color(scToolBar), TColorScheme::DefaultColor(scToolBar));
}

TEST_F(ColorSchemeTest, EveryStyleNumberAnswersTheOneStyle)
{
    // Just one of the three colours differs from its default, so the expected style mixes a value
    // from the file with two defaults.
    TempRoot::writeBytes(settings.FileName, "[ColorScheme]\r\nCFM1_CaptionBar=#112233\r\n");
    TColorScheme scheme(settings, settings.FileName);
    const TColorStyle expected{RGBToColor(0x11, 0x22, 0x33), TColorScheme::DefaultColor(scToolBar),
                               TColorScheme::DefaultColor(scInactiveToolBar)};
    EXPECT_EQ(scheme.GetChildFormColors(1001), expected);
    EXPECT_EQ(scheme.GetChildFormColors(3005), expected);
    EXPECT_EQ(scheme.GetChildFormColors(1), expected);
}

TEST_F(ColorSchemeTest, SchemeFilesNeedANameAndSortByNameThenPath)
{
    const QString folder = root.file(QStringLiteral("Program"));
    schemeFile(QStringLiteral("b.ini"), "[ColorScheme]\r\nSchemeName=Beta\r\n");
    schemeFile(QStringLiteral("a.ini"), "[ColorScheme]\r\nSchemeName=beta\r\n");
    schemeFile(QStringLiteral("c.ini"), "[ColorScheme]\r\nSchemeName=Alpha\r\n");
    // A name of spaces counts as no name, even though the section holds a colour.
    schemeFile(QStringLiteral("blank.ini"), "[ColorScheme]\r\nSchemeName=  \r\nMain=#000000\r\n");
    schemeFile(QStringLiteral("none.ini"), "[Ledgerbay]\r\nSchemeName=Other section\r\n");
    schemeFile(QStringLiteral("d.txt"), "[ColorScheme]\r\nSchemeName=Not an ini\r\n");
    const QList<TSchemeFile> found = TColorScheme::FindSchemeFiles(folder);
    QStringList names;
    // Name and file are joined into one string, so a single comparison checks the order and that
    // each name belongs to the right path. "Beta" comes before "beta" although a.ini would sort
    // before b.ini.
    for (const TSchemeFile &f : found)
        names << f.Name + QLatin1Char('@') + QFileInfo(f.Path).fileName();
    // Ordinal order: upper-case letters before lower-case ones.
    EXPECT_EQ(names, QStringList({QStringLiteral("Alpha@c.ini"), QStringLiteral("Beta@b.ini"),
                                  QStringLiteral("beta@a.ini")}));
}

TEST_F(ColorSchemeTest, ShippedSchemesAreListedAndTheClassicOneHoldsTheDefaults)
{
    const QString folder = PathJoin(ResourceRoot(), QStringLiteral("Program"));
    const QList<TSchemeFile> found = TColorScheme::FindSchemeFiles(folder);
    ASSERT_GE(found.size(), 2);
    TColorScheme scheme(settings, settings.FileName);
    for (const TSchemeFile &file : found) {
        ASSERT_TRUE(scheme.LoadFromFile(file.Path));
        TLBIniFile ini(file.Path);
        // The one entry beyond the colours is room for SchemeName, without which the file would
        // not have been found. A colour added to the enum therefore has to be added to every
        // shipped scheme too.
        EXPECT_EQ(ini.ReadSection(TColorScheme::Section), int(scColorCount) + 1) << file.Path.toStdString();
    }
    const auto classic = std::find_if(found.begin(), found.end(),
                                      [](const TSchemeFile &f) { return f.Path.endsWith(QStringLiteral("Classic.ini")); });
    // Stops the test here, because the iterator is dereferenced in the next step.
    ASSERT_NE(classic, found.end());
    ASSERT_TRUE(scheme.LoadFromFile(classic->Path));
    for (int k = 0; k < scColorCount; ++k)
        EXPECT_EQ(scheme.Color(TSchemeColor(k)), TColorScheme::DefaultColor(TSchemeColor(k)));
}
