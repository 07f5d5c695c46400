#pragma once
// "新建现金账户": a cash account (kind 1) with its opening balance, on one page.

#include <memory>

#include "entry/wizards/UAcctGuideMain.h"


class TNewCashAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    explicit TNewCashAcct(QWidget *parent = nullptr);
    ~TNewCashAcct() override;

    void Start(int mode) override;
    bool CheckInput() override;
    bool SaveAccount() override;

    TBasicFields Basic; // edtAcctName, edtDescription, edtOwner, edtCurrType
    TLBDatetimePicker *edtOpenDate;
    TLBCalcuEdit *edtOpenBalance;

private:
    std::unique_ptr<TStdAcct> m_acct;
};
