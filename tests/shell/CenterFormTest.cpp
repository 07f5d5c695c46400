// The centre page base: the section and quick-function flags in the settings ini, the quick buttons
// and their dialog, the layout rule of "开始使用", the account tree's clicks, the help menu and the
// first refresh.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "RecordingLinkTarget.h"
#include "RecordingOpener.h"
#include "ShellTestSupport.h"
#include "controls/ControlUtils.h"
#include "controls/HeaderPanel.h"
#include "controls/LBBmpButton.h"
#include "controls/fqScrollBox.h"
#include "shell/centre/CenterForm.h"
#include "shell/centre/CustomFuncUDG.h"
#include "support/BookFixture.h"

namespace {

// A centre with the base's two sections; its tree holds a kind with two accounts and an empty kind.
class TestCentre final : public TCenterFm
{
    Q_OBJECT
public:
    // CreateCentre is called from this constructor, not the base's, because virtual calls made
    // during the base's constructor would stop at TCenterFm's own versions. By now m_sections is
    // set, which InitSectionFlags reads.
    explicit TestCentre(int sections = 1) : m_sections(sections)
    {
        CreateCentre();
        resize(700, 500);
    }
    // The flags are saved while the object is still a TestCentre. Tests that read the ini
    // afterwards put the page in an inner block, so that this destructor has run before they look.
    ~TestCentre() override { SaveCentreFlags(); }
    void GetPageTitle(QString &title) override { title = QStringLiteral("测试中心"); }
    void InitSectionFlags() override
    {
        TCenterFm::InitSectionFlags();
        // The size matters here, not the values: with no stored key the page still ends up with
        // true in each place.
        SectionFlags.assign(size_t(m_sections), false);
    }
    void FillAccountTree() override
    {
        TCenterFm::FillAccountTree();
        // Whatever the base filled in is dropped, so the tests can rely on exactly two top-level
        // nodes: kind 1 at index 0 and kind 5 at index 1.
        TreeAcct->clear();
        QTreeWidgetItem *cash = AddKindNode(1);
        for (int id : {7, 8}) {
            // The parent passed to the constructor owns the item and puts it in the tree. The ids
            // 7 and 8 are stored as numbers and come back in the recorded calls when an account is
            // clicked.
            auto *child = new QTreeWidgetItem(cash);
            child->setData(ColId, Qt::DisplayRole, id);
            child->setText(ColAcctName, QStringLiteral("  账户%1").arg(id));
            child->setData(ColAcctType, Qt::DisplayRole, 1);
        }
        // A kind without accounts has nothing to expand, so a click on it takes another path than
        // a click on the first kind.
        AddKindNode(5);
    }

private:
    int m_sections;
};

// The book and the link target are members, so they outlive the pages created in the test bodies.
// That order is needed because a page still writes to the ini in its destructor.
class CenterFormTest : public ::testing::Test
{
protected:
    // The runner stays installed after a test body ends, and its lambda may hold a reference to a
    // local of that body, so it is removed after each test.
    void TearDown() override { SetCustomFuncRunner({}); }
    TLBIniFile &ini() { return books.settings.IniFile(); }
    // The default of -99 is none of the masks used here, so a missing key can't be mistaken for a
    // stored 0.
    int stored(const char *section) { return ini().ReadInteger(QLatin1String(section), QStringLiteral("TestCentre"), -99); }
    // The point is in viewport coordinates, which is where the clicks are sent. The item must be
    // visible: a child of a collapsed node has no rectangle to aim at.
    static QPoint centreOf(QTreeWidget &tree, QTreeWidgetItem *item) { return tree.visualItemRect(item).center(); }

    BookFixture books;
    RecordingLinkTarget target;
};

} // namespace

TEST_F(CenterFormTest, WithoutStoredKeysEverySectionAndAllFiveQuickFunctionsShow)
{
    {
        TestCentre page(3);
        EXPECT_EQ(page.SectionFlags, (std::vector<bool>{true, true, true}));
        EXPECT_EQ(page.FuncFlags, std::vector<bool>(5, true));
        EXPECT_EQ(page.QuickButtons().size(), 5);
        // The buttons stand at left 20, from top 10, 10 apart.
        int top = 10;
        for (TLBBmpButton *button : page.QuickButtons()) {
            EXPECT_EQ(button->pos(), QPoint(20, top));
            top += button->height() + 10;
        }
    }
    // Flag i is bit i of the mask: three sections give 1 + 2 + 4 = 7, and five functions give 1 +
    // 2 + 4 + 8 + 16 = 31.
    EXPECT_EQ(stored("CenterSettings"), 7);
    EXPECT_EQ(stored("CenterFuncCustom"), 31);
}

