#pragma once
// The amount edit of the transaction dialogs, account wizards and currency dialogs: a numeric edit
// whose drop button (the calculator glyph) opens a pocket calculator right under the field. The
// calculator starts from the field's value and writes its result back; after an error (a division
// by zero) the field becomes "0" and the calculator opens again. Values are exact fixed-point
// amounts (Currency), never binary floats.
//
// With a display format the field shows its number formatted ("22,200.00") while it does not have
// the focus and plainly ("22200.00") while the user types; a read-only one always formatted. A read-only edit shows no calculator
// glyph and opens nothing. Negative values may show in a colour of their own.

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <functional>

#include "store/Currency.h"

class QToolButton;

// The display format of every amount edit, as the grids and reports show amounts.
inline const QString AmountDisplayFormat = QStringLiteral("#,##0.00");

class TCalculator;
class TLBCalcuEdit;

// The calculator's pop-up form. "=" or Enter writes the result into the edit and closes; an error
// sets Failed and closes; Esc or the Up arrow close without a result.
class TCalcuFm : public QDialog
{
    Q_OBJECT
public:
    explicit TCalcuFm(TLBCalcuEdit *edit, QWidget *parent = nullptr);
    ~TCalcuFm() override;

    bool Failed = false;
    TCalculator *Calculator() const { return m_calculator; }

    // The calculator form while one is open.
    static TCalcuFm *Current();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TCalculator *m_calculator;
    QPointer<TLBCalcuEdit> m_edit;
};

class TLBCalcuEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLBCalcuEdit(QWidget *parent = nullptr);

    // The field's number (thousands separators ignored); 0 for a text that is no number.
    Currency Value() const;
    void SetValue(Currency value);
    // Decimals of the value the calculator writes back.
    int Decimals = 2;
    // The form shown without the focus: "#,##0.00" groups thousands, "0.00" does not; the digits
    // after the point give the decimals. Empty: the text as typed.
    void SetDisplayFormat(const QString &format);
    QString DisplayFormat() const { return m_displayFormat; }
    // The text colour of a negative value; invalid (the default): the normal text colour.
    void SetNegativeColor(const QColor &color);

    // The edit's change event (fired on every change of the text, and once after the calculator).
    std::function<void(TLBCalcuEdit *sender)> OnChange;
    // The platform edit's drop-down event, fired as the calculator opens.
    std::function<void(TLBCalcuEdit *sender)> OnDropDown;

    // Opens the calculator (the drop button).
    void DropDown();
    // The last calculator run ended with an error.
    bool Reopen() const { return m_reopen; }
    QToolButton *DropButton() const { return m_button; }
    // The calculator glyph of the drop button.
    static QPixmap CalcGlyph();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void TextChanged();
    // The text set without firing the change event (the value stays the same).
    void ShowText(const QString &text);
    void ApplyDisplayFormat();
    void ShowNegativeColor();
    void PlaceButton();

    QToolButton *m_button;
    bool m_reopen = false;
    bool m_selectAllPending = false;
    bool m_changeDetached = false;
    QString m_displayFormat;
    QColor m_negativeColor;
};
