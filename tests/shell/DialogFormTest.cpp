/*
 * Checks what dialogs do with keys, with the page beneath them and with the look of their buttons.
 * The fixture's host offers a TestPage as the current page; when a dialog closes and that page's
 * stamp is behind the change count, a refresh request is posted to it. DeliverPosted lets the
 * request through, and the page's message list shows it. Glyphs and captions are set when a dialog
 * is shown, so tests read the buttons after show(), except where SetButtonGlyph is called
 * directly.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "controls/WizardCtrl.h"
#include "shell/OkCancelDialogFm.h"
#include "store/ChangeCount.h"
#include "ShellTestSupport.h"

namespace {

class DialogFormTest : public ::testing::Test
{
protected:
    FakePageHost host;
    TestPage page;

    void SetUp() override
    {
        // The count is set before the refresh, so the page takes stamp 1 and starts up to date.
        // Only a later IncChangeCount makes it stale.
        SetChangeCount(1);
        page.RefreshData();
        host.current = &page;
    }
    void TearDown() override { SetChangeCount(0); }

    // How many refresh requests the current page got once the dialog closed and the queue ran.
    int refreshesPosted()
    {
        // The page's message list isn't cleared between calls, so the result is a running total
        // over the whole test.
        DeliverPosted();
        return int(page.messages.count(CM_REFRESHDATA));
    }
};

// A dialog with two edits and a default button.
struct EditDialog {
    // The dialog is declared first because the widgets below take it as their parent. It also
    // deletes them, so the struct needs no destructor.
    TestDialog dialog;
    QLineEdit *first = new QLineEdit(&dialog);
    QLineEdit *second = new QLineEdit(&dialog);
    QPushButton *ok = new QPushButton(QStringLiteral("确定"), &dialog);

    EditDialog()
    {
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(ok);
        // In a QDialog, Return in an edit would normally press the default button; the key test
        // relies on that being suppressed.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    }
};

QIcon glyph(const char *name)
{
    return QIcon(ResourcePicture(QString::fromLatin1(name)));
}

bool sameIcon(const QIcon &a, const QIcon &b)
{
    // QIcon has no comparison, so both icons are rendered at 16 by 16 and their pixels are
    // compared.
    return a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

} // namespace

TEST_F(DialogFormTest, EnterMovesOnAndEscCloses)
{
    EditDialog d;
    // -1 is neither Accepted (1) nor Rejected (0), so it shows that the dialog has not finished
    // yet.
    int results = -1;
    QObject::connect(&d.dialog, &QDialog::finished, [&](int r) { results = r; });
    d.dialog.show();
    d.dialog.activateWindow();
    // Keyboard focus exists only in an active window; without this wait focusWidget() could be
    // null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog));
    d.first->setFocus();
    QTest::keyClick(d.first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.second);
    // Enter on the keypad is a key of its own, with its own modifier, and must move on just as
    // Return does.
    QTest::keyClick(d.second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), d.ok);
    EXPECT_TRUE(d.dialog.isVisible()); // the default button was not pressed
    EXPECT_EQ(results, -1);

    QTest::keyClick(d.ok, Qt::Key_Return); // a focused button presses itself
    EXPECT_EQ(results, int(QDialog::Accepted));

    // The same dialog is shown again, so the result changes from Accepted to Rejected by the
    // Escape key alone.
    d.dialog.show();
    d.second->setFocus();
    QTest::keyClick(d.second, Qt::Key_Escape);
    EXPECT_FALSE(d.dialog.isVisible());
    EXPECT_EQ(results, int(QDialog::Rejected));
}

TEST_F(DialogFormTest, AClosingDialogRefreshesAStaleCurrentPageOnce)
{
    TestDialog unchanged;
    unchanged.show();
    // The page's stamp and the count are both 1, so closing posts nothing.
    unchanged.reject();
    EXPECT_EQ(refreshesPosted(), 0);

    IncChangeCount();
    TestDialog changed;
    changed.show();
    changed.accept();
    changed.close(); // already closed: nothing more
    EXPECT_EQ(refreshesPosted(), 1);
    EXPECT_EQ(page.RefreshStamp, ChangeCount());

    page.IsReport = true;
    // The page is stale again, stamp 2 against count 3, but a report isn't refreshed by a closing
    // dialog and the total stays at 1.
    IncChangeCount();
    TestDialog overReport;
    overReport.show();
    overReport.close();
    EXPECT_EQ(refreshesPosted(), 1);
    TDialogForm::RefreshCurrentPage(); // reaches a report page too
    EXPECT_EQ(refreshesPosted(), 2);

    // Without a current page, both the direct call and a closing dialog must do nothing.
    host.current = nullptr;
    TDialogForm::RefreshCurrentPage();
    TestDialog noPage;
    noPage.show();
    noPage.close();
    EXPECT_EQ(refreshesPosted(), 2);
}

TEST_F(DialogFormTest, ButtonsGetTheirGlyphsByCaption)
{
    struct Case {
        const char16_t *caption;
        // With tag 0 the caption may be replaced; any other tag used here keeps it. For example,
        // "保存" gets IMG_OK either way, but becomes "确定" only with tag 0.
        int tag;
        const char *glyph; // nullptr: no glyph
        const char16_t *after;
    };
    // Captions must match as a whole: "确定(&O)" is left without a glyph, and "保存并退出" gets IMG_SAVE,
    // not the glyph of "保存".
    const Case cases[] = {
        {u"保存", 0, "IMG_OK", u"确定"},          {u"保存", 1, "IMG_OK", u"保存"},
        {u"确认", 0, "IMG_OK", u"确定"},          {u"取消(&C)", 0, "IMG_CANCEL", u"取消"},
        {u"取消(&C)", 2, "IMG_CANCEL", u"取消(&C)"}, {u"关闭", 0, "IMG_CANCEL", u"关闭"},
        {u"帮助(&H)", 0, "IMG_HELP", u"帮助"},    {u"保存并退出", 0, "IMG_SAVE", u"保存并退出"},
        {u"保存并新添", 0, "IMG_SAVENEW", u"保存并新添"}, {u"确定(&O)", 0, nullptr, u"确定(&O)"},
        {u"删除", 0, nullptr, u"删除"},
    };
    for (const Case &c : cases) {
        QPushButton button(QString::fromUtf16(c.caption));
        SetTag(&button, c.tag);
        TDialogForm::SetButtonGlyph(&button);
        EXPECT_EQ(button.text(), QString::fromUtf16(c.after)) << QString::fromUtf16(c.caption).toStdString();
        if (c.glyph)
            EXPECT_TRUE(sameIcon(button.icon(), glyph(c.glyph))) << c.glyph;
        else
            EXPECT_TRUE(button.icon().isNull());
    }
}

TEST_F(DialogFormTest, OnlyButtonsOnTheDialogOrDirectlyOnItsPanelsAreHandled)
{
    TestDialog dialog;
    auto *direct = new QPushButton(QStringLiteral("取消(&C)"), &dialog);
    auto *panel = new QFrame(&dialog);
    auto *onPanel = new QPushButton(QStringLiteral("帮助(&H)"), panel);
    // This frame puts its button two panels deep, which is beyond the reach of the preparation:
    // both caption and glyph stay as they were.
    auto *inner = new QFrame(panel);
    auto *twoDeep = new QPushButton(QStringLiteral("取消(&C)"), inner);
    auto *book = new QStackedWidget(&dialog);
    book->addWidget(new QWidget);
    book->addWidget(new QWidget);
    auto *wizard = new TWizardCtrl(&dialog);
    wizard->SetNoteBook(book);
    int wizardHelp = 0;
    // The wizard has its own help handler, yet the dialog's takes its place: the counter stays 0
    // and the topic is recorded instead.
    wizard->OnHelpClick = [&](TWizardCtrl *) { ++wizardHelp; };
    dialog.show();

    EXPECT_EQ(direct->text(), QStringLiteral("取消"));
    EXPECT_EQ(onPanel->text(), QStringLiteral("帮助"));
    EXPECT_EQ(twoDeep->text(), QStringLiteral("取消(&C)"));
    EXPECT_TRUE(twoDeep->icon().isNull());
    EXPECT_TRUE(sameIcon(wizard->CancelButton()->icon(), glyph("IMG_CANCEL")));
    EXPECT_TRUE(sameIcon(wizard->HelpButton()->icon(), glyph("IMG_HELP")));
    EXPECT_TRUE(wizard->BackButton()->icon().isNull());

    // The help buttons open the dialog's help topic.
    onPanel->click();
    wizard->HelpButton()->click();
    // One entry comes from the button on the panel and one from the wizard.
    EXPECT_EQ(host.helpTopics, QStringList({QStringLiteral("TestDialog"), QStringLiteral("TestDialog")}));
    EXPECT_EQ(wizardHelp, 0);
    EXPECT_EQ(dialog.GetImeName(), QStringLiteral("智能ABC"));
}

TEST_F(DialogFormTest, OkCancelDialogLocksItsButtonsAndEditsAndCancelCloses)
{
    TOkCancelDialogFm dialog;
    auto *edit = new QLineEdit(dialog.ClientArea);
    auto *spin = new QSpinBox(dialog.ClientArea);
    auto *check = new QCheckBox(QStringLiteral("备份"), dialog.ClientArea);
    dialog.show();
    EXPECT_EQ(dialog.Picture->size(), QSize(113, 225));
    EXPECT_FALSE(dialog.Picture->pixmap().isNull());
    EXPECT_TRUE(sameIcon(dialog.BtnOk->icon(), glyph("IMG_OK")));
    EXPECT_EQ(dialog.BtnHelp->text(), QStringLiteral("帮助"));

    // This locks the three buttons and the plain edits in the client area, and leaves other kinds
    // of control alone.
    dialog.SetControlsEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{dialog.BtnOk, dialog.BtnCancel, dialog.BtnHelp, edit})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(spin->isEnabled());
    // A spin box contains a QLineEdit of its own. A search through all descendants would find it
    // too, so the test makes sure it isn't locked.
    EXPECT_TRUE(spin->findChild<QLineEdit *>()->isEnabled());
    EXPECT_TRUE(check->isEnabled());
    dialog.SetControlsEnabled(true);
    EXPECT_TRUE(dialog.BtnOk->isEnabled());
    EXPECT_TRUE(edit->isEnabled());

    dialog.BtnCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}
