/*
 * Answers requests for file paths with the desktop's dialogs, or with a replacement function when
 * one is installed. Two process-wide slots hold the replacements, one for a single path and one
 * for several, and they are read at each request, so a change takes effect from the next one.
 * Filter texts are converted for the desktop's dialogs, while a replacement gets the choice as the
 * caller made it.
 */
#include "shell/FileChooser.h"

#include <QFileDialog>
#include <QStringList>

namespace {

QString desktopDialog(QWidget *parent, const TFileChoice &choice)
{
    QFileDialog dialog(parent, choice.Caption, choice.InitialDir, QtFileFilter(choice.Filter));
    if (choice.Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // value(0) yields an empty text when the list is empty, so a cancelled and an empty choice
        // look alike to the caller.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    dialog.setAcceptMode(choice.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The leading dot is cut off: ".tb1k" and "tb1k" both give the suffix "tb1k".
    if (!choice.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(choice.DefaultExt.mid(choice.DefaultExt.startsWith(QLatin1Char('.')) ? 1 : 0));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QStringList desktopFilesDialog(QWidget *parent, const TFileChoice &choice)
{
    QFileDialog dialog(parent, choice.Caption, choice.InitialDir, QtFileFilter(choice.Filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

TFilesChooser &installedFiles()
{
    // A local static is built at first use, so a chooser can be installed early without depending
    // on the order of static initialisation.
    static TFilesChooser chooser;
    return chooser;
}

TFileChooser &installed()
{
    static TFileChooser chooser;
    return chooser;
}

} // namespace

QString ChooseFile(QWidget *parent, const TFileChoice &choice)
{
    const TFileChooser &chooser = installed();
    return chooser ? chooser(parent, choice) : desktopDialog(parent, choice);
}

void SetFileChooser(TFileChooser chooser)
{
    installed() = std::move(chooser);
}

QStringList ChooseFiles(QWidget *parent, const TFileChoice &choice)
{
    // The chooser for several files goes first; a single-file chooser comes next, with its one
    // path wrapped in a list and an empty path turned into an empty list.
    if (const TFilesChooser &chooser = installedFiles())
        return chooser(parent, choice);
    if (const TFileChooser &single = installed()) {
        const QString chosen = single(parent, choice);
        return chosen.isEmpty() ? QStringList() : QStringList{chosen};
    }
    return desktopFilesDialog(parent, choice);
}

void SetFilesChooser(TFilesChooser chooser)
{
    installedFiles() = std::move(chooser);
}

QString QtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Names and patterns alternate, so the step is two; a last name without a pattern is dropped.
    // "Text|*.txt|Book(*.tb1)|*.tb1" becomes "Text (*.txt);;Book(*.tb1)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        // The name carries its pattern already ("账薄文件(*.tb1)"): Qt reads the pattern from there.
        if (!name.contains(QLatin1Char('(')))
            name += QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        out << name;
    }
    return out.join(QStringLiteral(";;"));
}
