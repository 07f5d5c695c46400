/*
 * A base widget gives the program's pages their common behaviour: colours and fonts, the question
 * whether they may close, and the refresh when the data has changed. A page compares its
 * RefreshStamp with the global ChangeCount() to see whether it is out of date, and receives
 * requests as messages that event() passes to HandleMessage(). Its controls are prepared once, at
 * the first polish event, because they do not exist yet while this base constructor runs. On
 * closing, the page reports its code and id to the main window.
 */
#include "shell/ChildFormUnt.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QMetaMethod>
#include <QRadioButton>
#include <QToolButton>
#include <QtCharts/QChartView>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QLegend>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/FrameController.h"
#include "controls/GridColors.h"
#include "controls/TitlePanel.h"
#include "shell/PageHost.h"
#include "store/platform/WindowMessage.h"
#include "store/ChangeCount.h"

namespace {

constexpr TColor clBtnFace = clSystemColor | 15;

// Whether anything is connected to a button's clicked signal (QObject keeps the test protected).
struct SignalProbe : QObject {
    // Naming the protected member through the derived class is allowed and yields a pointer to a
    // QObject member, which can then be called on any button.
    static bool clickedConnected(const QAbstractButton *button)
    {
        const auto isConnected = &SignalProbe::isSignalConnected;
        return (button->*isConnected)(QMetaMethod::fromSignal(&QAbstractButton::clicked));
    }
};

// Title, legend and axes hold fonts of their own, which the page's font does not reach. Only axes
// present at the time of the call are covered.
void setChartFonts(QChart *chart)
{
    const QFont font = ProgramFont();
    chart->setTitleFont(font);
    chart->legend()->setFont(font);
    for (QAbstractAxis *axis : chart->axes()) {
        axis->setLabelsFont(font);
        axis->setTitleFont(font);
    }
}

} // namespace

TChildForm::TChildForm(QWidget *parent)
    : QWidget(parent), FrameCtrl(new TFrameController(this))
{
    // The page deletes itself once a close is accepted, so pointers kept elsewhere must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ProgramFont());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(pal);
}

bool TChildForm::GetCanPrint() const
{
    return false;
}

bool TChildForm::GetCanClose()
{
    // Only an answer of exactly 1 keeps the page open; a page that does not handle the question
    // may close.
    return SendMessage(this, CM_ASKCLOSE) != 1;
}

int TChildForm::GetPage() const
{
    return 0;
}

void TChildForm::SetPage(int)
{
}

void TChildForm::RefreshData()
{
    // Marks the page as up to date with the current change count. An override that neither calls
    // this nor sets the stamp leaves RefreshIfStale() seeing old data.
    RefreshStamp = ChangeCount();
}

void TChildForm::Print()
{
}

void TChildForm::ApplyColorScheme(int)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(SchemeColor(scBackGround)));
    setPalette(pal);
}

void TChildForm::ApplyEditGridColors(QAbstractItemView *grid)
{
    ApplyGridColors(grid, SchemeEditGridColors());
}

void TChildForm::ApplyBrowseGridColors(QAbstractItemView *grid)
{
    ApplyGridColors(grid, SchemeBrowseGridColors());
}

void TChildForm::ShowFormHelp()
{
    // The class name of the actual page, not of this base, serves as the help topic, so renaming a
    // page class changes the topic it asks for.
    if (IPageHost *host = PageHost())
        host->ShowHelp(QString::fromLatin1(metaObject()->className()));
}

void TChildForm::RefreshIfStale()
{
    // With a stamp of 7 and a change count of 7 nothing happens; at 8 the page refreshes. A shared
    // page skips this test and goes on each time.
    if (!IsShared && RefreshStamp >= ChangeCount())
        return;
    // A report that already has data gets its refresh as a posted message, so this call returns
    // without waiting for it. A stamp of 0 counts as not loaded yet and is filled at once.
    if (!IsReport || RefreshStamp == 0)
        RefreshData();
    else
        PostMessage(this, CM_DELAYREFRESH);
}

