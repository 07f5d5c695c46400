// Builds every screen of the gallery on the sample book and writes each as <folder>/<class>.png.
// Usage: tallybook-gallery <folder> [class ...]; exit code 1 when a screen could not be built.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cstdio>

#include "Gallery.h"
#include "entry/EntryScreens.h"
#include "model/BusiTransUT.h"
#include "model/ModelHooks.h"
#include "reports/MonthIncExpChart.h"
#include "shell/platform/FontSubstitution.h"
#include "support/BookFixture.h"

namespace {

bool OpenSampleBook(BookFixture &fixture)
{
    const QString file = fixture.dataFile(QStringLiteral("例子账簿.tb1"));
    if (!QFileInfo::exists(file)) {
        std::fprintf(stderr, "the sample book is missing: %s\n", qPrintable(file));
        return false;
    }
    QString hash;
    // Both calls report success as 0, and OpenBook is not tried once CanOpenBook has refused the
    // file.
    return fixture.book.CanOpenBook(file, hash) == 0 && fixture.book.OpenBook(file, hash) == 0;
}

// Shows the widget offscreen, lets it lay out and paint, and saves its picture.
bool Picture(QWidget &widget, const QString &file)
{
    widget.show();
    // Handling one event can post others, such as layout requests, so several passes run before
    // the grab.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QImage image = widget.grab().toImage();
    return !image.isNull() && image.save(file);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable while QApplication is constructed, so it has to be set before that
    // line. It replaces a value inherited from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TempRoot::installProcessRoot();
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    if (argc < 2) {
        std::fprintf(stderr, "usage: tallybook-gallery <folder> [class ...]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    QDir().mkpath(folder);

    BookFixture fixture;
    InstallModelHooks(fixture.book);
    RegisterModelTransKinds();
    InstallEntryScreens();
    InstallReportServices();
    if (!OpenSampleBook(fixture))
        return 1;
    GalleryContext context{fixture.book};

    int failures = 0;
    for (const GalleryEntry &entry : GalleryEntries()) {
        // An empty list selects every screen. Otherwise the whole name must match: TCurrListFm
        // does not also select TCurrListFm_Rates.
        if (!only.isEmpty() && !only.contains(entry.ClassName))
            continue;
        // Declared inside the loop, so each screen is destroyed before the next one is built.
        std::unique_ptr<QWidget> widget;
        try {
            widget = entry.Build(context);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(entry.ClassName), e.what());
        }
        const QString file = QDir(folder).filePath(entry.ClassName + QStringLiteral(".png"));
        // Builders return null when the book lacks what they need; testing that first keeps
        // Picture from dereferencing it.
        if (!widget || !Picture(*widget, file)) {
            std::fprintf(stderr, "FAILED %s\n", qPrintable(entry.ClassName));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(file));
    }
    fixture.book.CloseBook();
    // The exit code does not carry the count: three failed screens still give 1, while 2 is kept
    // for a missing folder argument.
    return failures == 0 ? 0 : 1;
}
