// The program's entry, in the order of the start: the locale check, the dates of the process, the
// hand-over to a running instance, the splash, the settings, the version check, the title, the main
// window with the book of the command line, and the message loop.
#include <QApplication>
#include <QLocale>
#include <QTextStream>
#include <QTimer>
#include <exception>

#include "entry/EntryScreens.h"
#include "interchange/InOutServices.h"
#include "model/ModelHooks.h"
#include "online/OnlineUpdates.h"
#include "reports/MonthIncExpChart.h"
#include "shell/ExternalException.h"
#include "shell/MainUnit.h"
#include "shell/OnlineServices.h"
#include "shell/SplashForm.h"
#include "shell/StartUp.h"
#include "shell/centre/HomePageWatch.h"
#include "shell/platform/QuitSignals.h"
#include "shell/platform/ShellPlatform.h"
#include "shell/platform/CrashReport.h"
#include "shell/platform/SingleInstance.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/platform/Folders.h"

namespace {

// The application object with the program's handler of exceptions that no screen caught.
class TTallybookApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &error) {
            TMainForm::ExceptionHandler(error);
        } catch (...) {
            TMainForm::ExceptionHandler(std::runtime_error("未知错误"));
        }
        return false;
    }
};

QStringList programArguments(const QApplication &app)
{
    QStringList arguments = app.arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    KeepFilesPrivate();
    TTallybookApplication app(argc, argv);
    TShellPlatform platform;

    if (!CheckLocale())
        return 1;
    // Dates are written "yyyy-MM-dd" inside the program; the user's own formats stay untouched.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const std::unique_ptr<QTranslator> qtTexts = InstallQtTranslations();

    const QStringList arguments = programArguments(app);
    if (!CheckUserRoot(UserRoot()))
        return 1;
    InstallCrashHandler(UserRoot());
    TSingleInstance instance;
    if (!instance.TryBecomePrimary()) {
        if (instance.LockNotMade()) {
            ShowUserRootNotWritable(instance.LockFolder(), instance.LockError());
            return 1;
        }
        if (!TSingleInstance::HandOver(arguments))
            QTextStream(stderr) << QStringLiteral("岚澄记账本已经在运行，但没有回应。") << Qt::endl;
        return 0;
    }

    auto *splash = new TSplashForm;
    splash->show();
    QApplication::processEvents();

    TSettings settings;
    PrepareStartBook(arguments);
    RegisterModelTransKinds();
    InstallEntryScreens();
    // The export and import dialogs; books older than 4.06 stay unconverted until every part of a
    // book travels through the document.
    InstallInOutServices();
    InstallReportServices();
    InstallOnlineServices();
    if (IOnlineServices *online = OnlineServices())
        online->StartCheckUpdate();
    QApplication::setApplicationName(ProductCaption.toString());

    int result = 0;
    {
        TMainForm mainForm;
        mainForm.SetCommandLine(arguments);
        mainForm.SetSplash(splash);
        mainForm.ConnectInstance(instance);
        // Logging out closes the book as 退出 does, and leaves through the normal end.
        TQuitSignals quitSignals([&mainForm] { mainForm.LeaveOnSignal(); });
        mainForm.show();
        const std::unique_ptr<TBlockWatch> blockReport = TBlockWatch::ReportToStderrWhenAsked();
        splash->raise();
        // What a crash of the last run left for the user to send, once.
        QTimer::singleShot(0, &mainForm, [] { ShowLastCrashReport(); });
        const std::unique_ptr<THomePageWatch> homePageReport = THomePageWatch::ReportToStderrWhenAsked();
        result = QApplication::exec();
    }
    return result;
}
