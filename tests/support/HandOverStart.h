#pragma once
// A second start's hand-over, made from a thread of its own while the test's thread keeps the
// running program's events going (as the two processes would).

#include <QString>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

#include "shell/platform/SingleInstance.h"

inline bool HandOverFromAStart(const QString &book)
{
    std::atomic<bool> handed{false};
    std::unique_ptr<QThread> start(QThread::create([&] { handed = TSingleInstance::HandOver({book}); }));
    start->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return start->isFinished(); }, 30000));
    start->wait();
    return handed.load();
}
