#pragma once
// The ground of a benchmark on books: a user root in a temporary folder, the settings object and a
// book object on the settings' connection, made the program's book for as long as it lives.

#include <QTemporaryDir>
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

    QTemporaryDir Dir;
    std::unique_ptr<TSettings> Settings;
    std::unique_ptr<TBook> Book;
};
