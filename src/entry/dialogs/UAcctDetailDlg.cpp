/*
 * Shows a modal form for the detail record of one account and copies the edits back only when the
 * user confirms. ShowDetail drives it: Fill loads the record into the controls, the dialog runs,
 * and WriteBack reads the controls into the same record. A hidden check box carries the online
 * flag between those two steps and decides which of two bank lists, sharing one place in the grid,
 * is shown, loaded and written.
 */
#include "entry/dialogs/UAcctDetailDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "entry/wizards/OnlineBankList.h"
#include "model/AcctDetail.h"
#include "shell/MainCtrl.h"
#include "entry/EntryWidgets.h"


// Builds the controls, fills both bank lists and wires the buttons, but loads no record. Fill has
// to run before the dialog is shown, since until then neither bank list has been hidden and the
// two overlap.
TAcctDetailDlg::TAcctDetailDlg(QWidget *parent)
    : TDialogForm(parent)
{
    setWindowTitle(QStringLiteral("账户详细资料"));
    RzPanel2 = new QFrame(this);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    RzPanel2->setFixedHeight(34);
    lbAcctName = new QLabel(RzPanel2);
    lbAcctName->setObjectName(QStringLiteral("lbAcctName"));
    lbAcctName->setFont(ProgramFont(true));
    auto *header = new QHBoxLayout(RzPanel2);
    header->setContentsMargins(14, 0, 14, 0);
    header->addWidget(lbAcctName);

    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    // Needs RzPanel1 to exist already, as the panel becomes parent and owner of each edit.
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(RzPanel1);
        e->setObjectName(QLatin1String(name));
        e->setFixedHeight(21);
        return e;
    };
    lbBank = new QLabel(QStringLiteral("银行"), RzPanel1);
    lbBank->setObjectName(QStringLiteral("lbBank"));
    edtBank = new TLBDropDownList(RzPanel1);
    edtBank->setObjectName(QStringLiteral("edtBank"));
    edtBank->setFixedHeight(21);
    edtBank->AllowNone = true;
    lbOnlineBank = new QLabel(QStringLiteral("联网银行"), RzPanel1);
    lbOnlineBank->setObjectName(QStringLiteral("lbOnlineBank"));
    edtOnlineBank = new QComboBox(RzPanel1);
    edtOnlineBank->setObjectName(QStringLiteral("edtOnlineBank"));
    edtOnlineBank->setFixedHeight(21);
    edtAcctNo = edit("edtAcctNo");
    edtCardNo = edit("edtCardNo");
    edtClientNo = edit("edtClientNo");
    edtRate = new TLBCalcuEdit(RzPanel1);
    edtRate->setObjectName(QStringLiteral("edtRate"));
    edtRate->setFixedHeight(21);
    edtContact = edit("edtContact");
    edtTele = edit("edtTele");
    edtPassword = edit("edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    // The echo mode masks the text on screen; the hints also ask input methods not to store or
    // predict it.
    edtPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    edtNote = edit("edtNote");
    ckbIsOnline = new QCheckBox(QStringLiteral("联网账户组"), RzPanel1);
    ckbIsOnline->setObjectName(QStringLiteral("ckbIsOnline"));
    // Hidden explicitly, so it stays hidden when the dialog is shown. It still holds the record's
    // IsOnline value, which WriteBack reads.
    ckbIsOnline->hide();
    RzBitBtn1 = new QPushButton(QStringLiteral("确定"), RzPanel1);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn2 = new QPushButton(QStringLiteral("取消"), RzPanel1);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    for (QPushButton *button : {RzBitBtn1, RzBitBtn2})
        button->setFixedSize(75, 25);

    // Two columns of label and field; the bank and the online bank share the first place.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Each logical column takes two grid columns: place(2, 1, ...) puts the label in grid column 2
    // and the field in 3.
    const auto place = [grid](int row, int column, QWidget *label, QWidget *field) {
        grid->addWidget(label, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
    };
    place(0, 0, lbBank, edtBank);
    // Same cell as the row above. This works because ckbIsOnlineClick leaves only one of the two
    // pairs visible.
    place(0, 0, lbOnlineBank, edtOnlineBank);
    place(0, 1, new QLabel(QStringLiteral("银行账号"), RzPanel1), edtAcctNo);
    place(1, 0, new QLabel(QStringLiteral("卡号"), RzPanel1), edtCardNo);
    place(1, 1, new QLabel(QStringLiteral("客户号"), RzPanel1), edtClientNo);
    place(2, 0, new QLabel(QStringLiteral("利率(%)"), RzPanel1), edtRate);
    place(2, 1, new QLabel(QStringLiteral("联系方式"), RzPanel1), edtContact);
    place(3, 0, new QLabel(QStringLiteral("联系电话"), RzPanel1), edtTele);
    place(3, 1, new QLabel(QStringLiteral("密码"), RzPanel1), edtPassword);
    grid->addWidget(new QLabel(QStringLiteral("备注"), RzPanel1), 4, 0);
    // Spans grid columns 1 to 3, so the note runs under both field columns.
    grid->addWidget(edtNote, 4, 1, 1, 3);
    grid->addWidget(ckbIsOnline, 5, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 150);
    grid->setColumnMinimumWidth(3, 150);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);
    auto *panel = new QVBoxLayout(RzPanel1);
    panel->setContentsMargins(14, 12, 14, 12);
    panel->setSpacing(12);
    panel->addLayout(grid);
    panel->addStretch();
    panel->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(RzPanel2);
    layout->addWidget(RzPanel1, 1);

    FillPersonDropDown(4, *edtBank);
    // Lets an account have no bank, in line with AllowNone above.
    edtBank->InsertNoneItem();
    // The new item's id goes back through newId. Without a main controller nothing happens and
    // newId is left as it came.
    edtBank->OnAddNew = [this](QObject *, int &newId, bool &) {
        if (TMainCtrl *ctrl = MainCtrl())
            ctrl->AddNewToDropDown(QStringLiteral("Institution"), newId, *edtBank);
    };
    FillOnlineBankCombo(*edtOnlineBank);
    // QCheckBox::clicked is not emitted by setChecked, so Fill has to call the handler itself.
    connect(ckbIsOnline, &QCheckBox::clicked, this, [this] { ckbIsOnlineClick(); });
    // Accepting stores nothing here; ShowDetail copies the fields once exec has returned.
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(520, 270);
}