TEST_F(CenterFormTest, StoredMasksChooseTheSectionsAndQuickFunctions)
{
    // 5 is 1 + 4, so the first and third sections show and the second doesn't.
    ini().WriteInteger(QStringLiteral("CenterSettings"), QStringLiteral("TestCentre"), 5);
    // A stored 0 is a real choice of no buttons and must not be treated like a missing key, which
    // would give all five.
    ini().WriteInteger(QStringLiteral("CenterFuncCustom"), QStringLiteral("TestCentre"), 0);
    {
        TestCentre page(3);
        EXPECT_EQ(page.SectionFlags, (std::vector<bool>{true, false, true}));
        EXPECT_TRUE(page.QuickButtons().isEmpty());
        // The new flags reach the ini when the block ends: bits 2 and 4 make the 6 expected below.
        page.SectionFlags = {false, true, true};
    }
    EXPECT_EQ(stored("CenterSettings"), 6);
    EXPECT_EQ(stored("CenterFuncCustom"), 0);
    // This write has to come after the first page is gone, since that page's destructor would
    // overwrite it with 0.
    ini().WriteInteger(QStringLiteral("CenterFuncCustom"), QStringLiteral("TestCentre"), 18); // 2 and 16
    TestCentre page(3);
    ASSERT_EQ(page.QuickButtons().size(), 2);
    // A button's tag is the index of its function, not its place in the list: bit 1 (2) and bit 4
    // (16) give tags 1 and 4.
    EXPECT_EQ(Tag(page.QuickButtons()[0]), 1);
    EXPECT_EQ(Tag(page.QuickButtons()[1]), 4);
}

TEST_F(CenterFormTest, TheQuickButtonsRunTheirFunctions)
{
    TestCentre page;
    page.show();
    for (TLBBmpButton *button : page.QuickButtons())
        QTest::mouseClick(button, Qt::LeftButton);
    // The calls come in the order of the buttons. The first three open list pages without an id or
    // a sub-page; the last two are plain commands, recorded by their enum number.
    EXPECT_EQ(target.calls, (QStringList{QStringLiteral("ShowPage TCategoryListFm 0 0"), QStringLiteral("ShowPage TCurrListFm 0 0"),
                                         QStringLiteral("ShowPage TPersonListFm 0 0"),
                                         QStringLiteral("Run %1").arg(int(TLinkCommand::UpdateData)),
                                         QStringLiteral("Run %1").arg(int(TLinkCommand::SysSetting))}));
    target.calls.clear();
    QTest::mouseClick(page.btnNewAcct, Qt::LeftButton);
    page.miSavingAcct->trigger();
    EXPECT_EQ(target.calls, (QStringList{QStringLiteral("NewAccountGuide 1"), QStringLiteral("ShowPage TSavingAccountListFm 0 0")}));
}

