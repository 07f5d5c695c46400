#pragma once
// The stand-alone calendar pop-up "日历" of the account registers' date filters: a click or a double
// click on a day, Enter or Space choose the calendar's date; "今天" chooses today; Esc cancels.

#include <QDialog>

#include "controls/DropdownDateTimeUnt.h"
#include "store/DateTime.h"

class TMonthDayFm : public TCalendarPopup
{
    Q_OBJECT
public:
    static constexpr int ClientHeight = 164;

    explicit TMonthDayFm(QWidget *parent = nullptr);

    // Shows the form at a point for a date (moved to stay on the screen) and runs it modally.
    int ShowAt(const QPoint &point, TDateTime date);

    static TMonthDayFm *Current();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Where the form goes for a point: up by its height plus the font size in points when its bottom
// would pass the screen's height; left to the screen's width − its width − 20 (or 5 when that is
// negative) when its right edge would pass the screen's width.
QPoint MonthDayPosition(const QPoint &point, const QSize &size, const QSize &screen, int fontPoints);

// The calendar at a point; on OK the date becomes the chosen date without its time. The modal result.
int ShowMonthDayAt(int x, int y, TDateTime &date);
// As ShowMonthDayAt, at the point under (or above) a screen rectangle.
int ShowMonthDayUnder(const QRect &rect, TDateTime &date);
