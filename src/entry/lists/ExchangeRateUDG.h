#pragma once
// The dialog of one exchange rate ("外汇汇率"): how many units of the second currency one unit of the
// first is worth. A stored pair keeps its two currencies (only its rate changes); a new pair whose
// reverse is stored already is refused, so that each two currencies have one rate.

#include "entry/lists/ItemDlg.h"

class QLabel;
class TCurrencyPrice;
class TLBCalcuEdit;
class TLBDropDownList;

class TExchangeRateDlg final : public TItemDlg
{
    Q_OBJECT
public:
    explicit TExchangeRateDlg(QWidget *parent = nullptr);

    // Prepares the dialog for a new pair (both ids 0) or the stored pair; false when it could not be
    // read.
    bool Prepare(int first, int second);
    bool Editing() const { return m_first > 0; }

    TLBDropDownList *SelCurr1;
    TLBDropDownList *SelCurr2;
    QLabel *lblRate;
    TLBCalcuEdit *edRate;

protected:
    bool CheckInput() override;
    int SaveItem() override;
    void ClearForNew() override;

private:
    static constexpr int RenminbiID = 1;

    bool SavePrice(TCurrencyPrice &price);
    void UpdatePairLabel();
    void LockPair();

    int m_first = 0;
    int m_second = 0;
};

// The rate dialog for a new pair: the id of the last rate saved in it, 0 when none.
int AddExchangeRate(QWidget *owner);
// The same for a stored pair; the pair comes back unchanged.
int EditExchangeRate(int &first, int &second, QWidget *owner);
