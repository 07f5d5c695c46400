#pragma once
// The date edit of the program: a "yyyy-MM-dd" edit for dates from 1899-12-31 to 2999-12-31 whose
// drop button opens the program's calendar pop-up, coloured by four properties that take effect at
// the next drop-down.
//
// A date typed over the whole selected text replaces the whole date: the keys are taken as they
// come ("2025-11-30", "2025/11/30", "20251130") and read when the edit is left; keys typed into a
// part of the text edit it as text, read the same way (a day the month lacks is refused, never put
// right). What the edit shows is the only date it gives: while its text is blank or no date (typed
// and not yet left, or left so), date() is an invalid date, which every window refuses with its own
// message; the text typed stays in view, to be put right. The whole text erased (Delete or
// Backspace over it) leaves the edit blank, which a window may take as "no date" (IsBlank).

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

    // The date the edit shows; an invalid date while the text shown is blank or no date of the valid
    // range. It hides the spin box's own, which keeps answering the last valid date.
    QDate date() const;
    // Sets a date; false, with the date unchanged, for one outside the valid range.
    bool SetDate(const QDate &date);
    // The spin box's setter, as SetDate: it also ends a refused text.
    void setDate(const QDate &date) { SetDate(date); }
    // Reads a date being typed; false when the text shown is no date of the valid range.
    bool CommitTyping();
    // The edit's own refusal of a text that is no date, for a window whose check has no words of
    // its own.
    static QString NoDateMessage() { return QStringLiteral("请输入正确的日期格式"); }
    // Whether the edit shows a date; otherwise the message (the edit's own unless given) is shown as
    // a warning and the edit takes the focus, its text kept to be put right.
    bool CheckDate(const QString &message = NoDateMessage());
    // Shows no date, for a date left unknown: the edit holds the book's empty date (1899-12-30) and
    // shows a blank until a date is set, typed or chosen.
    void SetBlank();
    // Whether the text is empty (set so, or erased by the user): no date given.
    bool IsBlank() const;
    // A typed date text as the edit reads it; an invalid date for any other text and for a date
    // outside the valid range.
    static QDate ParseTyped(const QString &text);
    // Opens the calendar; a day chosen there becomes the edit's date.
    void DropDown();
    QToolButton *DropButton() const { return m_button; }

protected:
    // A text that is no date is no step towards one the spin box may put right: it stays as typed.
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    QString textFromDateTime(const QDateTime &dateTime) const override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Takes a key typed into the text; false for a key that types nothing.
    bool TypeKey(QKeyEvent *event);
    void ShowTyped(int cursor);

    bool m_typing = false;
    bool m_unreadable = false;
    QString m_typed;
    QToolButton *m_button;
    QColor m_backColor = Qt::white;
    QColor m_bkFontColor = Qt::black;
    QColor m_tlFontColor = Qt::white;
    QColor m_titleColor;
};
