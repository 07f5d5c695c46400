/*
 * Makes a book file under the settings' data path and opens it only when the check before opening
 * answers 0; the path comes back either way.
 */
#include "support/BookFixture.h"

QString BookFixture::createBook(const QString &name)
{
    book.CreateBook(name);
    return dataFile(name + QStringLiteral(".tb1"));
}

QString BookFixture::openNewBook(const QString &name)
{
    const QString file = createBook(name);
    QString hash;
    if (book.CanOpenBook(file, hash) == 0)
        book.OpenBook(file, hash);
    return file;
}
