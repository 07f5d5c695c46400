#pragma once
// The register of the fixed deposits (kind 5). The grid lists the deposits, withdrawals, interest and
// maturities of the account read-only; every movement is entered in its dialog: "存款" (kind 8),
// "取款" (kind 9) and "到期或续存" (kind 10). The grid menu's "添加" opens the deposit dialog.

#include "entry/registers/DealFm.h"

class TFixedDepositAcct;
class TFixedOverview;

class TFixedAcctRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    explicit TFixedAcctRegisterFm(QWidget *parent = nullptr);

    bool OpenGridRows() override;
    void InitAmountFields() override;
    void UpdateTotals() override;
    int GetAccountList(std::vector<TAccountMenuEntry> &list) override;
    // The overview: the account reloaded, then the deposit's rows filled.
    void ReloadAccount() override;
    bool CheckAttributes(int row) override;
    bool SaveAttributes(int row) override;
    // The overview sheet, made when first asked for.
    TFixedOverview *FixedOverview();

    // The text of an amount column ("Inc", "Decr", "Interest") of a record.
    QString AmountText(int record, const QString &field) const;

    QToolButton *sbSave = nullptr;
    QToolButton *sbGet = nullptr;
    QToolButton *sbContinue = nullptr;
    // The overview's menu: "查看定期存单" (the certificate list) and "到期" (kind 10).
    QAction *N1 = nullptr;
    QAction *NMature = nullptr;

protected:
    TDealOverview *NewOverview() override;

private:
    void BuildColumns();
    void BuildCommands();
    void RenameFooter();
    TFixedDepositAcct *Deposit() const;
};
