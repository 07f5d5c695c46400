// The export and import dialogs reached from the real main window: the tool bar's "精品推荐" page and
// its links "导出数据" and "导入数据", as the user clicks them.
#include "MainWindowTestSupport.h"

#include <QToolBar>

#include "controls/WebBrowserEx.h"
#include "entry/lists/PersonList.h"
#include "interchange/ExportDataUFM.h"
#include "interchange/ImportDataUFM.h"
#include "interchange/InOutServices.h"
#include "interchange/XmlDoc.h"
#include "shell/centre/NavigateForm.h"
#include "support/AnchorClick.h"

namespace {

// Runs its tests on the real main window with the clock fixed and the interchange services
// installed. A test clicks or triggers what the user would, answers the modal dialog through a
// step set beforehand, then checks the file or the grid that results and the page still in front.
class InOutFlow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // Fixed before the base fixture is set up, so that a date read while the window is being
        // built is already this day.
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
        MainWindowFixture::SetUp();
        InstallInOutServices(false);
    }
    void TearDown() override
    {
        // The services are reached through one global pointer. It is cleared first, in the reverse
        // order of SetUp, so that nothing of this test stays installed for the next.
        SetInterchangeServices(nullptr);
        MainWindowFixture::TearDown();
    }

    // "精品推荐" clicked on the tool bar; the page it shows.
    TNavigateFm *openRecommended()
    {
        auto *bar = form->findChild<QToolBar *>();
        // widgetForAction gives null for an action that is not on this bar. The null is handed on,
        // so that the caller's ASSERT_NE stops the test before the page is used.
        QWidget *button = bar ? bar->widgetForAction(form->Action(QStringLiteral("tbRecommend"))) : nullptr;
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        // Null as well when the click led to a page of another class.
        return qobject_cast<TNavigateFm *>(form->Ctrl().CurrentPage());
    }
    QStringList takeBoxes() { return books.ui.takeBoxTexts(); }
    static void typeName(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        // Ctrl+A selects the name already in the box, so the first key typed replaces it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
};

TEST_F(InOutFlow, TheRecommendedPagesLinkExportsTheSampleBookIntoTheFileTyped)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1"))));
    TNavigateFm *page = openRecommended();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPage(), 2);

    const QString file = books.root.file("flow.xml");
    bool opened = false;
    // Set before the link is clicked, because a modal dialog runs its own event loop and holds up
    // the code that opened it until it closes.
    WizardBook::whenModal<TExportDataFm>([&](TExportDataFm &dialog) {
        opened = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("数据导出"));
        typeName(dialog.edName, file);
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
    });
    ASSERT_TRUE(ClickAnchor(*page->WebBrowserEx, QStringLiteral("rjjs.htm$_ExportData")));
    QApplication::processEvents();
    EXPECT_TRUE(opened);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("导出成功")});
    const XmlDoc written = XmlDoc::Parse(TempRoot::readBytes(file));
    ASSERT_FALSE(written.IsNull()) << "the file is there";
    EXPECT_EQ(written.Root().Name(), QStringLiteral("INOUTDATA"));
    EXPECT_TRUE(written.Root().FirstChild("CATEGORYLIST"));
    EXPECT_EQ(form->Ctrl().CurrentPage(), page);
}

// The menus' short-cuts work while the recommended page's browser, clicked into, has the focus.
TEST_F(InOutFlow, MenuShortCutsWorkWhileTheRecommendedPageHasTheFocus)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1"))));
    TNavigateFm *page = openRecommended();
    ASSERT_NE(page, nullptr);
    QWidget *view = page->WebBrowserEx->viewport();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() - 5));
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The focus widget is looked up anew for each key, since the command run by the key before may
    // have moved the focus.
    const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
        QApplication::processEvents();
    };
    press(Qt::Key_O);
    press(Qt::Key_B);
    // The list must match in order and in length, so a short-cut that ran its command twice would
    // fail here too.
    EXPECT_EQ(services.calls, (QStringList{QStringLiteral("OpenBook"), QStringLiteral("Backup")}))
        << "focus on " << QApplication::focusWidget()->metaObject()->className();
    press(Qt::Key_K);
    ASSERT_NE(form->Ctrl().CurrentPage(), nullptr);
    // Compared by class name, which needs no header of that page.
    EXPECT_EQ(QString::fromLatin1(form->Ctrl().CurrentPage()->metaObject()->className()), QStringLiteral("TFinancialCalendarFm"));
}

TEST_F(InOutFlow, AnImportRefreshesThePageTheUserIsOn)
{
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    const QString file = books.root.file("persons.xml");
    TempRoot::writeBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><INOUTDATA VERSION=\"1.1\"><PERSONS>"
                               "<PERSON NAME=\"Wang\" TYPE=\"1\" ADDRESS=\"\" CONNECT=\"\"/></PERSONS></INOUTDATA>");
    form->Action(QStringLiteral("dxBBPerson"))->trigger();
    QApplication::processEvents();
    auto *persons = qobject_cast<TPersonListFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(persons, nullptr);
    // The name must be missing at first, or finding it after the import would prove nothing.
    EXPECT_FALSE(ListsBook::gridColumn(persons->DBGRID, 1).contains(QStringLiteral("Wang")));

    WizardBook::whenModal<TImportDataFm>([&](TImportDataFm &dialog) {
        typeName(dialog.edName, file);
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
    });
    // What the centre pages' "_ImportData" runs.
    InterchangeServices()->ImportData();
    QApplication::processEvents();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("导入成功")});
    EXPECT_EQ(form->Ctrl().CurrentPage(), persons);
    // The test does not refresh the page itself, so the import has to bring the new row into the
    // grid.
    EXPECT_TRUE(ListsBook::gridColumn(persons->DBGRID, 1).contains(QStringLiteral("Wang")));
}

} // namespace
