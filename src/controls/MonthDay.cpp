/*
 * Lets the user pick one day in a modal calendar and hands back the date. ShowMonthDayUnder turns
 * a screen rectangle into a point, ShowMonthDayAt builds the form for it, and ShowAt sets the
 * starting date, corrects the point through MonthDayPosition and runs the form. The caller's date
 * changes only when the form was accepted.
 */
#include "controls/MonthDay.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "controls/PopupHook.h"
#include "store/Clock.h"

namespace {

// A QPointer, so Current() gives null once the form is destroyed; a newer form takes the place of
// an older one.
QPointer<TMonthDayFm> currentMonthDay;

QSize screenSize()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

} // namespace

TMonthDayFm::TMonthDayFm(QWidget *parent)
    : TCalendarPopup(ClientHeight, 1, 9999, QDate(1, 1, 1), QDate(9999, 12, 31), parent)
{
    setObjectName(QStringLiteral("MonthDayFm"));
    setWindowTitle(QStringLiteral("日历"));
    currentMonthDay = this;
    connect(Calendar(), &QCalendarWidget::clicked, this, &QDialog::accept);
    connect(Calendar(), &QCalendarWidget::activated, this, &QDialog::accept);
    // The calendar moves to today before accept, because the chosen date is read from the calendar
    // after the form closes.
    connect(m_today, &QPushButton::clicked, this, [this] {
        GoToToday();
        accept();
    });
}

TMonthDayFm *TMonthDayFm::Current()
{
    return currentMonthDay;
}

void TMonthDayFm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        accept();
        return;
    }
    TCalendarPopup::keyPressEvent(event);
}

int TMonthDayFm::ShowAt(const QPoint &point, TDateTime date)
{
    SetCalendarDate(DateTimeToDate(date).isValid() ? DateTimeToDate(date) : Clock::today());
    ShowToday();
    // Set before the form is shown, since Qt hides a visible widget when its window flags change.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    return ExecPopupAt(*this, MonthDayPosition(point, size(), screenSize(), font().pointSize()));
}

// On a 1024 x 768 screen, a form of 200 x 164 with a 9 point font asked for at (1000, 700) goes to
// x = 1024 - 200 - 20 = 804 and y = 700 - (164 + 9) = 527.
QPoint MonthDayPosition(const QPoint &point, const QSize &size, const QSize &screen, int fontPoints)
{
    QPoint p = point;
    if (p.y() + size.height() > screen.height())
        p.ry() -= size.height() + fontPoints;
    if (p.x() + size.width() > screen.width()) {
        p.rx() = screen.width() - size.width() - 20;
        if (p.x() < 0)
            p.rx() = 5;
    }
    return p;
}

int ShowMonthDayAt(int x, int y, TDateTime &date)
{
    TMonthDayFm form;
    const int result = form.ShowAt(QPoint(x, y), date);
    if (result == QDialog::Accepted)
        date = DateToDateTime(form.CalendarDate());
    return result;
}

int ShowMonthDayUnder(const QRect &rect, TDateTime &date)
{
    const QPoint point = PopupPositionUnder(rect, QSize(TCalendarPopup::ClientWidth, TMonthDayFm::ClientHeight),
                                            WorkAreaOf(nullptr));
    return ShowMonthDayAt(point.x(), point.y(), date);
}
