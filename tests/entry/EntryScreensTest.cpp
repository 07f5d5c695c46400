#include <gtest/gtest.h>

#include "entry/EntryScreens.h"

// The entry services are installed once and reached through the shell's slot.
TEST(EntryScreens, InstallPutsTheServicesInTheShellsSlot)
{
    InstallEntryScreens();
    IEntryServices *services = EntryServices();
    ASSERT_NE(services, nullptr);
    InstallEntryScreens();
    EXPECT_EQ(EntryServices(), services);
    EXPECT_EQ(services->FormatChineseDate(DateToDateTime(QDate(2024, 3, 5))), QStringLiteral("2024年3月5日"));
    EXPECT_EQ(services->GetChineseWeekday(DateToDateTime(QDate(2024, 3, 10))), QStringLiteral("星期日"));
}
