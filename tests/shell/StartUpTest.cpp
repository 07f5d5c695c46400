#include <gtest/gtest.h>

#include "shell/SplashForm.h"
#include "shell/StartUp.h"
#include "support/RecordingUserInterface.h"

TEST(StartUp, OnlyAChineseChinaLocalePasses)
{
    RecordingUserInterface ui;
    EXPECT_TRUE(CheckLocale(QLocale(QStringLiteral("zh_CN"))));
    EXPECT_TRUE(ui.boxes.empty());
    for (const char *name : {"en_US", "zh_TW", "de_DE"}) {
        ui.boxes.clear();
        EXPECT_FALSE(CheckLocale(QLocale(QLatin1String(name)))) << name;
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("\"中文(中国)\"")));
        EXPECT_EQ(ui.boxes[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
    }
}

TEST(StartUp, SplashHasItsSizeAndPaints)
{
    TSplashForm splash;
    EXPECT_EQ(splash.size(), QSize(454, 285));
    EXPECT_FALSE(splash.grab().isNull());
}
