#pragma once
// The ground of a benchmark on books: a user root in a temporary folder, the settings object and a
// book object on the settings' connection, made the program's book for as long as it lives.

#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "ScaleBook.h"
#include "store/Book.h"
#include "store/Settings.h"

struct TBenchRoot {
    TBenchRoot();
    ~TBenchRoot();
    TBenchRoot(const TBenchRoot &) = delete;
    TBenchRoot &operator=(const TBenchRoot &) = delete;

    // The model's hooks and transaction kinds installed on the book, then the book at scale kept in
    // Folder (EnsureScaleBook).
    TScaleBook ScaleBookWithModel(const QString &folder);
    // Waits for the opening's work in the background to end: the sum of the balances, the snapshot
    // copy and its check (the last two read the whole file); each would weigh on whichever side of a
    // row it overlaps.
    static void WaitForTheOpening(TBook &book);

    QTemporaryDir Dir;
    std::unique_ptr<TSettings> Settings;
    std::unique_ptr<TBook> Book;
};

// The main of a bench program on the book at scale.
struct TBenchMain {
    // A QApplication (for benchmarks that show screens: on the X server of DISPLAY when there is
    // one, else on the offscreen platform), else a QCoreApplication.
    bool Screens = true;
    // The program's own set-up once the book at scale is there (its services, its globals, the book
    // opened or not); false ends the program with 1 before any benchmark runs.
    std::function<bool(TBenchRoot &root, const TScaleBook &scale)> Ready;

    // The platform, the application, the root (TBenchRoot), the model's hooks and transaction
    // kinds, the book at scale in TALLYBOOK_BENCH_DATA, Ready, then the benchmarks the command line
    // names; what main returns.
    int Run(int argc, char **argv) const;
};