bool TChildForm::event(QEvent *event)
{
    if (event->type() == QEvent::Polish && !m_prepared) {
        // The flag is set before the pass, so a further polish event does not prepare the controls
        // twice. The event itself still goes on to QWidget below.
        m_prepared = true;
        PrepareControls();
    }
    if (TMessageEvent *message = TMessageEvent::Of(event)) {
        HandleMessage(*message);
        // A message event ends here whether or not HandleMessage() recognised it; its result is
        // not used.
        return true;
    }
    return QWidget::event(event);
}

bool TChildForm::HandleMessage(TMessageEvent &message)
{
    if (message.Msg != CM_REFRESHDATA)
        return false;
    // Pending events may bring another refresh request or close the page: a nested request is
    // covered by this one, and a page that went away is not touched again.
    if (m_refreshing)
        return true;
    m_refreshing = true;
    // The guarded pointer becomes null if the page is deleted while the events are processed;
    // after that even the m_refreshing flag must not be written.
    QPointer<TChildForm> self(this);
    QCoreApplication::processEvents();
    if (!self)
        return true;
    // The flag is cleared before the data is read, so it covers only the wait for pending events.
    m_refreshing = false;
    RefreshData();
    return true;
}

void TChildForm::closeEvent(QCloseEvent *event)
{
    if (!GetCanClose()) {
        event->ignore();
        return;
    }
    // The main window is told while the page still exists, because the deletion follows only after
    // this handler.
    event->accept();
    FormClose();
}

void TChildForm::FormClose()
{
    SendMessage(MainWnd, CM_CHILDFORMCLOSED, PageCode, PageId);
}

// The creation pass over the page's controls, once its own constructor has built them.
void TChildForm::PrepareControls()
{
    // "sbClose" is preferred over "btnClose". A button without an icon or a parent is dropped
    // again, and the null pointer then keeps the resize filter from placing it.
    m_closeButton = findChild<QAbstractButton *>(QStringLiteral("sbClose"));
    if (!m_closeButton)
        m_closeButton = findChild<QAbstractButton *>(QStringLiteral("btnClose"));
    if (m_closeButton && !m_closeButton->icon().isNull() && m_closeButton->parentWidget()) {
        m_closeButton->setToolTip(QStringLiteral("关闭子窗口"));
        m_closeButton->parentWidget()->installEventFilter(this);
        PlaceCloseButton();
    } else {
        m_closeButton = nullptr;
    }

    for (TTitlePanel *panel : findChildren<TTitlePanel *>())
        panel->SetPopUpBtnText(QStringLiteral("操作"));
    // A "如何做" button gets the general help only if the page has connected nothing to it; otherwise
    // one click would run both handlers.
    for (QToolButton *button : findChildren<QToolButton *>())
        if (button->text().contains(QStringLiteral("如何做")) && !SignalProbe::clickedConnected(button))
            connect(button, &QToolButton::clicked, this, &TChildForm::ShowFormHelp);
    for (QCheckBox *box : findChildren<QCheckBox *>())
        box->setAutoFillBackground(false);
    for (QRadioButton *button : findChildren<QRadioButton *>())
        button->setAutoFillBackground(false);
    for (QComboBox *combo : findChildren<QComboBox *>())
        combo->setMaxVisibleItems(15);
    for (QChartView *view : findChildren<QChartView *>())
        if (view->chart())
            setChartFonts(view->chart());
}

// The close button keeps to the right edge of its parent.
void TChildForm::PlaceCloseButton()
{
    QWidget *parent = m_closeButton->parentWidget();
    // Only the horizontal position changes: in a parent 300 wide, a button 20 wide goes to x =
    // 276, which leaves a gap of 4.
    m_closeButton->move(parent->width() - m_closeButton->width() - 4, m_closeButton->y());
}

bool TChildForm::eventFilter(QObject *watched, QEvent *event)
{
    if (m_closeButton && watched == m_closeButton->parentWidget() && event->type() == QEvent::Resize)
        PlaceCloseButton();
    // The resize is only observed and passed on, so the parent still handles it itself.
    return QWidget::eventFilter(watched, event);
}
