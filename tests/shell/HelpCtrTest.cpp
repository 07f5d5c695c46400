/*
 * Exercises THelpCtr against the help set under the test resource root and against folders that
 * hold none. Lookup turns a form name into a topic path, TopicFile turns that path into a file,
 * and ShowTopic puts the file into the help window; the stages are checked one by one and then
 * together. Failures are observed through the boxes that the recording user interface collects.
 */
#include <gtest/gtest.h>

#include <QTextBrowser>

#include "shell/HelpCtr.h"
#include "shell/HelpWindow.h"
#include "support/RecordingUserInterface.h"
#include "support/TempRoot.h"

namespace {

QString shippedHelp()
{
    return QStringLiteral(TALLYBOOK_TEST_RESOURCE_ROOT "/Help");
}

} // namespace

TEST(HelpCtr, TopicsComeFromTheMapAndFallBackToTheContents)
{
    THelpCtr help(QStringLiteral("TMainForm"), shippedHelp());
    // Form names match without regard to case, and an unknown name gets the contents page instead
    // of an empty string.
    EXPECT_EQ(help.Lookup(QStringLiteral("tfinancecenterfm")), QStringLiteral("WEB\\d0101.htm"));
    EXPECT_EQ(help.Lookup(QStringLiteral("TNoSuchFm")), QStringLiteral("WEB\\001.htm"));
    EXPECT_EQ(help.Lookup(QStringLiteral("TNMarketBondBuyDlgFm")), QStringLiteral("WEB\\d0917.htm"));
    // Every topic of the map is in the help set.
    for (const char *form : {"TMainForm", "TFinanceCenterFm", "TOpenBookFm", "TCashRegisterFm", "TNMarketBondBuyDlgFm"})
        EXPECT_FALSE(help.TopicFile(help.Lookup(QLatin1String(form))).isEmpty()) << form;
    // The topics the centre pages' help menus name, written with the mixed case they use.
    for (const char *topic : {"Web\\z30.htm", "web\\z02.htm", "web\\z03.htm", "web\\z05.htm", "web\\z06.htm",
                              "web\\z07.htm", "web\\z08.htm", "web\\z27.htm", "web\\z29.htm", "web\\F03.htm"})
        EXPECT_FALSE(help.TopicFile(QLatin1String(topic)).isEmpty()) << topic;

    TempRoot root;
    // Nothing was written to this folder, so the centre's topic falls back to the contents, yet
    // the bond dialog still gets d0917: that answer does not depend on the map.
    THelpCtr noMap(QString(), root.path());
    EXPECT_EQ(noMap.Lookup(QStringLiteral("TFinanceCenterFm")), QStringLiteral("WEB\\001.htm"));
    EXPECT_EQ(noMap.Lookup(QStringLiteral("TNMarketBondBuyDlgFm")), QStringLiteral("WEB\\d0917.htm"));
}

TEST(HelpCtr, ShowsTopicsInTheHelpWindowAndFollowsLinks)
{
    RecordingUserInterface ui;
    THelpCtr help(QStringLiteral("TMainForm"), shippedHelp());
    ASSERT_TRUE(help.ShowTopic(nullptr, QStringLiteral("TFinanceCenterFm")));
    ASSERT_NE(help.Window(), nullptr);
    EXPECT_TRUE(help.Window()->CurrentFile().endsWith(QStringLiteral("WEB/d0101.htm")));
    EXPECT_EQ(help.Window()->windowTitle(), QStringLiteral("我的账务中心"));
    EXPECT_TRUE(help.Window()->Browser()->toPlainText().contains(QStringLiteral("资产与负债")));
    // A path goes through unchanged, in any case.
    ASSERT_TRUE(help.ShowTopic(nullptr, QStringLiteral("web\\D0201.HTM")));
    EXPECT_TRUE(help.Window()->CurrentFile().endsWith(QStringLiteral("WEB/d0201.htm")));
    // Emitting the signal stands for a click. The relative 001.htm has to resolve to the folder of
    // the topic on show.
    Q_EMIT help.Window()->Browser()->anchorClicked(QUrl(QStringLiteral("001.htm")));
    EXPECT_TRUE(help.Window()->CurrentFile().endsWith(QStringLiteral("WEB/001.htm")));
    EXPECT_TRUE(help.ShowContents(nullptr));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(HelpCtr, MissingHelpShowsTheErrorBox)
{
    RecordingUserInterface ui;
    TempRoot root;
    // The Help folder is never created, so even the contents fail: one box, and no window left
    // behind.
    THelpCtr help(QStringLiteral("TMainForm"), root.file(QStringLiteral("Help")));
    EXPECT_FALSE(help.ShowContents(nullptr));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith(QStringLiteral("错误编号：01501")));
    EXPECT_EQ(help.Window(), nullptr);
}
