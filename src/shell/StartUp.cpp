/*
 * Holds the separate steps of program start: the file mode mask, the checks of locale and user
 * root, Qt's translations and an early start on the balances of the book to open. The two checks
 * show their own error box and return false, which leaves the decision to stop with the caller.
 */
#include "shell/StartUp.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

#include "model/Balance.h"
#include "shell/platform/SingleInstance.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/platform/Folders.h"

#include <sys/stat.h>

void KeepFilesPrivate()
{
    ::umask(077);
}

bool CheckLocale(const QLocale &locale)
{
    // Language and territory must both match: zh_CN passes, zh_TW does not.
    if (locale.language() == QLocale::Chinese && locale.territory() == QLocale::China)
        return true;
    ShowErrorMsg(QStringLiteral("岚澄记账本－－澜桥银行客户专用版是针对简体中文版操作系统而设计的应用软件，如果您使用的操作系统就是简体中文版，\n"
                                "您需要在控制面板->区域(和语言)选项->常规页中检查一下区域设置是否为\"中文(中国)\"，\n"
                                "否则界面可能会出现乱码而影响您正常使用软件！"),
                 QString());
    return false;
}

bool CheckUserRoot(const QString &root)
{
    const int error = ProbeFolderWrite(root);
    if (error == 0)
        return true;
    ShowUserRootNotWritable(root, error);
    return false;
}

void ShowUserRootNotWritable(const QString &root, int errorNumber)
{
    ShowErrorMsg(FolderNotWritableText(root, errorNumber), QStringLiteral("E_01203"), QString(), MB_OK | MB_ICONERROR);
}

void PrepareStartBook(const QStringList &arguments)
{
    const TSettings &settings = Settings();
    // Without these two conditions no book is prepared, and the start goes on without a message.
    if (settings.IsFirstRun() || !settings.AdoInstalled())
        return;
    const QString argument = TSingleInstance::BookArgument(arguments);
    // A relative path from the command line is resolved against the current directory.
    const QString book = argument.isEmpty() ? settings.DefaultDB() : QFileInfo(argument).absoluteFilePath();
    if (QFileInfo(book).isFile())
        PrepareAcctObjBalance(book);
}

std::unique_ptr<QTranslator> InstallQtTranslations()
{
    auto translator = std::make_unique<QTranslator>();
    // On failure the translator is freed here and the caller gets nullptr.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}
