/*
 * Prepares a dialog's controls once, steers Enter and Esc, and has the current page refreshed when
 * the dialog closes. The preparation waits for the Polish event, because a virtual call from the
 * base constructor would not reach a derived dialog's overrides and its controls would not exist
 * yet. It colours first, then sets glyphs, then connects help, and the last two share one search
 * for buttons. Closing runs through done, which calls FormClose while the dialog is still visible.
 * The refresh is posted, not called, so the page reloads after the closing code has returned.
 */
#include "shell/DialogFormUnt.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "controls/ControlUtils.h"
#include "controls/FrameController.h"
#include "controls/WizardCtrl.h"
#include "shell/ChildFormUnt.h"
#include "shell/PageHost.h"
#include "store/platform/WindowMessage.h"
#include "store/ChangeCount.h"

namespace {

// A panel of the dialog: a plain frame or a plain widget holding other controls.
bool isPanel(const QWidget *w)
{
    // The meta-objects are compared for identity because qobject_cast would accept subclasses too:
    // a QLabel is also a QFrame, and it must not be searched as a panel.
    return w->metaObject() == &QFrame::staticMetaObject || w->metaObject() == &QWidget::staticMetaObject;
}

QList<QWidget *> directWidgets(const QWidget *parent)
{
    return parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
}

// Does nothing without a host or a current page. A page stamped 7 while ChangeCount() is 9 gets
// the message; one stamped 9 gets none. skipReports is true when a dialog closes and false for an
// explicit RefreshCurrentPage.
void postRefresh(bool skipReports)
{
    IPageHost *host = PageHost();
    TChildForm *page = host ? host->CurrentPage() : nullptr;
    if (page && page->RefreshStamp != ChangeCount() && !(skipReports && page->IsReport))
        PostMessage(page, CM_REFRESHDATA);
}

} // namespace

TDialogForm::TDialogForm(QWidget *parent)
    : QDialog(parent), FrameCtrl(new TFrameController(this))
{
    // setWindowFlags replaces the whole set, so Qt::Dialog has to be named again or the window
    // would lose its dialog type.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(ProgramFont());
}

void TDialogForm::ApplyColorScheme()
{
}

// Help and cancel captions are matched by content, so "取消(&C)" is recognised and shortened to
// "取消". The save and OK captions must match exactly, which lets "保存并退出" pass the second test and
// reach its own glyph further down. A caption that matches nothing leaves the button untouched.
void TDialogForm::SetButtonGlyph(QPushButton *button)
{
    const QString caption = button->text();
    // A nonzero tag protects the caption only; the icon is still replaced.
    const bool keepCaption = Tag(button) != 0;
    QString glyph;
    QString newCaption;
    if (caption.contains(QStringLiteral("帮助"))) {
        glyph = QStringLiteral("IMG_HELP");
        newCaption = QStringLiteral("帮助");
    } else if (caption == QStringLiteral("确认") || caption == QStringLiteral("保存") || caption == QStringLiteral("确定")) {
        glyph = QStringLiteral("IMG_OK");
        newCaption = QStringLiteral("确定");
    } else if (caption.contains(QStringLiteral("取消")) || caption == QStringLiteral("关闭")) {
        glyph = QStringLiteral("IMG_CANCEL");
        // "关闭" shares the cancel glyph but leaves newCaption empty, so the button keeps its own
        // text.
        if (caption.contains(QStringLiteral("取消")))
            newCaption = QStringLiteral("取消");
    } else if (caption == QStringLiteral("保存并退出")) {
        glyph = QStringLiteral("IMG_SAVE");
    } else if (caption == QStringLiteral("保存并新添")) {
        glyph = QStringLiteral("IMG_SAVENEW");
    } else {
        return;
    }
    button->setIcon(QIcon(ResourcePicture(glyph)));
    if (!keepCaption && !newCaption.isEmpty())
        button->setText(newCaption);
}

// Looks one level into a panel and no deeper: a button on a panel inside another panel is not
// found. The buttons come in child order, with those of a wizard bar or panel at that child's
// place.
QList<QPushButton *> TDialogForm::HandledButtons() const
{
    QList<QPushButton *> buttons;
    for (QWidget *w : directWidgets(this)) {
        if (auto *button = qobject_cast<QPushButton *>(w)) {
            buttons << button;
        } else if (auto *wizard = qobject_cast<TWizardCtrl *>(w)) {
            buttons << wizard->CancelButton() << wizard->HelpButton() << wizard->NextButton();
        } else if (isPanel(w)) {
            for (QWidget *inner : directWidgets(w))
                if (auto *button = qobject_cast<QPushButton *>(inner))
                    buttons << button;
        }
    }
    return buttons;
}

void TDialogForm::SetButtonGlyphs()
{
    for (QPushButton *button : HandledButtons())
        SetButtonGlyph(button);
}

void TDialogForm::RefreshCurrentPage()
{
    postRefresh(false);
}

QString TDialogForm::GetImeName() const
{
    IPageHost *host = PageHost();
    return host ? host->ImeName() : QString();
}

void TDialogForm::ShowFormHelp()
{
    // metaObject() is virtual, so the topic belongs to the derived dialog. A derived class without
    // Q_OBJECT would report its base's name instead.
    if (IPageHost *host = PageHost())
        host->ShowHelp(QString::fromLatin1(metaObject()->className()));
}

bool TDialogForm::event(QEvent *event)
{
    // Polish can arrive more than once, and a second pass would connect the help buttons again,
    // opening the help twice per click. The flag is set before the pass so that an event sent
    // during it cannot start another.
    if (event->type() == QEvent::Polish && !m_prepared) {
        m_prepared = true;
        PrepareControls();
    }
    return QDialog::event(event);
}

// The creation pass, once the dialog's own constructor has built its controls.
void TDialogForm::PrepareControls()
{
    ApplyColorScheme();
    SetButtonGlyphs();
    // Only direct children are visited here, so check boxes and radio buttons on a panel keep
    // their background setting.
    for (QWidget *w : directWidgets(this)) {
        if (auto *wizard = qobject_cast<TWizardCtrl *>(w))
            wizard->OnHelpClick = [this](TWizardCtrl *) { ShowFormHelp(); };
        else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            w->setAutoFillBackground(false);
    }
    // A help button inside a wizard bar is skipped because OnHelpClick already serves it. The test
    // still works after the glyph step, since a help button's caption contains "帮助" before and
    // after it.
    for (QPushButton *button : HandledButtons())
        if (button->text().contains(QStringLiteral("帮助")) && !qobject_cast<TWizardCtrl *>(button->parentWidget()))
            connect(button, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
}

// Enter moves on (a focused button still presses itself); Esc closes. The dialog never presses its
// default button on Enter.
void TDialogForm::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad's Enter carries KeypadModifier, which is masked out so that it moves the focus
    // like Return. With Shift, Ctrl or Alt held, the key goes to QDialog instead.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        focusNextChild();
    } else if (key == Qt::Key_Escape) {
        reject();
    } else {
        QDialog::keyPressEvent(event);
    }
}

void TDialogForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the first showing only, so a dialog that is hidden and shown again stays where
    // the user moved it.
    if (!m_centred) {
        m_centred = true;
        CenterOnScreen(this);
    }
}

void TDialogForm::done(int result)
{
    // Must come before QDialog::done, which hides the dialog. The test also keeps FormClose from
    // running for a dialog that was never shown, or again when done is called after hiding.
    if (isVisible())
        FormClose();
    QDialog::done(result);
}

void TDialogForm::FormClose()
{
    postRefresh(true);
}
