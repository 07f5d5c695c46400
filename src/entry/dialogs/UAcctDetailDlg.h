#pragma once
// "账户详细资料": the bank and contact details of an account that is being made: its bank, or for an
// account kept in step with online banking the online bank among the installed plug-ins, and the
// account, card and client numbers, the rate, the contact, the telephone, the online-banking
// password (typed and shown masked only) and a note. It changes only the detail object it is given;
// the wizard saves that with the account, the password sealed as every stored password is.

#include "shell/DialogFormUnt.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TAcctDetail;
class TLBCalcuEdit;
class TLBDropDownList;

class TAcctDetailDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TAcctDetailDlg(QWidget *parent = nullptr);

    // Shows the dialog modally for the detail; on OK the controls are written back into it. The
    // wizards pass "账户" as the word.
    static void ShowDetail(const QString &acctName, TAcctDetail &detail, const QString &word);

    // The steps of ShowDetail: the caption, header, limits and controls from the detail; and the
    // controls back into it.
    void Fill(const QString &acctName, const TAcctDetail &detail, const QString &word);
    void WriteBack(TAcctDetail &detail) const;

    void ApplyColorScheme() override;

    QFrame *RzPanel2;
    QLabel *lbAcctName;
    QFrame *RzPanel1;
    QLabel *lbBank;
    TLBDropDownList *edtBank;
    QLabel *lbOnlineBank;
    QComboBox *edtOnlineBank;
    QLineEdit *edtAcctNo;
    QLineEdit *edtCardNo;
    QLineEdit *edtClientNo;
    TLBCalcuEdit *edtRate;
    QLineEdit *edtContact;
    QLineEdit *edtTele;
    QLineEdit *edtPassword;
    QLineEdit *edtNote;
    QCheckBox *ckbIsOnline;
    QPushButton *RzBitBtn1;
    QPushButton *RzBitBtn2;

private:
    void ckbIsOnlineClick();
};