TEST_F(CenterFormTest, TheCustomiseDialogTicksClearsAndKeepsOnCancel)
{
    // The user clicks the dialog's buttons; the runner answers what the dialog ended with.
    QStringList clicks;
    // The runner stands in for the modal loop: it shows the dialog, clicks the named buttons in
    // order and returns the result they left. The list is captured by reference, so each step
    // below only has to change it.
    SetCustomFuncRunner([&clicks](TCustomFuncDlg &dialog) {
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("定制快捷功能"));
        for (const QString &name : clicks)
            QTest::mouseClick(dialog.findChild<QPushButton *>(name), Qt::LeftButton);
        return dialog.result();
    });
    {
        TestCentre page;
        // The ticks are cleared and then Cancel is clicked, so the page must keep its five
        // buttons.
        clicks = {QStringLiteral("btnNone"), QStringLiteral("btnCancel")};
        page.miCustomFunc->trigger();
        EXPECT_EQ(page.QuickButtons().size(), 5);

        clicks = {QStringLiteral("btnNone"), QStringLiteral("btnOK")};
        page.miCustomFunc->trigger();
        EXPECT_TRUE(page.QuickButtons().isEmpty());
        EXPECT_EQ(page.FuncFlags, std::vector<bool>(5, false));

        clicks = {QStringLiteral("btnAll"), QStringLiteral("btnOK")};
        page.miCustomFunc->trigger();
        EXPECT_EQ(page.QuickButtons().size(), 5);
        // The page is left without functions so that its destructor stores 0, which the second
        // half of the test starts from.
        clicks = {QStringLiteral("btnNone"), QStringLiteral("btnOK")};
        page.miCustomFunc->trigger();
    }
    EXPECT_EQ(stored("CenterFuncCustom"), 0);

    // A tick by the mouse on one item.
    TestCentre page;
    // This page was built from the stored 0, so no item is ticked at first and one click leaves
    // exactly one function chosen.
    SetCustomFuncRunner([](TCustomFuncDlg &dialog) {
        dialog.show();
        QListWidget *list = dialog.ChkList;
        QListWidgetItem *item = list->item(2);
        const QRect rect = list->visualItemRect(item);
        // The click aims 8 pixels in from the left edge of the row, at the check box, and goes to
        // the viewport because item rectangles are in its coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 8, rect.center().y()));
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        return dialog.result();
    });
    page.CustomiseFunctions();
    ASSERT_EQ(page.QuickButtons().size(), 1);
    EXPECT_EQ(Tag(page.QuickButtons()[0]), 2);
}

TEST_F(CenterFormTest, StartSectionHeightFollowsItsButtons)
{
    // header 20, new-account panel 56, bottom panel 24: room for 100 pixels of buttons.
    EXPECT_EQ(TCenterFm::DescContentHeight(3, 20, 56, 24), 200);
    // The buttons take 32 pixels each. Three need 96 and fit in the 100, so the height stays 200;
    // four need 128, and the height grows to 128 + 24 + 20 + 56 + 20 = 248.
    EXPECT_EQ(TCenterFm::DescContentHeight(4, 20, 56, 24), 128 + 24 + 20 + 56 + 20);
    EXPECT_EQ(TCenterFm::DescContentHeight(0, 20, 56, 24), 200);
    TestCentre page;
    page.show();
    page.mpAccounts->hide();
    page.ArrangePanels();
    // With the account panel hidden, this panel takes the width of the view less 16, but at least
    // 200, plus 2.
    EXPECT_EQ(page.mpDesc->width(), qMax(200, page.ScrollBox->viewport()->width() - 16) + 2);
    page.mpAccounts->show();
    page.ArrangePanels();
    // Beside a visible account panel it falls back to the minimum, 200 + 2.
    EXPECT_EQ(page.mpDesc->width(), 202);
    EXPECT_EQ(page.mpAccounts->x(), 202 + 16);
    // The menu item rearranges the panels by itself; no call to ArrangePanels follows here.
    page.miCloseDesc->trigger();
    EXPECT_TRUE(page.mpDesc->isHidden());
    // A hidden panel counts as -8, which takes back its share of the gaps: the account panel moves
    // from 202 + 16 = 218 to -8 + 16 = 8.
    EXPECT_EQ(TCenterFm::GetPanelWidth(page.mpDesc), -8);
    EXPECT_EQ(page.mpAccounts->x(), 8);
}

TEST_F(CenterFormTest, TreeClicksToggleKindsMakeAccountsAndOpenRegisters)
{
    TestCentre page;
    page.show();
    // The tree is filled before the panels are arranged, since the height of the account panel
    // follows the rows that are visible.
    page.FillAccountTree();
    page.ArrangePanels();
    QTreeWidget &tree = *page.TreeAcct;
    QTreeWidgetItem *cash = tree.topLevelItem(0);
    QTreeWidgetItem *fixed = tree.topLevelItem(1);
    const int collapsedHeight = page.mpAccounts->height();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(tree, cash));
    EXPECT_TRUE(cash->isExpanded());
    // Expanding the kind shows its two accounts, so the panel grows by two rows. The height was
    // read while the kind was still collapsed.
    EXPECT_EQ(page.mpAccounts->height(), collapsedHeight + 2 * tree.visualItemRect(cash).height());
    // The second child carries id 8 and account type 1, which opens the cash register for account
    // 8.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(tree, cash->child(1)));
    EXPECT_EQ(target.calls, QStringList{QStringLiteral("ShowPage TCashRegisterFm 8 0")});
    target.calls.clear();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(tree, fixed));
    // A double click on a kind that has accounts asks for a new account of that kind, as a single
    // click does on the empty kind.
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(tree, cash));
    EXPECT_EQ(target.calls, (QStringList{QStringLiteral("NewAccount 5 1 1"), QStringLiteral("NewAccount 1 1 1")}));
    // Keys are swallowed.
    QTest::keyClick(&tree, Qt::Key_Down);
    page.miCollapse->trigger();
    EXPECT_FALSE(cash->isExpanded());
    page.miExpand->trigger();
    EXPECT_TRUE(cash->isExpanded());
}

