#pragma once
// The dialog of one currency ("货币信息"): its Chinese name, English abbreviation (typed letters
// appear upper-cased), its rate against the renminbi and whether it is the cash or the remittance
// variant. The currencies 1 to 3 are the book's own: 1 cannot be changed at all, 2 and 3 only in
// their rate.

#include "entry/lists/ItemDlg.h"

class QLineEdit;
class QRadioButton;
class TLBCalcuEdit;

class TCurrDlg final : public TItemDlg
{
    Q_OBJECT
public:
    explicit TCurrDlg(QWidget *parent = nullptr);

    // Prepares the dialog for a new currency (id <= 0) or the stored one; false when it could not
    // be read.
    bool Prepare(int id);
    int EditedId() const { return m_id; }

    QLineEdit *edName;
    QLineEdit *edEnglish;
    TLBCalcuEdit *edRate;
    QRadioButton *chkCash;
    QRadioButton *chkBill;

protected:
    bool CheckInput() override;
    int SaveItem() override;
    void ClearForNew() override;

private:
    int CashOrBill() const;
    void LockProtected();

    int m_id = 0;
};

// The currency dialog for a new currency: the id of the last currency saved in it, -1 when none.
int AddCurrency();
// The same for a stored currency.
int EditCurrency(int id);
