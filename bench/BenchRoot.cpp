/*
 * Runs benchmark programs on a book kept under a temporary user root. The application comes first,
 * then the root, the book at scale and Ready; a failure in the last two returns 1 before
 * benchmarks start. The root's book stays the program's book until the destructor.
 */
#include "BenchRoot.h"

#include <QApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "model/Balance.h"
#include "model/ModelHooks.h"

#ifndef TALLYBOOK_BENCH_DATA
#define TALLYBOOK_BENCH_DATA "."
#endif

TBenchRoot::TBenchRoot()
{
    qputenv("TALLYBOOK_HOME", Dir.path().toLocal8Bit());
    Settings = std::make_unique<TSettings>();
    Book = std::make_unique<TBook>(Settings->DBConnect());
    SetBook(Book.get());
}

TBenchRoot::~TBenchRoot()
{
    // Closed while settings and folder still exist: members are destroyed in reverse order, Book,
    // then Settings, then Dir.
    Book->CloseBook();
    SetBook(nullptr);
}

TScaleBook TBenchRoot::ScaleBookWithModel(const QString &folder)
{
    InstallModelHooks(*Book);
    RegisterModelTransKinds();
    return EnsureScaleBook(*Book, folder);
}

void TBenchRoot::WaitForTheOpening(TBook &book)
{
    AcctObjBalance();
    book.TempBookReady(true);
    while (book.BackgroundCheckRunning())
        QThread::msleep(20);
}

int TBenchMain::Run(int argc, char **argv) const
{
    std::unique_ptr<QCoreApplication> app;
    if (Screens) {
        // The screens are painted where the user sees them: on the X server the environment names
        // (as under xvfb-run), else on the offscreen platform.
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
        // Qt picks its platform during construction, so the variable is set before. With DISPLAY
        // set, a given QT_QPA_PLATFORM is kept; without DISPLAY, offscreen replaces it.
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Declared after app, so it is destroyed before it on every return.
    TBenchRoot root;
    const TScaleBook scale = root.ScaleBookWithModel(QStringLiteral(TALLYBOOK_BENCH_DATA));
    if (scale.File.isEmpty()) {
        std::fprintf(stderr, "the book at scale could not be made\n");
        return 1;
    }
    if (Ready && !Ready(root, scale))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
