#include "shell/platform/QtUserInterface.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMainWindow>

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPushButton>
#include <memory>

#include "shell/PwdCheckFm.h"

namespace {

const char *const answerProperty = "answer";
// What a title bar takes beside its caption: the window's icon, three buttons and the margins.
constexpr int CaptionAllowance = 160;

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

// A button that copies a text and keeps the box open (a box closes on any of its buttons otherwise).
void addCopyButton(QMessageBox *box, const QString &copied)
{
    QPushButton *copy = box->addButton(QStringLiteral("复制"), QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("CopyButton"));
    QObject::disconnect(copy, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(copy, &QAbstractButton::clicked, box, [copied] { QGuiApplication::clipboard()->setText(copied); });
}

// The box is at least as wide as its caption beside the title bar's icon and buttons, so that no
// window manager shortens the caption.
void fitCaption(QMessageBox *box, const QString &caption)
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    const int width = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption) + CaptionAllowance;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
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
    if (flags & MB_COPYBUTTON) {
        addCopyButton(box, text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).last().trimmed());
        if (buttons.size() == 1)
            box->setEscapeButton(buttons.first()); // Esc (and the frame's close) stays the box's only answer
    }
    fitCaption(box, caption);
    // Qt gives Esc to Cancel, to the only button of a box, or to No on a Yes/No question.
    return box;
}

int TQtUserInterface::messageBox(const QString &text, const QString &caption, unsigned flags)
{
    closeSplashScreens();
    // Whatever the box says, the wait is over.
    showWaiting(QString());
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

QLabel *TQtUserInterface::WaitingNote()
{
    if (m_waitingNote)
        return m_waitingNote;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<QMainWindow *>(top);
        // The main window's own status bar; QMainWindow::statusBar() would add a second, empty one.
        auto *bar = window ? window->findChild<QWidget *>(QStringLiteral("RzStatusBar")) : nullptr;
        auto *row = bar ? qobject_cast<QBoxLayout *>(bar->layout()) : nullptr;
        if (!row)
            continue;
        m_waitingNote = new QLabel(bar);
        m_waitingNote->setObjectName(QStringLiteral("WaitingNote"));
        m_waitingNote->hide();
        row->addWidget(m_waitingNote);
        return m_waitingNote;
    }
    return nullptr;
}

void TQtUserInterface::showWaiting(const QString &text)
{
    if (text.isEmpty()) {
        if (m_waitingNote)
            m_waitingNote->hide();
        return;
    }
    QLabel *note = WaitingNote();
    if (!note)
        return;
    note->setText(text);
    note->show();
    // Painted at once: the wait runs inside a statement of the book's connection, where no event may
    // be handled (a handler could use the connection).
    note->parentWidget()->layout()->activate();
    note->repaint();
}
