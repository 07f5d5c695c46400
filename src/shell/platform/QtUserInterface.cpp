#include "shell/platform/QtUserInterface.h"

#include <QMainWindow>
#include <QStatusBar>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "shell/PwdCheckFm.h"

namespace {

const char *const answerProperty = "answer";

QMessageBox::Icon iconOf(unsigned flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct ButtonSpec {
    const char16_t *text;
    QMessageBox::ButtonRole role;
    int answer;
};

QList<ButtonSpec> buttonsOf(unsigned flags)
{
    const ButtonSpec ok{u"确定", QMessageBox::AcceptRole, IDOK};
    const ButtonSpec cancel{u"取消", QMessageBox::RejectRole, IDCANCEL};
    const ButtonSpec yes{u"是(&Y)", QMessageBox::YesRole, IDYES};
    const ButtonSpec no{u"否(&N)", QMessageBox::NoRole, IDNO};
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    default: return {ok};
    }
}

// The start's splash stays on top of everything: it goes before any box is shown.
void closeSplashScreens()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowType() == Qt::SplashScreen && w->isVisible())
            w->hide();
}

} // namespace

QMessageBox *TQtUserInterface::CreateBox(const QString &text, const QString &caption, unsigned flags)
{
    auto *box = new QMessageBox(iconOf(flags), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    // Texts are shown as they stand (some come from servers and files) and can be copied.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QList<ButtonSpec> specs = buttonsOf(flags);
    QList<QPushButton *> buttons;
    for (const ButtonSpec &spec : specs) {
        QPushButton *b = box->addButton(QString::fromUtf16(spec.text), spec.role);
        b->setProperty(answerProperty, spec.answer);
        buttons << b;
    }
    const int defaultIndex = (flags & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    box->setDefaultButton(buttons[defaultIndex]);
    // Qt gives Esc to Cancel, to the only button of a box, or to No on a Yes/No question.
    return box;
}

int TQtUserInterface::messageBox(const QString &text, const QString &caption, unsigned flags)
{
    closeSplashScreens();
    std::unique_ptr<QMessageBox> box(CreateBox(text, caption, flags));
    box->exec();
    QAbstractButton *clicked = box->clickedButton();
    return clicked ? clicked->property(answerProperty).toInt() : IDCANCEL;
}

int TQtUserInterface::promptPassword(const QString &bookName, QString &password)
{
    closeSplashScreens();
    return InputBookPassword(password, bookName);
}

void TQtUserInterface::setBusy(bool busy)
{
    if (busy) {
        ++m_busyDepth;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busyDepth > 0) {
        --m_busyDepth;
        QApplication::restoreOverrideCursor();
    }
}

void TQtUserInterface::showWaiting(const QString &text)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<QMainWindow *>(top); window && window->statusBar()) {
            if (text.isEmpty())
                window->statusBar()->clearMessage();
            else
                window->statusBar()->showMessage(text);
        }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
