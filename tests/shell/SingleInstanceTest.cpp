#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include "shell/platform/SingleInstance.h"
#include "support/TempRoot.h"

TEST(SingleInstance, OnlyTheFirstStartRunsAndASecondHandsItsBookOver)
{
    TempRoot root;
    TSingleInstance first;
    ASSERT_TRUE(first.TryBecomePrimary());
    TSingleInstance second;
    EXPECT_FALSE(second.TryBecomePrimary());

    QSignalSpy restored(&first, &TSingleInstance::restoreRequested);
    QSignalSpy opened(&first, &TSingleInstance::openBookRequested);
    // The hand-over runs where a second process would: on a thread of its own.
    std::unique_ptr<QThread> starter(QThread::create([] {
        TSingleInstance::HandOver({QStringLiteral("/books/家庭.TB1"), QStringLiteral("ignored.tb1")});
    }));
    starter->start();
    QElapsedTimer clock;
    clock.start();
    while ((restored.size() < 1 || opened.size() < 1) && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    starter->wait();
    EXPECT_EQ(restored.size(), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("/books/家庭.TB1"));
}

TEST(SingleInstance, OnlyABookArgumentIsHandedOver)
{
    const std::pair<QStringList, QString> cases[] = {
        {{}, QString()},
        {{QStringLiteral("a.tb1k")}, QString()},
        {{QStringLiteral("x.txt"), QStringLiteral("b.tb1")}, QString()},
        {{QStringLiteral("b.Tb1")}, QStringLiteral("b.Tb1")},
    };
    for (const auto &[args, book] : cases)
        EXPECT_EQ(TSingleInstance::BookArgument(args), book) << args.join(QLatin1Char(' ')).toStdString();
}

TEST(SingleInstance, NoRunningInstanceMeansNoHandOver)
{
    TempRoot root;
    EXPECT_FALSE(TSingleInstance::HandOver({}, 300));
}
