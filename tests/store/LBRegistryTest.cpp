/*
 * Checks TLBRegistry, which keeps typed values under nested keys and separate roots. Each case
 * creates its TempRoot before its first registry object, so the store starts empty. Objects opened
 * separately share what is stored, so one must see what another wrote or deleted.
 */
#include <gtest/gtest.h>

#include "store/platform/LBRegistry.h"
#include "support/TempRoot.h"

TEST(LBRegistry, ValuesKeepTheirTypesAndNamesIgnoreCase)
{
    TempRoot root;
    TLBRegistry reg;
    ASSERT_TRUE(reg.OpenProductKey(TRootKey::HKEY_CURRENT_USER));
    reg.WriteString(QStringLiteral("DefaultDB"), QStringLiteral(" /书/我的家.tb1 "));
    reg.WriteInteger(QStringLiteral("SoundItem"), -7);
    // The length is given because the first byte is zero, where a plain C string would end and
    // leave the array empty.
    reg.WriteBinaryData(QStringLiteral("Blob"), QByteArray("\x00\x01\xFF", 3));

    // Reads back through a second object while the first is still open, so the writes must be
    // visible without closing it.
    TLBRegistry other;
    other.OpenProductKey(TRootKey::HKEY_CURRENT_USER);
    EXPECT_EQ(other.ReadString(QStringLiteral("defaultdb")), QStringLiteral(" /书/我的家.tb1 "));
    EXPECT_EQ(other.ReadInteger(QStringLiteral("SOUNDITEM")), -7);
    EXPECT_EQ(other.ReadBinaryData(QStringLiteral("blob")), QByteArray("\x00\x01\xFF", 3));
    EXPECT_FALSE(other.ReadInteger(QStringLiteral("DefaultDB")).has_value()); // a text is no integer
    EXPECT_FALSE(other.ValueExists(QStringLiteral("Missing")));

    // The machine root is a separate set of values.
    TLBRegistry machine;
    machine.OpenProductKey(TRootKey::HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.ValueExists(QStringLiteral("DefaultDB")));

    EXPECT_TRUE(other.DeleteValue(QStringLiteral("DefaultDB")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("DefaultDB")));
}

TEST(LBRegistry, KeysOpenOnlyWhenTheyExistUnlessCreated)
{
    TempRoot root;
    TLBRegistry reg;
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\Report\\Designer"), false));
    EXPECT_TRUE(reg.OpenKey(QStringLiteral("Software\\Report\\Designer"), true));
    reg.WriteString(QStringLiteral("Layout"), QStringLiteral("x"));
    reg.OpenKey(QStringLiteral("Software\\Report\\Designer\\Sub"), true);
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("software\\report\\designer")));
    // Software\Report was never opened by itself; it exists as the parent of Designer. Deleting it
    // takes the whole branch below it, which the next two checks confirm.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("Software\\Report")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\Report\\Designer")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\Report\\Designer\\Sub")));
}

TEST(LBRegistry, ABookPathWithLineEndsStaysOneValue)
{
    TempRoot root;
    TLBRegistry reg;
    ASSERT_TRUE(reg.OpenProductKey(TRootKey::HKEY_CURRENT_USER));
    // The text imitates a section heading and a value line. Stored without escaping, it would
    // break into several lines and could not be read back as one value.
    const QString path = QStringLiteral("/书/x\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\nInstallDir=sz:\"/tmp\"\n.tb1");
    ASSERT_TRUE(reg.WriteString(QStringLiteral("DefaultDB"), path));
    EXPECT_EQ(reg.ReadString(QStringLiteral("DefaultDB")), path);
    TLBRegistry machine;
    EXPECT_FALSE(machine.OpenKey(QStringLiteral("SOFTWARE"), false) && machine.ValueExists(QStringLiteral("InstallDir")));
}
