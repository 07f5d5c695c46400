#pragma once
// The program's calendar pop-ups. TCalendarPopup holds what both share: a title strip with the
// month arrows (press and hold repeats: 400 ms, then every 100 ms), the year ("年") and month ("月")
// labels with the hidden year spin edit and the month menu ("一月".."十二月"), the weekday header,
// the calendar, the bottom strip with "今天" and today's date, and the context menu "转到今天".
// TDropdowndate is the pop-up of the date edit: a click on a day chooses it.

#include <QDate>
#include <QDialog>

#include "store/Colors.h"
#include "store/DateTime.h"

class QCalendarWidget;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

class TCalendarPopup : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 262;
    static constexpr int StripHeight = 24;
    static constexpr TColor DefaultTitleColor = 8499329;

    // Moves the calendar by months or years (the day clamped to the month's end); false, with the
    // calendar unchanged, beyond its range.
    bool MoveMonths(int months);
    bool MoveYears(int years);
    // The month menu's choice: moves by (month − the current month), keeping the year.
    void ChooseMonth(int month);
    // The year edit's change: moves by (year − the current year).
    void ChooseYear(int year);
    void GoToToday();
    // Fills Labelnow with today's date in the program's date form, as the date fields show it.
    void ShowToday();

    // The weekday header's caption, Sunday first.
    static QString WeekdayCaption();
    // The colour of the neighbouring months' days.
    static QColor OtherMonthColor();

    QDate CalendarDate() const;
    void SetCalendarDate(const QDate &date);
    // The colours of the title strip and of the calendar with its header and bottom strip.
    void SetColors(const QColor &titleColor, const QColor &titleFontColor, const QColor &backColor,
                   const QColor &fontColor);

    QCalendarWidget *Calendar() const { return m_calendar; }
    QToolButton *PriorButton() const { return m_prior; }
    QToolButton *NextButton() const { return m_next; }
    QLabel *YearLabel() const { return m_yearLabel; }
    QLabel *MonthLabel() const { return m_monthLabel; }
    QSpinBox *YearEdit() const { return m_yearEdit; }
    QMenu *MonthMenu() const { return m_monthMenu; }
    QPushButton *TodayButton() const { return m_today; }
    QLabel *NowLabel() const { return m_nowLabel; }
    QWidget *TitleStrip() const { return m_title; }

protected:
    TCalendarPopup(int clientHeight, int minYear, int maxYear, const QDate &minDate, const QDate &maxDate, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QPushButton *m_today;
    QLabel *m_nowLabel;
    QWidget *m_bottom;

private:
    void DateShown();
    void ShowYearEdit();

    QWidget *m_title;
    QToolButton *m_prior;
    QToolButton *m_next;
    QLabel *m_yearLabel;
    QLabel *m_yearUnit;
    QLabel *m_monthLabel;
    QLabel *m_monthUnit;
    QSpinBox *m_yearEdit;
    QWidget *m_weekdays;
    QCalendarWidget *m_calendar;
    QMenu *m_monthMenu;
};

class TDropdowndate : public TCalendarPopup
{
    Q_OBJECT
public:
    static constexpr int ClientHeight = 178;

    explicit TDropdowndate(QWidget *parent = nullptr);
    ~TDropdowndate() override;

    // The value shown at opening and the value chosen (0 after "清除").
    TDateTime Date = 0;

    // Places the pop-up at a screen rectangle, shows the date (today when it cannot) and runs
    // modally; the modal result.
    int ShowAt(const QRect &rect);
    QPushButton *ClearButton() const { return m_clear; }

    // The pop-up while one is shown.
    static TDropdowndate *Current();

private:
    QPushButton *m_clear;
};
