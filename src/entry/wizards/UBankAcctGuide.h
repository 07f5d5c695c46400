#pragma once
// The wizards of the accounts a bank keeps, on the pages "One" (basic information), "Two" (the
// bank, the account number and the opening balance) and "Last" (everything again, with the
// details). The current account may be kept in step with online banking: its bank is then one of
// the installed online-banking plug-ins.

#include <QStringList>
#include <memory>

#include "entry/wizards/UAcctGuideMain.h"

class QCheckBox;
class QComboBox;
class QPushButton;

class TBankAcctGuide : public TAcctGuideMain
{
    Q_OBJECT
public:
    ~TBankAcctGuide() override;

    void Start(int mode) override;
    bool CheckInput() override;
    bool SaveAccount() override;

    static constexpr int PageOne = 0;
    static constexpr int PageTwo = 1;
    static constexpr int PageLast = 2;

    // Page "One" and page "Last".
    TBasicFields Basic0;
    TBasicFields Basic;
    // Page "Two" (suffix 0) and page "Last".
    QLabel *lbBank0;
    QLabel *lbBank;
    TLBDropDownList *edtBank0;
    TLBDropDownList *edtBank;
    QLineEdit *edtAcctNo0;
    QLineEdit *edtAcctNo;
    TLBDatetimePicker *edtOpenDate0;
    TLBDatetimePicker *edtOpenDate;
    TLBCalcuEdit *edtOpenBalance0;
    TLBCalcuEdit *edtOpenBalance;
    // Only with online banking (none otherwise).
    QComboBox *edtOnlineBank0 = nullptr;
    QComboBox *edtOnlineBank = nullptr;
    QCheckBox *ckbIsOnline0 = nullptr;
    QCheckBox *ckbIsOnline = nullptr;
    // "详细资料...".
    QPushButton *btnShowDetail;

    TStdAcct &Account() { return *m_acct; }

protected:
    struct TLook {
        QString Caption;
        bool Online = false;
        QString GroupSpace; // around the group titles: " " or ""
        QStringList HintsOne;
        QStringList HintsTwo;
        QString DetailButtonName;
    };
    TBankAcctGuide(std::unique_ptr<TStdAcct> acct, const TLook &look, QWidget *parent);

private:
    void BuildPageOne(const TLook &look);
    void BuildPageTwo(const TLook &look);
    void BuildPageLast(const TLook &look);
    bool IsOnline() const;
    // False, with the page kept, while the page's opening date is no date.
    bool WizardCtrlNextClick();
    bool WizardCtrlBackClick();
    // Sets both online boxes, then shows the bank lists or the plug-ins on both pages.
    void OnlineSwitch(bool online);
    void ShowDetailClick();

    std::unique_ptr<TStdAcct> m_acct;
};
