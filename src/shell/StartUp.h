#pragma once
// The checks that run before anything of the program is made.

#include <QLocale>
#include <QTranslator>
#include <memory>

// Everything the program makes from here on (books, journals, backups, ini files, the log, exports)
// is the user's alone: files 0600 and folders 0700, whatever umask the program was started with.
void KeepFilesPrivate();

// The program is meant for a Chinese (China) regional setting: true when the user's locale is one;
// otherwise the error box that says so.
bool CheckLocale(const QLocale &locale = QLocale::system());

// The user root must take the program's files: true when a small file can be written there;
// otherwise the error box that names the folder and the cause (full disk, no write permission).
bool CheckUserRoot(const QString &root);
// The same box for a folder that could not be written, with the system's error number.
void ShowUserRootNotWritable(const QString &root, int errorNumber);

// Qt's own texts (the buttons and labels of its file chooser and other standard dialogs) in Chinese:
// the translations of Qt that the system installs, loaded into the application for as long as the
// result lives; nullptr when they are not installed.
std::unique_ptr<QTranslator> InstallQtTranslations();

// A later start opens its default book (the book of the command line, or the one opened last) once
// the window shows: its balances begin to be summed now, in the background, for that opening.
void PrepareStartBook(const QStringList &arguments);
