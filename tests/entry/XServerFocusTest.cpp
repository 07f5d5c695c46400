// The keyboard on a real X server without a window manager: the window that gets the keys is the one
// the X server gives the input focus, so the menus' short-cuts work only where the program hands the
// focus back as its dialogs close. These tests run under Xvfb (the ctest entry "entry_on_an_x_server");
// on any other platform they are skipped.
#include "MainWindowTestSupport.h"

#include <QDialog>
#include <QTimer>
#include <QToolBar>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include "controls/ViewBarList.h"
#include "controls/WebBrowserEx.h"
#include "entry/calculators/TaxCalc.h"
#include "shell/centre/NavigateForm.h"

namespace {

// The window the X server sends the keys to now.
xcb_window_t inputFocus()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    xcb_connection_t *connection = x11->connection();
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : 0;
    free(reply);
    return focus;
}

class OnAnXServer : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (the platform is " << qPrintable(QGuiApplication::platformName()) << ")";
        MainWindowFixture::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        if (form)
            MainWindowFixture::TearDown();
    }

    bool keyboardIsWithTheMainWindow()
    {
        return QTest::qWaitFor([this] { return inputFocus() == xcb_window_t(form->winId()) && form->isActiveWindow(); });
    }
    // A short-cut typed into the widget that has the focus.
    void press(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), key, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // Clicks the navigation bar's entry of the caption; the page it shows.
    TChildForm *openFromBar(const QString &caption)
    {
        auto *bar = form->findChild<TViewBarList *>();
        for (int i = 0; bar && i < bar->Count(); ++i)
            if (bar->ItemText(i).trimmed() == caption) {
                QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->ItemRect(i).center());
                QApplication::processEvents();
                return form->Ctrl().CurrentPage();
            }
        return nullptr;
    }
    // The tax calculator from the 理财助手 menu, closed by Esc once it is up.
    void openAndCloseADialog()
    {
        bool closed = false;
        WizardBook::whenModal<TTaxCalcFm>([&closed](TTaxCalcFm &dialog) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            closed = !dialog.isVisible();
        });
        form->Action(QStringLiteral("dxBBTaxCalc"))->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(closed) << "Esc closes the calculator";
    }
};

// The recommended page, clicked into; a dialog opened and closed by Esc; then the menus' short-cuts.
TEST_F(OnAnXServer, TheShortCutsWorkOnTheRecommendedPageAfterADialogClosed)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1"))));
    auto *bar = form->findChild<QToolBar *>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->widgetForAction(form->Action(QStringLiteral("tbRecommend"))), Qt::LeftButton);
    QApplication::processEvents();
    auto *page = qobject_cast<TNavigateFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(page, nullptr);
    QWidget *view = page->WebBrowserEx->viewport();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() - 5));
    ASSERT_TRUE(keyboardIsWithTheMainWindow());

    for (int round = 0; round < 2; ++round) {
        openAndCloseADialog();
        ASSERT_TRUE(keyboardIsWithTheMainWindow()) << "round " << round << ": the X focus is on window " << inputFocus();
        EXPECT_EQ(QApplication::focusWidget(), page->WebBrowserEx) << "the page's browser has the focus again";
    }
    press(Qt::Key_O);
    press(Qt::Key_B);
    EXPECT_EQ(services.calls, (QStringList{QStringLiteral("OpenBook"), QStringLiteral("Backup")}));
}

// On every page of the navigation bar, the control in the middle of the page clicked into, after a
// dialog closed: Ctrl+B reaches the menu's command.
TEST_F(OnAnXServer, TheShortCutsWorkOnEveryPageOfTheNavigationBar)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1"))));
    const char16_t *const captions[] = {u"我的账务中心", u"存单列表", u"收支分类", u"人员机构设置", u"货币与汇率",
                                        u"日历日记", u"年度收支统计表", u"日常收支表", u"资金流量表",
                                        u"两段时间收支对比报表和图", u"月平均收支报表图", u"联网更新中心"};
    for (const char16_t *caption : captions) {
        const QString name = QString::fromUtf16(caption);
        TChildForm *page = openFromBar(name);
        ASSERT_NE(page, nullptr) << qPrintable(name);
        QWidget *middle = page->childAt(page->rect().center());
        QWidget *target = middle ? middle : page;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(page, page->rect().center()));
        openAndCloseADialog();
        ASSERT_TRUE(keyboardIsWithTheMainWindow()) << qPrintable(name) << ": the X focus is on window " << inputFocus();
        services.calls.clear();
        press(Qt::Key_B);
        EXPECT_EQ(services.calls, QStringList{QStringLiteral("Backup")})
            << qPrintable(name) << ", focus on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

// A dialog that opens over another and closes gives the keyboard to the one under it, which is still
// waiting: Esc there then closes it, and the main window has the keyboard again.
TEST_F(OnAnXServer, ADialogClosedOverAnotherGivesTheKeyboardToTheOneUnderIt)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1"))));
    bool underHadIt = false, closed = false;
    WizardBook::whenModal<TTaxCalcFm>([&](TTaxCalcFm &calculator) {
        QTimer::singleShot(0, [&] {
            auto *over = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(over, &calculator);
            ASSERT_TRUE(QTest::qWaitForWindowActive(over));
            QTest::keyClick(over, Qt::Key_Escape);
        });
        QDialog over(&calculator);
        over.setWindowTitle(QStringLiteral("over"));
        over.exec();
        underHadIt = QTest::qWaitFor([&calculator] {
            return inputFocus() == xcb_window_t(calculator.winId()) && calculator.isActiveWindow();
        });
        QTest::keyClick(&calculator, Qt::Key_Escape);
        closed = !calculator.isVisible();
    });
    form->Action(QStringLiteral("dxBBTaxCalc"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(underHadIt) << "the X focus is on window " << inputFocus();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(keyboardIsWithTheMainWindow()) << "the X focus is on window " << inputFocus();
}

} // namespace
