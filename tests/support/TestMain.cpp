// The main of every test executable: a Qt application object (offscreen for screens), then GoogleTest.
#ifdef TALLYBOOK_TEST_WIDGETS
#include <QApplication>
#endif
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "support/TempRoot.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    // Every test runs in a user root of its own, never in the user's real one.
    TempRoot::installProcessRoot();
#ifdef TALLYBOOK_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
