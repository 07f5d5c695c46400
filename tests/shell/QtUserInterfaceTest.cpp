/*
 * Drives the Qt user interface through real modal dialogs and checks what the user would see and
 * what the caller gets back. A modal call blocks, so a test first hands WhenModal a callback, then
 * makes the call; the callback inspects the open dialog, copies what it needs into locals and
 * closes it, and the remaining checks run once the call has returned. The fixture installs one
 * TQtUserInterface globally, which is how free functions such as ShowErrorMsg reach it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "shell/PwdCheckFm.h"
#include "shell/SplashForm.h"
#include "shell/platform/QtUserInterface.h"
#include "store/DBConnect.h"
#include "store/MessageBox.h"
#include "ShellTestSupport.h"

namespace {

// The Qt user interface, installed for the test's life.
class QtUserInterfaceTest : public ::testing::Test
{
protected:
    // Must outlive its installation: SetUserInterface gets a plain pointer to it, and TearDown
    // clears that pointer before the fixture and this member are destroyed, even after a fatal
    // assertion.
    TQtUserInterface ui;
    void SetUp() override { SetUserInterface(&ui); }
    void TearDown() override { SetUserInterface(nullptr); }
};

// Compares the whole text, mnemonic included, so Yes is found as "是(&Y)" and not as "是". Returns
// nullptr when no button matches; the box keeps ownership of the result.
QPushButton *buttonCaptioned(QMessageBox *box, const QString &caption)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == caption)
            return qobject_cast<QPushButton *>(b);
    return nullptr;
}

} // namespace

TEST_F(QtUserInterfaceTest, TheErrorBoxShowsTheNumberAndTheMessage)
{
    QString text, caption;
    // Starts at a value the test does not expect, so the Critical check below cannot pass unless
    // the callback really ran.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // A fatal assertion in a lambda returns from the lambda only; the test body carries on
        // after the modal call.
        ASSERT_NE(box, nullptr);
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        // Ends the modal loop, without which ShowErrorMsg would not return. The box is read before
        // this click, while it is certain to exist.
        box->defaultButton()->click();
    });
    // The code goes in as "E_01309" and is shown as "01309": the "E_" prefix is dropped. Checking
    // only the start and the end of the text leaves the separator between number and message free.
    EXPECT_EQ(ShowErrorMsg(QStringLiteral("打开账簿失败！"), QStringLiteral("E_01309")), int(IDOK));
    EXPECT_TRUE(text.startsWith(QStringLiteral("错误编号：01309")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("打开账簿失败！")));
    EXPECT_EQ(caption, ProductCaption.toString());
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST_F(QtUserInterfaceTest, FlagsChooseButtonsIconAndDefaultAndTheClickIsTheAnswer)
{
    // One row gives the flags, the look they must produce, and one way of answering with the
    // expected result. Captions are compared with the mnemonic marker in place.
    struct Case {
        unsigned flags;
        QStringList captions;
        QMessageBox::Icon icon;
        const char16_t *defaultCaption;
        const char16_t *click; // nullptr: Esc
        int answer;
    };
    // The Esc rows pin down what dismissing a box means: IDOK when OK is the sole button, IDCANCEL
    // with OK and Cancel, IDNO with Yes and No. In the fourth row MB_DEFBUTTON2 moves the default
    // from Yes to No.
    const Case cases[] = {
        {MB_OK | MB_ICONWARNING, {"确定"}, QMessageBox::Warning, u"确定", nullptr, IDOK},
        {MB_OKCANCEL | MB_ICONINFORMATION, {"确定", "取消"}, QMessageBox::Information, u"确定", nullptr, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {"是(&Y)", "否(&N)"}, QMessageBox::Question, u"是(&Y)", u"是(&Y)", IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {"是(&Y)", "否(&N)"}, QMessageBox::Question, u"否(&N)", nullptr,
         IDNO},
        {MB_YESNOCANCEL, {"是(&Y)", "否(&N)", "取消"}, QMessageBox::NoIcon, u"是(&Y)", u"否(&N)", IDNO},
    };
    for (const Case &c : cases) {
        // This box is only inspected and is owned here; messageBox below is called with the same
        // flags and shows a box of its own to be answered.
        std::unique_ptr<QMessageBox> box(TQtUserInterface::CreateBox(QStringLiteral("文字"), QStringLiteral("标题"), c.flags));
        QStringList captions;
        for (QAbstractButton *b : box->buttons())
            captions << b->text();
        // Both lists are sorted because the order of the buttons is not what is being checked,
        // only which ones exist.
        captions.sort();
        QStringList expected = c.captions;
        expected.sort();
        EXPECT_EQ(captions, expected) << c.flags;
        EXPECT_EQ(box->icon(), c.icon) << c.flags;
        EXPECT_EQ(box->defaultButton()->text(), QString::fromUtf16(c.defaultCaption)) << c.flags;

        // Capturing the row by reference is sound because messageBox blocks within this same
        // iteration.
        WhenModal([&](QWidget *w) {
            auto *shown = qobject_cast<QMessageBox *>(w);
            if (c.click)
                buttonCaptioned(shown, QString::fromUtf16(c.click))->click();
            else
                QTest::keyClick(shown, Qt::Key_Escape);
        });
        EXPECT_EQ(ui.messageBox(QStringLiteral("文字"), QStringLiteral("标题"), c.flags), c.answer) << c.flags;
    }
}

// Qt keeps override cursors on one application-wide stack, so setBusy has to pair its own pushes
// and pops and leave other entries alone.
TEST_F(QtUserInterfaceTest, TheWaitCursorNestsAndNeverUnderflows)
{
    ui.setBusy(true);
    ui.setBusy(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Two calls with true need two with false: after this first one the wait cursor must still be
    // there.
    ui.setBusy(false);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    ui.setBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QApplication::setOverrideCursor(Qt::CrossCursor); // someone else's cursor stays
    // An unpaired call: the nesting is already back to zero, so nothing may be popped, or the
    // cross cursor would vanish.
    ui.setBusy(false);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Removes the cursor this test pushed itself, so that later tests in the process start with an
    // empty stack.
    QApplication::restoreOverrideCursor();
}

// Runs the prompt twice on one password variable: first confirmed, where the typed text replaces
// "old" and the result is 1, then cancelled, where the result is 2 and the variable is emptied.
TEST_F(QtUserInterfaceTest, ThePasswordPromptConfirmsWithEnterAndCancelsWithEsc)
{
    QString book;
    QWidget *focus = nullptr;
    bool bookReadOnly = false, bookSkipped = false;
    int maxLength = 0;
    WhenModal([&](QWidget *w) {
        auto *form = qobject_cast<TpwdCheckFm *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("密码输入"));
        EXPECT_EQ(form->size(), QSize(354, 176));
        book = form->BookEdit()->text();
        bookReadOnly = form->BookEdit()->isReadOnly();
        // With NoFocus the Tab key passes over the book name, which the two Tab presses below
        // depend on.
        bookSkipped = form->BookEdit()->focusPolicy() == Qt::NoFocus;
        maxLength = form->PasswordEdit()->maxLength();
        focus = QApplication::focusWidget();
        EXPECT_EQ(focus, form->PasswordEdit());
        // Sixteen characters are typed into a field that takes 12, so "9XYZ" is cut off and "Ab
        // c12345678" remains, with the blank and the capital A unchanged.
        QTest::keyClicks(form->PasswordEdit(), QStringLiteral("Ab c123456789XYZ"));
        QTest::keyClick(form->PasswordEdit(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // now on Cancel
        EXPECT_EQ(QApplication::focusWidget(), form->CancelButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Enter still confirms
    });
    QString password = QStringLiteral("old");
    EXPECT_EQ(ui.promptPassword(QStringLiteral("我的家"), password), 1);
    EXPECT_EQ(password, QStringLiteral("Ab c12345678")); // at most 12 characters, blanks and case kept
    EXPECT_EQ(book, QStringLiteral("我的家"));
    EXPECT_TRUE(bookReadOnly);
    EXPECT_TRUE(bookSkipped);
    EXPECT_EQ(maxLength, 12);

    // Something is typed before Esc so that the empty result proves the input was discarded; the
    // variable still holds the first password when the prompt opens.
    WhenModal([](QWidget *w) {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(ui.promptPassword(QStringLiteral("我的家"), password), 2);
    EXPECT_TRUE(password.isEmpty());
}

// Builds the form directly and so needs no installed user interface.
TEST(PwdCheckFmTest, ThePasswordShowsAsStars)
{
    TpwdCheckFm form(QStringLiteral("例子账簿"));
    form.show();
    QLineEdit *edit = form.PasswordEdit();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The mask character comes from the style, not from the line edit; the edit is passed along
    // because a style may answer differently for different widgets.
    EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), int('*'));
    EXPECT_FALSE(form.BookEdit()->hasFrame());
}

TEST_F(QtUserInterfaceTest, TheSplashGoesBeforeABoxIsShown)
{
    TSplashForm splash;
    splash.show();
    // Starts true so that the final check holds only if the callback saw the splash hidden while
    // the box was open.
    bool splashShownWithTheBox = true;
    WhenModal([&](QWidget *w) {
        splashShownWithTheBox = splash.isVisible();
        qobject_cast<QMessageBox *>(w)->defaultButton()->click();
    });
    ShowErrorMsg(QStringLiteral("不能打开账簿：文件损坏或者格式不对！"), QStringLiteral("E_01311"));
    EXPECT_FALSE(splashShownWithTheBox);
}

// The note that the program waits for another program stands in the window's own status bar (no
// second bar is added below the window) and goes as soon as a box is shown.
TEST_F(QtUserInterfaceTest, TheWaitingNoteStandsInTheOwnStatusBarAndGoesWithABox)
{
    // Builds the layout showWaiting works with: a central widget whose bottom row is a plain
    // QWidget named "RzStatusBar" with a horizontal layout. The note is then expected inside that
    // row.
    QMainWindow window;
    auto *client = new QWidget(&window);
    auto *column = new QVBoxLayout(client);
    auto *bar = new QWidget(client);
    bar->setObjectName(QStringLiteral("RzStatusBar"));
    new QHBoxLayout(bar);
    column->addStretch();
    column->addWidget(bar);
    window.setCentralWidget(client);
    window.show();
    const QString waiting = QString::fromUtf16(TDBConnect::WaitingForBook);
    ui.showWaiting(waiting);
    QLabel *note = bar->findChild<QLabel *>(QStringLiteral("WaitingNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), waiting);
    bool noteWithTheBox = true;
    WhenModal([&](QWidget *w) {
        noteWithTheBox = note->isVisible();
        qobject_cast<QMessageBox *>(w)->defaultButton()->click();
    });
    ShowMsgBox(QString::fromUtf16(TDBConnect::BookInUse));
    EXPECT_FALSE(noteWithTheBox);
    // The label is still used after the box has closed, so the note must be hidden and not
    // deleted.
    EXPECT_FALSE(note->isVisible());
    // A wait that ends takes it away as well; the window never got a status bar of Qt's.
    ui.showWaiting(waiting);
    ui.showWaiting(QString());
    EXPECT_FALSE(note->isVisible());
    // Searches the children instead of calling window.statusBar(), which would create a status bar
    // on the spot.
    EXPECT_EQ(window.findChild<QStatusBar *>(), nullptr);
}

TEST_F(QtUserInterfaceTest, ACopyBoxCopiesItsAddressAndStaysOpenAndEveryBoxFitsItsCaption)
{
    const QString address = QStringLiteral("https://www.fernquill.example/tallybook/");
    // Empties the clipboard first, so that an address left from elsewhere cannot satisfy the
    // check.
    QGuiApplication::clipboard()->clear();
    bool openAfterCopy = false;
    QString copied, defaultCaption;
    WhenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        QPushButton *copy = buttonCaptioned(box, QStringLiteral("复制"));
        ASSERT_NE(copy, nullptr);
        QTest::mouseClick(copy, Qt::LeftButton);
        copied = QGuiApplication::clipboard()->text();
        openAfterCopy = box->isVisible();
        // The extra button must not take over as default: Enter still means OK.
        defaultCaption = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(ui.messageBox(QStringLiteral("请把下面的下载地址复制到浏览器中打开：\r\n") + address, QStringLiteral("智能升级程序"),
                            MB_OK | MB_ICONINFORMATION | MB_COPYBUTTON),
              int(IDOK));
    // Just the address after the line break is copied, not the sentence in front of it.
    EXPECT_EQ(copied, address);
    EXPECT_TRUE(openAfterCopy) << "the copy leaves the box open";
    EXPECT_EQ(defaultCaption, QStringLiteral("确定"));

    // A short text under a long caption: the box is as wide as the caption beside a title bar's
    // icon and three buttons (32 pixels each at the least).
    for (const QString &caption : {QStringLiteral("智能升级程序"), ProductCaption.toString()}) {
        std::unique_ptr<QMessageBox> shortBox(TQtUserInterface::CreateBox(QStringLiteral("好"), caption, MB_OK | MB_ICONINFORMATION));
        // The width is measured after showing, once the box has been laid out.
        shortBox->show();
        const int captionWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption);
        // 4 * 32 = 128 pixels are added to the caption's width: one icon and three buttons.
        EXPECT_GE(shortBox->width(), captionWidth + 4 * 32) << caption.toStdString();
        EXPECT_TRUE(buttonCaptioned(shortBox.get(), QStringLiteral("复制")) == nullptr);
    }
}

