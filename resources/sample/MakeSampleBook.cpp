// Makes the sample book the program ships ("例子账簿.tb1") from the template, dated up to the day it
// is made (MakeSampleEntries). The build runs it:
//   tallybook-make-sample <staged resource root> <output file>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>

#include "model/ModelHooks.h"
#include "model/SampleBook.h"
#include "store/Book.h"
#include "store/Settings.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tallybook-make-sample <resource root> <output file>\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("TALLYBOOK_HOME", home.path().toLocal8Bit());
    qputenv("TALLYBOOK_RESOURCE_ROOT", QByteArray(argv[1]));
    const QString output = QString::fromLocal8Bit(argv[2]);

    bool made = false;
    {
        TSettings settings;
        TBook book(settings.DBConnect());
        SetBook(&book);
        InstallModelHooks(book);
        RegisterModelTransKinds();
        const QString name = QStringLiteral("例子账簿");
        const QString file = settings.GetDataPath() + name + QLatin1String(TBook::DefaultExt);
        QString hash;
        QFile::remove(file); // a sample staged by an earlier build, copied in with the shipped files
        try {
            made = book.CreateBook(name) && book.CanOpenBook(file, hash) == 0 && book.OpenBook(file, hash) == 0
                   && MakeSampleEntries();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "sample book: %s\n", error.what());
            made = false;
        }
        book.CloseBook();
        SetBook(nullptr);
        QFile::remove(output);
        made = made && QFile::copy(file, output);
        // A shipped file: every user who starts the program from here reads it.
        made = made && QFile::setPermissions(output, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    if (!made)
        std::fprintf(stderr, "sample book: not made\n");
    return made ? 0 : 1;
}
