/*
 * Checks the recent-books list in memory, as menu items and in an ini file. Books enter through
 * AddRecentBook, newest first; Items turns the paths into numbered captions, while Load and Save
 * carry them to and from the ini section.
 */
#include <gtest/gtest.h>

#include "shell/RecentBooks.h"
#include "store/LBIniFile.h"
#include "support/TempRoot.h"

TEST(RecentBooks, MostRecentFirstWithoutDuplicatesAndAtMostFiveShown)
{
    TRecentBooks recent;
    const QString data = QStringLiteral("/home/u/tallybook/Data");
    // The third path differs from the first only in the case of its extension, so it counts as the
    // same book: it moves to the front with its new spelling and two entries remain.
    for (const char *p : {"/home/u/tallybook/Data/甲.tb1", "/home/u/tallybook/Data/乙.tb1", "/home/u/tallybook/Data/甲.TB1"})
        recent.AddRecentBook(QString::fromUtf8(p));
    EXPECT_EQ(recent.Paths(), (QStringList{QStringLiteral("/home/u/tallybook/Data/甲.TB1"), QStringLiteral("/home/u/tallybook/Data/乙.tb1")}));

    const QString outside = QStringLiteral("/media/usb/very/long/folder/names/that/go/on/and/on/家庭账簿.tb1");
    recent.AddRecentBook(outside);
    for (int i = 1; i <= 3; ++i)
        recent.AddRecentBook(QStringLiteral("/home/u/tallybook/Data/账簿%1.tb1").arg(i));
    // Six books have been added by now, so 乙.tb1 drops off the five items. The current book is
    // passed with "data" in lower case and still gets the check mark.
    const QList<TRecentBookItem> items = recent.Items(data, QStringLiteral("/home/u/tallybook/data/账簿3.tb1"));
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].Caption, QStringLiteral("&1 账簿3.tb1"));
    EXPECT_TRUE(items[0].Checked);
    EXPECT_FALSE(items[1].Checked);
    EXPECT_EQ(items[3].Hint, outside);
    EXPECT_TRUE(items[3].Caption.startsWith(QStringLiteral("&4 /media")));
    // Three characters for "&4 " plus the 60-character path shortened to 50; the hint keeps the
    // path whole. Books inside the data folder show their file name alone.
    EXPECT_EQ(items[3].Caption.size(), 3 + 50);
    EXPECT_EQ(items[4].Caption, QStringLiteral("&5 甲.TB1"));
}

TEST(RecentBooks, TheFileKeepsFiveAndReadsBackInOrderDespiteGaps)
{
    TempRoot root;
    TLBIniFile ini(root.file(QStringLiteral("Ledgerbay.ini")));
    ini.WriteString(QStringLiteral("Recent File List"), QStringLiteral("File1"), QStringLiteral("/b/one.tb1"));
    ini.WriteString(QStringLiteral("Recent File List"), QStringLiteral("File3"), QStringLiteral("/b/three.tb1"));
    TRecentBooks recent;
    recent.Load(ini);
    EXPECT_EQ(recent.Paths(), (QStringList{QStringLiteral("/b/one.tb1"), QStringLiteral("/b/three.tb1")}));
    // Adds 0 to 5, so the file ends up with 5, 4, 3, 2, 1, and both loaded books and 0 fall out.
    for (int i = 0; i < 6; ++i)
        recent.AddRecentBook(QStringLiteral("/b/%1.tb1").arg(i));
    recent.Save(ini);
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Recent File List")), 5);
    EXPECT_EQ(ini.ReadStringNoDef(QStringLiteral("Recent File List"), QStringLiteral("File1")), QStringLiteral("/b/5.tb1"));
}