TEST_F(CenterFormTest, TheHelpMenuShowsTopicsAndTheFeedbackPage)
{
    // The host and the opener are declared before the page, so they are still there when it is
    // destroyed.
    FakePageHost host;
    RecordingOpener opener;
    TestCentre page;
    QAction *topic = nullptr;
    QAction *feedback = nullptr;
    {
        // A centre with help items: a topic and the feedback page.
        topic = page.PopupHelp->addAction(QStringLiteral("如何使用账簿？"));
        // The status tip carries the topic file that is passed to the host.
        topic->setStatusTip(QStringLiteral("web\\z02.htm"));
        feedback = page.PopupHelp->addAction(QStringLiteral("如何反馈使用意见给岚澄？"));
        // The tag 100 marks the feedback item. It goes to the document opener, so the host must
        // record only the other topic.
        SetTag(feedback, 100);
    }
    // Both actions were added after the page was built and are triggered without opening the menu;
    // they must work all the same.
    topic->trigger();
    feedback->trigger();
    EXPECT_EQ(host.helpTopics, QStringList{QStringLiteral("web\\z02.htm")});
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened[0].toLocalFile().endsWith(QStringLiteral("Help/advice.htm")));
}

TEST_F(CenterFormTest, OnlyTheFirstRefreshScrollsToTheTop)
{
    TestCentre page;
    page.resize(400, 200);
    page.show();
    page.RefreshData();
    EXPECT_EQ(page.lblName->text(), QStringLiteral("测试中心"));
    // The content is made taller than the view to give the scroll bar a range; without one, the
    // value 100 would be cut back to 0.
    page.ScrollContent->setMinimumHeight(1200);
    page.ScrollContent->resize(page.ScrollContent->width(), 1200);
    QScrollBar *bar = page.ScrollBox->verticalScrollBar();
    bar->setValue(100);
    page.RefreshData();
    EXPECT_EQ(bar->value(), 100);

    // The counterpart: the same scroll position, but set before the page has had any refresh, so
    // the refresh takes it back to 0.
    TestCentre fresh;
    fresh.resize(400, 200);
    fresh.show();
    fresh.ScrollContent->setMinimumHeight(1200);
    fresh.ScrollContent->resize(fresh.ScrollContent->width(), 1200);
    fresh.ScrollBox->verticalScrollBar()->setValue(100);
    fresh.RefreshData();
    EXPECT_EQ(fresh.ScrollBox->verticalScrollBar()->value(), 0);
}

TEST_F(CenterFormTest, TheWheelScrollsEightPixelsANotchAndTheBackgroundKeepsToTheCorner)
{
    TestCentre page;
    page.resize(800, 400);
    page.show();
    page.ScrollContent->setMinimumHeight(1200);
    page.ScrollContent->resize(page.ScrollContent->width(), 1200);
    // Pending resize and layout events are handled first, so that the view and the picture have
    // their final places before they are measured.
    QApplication::processEvents();
    QWidget *viewport = page.ScrollBox->viewport();
    // A notch is 120 units of angle, so -240 means two notches down, and 2 * 8 = 16 pixels. The
    // pixel delta is left empty, so only the angle counts.
    QWheelEvent down(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -240), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    EXPECT_EQ(page.ScrollBox->verticalScrollBar()->value(), 16);
    // Moving the rectangle up by the 16 scrolled pixels turns its place in the content into its
    // place in the view.
    const QRect picture = page.ImgBK->geometry().translated(0, -16);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. The picture keeps 60
    // pixels from the right and bottom edges, even after scrolling.
    EXPECT_EQ(picture.right() + 1 + 60, viewport->width());
    EXPECT_EQ(picture.bottom() + 1 + 60, viewport->height());
}

#include "CenterFormTest.moc"
