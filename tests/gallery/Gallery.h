#pragma once
// The screen gallery: every page, dialog and control that exists is built offscreen on the sample
// book and written as build/screens/<class>.png. A screen joins by adding one entry to the table in
// GalleryEntries.cpp; a builder that returns nothing (or throws) fails the run.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class TBook;

// What a builder gets: the book (the sample book, open) and a parent for widgets that need one.
struct GalleryContext {
    TBook &Book;
};

struct GalleryEntry {
    QString ClassName;
    // The widget to picture (owned by the caller afterwards); nullptr when it cannot be built.
    std::function<std::unique_ptr<QWidget>(GalleryContext &)> Build;
};

// Every entry: the table of GalleryEntries.cpp, then the tables of the other Gallery*.cpp files.
const std::vector<GalleryEntry> &GalleryEntries();

// A file of the gallery that pictures the screens of one library adds its table with a static object:
//     const GalleryTable dialogs({{QStringLiteral("TIncExpDlgFm"), IncExpDialog}, ...});
struct GalleryTable {
    explicit GalleryTable(std::vector<GalleryEntry> entries);
};
