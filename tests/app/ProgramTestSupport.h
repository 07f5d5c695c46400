#pragma once
// The whole program as app/main.cpp puts it together: the model's transaction kinds, the entry
// screens, the export and import dialogs, the reports and the online services, the real shell
// dialogs, and the real main window on a user root of its own. The web addresses of the settings
// lead to a local fake server; documents and web pages go to a recording opener; message boxes go
// to the recording user interface. Helpers act as the user does: open a menu and pick an item,
// click the navigation bar, and close with Esc the modal dialogs that a command opens (the
// dialogs a test fills in are answered through WizardBook::whenModal; the pop-up of work going on is
// left to close by itself).

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "controls/ProgressUnit.h"
#include "controls/ViewBarList.h"
#include "entry/WizardTestSupport.h"
#include "entry/EntryScreens.h"
#include "interchange/InOutServices.h"
#include "model/BusiTransUT.h"
#include "model/CashTransKinds.h"
#include "model/ModelHooks.h"
#include "online/OnlineUpdates.h"
#include "reports/MonthIncExpChart.h"
#include "shell/MainCtrl.h"
#include "shell/MainUnit.h"
#include "shell/RecordingOpener.h"
#include "store/BaseQuery.h"
#include "store/Clock.h"
#include "store/LBIniFile.h"
#include "support/BookFixture.h"
#include "support/FakeHttpServer.h"

class ProgramFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every address the program may ask lies on the local fake server (404 for all).
        TLBIniFile custom(Settings().GetCustomFile());
        const QString section = QStringLiteral("Ledgerbay");
        for (const char *key : {"WebServiceUrl", "DownloadHostUrl", "HomePageUrl", "ForumUrl"})
            custom.WriteString(section, QLatin1String(key), web.baseUrl());
        Settings().Load();
        // That reading of the addresses is no start of the program: the next start is still the first.
        Settings().SetUsedTimes(Settings().UsedTimes() - 1);
        // Today's advertisement picture counts as fetched.
        Settings().SetLastDownAdPicDate(Clock::todayValue());
        books.settings.SetDelConf(false);
        RegisterModelTransKinds();
        InstallEntryScreens();
        InstallInOutServices(false);
        InstallReportServices();
        InstallOnlineServices();
        if (!StartsItself)
            startProgram();
    }
    void TearDown() override
    {
        closeModals();
        if (form)
            form->Ctrl().UnloadBook(true);
        form.reset();
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
        Clock::reset();
    }

    // The main window made, shown and active. Without startUp the start-up timer that opens the
    // first book is stopped (a test loads its own book); with it, the window opens its book and shows
    // its home page as at a start of the program. A running window is closed first.
    void startProgram(bool startUp = false)
    {
        if (form)
            form->Ctrl().UnloadBook(true);
        form.reset();
        RegisterModelTransKinds();
        form = std::make_unique<TMainForm>(&books.book);
        form->resize(1000, 700);
        form->show();
        if (auto *timer = form->findChild<QTimer *>(QStringLiteral("fqTimer")); timer && !startUp)
            timer->stop();
        activate();
        if (startUp)
            (void)QTest::qWaitFor([this] { return books.book.IsOpen() && form->Ctrl().CurrentPage(); }, 5000);
        QApplication::processEvents();
    }

    // The main window made the active one again (a closed dialog may leave no window active).
    void activate()
    {
        if (form->isActiveWindow())
            return;
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
    }

    static void closeModals()
    {
        for (QWidget *box : QApplication::topLevelWidgets())
            if (box->isModal() && box->isVisible())
                box->close();
    }

    static QString plain(QString text) { return text.remove(QLatin1Char('&')).trimmed(); }

    // The item of a menu path ("记账>收支记账>钱包") in the menu bar, each menu opened as the user
    // opens it (so that menus filled on opening are filled); null when a step is missing.
    QAction *menuItem(const QString &path)
    {
        const QStringList steps = path.split(QLatin1Char('>'));
        QList<QAction *> actions = form->menuBar()->actions();
        QAction *found = nullptr;
        for (const QString &step : steps) {
            found = nullptr;
            for (QAction *action : actions)
                if (action->isVisible() && !action->isSeparator() && plain(action->text()).startsWith(step))
                    found = action;
            if (!found)
                return nullptr;
            if (QMenu *menu = found->menu()) {
                menu->popup(form->mapToGlobal(QPoint(10, 10)));
                QApplication::processEvents();
                menu->hide();
                actions = menu->actions();
            }
        }
        return found;
    }
    // Picks the item of a menu path; false when it is missing or disabled.
    bool pickMenu(const QString &path)
    {
        activate();
        QAction *item = menuItem(path);
        if (!item || !item->isEnabled() || item->menu())
            return false;
        item->trigger();
        QApplication::processEvents();
        return true;
    }
    // Clicks the navigation bar's entry of the caption; false when there is none.
    bool clickBar(const QString &caption)
    {
        TViewBarList *bar = form->Ctrl().ViewBar();
        if (!bar)
            return false;
        for (int i = 0; i < bar->Count(); ++i)
            if (bar->ItemText(i).trimmed() == caption) {
                QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->ItemRect(i).center());
                QApplication::processEvents();
                return true;
            }
        return false;
    }

    // The class of the page shown now ("" without one).
    QString currentClass() const
    {
        TChildForm *page = form->Ctrl().CurrentPage();
        return page ? QString::fromLatin1(page->metaObject()->className()) : QString();
    }

    // Watches for the modal dialogs that a command opens: each one's class is recorded and the
    // dialog closed with Esc (a dialog that Esc does not close is recorded with " (Esc)" and
    // closed). Stops when destroyed.
    class ModalWatch
    {
    public:
        ModalWatch()
        {
            m_timer.setInterval(10);
            QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
            m_timer.start();
        }
        QStringList seen;
        // Run on each dialog as it comes up, before it is closed.
        std::function<void(const QString &dialogClass)> onDialog;

    private:
        void Poll()
        {
            QWidget *dialog = QApplication::activeModalWidget();
            // The pop-up of work going on (a report's "准备报表数据...") is no dialog of the
            // command: it closes by itself when the work is done.
            if (!dialog || !dialog->isVisible() || dialog == ProgressForm())
                return;
            if (dialog != m_last) {
                m_last = dialog;
                m_ticks = 0;
                seen << QString::fromLatin1(dialog->metaObject()->className());
                if (onDialog)
                    onDialog(seen.last());
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Escape);
                return;
            }
            if (++m_ticks == 50) {
                seen.last() += QStringLiteral(" (Esc)");
                dialog->close();
            }
        }
        QTimer m_timer;
        QPointer<QWidget> m_last;
        int m_ticks = 0;
    };

    static qint64 value(const QString &sql, const SqlParams &params = {})
    {
        return TLbQuery().GetSQLValue(sql, QStringLiteral("v"), params).toLongLong();
    }

    // A fixture whose test starts the program itself.
    bool StartsItself = false;
    FakeHttpServer web;
    BookFixture books;
    RecordingOpener opener;
    std::unique_ptr<TMainForm> form;
};
