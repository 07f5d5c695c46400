#pragma once
// "新建信用卡账户": a credit-card account (kind 3) with its overdraft limit, an optional overdraft
// reminder point, the online-banking settings of a bank account and the opening balance. Pages "One"
// (basic information), "Two" (bank, number, opening date and balance), "Three" (the limit) and
// "Last" (everything again, with the details). The account, its reminder point and its opening
// balance are one write.

#include <memory>

#include "entry/wizards/UAcctGuideMain.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class TCreditCardAcct;

class TNewCreditCardAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    explicit TNewCreditCardAcct(QWidget *parent = nullptr);
    ~TNewCreditCardAcct() override;

    void Start(int mode) override;
    bool CheckInput() override;
    bool SaveAccount() override;

    static constexpr int PageOne = 0;
    static constexpr int PageTwo = 1;
    static constexpr int PageThree = 2;
    static constexpr int PageLast = 3;

    // The fields that stand on a step page and again on "Last".
    struct TBankFields {
        QLabel *BankLabel = nullptr;
        TLBDropDownList *Bank = nullptr;
        QComboBox *OnlineBank = nullptr;
        QLineEdit *AcctNo = nullptr;
        TLBDatetimePicker *OpenDate = nullptr;
        TLBCalcuEdit *OpenBalance = nullptr;
        QCheckBox *IsOnline = nullptr;
    };
    struct TLimitFields {
        TLBCalcuEdit *Limitation = nullptr;
        QCheckBox *LimitRemind = nullptr;
        TLBCalcuEdit *RemindPoint = nullptr;
    };

    TBasicFields Basic0; // page "One"
    TBankFields Bank0;   // page "Two"
    TLimitFields Limit0; // page "Three"
    TBasicFields Basic;  // page "Last"
    TBankFields Bank;
    TLimitFields Limit;
    QPushButton *RzBitBtn1; // "详细资料..."

    TCreditCardAcct &Account() { return *m_acct; }

private:
    void BuildPageOne();
    void BuildPageTwo();
    void BuildPageThree();
    void BuildPageLast();
    TBankFields NewBankFields(QWidget *parent, const QString &suffix);
    TLimitFields NewLimitFields(QWidget *parent, const QString &suffix, const QString &remindSuffix);

    bool IsOnline() const;
    // False, with the page kept, while the page's opening date is no date.
    bool WizardCtrlNextClick();
    bool WizardCtrlBackClick();
    // Sets both online boxes, then shows the bank lists or the plug-ins on both pages.
    void OnlineSwitch(bool online);
    static void CopyBankFields(const TBankFields &from, const TBankFields &to);
    static void CopyLimitFields(const TLimitFields &from, const TLimitFields &to);
    void ShowDetailClick();
    // The reminder point of the account, with the credit-card reminder switched on, when checked.
    bool SaveRemindPoint(const TStdAcct &acct) const;

    std::unique_ptr<TCreditCardAcct> m_acct;
};
