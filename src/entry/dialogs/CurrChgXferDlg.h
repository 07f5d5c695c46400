#pragma once
// The transfer with currency exchange (kind 6, "货币兑换"): money leaves one account in its currency
// and arrives in another account in the other currency. The rate is quoted as so many units of one
// currency per 100 units of the other; a click on the quotation reverses it. The rate is stored in
// the transaction's Price: rate / 100, negative when the incoming currency is the quoted one.

#include <QLabel>
#include <functional>
#include <optional>

#include "entry/dialogs/TransDlg.h"

// A label that answers a mouse click (the quotation).
class TClickLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class TCurrChgXferDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TCurrChgXferDlgFm(QWidget *parent = nullptr);
    ~TCurrChgXferDlgFm() override;

    void ClearForNew() override;
    void Prepare(TStdTransaction *transaction) override;
    int SaveTransaction() override;
    bool CheckInput() override;
    QList<int> EntryAccounts() const override;
    QList<TEntryOutflow> EntryOutflows() const override;

    // The quotation from the two accounts: out quoted per 100, the rate from the price cache (100
    // for one currency; none, 0, when the cache links no price), direction 1.
    void ApplyQuotation();
    // Swaps the quoted currency and toggles the direction; the rate number stays.
    void ReverseQuotation();
    // Incoming units per outgoing unit from the rate shown; 0 at a rate of 0.
    long double Factor() const;
    int Direction() const { return m_direction; }

    TLBDropDownList *selAcctOut;
    TLBDropDownList *selAcctIn;
    QLabel *Label6;
    TClickLabel *LbCurr1;
    TLBCalcuEdit *edRate;
    TClickLabel *LbCurr2;
    QLabel *LbOutCurr;
    TLBCalcuEdit *edAmountOut;
    QLabel *Label3; // "兑换为", between the two amounts
    QLabel *LbInCurr;
    TLBCalcuEdit *edAmountIn;
    TLBDropDownList *selPerson;

protected:
    std::unique_ptr<TStdTransaction> NewTransactionObject(int store) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillAccounts(TLBDropDownList &list, int extraAcct);
    void SetQuote(int quoted, int other);
    // Fills the other amount when it is not above 0 (leaving an amount edit).
    void AutoFill(bool leftOut);
    // An amount edit's value: the filled value at full precision while the text shows it, else the
    // number typed.
    Currency AmountOf(const TLBCalcuEdit *edit) const;
    void SetFilled(TLBCalcuEdit *edit, long double value);

    int m_direction = 1;
    bool m_changed = false;
    int m_quoted = -1; // the currency quoted per 100
    int m_other = -1;  // the currency it is exchanged into
    // The filled amounts at full precision; dropped when the user types into their edit.
    std::optional<Currency> m_exactOut;
    std::optional<Currency> m_exactIn;
};
