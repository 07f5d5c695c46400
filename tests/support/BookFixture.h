#pragma once
// A user root with the settings object and a book object on the shared connection: the ground of
// every test that works on book files.

#include <QString>

#include "store/Book.h"
#include "store/DBConnect.h"
#include "store/Settings.h"
#include "support/RecordingUserInterface.h"
#include "support/TempRoot.h"

class BookFixture
{
public:
    BookFixture() : settings(), book(settings.DBConnect()) { SetBook(&book); }
    ~BookFixture() { SetBook(nullptr); }

    // A new book from the template in the data folder; its full path.
    QString createBook(const QString &name = QStringLiteral("家庭"));
    // Creates and opens a book; its full path.
    QString openNewBook(const QString &name = QStringLiteral("家庭"));
    QString dataFile(const QString &name) const { return settings.GetDataPath() + name; }

    TempRoot root;
    RecordingUserInterface ui;
    TSettings settings;
    TBook book;
};
