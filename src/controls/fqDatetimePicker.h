#pragma once
// The date edit of the program: a "yyyy-MM-dd" edit for dates from 1899-12-31 to 2999-12-31 whose
// drop button opens the program's calendar pop-up, coloured by four properties that take effect at
// the next drop-down.

#include <QColor>
#include <QDateEdit>

#include "controls/DropdownDateTimeUnt.h"

class QToolButton;

class TLBDatetimePicker : public QDateEdit
{
    Q_OBJECT
public:
    explicit TLBDatetimePicker(QWidget *parent = nullptr);

    static QDate MinimumValidDate() { return {1899, 12, 31}; }
    static QDate MaximumValidDate() { return {2999, 12, 31}; }

    QColor CalendarBackColor() const { return m_backColor; }
    QColor CalendarBkFontColor() const { return m_bkFontColor; }
    QColor CalendarTlFontColor() const { return m_tlFontColor; }
    QColor CalendarTitleColor() const { return m_titleColor; }
    void SetCalendarBackColor(const QColor &c) { m_backColor = c; }
    void SetCalendarBkFontColor(const QColor &c) { m_bkFontColor = c; }
    void SetCalendarTlFontColor(const QColor &c) { m_tlFontColor = c; }
    void SetCalendarTitleColor(const QColor &c) { m_titleColor = c; }

    // Sets a date; false, with the date unchanged, for one outside the valid range.
    bool SetDate(const QDate &date);
    // Opens the calendar; a day chosen there becomes the edit's date.
    void DropDown();
    QToolButton *DropButton() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QToolButton *m_button;
    QColor m_backColor = Qt::white;
    QColor m_bkFontColor = Qt::black;
    QColor m_tlFontColor = Qt::white;
    QColor m_titleColor;
};
