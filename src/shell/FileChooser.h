#pragma once
// The file dialogs of the book tools: an open or save dialog with a caption, the program's filter
// text ("name|*.ext|name|*.ext"), a first folder and a default extension. Tests put their own chooser
// in place of the desktop's dialog.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct TFileChoice {
    QString Caption;
    QString Filter;       // "岚澄记账本账簿文件(*.tb1)|*.tb1|..."
    QString InitialDir;
    QString DefaultExt;   // ".tb1k", or empty
    bool Save = false;    // a save dialog (asks before it overwrites) in place of an open dialog
    bool Folder = false;  // a folder browser: the chosen folder
};

// The chosen path, or an empty text when the dialog was cancelled.
using TFileChooser = std::function<QString(QWidget *parent, const TFileChoice &choice)>;

QString ChooseFile(QWidget *parent, const TFileChoice &choice);
// Puts a chooser in place of the desktop's dialog; an empty one brings the dialog back.
void SetFileChooser(TFileChooser chooser);
// An open dialog in which several files may be chosen: the chosen paths in order, none when it was
// cancelled. A chooser of several files put in place answers; else the single-file chooser's one.
using TFilesChooser = std::function<QStringList(QWidget *parent, const TFileChoice &choice)>;
QStringList ChooseFiles(QWidget *parent, const TFileChoice &choice);
void SetFilesChooser(TFilesChooser chooser);

// The program's filter text in Qt's form: "name (*.ext);;name (*.ext)".
QString QtFileFilter(const QString &filter);