// Blocks until the dialog closes. On cancel, detail is left untouched. The dialog lives on the
// stack, so its controls can still be read after exec returns.
void TAcctDetailDlg::ShowDetail(const QString &acctName, TAcctDetail &detail, const QString &word)
{
    TAcctDetailDlg dialog;
    dialog.Fill(acctName, detail, word);
    if (dialog.exec() == QDialog::Accepted)
        dialog.WriteBack(detail);
}

// The word goes before both captions: with "账户" and an empty name, the title is "账户详细资料" and the
// header "账户名称：未命名".
void TAcctDetailDlg::Fill(const QString &acctName, const TAcctDetail &detail, const QString &word)
{
    setWindowTitle(word + QStringLiteral("详细资料"));
    const QString name = acctName.isEmpty() ? QStringLiteral("未命名") : acctName;
    lbAcctName->setText(word + QStringLiteral("名称：") + name);
    // The limits are in bytes, not characters, and come from the record's own capacities. They are
    // in place before any text is set below.
    LimitTextBytes(*edtAcctNo, TAcctDetail::AcctNoCap);
    LimitTextBytes(*edtCardNo, TAcctDetail::CardNoCap);
    LimitTextBytes(*edtClientNo, TAcctDetail::ClientNoCap);
    LimitTextBytes(*edtContact, TAcctDetail::ContactCap);
    LimitTextBytes(*edtTele, TAcctDetail::TeleCap);
    LimitTextBytes(*edtPassword, TAcctDetail::PasswordCap);
    LimitTextBytes(*edtNote, TAcctDetail::NoteCap);

    ckbIsOnline->setChecked(detail.IsOnline);
    // Brings the visible bank list in line with the flag just set.
    ckbIsOnlineClick();
    if (detail.IsOnline)
        SelectOnlineBank(*edtOnlineBank, detail.BankID);
    else
        edtBank->SetKey(detail.InstitutionID);
    edtClientNo->setText(detail.ClientNo());
    edtAcctNo->setText(detail.AcctNo());
    edtCardNo->setText(detail.CardNo());
    // The record keeps a double and the edit a Currency, so WriteBack converts back. The figure is
    // a percentage as it stands, with no scaling: 2.75 means 2.75%.
    edtRate->SetValue(Currency::fromDouble(detail.Rate));
    edtContact->setText(detail.Contact());
    edtTele->setText(detail.Tele());
    edtPassword->setText(detail.Password());
    edtNote->setText(detail.Note());
}

// Mirrors Fill field by field, so a field added to one belongs in the other too.
void TAcctDetailDlg::WriteBack(TAcctDetail &detail) const
{
    detail.IsOnline = ckbIsOnline->isChecked();
    detail.SetAcctNo(edtAcctNo->text());
    detail.SetCardNo(edtCardNo->text());
    detail.SetClientNo(edtClientNo->text());
    detail.SetContact(edtContact->text());
    detail.SetTele(edtTele->text());
    detail.Rate = edtRate->Value().toDouble();
    // Only the id of the visible list is written. The other keeps its former value: an online
    // account's InstitutionID survives an edit unchanged.
    if (detail.IsOnline)
        detail.BankID = ChosenOnlineBank(*edtOnlineBank);
    else
        detail.InstitutionID = edtBank->Key();
    detail.SetPassword(edtPassword->text());
    detail.SetNote(edtNote->text());
}

// Shows the online bank pair or the ordinary one, never both. It changes visibility only; the
// selection in the hidden list stays.
void TAcctDetailDlg::ckbIsOnlineClick()
{
    const bool online = ckbIsOnline->isChecked();
    lbOnlineBank->setVisible(online);
    edtOnlineBank->setVisible(online);
    lbBank->setVisible(!online);
    edtBank->setVisible(!online);
}

// Runs the base step first, so the two panel colours are applied last.
void TAcctDetailDlg::ApplyColorScheme()
{
    TDialogForm::ApplyColorScheme();
    ColourPanel(*RzPanel2, scDialogHeader);
    ColourPanel(*RzPanel1, scDialogPanel);
}
