/*
 * Lays out four wizard buttons and turns their clicks into page moves on a bound stacked widget. A
 * click on Back or Next asks the dialog's handler, then goes through ChangePage, which moves the
 * page, recomputes the buttons and reports the change. The Next button doubles as Finish:
 * m_finished decides which of the two a click means and is kept in step with the caption. Without
 * a notebook the bar rests in the Finish state and the clicks go straight to the handlers.
 */
#include "controls/WizardCtrl.h"

#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

#include "controls/ControlUtils.h"

namespace {

constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clBtnHighlight = clSystemColor | 20;

// The buttons' own colour, their focus (highlight) and hot-track frame colours.
const QString buttonStyle = QStringLiteral(
    "QPushButton { background-color: #F4F4F0; border: 1px solid #A0A0A0; padding: 0px; }"
    "QPushButton:hover { border: 1px solid #FFC73C; }"
    "QPushButton:focus { border: 1px solid #6A8DF4; }"
    "QPushButton:disabled { color: #A0A0A0; }");

} // namespace

TWizardCtrl::TWizardCtrl(QWidget *parent)
    : QWidget(parent)
{
    setFont(ProgramFont());
    setFixedHeight(BarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Created in their tab order: Back, Next, Cancel, Help.
    m_back = makeButton();
    m_next = makeButton();
    m_cancel = makeButton();
    m_help = makeButton();
    m_back->setObjectName(QStringLiteral("BackButton"));
    m_next->setObjectName(QStringLiteral("NextButton"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_help->setObjectName(QStringLiteral("HelpButton"));
    // A click on 取消 leaves the focus where it is: the field being typed in is not left, and so not
    // checked, for a wizard the user gives up.
    m_cancel->setFocusPolicy(Qt::TabFocus);
    setTabOrder(m_back, m_next);
    setTabOrder(m_next, m_cancel);
    setTabOrder(m_cancel, m_help);
    m_back->setText(m_captionOfBack);
    m_cancel->setText(m_captionOfCancel);
    m_help->setText(m_captionOfHelp);
    connect(m_back, &QPushButton::clicked, this, [this] { BackClick(); });
    connect(m_next, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { if (OnCancelClick) OnCancelClick(this); });
    connect(m_help, &QPushButton::clicked, this, [this] { if (OnHelpClick) OnHelpClick(this); });
    // Also gives the Next button its first caption, which is why none is set with the others
    // above.
    SetFinishState();
    ArrangeButtons();
}

QPushButton *TWizardCtrl::makeButton()
{
    auto *button = new QPushButton(this);
    button->setFixedSize(ButtonWidth, ButtonHeight);
    button->setStyleSheet(buttonStyle);
    return button;
}

void TWizardCtrl::SetBorderWidth(int width)
{
    m_borderWidth = width;
    ArrangeButtons();
    update();
}

void TWizardCtrl::SetCaptionOfBack(const QString &text)
{
    m_captionOfBack = text;
    m_back->setText(text);
}

void TWizardCtrl::SetCaptionOfCancel(const QString &text)
{
    m_captionOfCancel = text;
    m_cancel->setText(text);
}

void TWizardCtrl::SetCaptionOfHelp(const QString &text)
{
    m_captionOfHelp = text;
    m_help->setText(text);
}

void TWizardCtrl::SetCaptionOfNext(const QString &text)
{
    m_captionOfNext = text;
    // While the button shows Finish the new text is just stored; SetButtons puts it up when a page
    // with a successor is reached.
    if (!m_finished)
        m_next->setText(text);
}

void TWizardCtrl::SetCaptionOfFinish(const QString &text)
{
    m_captionOfFinish = text;
    if (m_finished)
        m_next->setText(text);
}

void TWizardCtrl::SetFinished(bool value)
{
    if (!value || !m_noteBook)
        return;
    // Lets a dialog end early on a middle page. The state lasts until the next page change, when
    // SetButtons works it out again from the page position.
    m_next->setText(m_captionOfFinish);
    m_finished = true;
}

void TWizardCtrl::SetHelpLeftAlign(bool value)
{
    m_helpLeftAlign = value;
    ArrangeButtons();
}

void TWizardCtrl::SetHelpVisible(bool value)
{
    m_helpVisible = value;
    m_help->setVisible(value);
}

void TWizardCtrl::SetNoteBook(QStackedWidget *noteBook)
{
    // Drop the old notebook's connection first, or its later destruction would reset a bar already
    // bound to another one.
    disconnect(m_noteBookGone);
    m_noteBook = noteBook;
    if (!noteBook) {
        NoteBookGone();
        return;
    }
    // NoteBookGone does not clear m_noteBook: the QPointer has become null by itself when
    // destroyed is emitted.
    m_noteBookGone = connect(noteBook, &QObject::destroyed, this, [this] { NoteBookGone(); });
    m_pageName = noteBook->currentWidget() ? noteBook->currentWidget()->objectName() : QString();
    // Add the pages before binding: their count is read here and at page changes made through this
    // class, not when the notebook itself changes.
    SetButtons(noteBook->currentIndex());
}

int TWizardCtrl::PageIndex() const
{
    return m_noteBook ? m_noteBook->currentIndex() : -1;
}

void TWizardCtrl::SetPageIndex(int index)
{
    if (!m_noteBook || index < 0 || index >= m_noteBook->count() || index == m_noteBook->currentIndex())
        return;
    // The Back and Next handlers are not asked on this path; OnPageChange still follows.
    ChangePage(index);
}

// Needs a bound notebook and a valid index, which the callers check. The event comes last, so its
// handler sees the new page, name and buttons and can still call SetFinished(true) for this page.
void TWizardCtrl::ChangePage(int index)
{
    m_noteBook->setCurrentIndex(index);
    SetButtons(index);
    m_pageName = m_noteBook->currentWidget()->objectName();
    if (OnPageChange)
        OnPageChange(this);
}

void TWizardCtrl::SetButtons(int i)
{
    const int n = m_noteBook ? m_noteBook->count() : 0;
    // Tested before the last-page case, which a single page also meets but which would enable
    // Back. With three pages, index 0 gives Next without Back, 1 gives both, 2 gives Back and
    // Finish. An empty notebook (index -1, count 0) falls into the last-page case.
    if (n == 1) {
        m_back->setEnabled(false);
        m_next->setEnabled(true);
        m_next->setText(m_captionOfFinish);
        m_finished = true;
    } else if (i + 1 == n) {
        m_back->setEnabled(true);
        m_next->setEnabled(true);
        m_next->setText(m_captionOfFinish);
        m_finished = true;
    } else {
        m_next->setEnabled(true);
        m_next->setText(m_captionOfNext);
        m_finished = false;
        m_back->setEnabled(i != 0);
    }
}

// Without a notebook the bar offers Finish, and Back for the dialog's own use.
void TWizardCtrl::SetFinishState()
{
    m_back->setEnabled(true);
    m_next->setEnabled(true);
    m_next->setText(m_captionOfFinish);
    m_finished = true;
}

void TWizardCtrl::NoteBookGone()
{
    m_pageName.clear();
    SetFinishState();
}

void TWizardCtrl::BackClick()
{
    bool allow = true;
    if (!m_noteBook) {
        if (OnBackClick)
            OnBackClick(this, allow);
        return;
    }
    const int i = m_noteBook->currentIndex();
    if (i <= 0)
        return;
    if (OnBackClick)
        OnBackClick(this, allow);
    // The handler may have unbound or deleted the notebook, so the pointer is tested again.
    if (!allow || !m_noteBook)
        return;
    m_next->setEnabled(true);
    ChangePage(i - 1);
}

void TWizardCtrl::NextClick()
{
    // Tested before the notebook, so Finish also works on an unbound bar.
    if (m_finished) {
        if (OnFinishClick)
            OnFinishClick(this);
        return;
    }
    if (!m_noteBook)
        return;
    const int i = m_noteBook->currentIndex();
    if (i + 1 >= m_noteBook->count())
        return;
    bool allow = true;
    if (OnNextClick)
        OnNextClick(this, allow);
    if (!allow || !m_noteBook)
        return;
    // One page on from where the handler left the notebook (it may have moved it through PageIndex).
    const int from = m_noteBook->currentIndex();
    // With four pages and a click on page 0, a handler that sets PageIndex to 1 leads to page 2;
    // if it went to page 3, there is no further step.
    if (from + 1 >= m_noteBook->count())
        return;
    m_back->setEnabled(true);
    ChangePage(from + 1);
}

void TWizardCtrl::ArrangeButtons()
{
    // At width 400, height 48 and border 7, the step is 85: Cancel sits at x 308, Next at 223,
    // Back at 138, and Help at 53, or at 17 when left-aligned. All have y 18.
    const QRect client = rect().adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    const int top = client.top() + client.height() - ButtonHeight;
    const int step = ButtonWidth + ButtonGap;
    const int cancelLeft = client.left() + client.width() - ButtonGap - ButtonWidth;
    m_cancel->move(cancelLeft, top);
    m_next->move(cancelLeft - step, top);
    m_back->move(cancelLeft - 2 * step, top);
    m_help->move(m_helpLeftAlign ? client.left() + ButtonGap : cancelLeft - 3 * step, top);
    // Reapplied at each layout, so hide the button through SetHelpVisible; hiding it directly
    // would not outlast a resize.
    m_help->setVisible(m_helpVisible);
}

void TWizardCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ArrangeButtons();
}

void TWizardCtrl::paintEvent(QPaintEvent *)
{
    const QRect client = rect().adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    QPainter p(this);
    p.setPen(ToQColor(clBtnShadow));
    p.drawLine(client.left(), client.top(), client.right(), client.top());
    p.setPen(ToQColor(clBtnHighlight));
    p.drawLine(client.left(), client.top() + 1, client.right(), client.top() + 1);
    // Once the bar is in this state the calls change nothing, so painting does not set off another
    // paint.
    if (!m_noteBook)
        SetFinishState();
}
