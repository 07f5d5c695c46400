#pragma once
// The pocket calculator of the amount fields: an engine on exact fixed-point values (the program's
// Currency, four decimals) and its keypad.
//
// Chain rule: like a pocket calculator, operators apply from left to right as they are keyed
// ("2+3×4=" gives 20). Products and quotients are rounded to four decimals, halves away from zero.
// A division by zero or a result beyond the value range is an error; the engine then takes no key
// but C.

#include <QWidget>
#include <functional>

#include "store/Currency.h"

class QLabel;

class TCalcEngine
{
public:
    // The keys: digits '0'..'9', '.', '+', '-', '*', '/', '=', 'C' (clear all), 'E' (clear entry),
    // 'N' (change sign), 'B' (backspace), '%' (per cent of the first operand).
    // False for a key the engine does not take.
    bool Press(char key);
    // Presses every key of a text ("12+3=").
    void PressKeys(const char *keys);

    // Starts from a value, as when the calculator opens on a field.
    void SetValue(Currency value);
    // The number shown.
    Currency Value() const { return m_display; }
    QString DisplayText() const;
    bool Error() const { return m_error; }

    static bool Multiply(Currency a, Currency b, Currency &out);
    static bool Divide(Currency a, Currency b, Currency &out);

private:
    bool Apply();
    void Digit(char key);
    void SetEntry(const QString &entry);

    Currency m_display;
    Currency m_accumulator;
    char m_pending = 0;   // the operator waiting for its second operand
    QString m_entry;      // the number being keyed; empty when the display shows a result
    bool m_error = false;
};

// The keypad with its display, 210 × 139.
class TCalculator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DesignWidth = 210;
    static constexpr int DesignHeight = 139;

    explicit TCalculator(QWidget *parent = nullptr);

    TCalcEngine &Engine() { return m_engine; }
    void SetValue(Currency value);
    // Presses a key as the keypad's button does.
    void Press(char key);

    // After "=": the result. After an error (division by zero).
    std::function<void(Currency result)> OnResult;
    std::function<void()> OnError;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowDisplay();

    TCalcEngine m_engine;
    QLabel *m_display;
};
