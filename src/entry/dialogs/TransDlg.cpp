/*
 * Gives the transaction dialogs their common frame: layout, input checks, the save and the
 * functions that open a dialog. NewTransaction, EditTransaction and ExecutePlan get a dialog from
 * CreateTransDialog, set its TransID, Store, date and Plan, and call Execute, which lets the
 * derived Prepare load the controls before the modal loop starts. A save button runs ConfirmEntry
 * and then SaveFromControls, which opens one write scope around the derived SaveTransaction; that
 * in turn calls StoreTransaction. A result below 0 means failure along this path and leaves the
 * dialog open.
 */
#include "entry/dialogs/TransDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <utility>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/fqDatetimePicker.h"
#include "entry/dialogs/AmountCheck.h"
#include "entry/dialogs/CashAdjustDlg.h"
#include "entry/dialogs/CashWithDrawDlg.h"
#include "entry/dialogs/CashXferDlg.h"
#include "entry/dialogs/CurrChgXferDlg.h"
#include "entry/dialogs/FixDepMatureDlg.h"
#include "entry/dialogs/IncExpDlg.h"
#include "entry/dialogs/LZCashDepDlg.h"
#include "entry/dialogs/ReconcileDlg.h"
#include "model/EntryChecks.h"
#include "model/BusiTransUT.h"
#include "model/BussAccountUT.h"
#include "model/CashTransKinds.h"
#include "model/Schedule.h"
#include "shell/MainCtrl.h"
#include "shell/ShellServices.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"
#include "store/DBConnect.h"
#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "store/MessageBox.h"
#include "store/Utils.h"
#include "store/WriteScope.h"

namespace {

// A save's failure said inside its write is said once the write is over: the book is not held for
// another program while the box is up.
bool saveFailureToSay = false;

// A date before this one is most likely mistyped.
constexpr int LabelLeft = 12;
// A label ends at 12 + 64 = 76, six pixels before the controls at 82. Rows 21 high in steps of 30
// leave 9 pixels between them.
constexpr int LabelWidth = 64;
constexpr int ControlLeft = 82;
constexpr int RowHeight = 21;
constexpr int RowStep = 30;
constexpr int HeaderHeight = 28;
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 25;
constexpr int ForeignExchangeKind = 12;
// The sound of a saved entry.
constexpr int SavedEntrySound = 1;

QString planCaption(const QString &caption) { return QStringLiteral("收支计划-") + caption; }

// The text cut to a byte width without splitting a double-byte character (trailing blanks stay, so
// that typing a blank is not undone).
QString cutToBytes(const QString &text, int maxBytes)
{
    // Walks whole code points and stops at the first that does not fit, while end counts UTF-16
    // units for left(). With a limit of 5 bytes, two Latin letters and two Chinese characters take
    // 1 + 1 + 2 = 4; the last would make 6, so end is 3. A character outside the basic plane takes
    // two units.
    int bytes = 0;
    int end = 0;
    for (const char32_t ch : text.toUcs4()) {
        const int width = gbk::charWidth(ch);
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        end += QChar::requiresSurrogates(ch) ? 2 : 1;
    }
    return text.left(end);
}

} // namespace

TTransDlgFm::TTransDlgFm(QWidget *parent)
    : TDialogForm(parent)
{
    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFrameShape(QFrame::StyledPanel);
    RzPanel1->setAutoFillBackground(true);

    pnDescribe = new QLabel(RzPanel1);
    pnDescribe->setObjectName(QStringLiteral("pnDescribe"));
    pnDescribe->setFont(ProgramFont(true));
    pnDescribe->setAutoFillBackground(true);
    pnDescribe->setIndent(10);
    m_nextRowTop = HeaderHeight + 12;

    lbdate = new QLabel(QStringLiteral("日期"), RzPanel1);
    edTransDate = new TLBDatetimePicker(RzPanel1);
    edTransDate->setObjectName(QStringLiteral("edTransDate"));
    edTransDate->SetDate(Clock::today());
    lbDescription = new QLabel(QStringLiteral("说明"), RzPanel1);
    edDescription = new QLineEdit(RzPanel1);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    // The description limit of a transaction counts bytes of the book's code page.
    connect(edDescription, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited is sent for the user's typing and not for setText, so the call below does not
        // come back here. The cut text is a prefix of the typed one, so equal sizes mean that
        // nothing was cut.
        const QString cut = cutToBytes(text, TStdTransaction::DefaultDescMaxLen);
        if (cut.size() != text.size())
            edDescription->setText(cut);
    });

    btnSaveNew = new QPushButton(QStringLiteral("保存并新添"), this);
    btnSaveNew->setObjectName(QStringLiteral("btnSaveNew"));
    btnSaveExit = new QPushButton(QStringLiteral("保存并退出"), this);
    btnSaveExit->setObjectName(QStringLiteral("btnSaveExit"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("帮助"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    // Enter on a focused button presses it (elsewhere Enter moves on, as in every dialog).
    for (QPushButton *button : {btnSaveNew, btnSaveExit, btnCancel, btnHelp})
        button->resize(ButtonWidth, ButtonHeight);
    connect(btnSaveNew, &QPushButton::clicked, this, &TTransDlgFm::btnSaveNewClick);
    connect(btnSaveExit, &QPushButton::clicked, this, &TTransDlgFm::btnSaveExitClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(ResultCancelled); });
}

TTransDlgFm::~TTransDlgFm() = default;

// --- Layout ------------------------------------------------------------------------------------

TLBDropDownList *TTransDlgFm::NewPickList(const QString &name, const QString &keyField, const QString &dispField,
                                          bool allowNone)
{
    auto *list = new TLBDropDownList(RzPanel1);
    list->setObjectName(name);
    list->KeyField = keyField;
    list->DispField = dispField;
    list->AllowNone = allowNone;
    return list;
}

TLBCalcuEdit *TTransDlgFm::NewAmountEdit(const QString &name)
{
    auto *edit = new TLBCalcuEdit(RzPanel1);
    edit->setObjectName(name);
    // Whatever is typed stays in the field: the checks take it as it is or refuse it with a
    // message, so that no key is dropped silently.
    edit->setValidator(nullptr);
    edit->SetDisplayFormat(AmountDisplayFormat);
    edit->SetValue(Currency());
    return edit;
}

QWidget *TTransDlgFm::NewRadioPair(QRadioButton *&first, const QString &firstName, const QString &firstText,
                                   QRadioButton *&second, const QString &secondName, const QString &secondText)
{
    auto *row = new QWidget(RzPanel1);
    first = new QRadioButton(firstText, row);
    first->setObjectName(firstName);
    second = new QRadioButton(secondText, row);
    second->setObjectName(secondName);
    first->setChecked(true);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch();
    return row;
}

int TTransDlgFm::BaseCurrency()
{
    const TBusiSetting *settings = BusiSetting();
    return settings ? settings->GetBaseCurrency() : 0;
}

// With an account chosen, its currency is selected (0 if none is found) and the list is open only
// for a foreign-exchange account. keepCurrency leaves the selection alone but still sets whether
// it can be changed. Without an account the base currency is proposed and can be changed.
void TTransDlgFm::FollowAccountCurrency(const TLBDropDownList &acct, TLBDropDownList &currency, bool keepCurrency)
{
    const int id = acct.Key();
    if (id > 0) {
        if (!keepCurrency)
            currency.SetKey(AccountCurrency(id).value_or(0));
        currency.setEnabled(TStdAcct::GetTypeByID(id) == ForeignExchangeKind);
    } else {
        currency.SetKey(BaseCurrency());
        currency.setEnabled(true);
    }
}

QLabel *TTransDlgFm::AddRow(const QString &label, QWidget *control)
{
    QLabel *caption = label.isEmpty() ? nullptr : new QLabel(label, RzPanel1);
    PlaceRow(caption, control);
    return caption;
}

void TTransDlgFm::PlaceRow(QLabel *label, QWidget *control)
{
    if (label)
        label->setGeometry(LabelLeft, m_nextRowTop, LabelWidth, RowHeight);
    control->setParent(RzPanel1);
    control->setGeometry(ControlLeft, m_nextRowTop, m_controlWidth, RowHeight);
    m_rowControls << control;
    m_nextRowTop += RowStep;
}

void TTransDlgFm::AddWideRow(QWidget *control)
{
    control->setParent(RzPanel1);
    // The right edge lines up with the other rows: 12 + (82 + m_controlWidth - 12) is where their
    // controls end.
    control->setGeometry(LabelLeft, m_nextRowTop, ControlLeft + m_controlWidth - LabelLeft, RowHeight);
    m_rowControls << control;
    m_nextRowTop += RowStep;
}

void TTransDlgFm::AddDateRow()
{
    PlaceRow(lbdate, edTransDate);
}

void TTransDlgFm::AddDescriptionRow()
{
    PlaceRow(lbDescription, edDescription);
}

// Must follow the last row, since the panel's height comes from m_nextRowTop: seven rows give 40 +
// 7 * 30 + 6 = 256. A dialog that set no header, such as the reconciliation, shows its window
// title there.
void TTransDlgFm::FinishLayout()
{
    const int width = ControlLeft + m_controlWidth + 16;
    RzPanel1->resize(width, m_nextRowTop + 6);
    pnDescribe->setGeometry(1, 1, width - 2, HeaderHeight);
    if (pnDescribe->text().isEmpty())
        pnDescribe->setText(windowTitle());
    ArrangeControls();
    SetRowTabOrder();
}

// The base creates the date, the description and the buttons before a dialog adds its own rows, so
// the focus chain is set from the rows as they stand.
void TTransDlgFm::SetRowTabOrder()
{
    QList<QWidget *> chain;
    for (QWidget *control : std::as_const(m_rowControls)) {
        if (control->focusPolicy() != Qt::NoFocus) {
            chain << control;
            continue;
        }
        // A row of several controls (the radio pairs): each of them in turn.
        for (QWidget *inner : control->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (inner->focusPolicy() != Qt::NoFocus)
                chain << inner;
    }
    chain << btnSaveNew << btnSaveExit << btnCancel << btnHelp;
    // Linked from front to back, as Qt needs: each call puts the second widget right after the
    // first, so another order could break links already made.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TTransDlgFm::SetHeader(const QString &text)
{
    pnDescribe->setText(text);
}

void TTransDlgFm::ArrangeControls()
{
    const int panelWidth = RzPanel1->width();
    const int panelHeight = RzPanel1->height();
    const int b = btnSaveNew->height();
    setFixedSize(btnSaveNew->width() + panelWidth + 42, panelHeight + 30);
    RzPanel1->move(15, 15);
    // Buttons 25 high make the limit 4 * 25 + 94 = 194. A panel of 256 gets the full offset of 14;
    // one of 160 gets (160 - 100 - 52) / 3, rounded to 3, so that the buttons move up on a low
    // dialog. At 194 both branches give 14.
    const int offset = panelHeight >= 4 * b + 94 ? 14 : int(std::lround((panelHeight - 4 * b - 52) / 3.0));
    const int left = panelWidth + 27;
    btnSaveNew->move(left, offset + 15);
    btnSaveExit->move(left, offset + 15 + b + 15);
    btnCancel->move(left, offset + 15 + 2 * b + 30);
    btnHelp->move(left, offset + 15 + 3 * b + 52);
}

void TTransDlgFm::ApplyColorScheme()
{
    TDialogForm::ApplyColorScheme();
    QPalette panel = RzPanel1->palette();
    panel.setColor(QPalette::Window, ToQColor(SchemeColor(scDialogPanel)));
    RzPanel1->setPalette(panel);
    QPalette header = pnDescribe->palette();
    header.setColor(QPalette::Window, ToQColor(SchemeColor(scDialogHeader)));
    pnDescribe->setPalette(header);
}

void TTransDlgFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    // Only the first showing moves the focus; a later show event leaves the user where they were.
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        FocusDate();
    }
}

void TTransDlgFm::FocusDate()
{
    if (edTransDate->isEnabled() && edTransDate->isVisibleTo(this))
        edTransDate->setFocus();
}

// Escape and closing the window reach this function in QDialog, so they end with the same result
// as the cancel button.
void TTransDlgFm::reject()
{
    done(ResultCancelled);
}

// --- The operations ----------------------------------------------------------------------------

void TTransDlgFm::ClearForNew()
{
    // With TransID 0 the next save writes a new entry, even after an edit, where the given object
    // is emptied and used again. The date is left alone, so the next entry starts on the date of
    // the last one.
    TransID = 0;
    edDescription->clear();
    if (m_transaction)
        m_transaction->Clear();
}

int TTransDlgFm::Execute(TStdTransaction *transaction)
{
    Prepare(transaction);
    return exec();
}

bool TTransDlgFm::CheckInput()
{
    if (!IsValidDate(DateToDateTime(edTransDate->date())))
        return Refuse(QStringLiteral("请输入正确的日期格式"), edTransDate);
    return true;
}

// A given object is only borrowed: the caller owns it and must keep it alive as long as the dialog
// uses it. Without one the dialog makes and owns its own, for which Store must already be set.
// Derived Prepare methods call this before ClearForNew, which clears the object taken here.
TStdTransaction *TTransDlgFm::TakeTransaction(TStdTransaction *given)
{
    if (given) {
        m_ownTransaction.reset();
        m_transaction = given;
    } else {
        m_ownTransaction = NewTransactionObject(Store);
        m_transaction = m_ownTransaction.get();
    }
    return m_transaction;
}

// The result is false in every case, so that a check can show its message, move the focus and fail
// in one return statement.
bool TTransDlgFm::Refuse(const QString &text, QWidget *focus)
{
    ShowMsgBox(text);
    if (focus && focus->isEnabled())
        focus->setFocus();
    return false;
}

bool TTransDlgFm::CheckAccountAndCurrency(TLBDropDownList *acct, TLBDropDownList *currency)
{
    if (acct->Key() <= 0)
        return Refuse(QStringLiteral("请输入调整账户"), acct);
    if (currency->Key() <= 0)
        return Refuse(QStringLiteral("请选择货币"), currency);
    return true;
}

bool TTransDlgFm::ReadAmount(const QLineEdit *edit, Currency &amount)
{
    // A text that is no number yet ("-", ".") is not an amount: it must not be read as 0.
    return AmountCheck::Read(edit->text(), amount);
}

bool TTransDlgFm::CheckAmountText(QLineEdit *edit)
{
    const QString problem = AmountCheck::TextProblem(edit->text());
    return problem.isEmpty() || Refuse(problem, edit);
}

// The order decides the message: first text that is no proper amount, then a missing amount
// (emptyText), then the range (badText). An amount of 0 passes only with zeroAllowed, a negative
// one in neither case.
bool TTransDlgFm::CheckEnteredAmount(QLineEdit *edit, const QString &emptyText, const QString &badText,
                                     bool zeroAllowed)
{
    if (!CheckAmountText(edit))
        return false;
    Currency amount;
    if (!ReadAmount(edit, amount))
        return Refuse(emptyText, edit);
    if (amount < Currency() || (!zeroAllowed && amount == Currency()))
        return Refuse(badText, edit);
    return true;
}

int TTransDlgFm::StoreTransaction()
{
    bool saved = false;
    // A plan stores the transaction it handed to the dialog in ExecutePlan, the one
    // SaveTransaction has just filled. The old pointer must not be used after a booking, so it is
    // replaced by the plan's next one, which may be null.
    if (Plan) {
        saved = Plan->Execute();
        // A booked plan builds its transaction anew for the next occurrence.
        if (saved)
            m_transaction = Plan->GetTransaction();
    } else {
        saved = m_transaction && m_transaction->Save();
    }
    if (saved)
        return 0;
    WarnSaveFailed();
    return -1;
}

// Sets the fields that all kinds share, then lets the derived SaveTransaction fill in the rest and
// store it. The scope lives inside the try block, so without a commit the write has ended before a
// message is shown below. Messages asked for during the write are only noted by WarnSaveFailed and
// shown after it.
int TTransDlgFm::SaveFromControls()
{
    if (!m_transaction)
        return -1;
    int result = -1;
    try {
        WriteScope scope;
        m_transaction->SetStore(Store);
        m_transaction->SetTransDate(DateToDateTime(edTransDate->date()));
        m_transaction->Description = edDescription->text();
        m_transaction->ID = TransID;
        result = SaveTransaction();
        if (result >= 0 && !scope.commit()) {
            WarnSaveFailed();
            result = -1;
        }
    } catch (const std::exception &e) {
        TErrProcess::WriteException(&e, QString());
        WarnSaveFailed();
        result = -1;
    }
    if (std::exchange(saveFailureToSay, false))
        WarnSaveFailed();
    if (result < 0) {
        // Whatever the save wrote is rolled back: the next try writes the entry anew.
        if (m_transaction)
            m_transaction->ID = TransID;
        return result;
    }
    ShellServices().PlayEventSound(SavedEntrySound);
    return result;
}

bool TTransDlgFm::ConfirmUnusualDate()
{
    const QDate date = edTransDate->date();
    // The question comes up only for an unusual date, and No is its default; a refusal puts the
    // user back on the date.
    if (!IsUnusualEntryDate(date, EntryAccounts(), TransID) || AskYesNoDefaultNo(UnusualDateQuestion(date)))
        return true;
    edTransDate->setFocus();
    return false;
}

bool TTransDlgFm::ConfirmOverdraft()
{
    const QDate date = edTransDate->date();
    // One question for each outflow that has something to ask; the first No stops the save.
    for (const TEntryOutflow &outflow : EntryOutflows()) {
        const QString question = OverdraftQuestion(outflow, date, TransID);
        if (!question.isEmpty() && !AskYesNoDefaultNo(question))
            return false;
    }
    return true;
}

bool TTransDlgFm::ConfirmEntry()
{
    // The order matters: the questions work on the accounts, date and amounts that CheckInput has
    // accepted, and a refused entry asks nothing.
    return CheckInput() && ConfirmUnusualDate() && ConfirmOverdraft();
}

void TTransDlgFm::btnSaveExitClick()
{
    if (ConfirmEntry() && SaveFromControls() >= 0)
        done(ResultSaved);
}

void TTransDlgFm::btnSaveNewClick()
{
    if (!ConfirmEntry() || SaveFromControls() < 0)
        return;
    RefreshCurrentPage();
    // A plan books one occurrence per dialog, so it closes here. Otherwise the dialog stays open,
    // and ClearForNew resets TransID, without which the next save would write over the entry just
    // stored.
    if (Plan) {
        done(ResultSaved);
    } else {
        ClearForNew();
        // The next entry starts where the dialog starts.
        FocusDate();
    }
}

// --- Entry functions ---------------------------------------------------------------------------

std::unique_ptr<TTransDlgFm> TTransDlgFm::CreateTransDialog(int transType)
{
    // Income and expense share one dialog, as the category tells them apart. Kinds without a case,
    // such as 3 and 5, give null, and callers must test for it.
    switch (transType) {
    case 0:
        return std::make_unique<TCashAdjustDlgFm>();
    case 1:
    case 2:
        return std::make_unique<TIncExpDlgFm>();
    case 4:
        return std::make_unique<TCashXferDlgFm>();
    case 6:
        return std::make_unique<TCurrChgXferDlgFm>();
    case 7:
        return std::make_unique<TReconcileDlgFm>();
    case 8:
        return std::make_unique<TLZCashDepDlgFm>();
    case 9:
        return std::make_unique<TCashWithDrawDlgFm>();
    case 10:
        return std::make_unique<TFixDepMatureDlgFm>();
    default:
        return nullptr;
    }
}

// Three kinds of result: -1 when the account or its currency is not found, 0 for a
// foreign-exchange account unless allKinds is set, and otherwise the account's currency. The
// currency check of the fixed-deposit dialogs relies on the 0 to let such an account pass.
int TTransDlgFm::GetAcctCurrency(int acctId, bool allKinds)
{
    const int kind = TStdAcct::GetTypeByID(acctId);
    if (kind == 0)
        return -1;
    if (kind == 12 && !allKinds)
        return 0;
    return AccountCurrency(acctId).value_or(-1);
}

void TTransDlgFm::WarnSaveFailed()
{
    // Inside a write only the flag is set, which SaveFromControls reads and resets after the scope
    // has closed. Several failures in one write thus give one message.
    if (SharedConnection() && SharedConnection()->InWriteScope()) {
        saveFailureToSay = true;
        return;
    }
    ShowMsgBox(SaveFailedText(SharedConnection()));
}

void TTransDlgFm::WarnNoDialog()
{
    ShowMsgBox(QStringLiteral("这种交易不能在这里编辑。"));
}

int TTransDlgFm::NewTransaction(int transType, int acctId, int store)
{
    std::unique_ptr<TTransDlgFm> dialog = CreateTransDialog(transType);
    if (!dialog) {
        WarnNoDialog();
        return -1;
    }
    // Store and PresetAcct must be set before Execute: Prepare creates the transaction for that
    // store and selects that account.
    dialog->TransID = 0;
    dialog->Store = store;
    dialog->edTransDate->SetDate(Clock::today());
    dialog->PresetAcct = acctId;
    if (store == tsPlanned)
        dialog->setWindowTitle(planCaption(dialog->windowTitle()));
    dialog->Plan = nullptr;
    const int result = dialog->Execute(nullptr);
    if (result < 0)
        WarnNoDialog();
    return result;
}

int TTransDlgFm::EditTransaction(int transId, int store)
{
    // Owned here and lent to the dialog, so it is declared first and outlives it. The date is set
    // below because the dialogs' Prepare methods load the other fields but not the date.
    const std::unique_ptr<TStdTransaction> transaction = TStdTransaction::CreateFromID(transId, store);
    std::unique_ptr<TTransDlgFm> dialog = transaction ? CreateTransDialog(transaction->Category.TransType) : nullptr;
    if (!dialog) {
        WarnNoDialog();
        return -1;
    }
    dialog->TransID = transId;
    dialog->Store = store;
    dialog->edTransDate->SetDate(DateTimeToDate(transaction->TransDate));
    dialog->edDescription->setText(transaction->Description);
    if (store == tsPlanned)
        dialog->setWindowTitle(planCaption(dialog->windowTitle()));
    dialog->Plan = nullptr;
    const int result = dialog->Execute(transaction.get());
    dialog.reset();
    if (result < 0)
        WarnNoDialog();
    return result;
}

int TTransDlgFm::ExecutePlan(int planId)
{
    // The plan lives on the stack and owns what the dialog borrows through Plan and the
    // transaction. Being declared before the dialog, it is destroyed after it.
    TPlanTrans plan;
    if (!plan.Load(planId)) {
        TErrProcess::WriteLog(QStringLiteral("读取失败"));
        return -1;
    }
    TStdTransaction *transaction = plan.GetTransaction();
    if (!transaction)
        transaction = plan.LoadTransaction();
    if (!transaction)
        return -1;
    std::unique_ptr<TTransDlgFm> dialog = CreateTransDialog(transaction->Category.TransType);
    if (!dialog) {
        // A plan of a kind without a dialog (a debt account's repayment, ...) is not booked silently.
        WarnNoDialog();
        return -1;
    }
    // The booking is a new live entry, although its values come from the plan: TransID 0 keeps the
    // save from aiming at a stored one.
    dialog->TransID = 0;
    dialog->Store = tsLive;
    dialog->edTransDate->SetDate(plan.GetNextDate());
    dialog->edDescription->setText(transaction->Description);
    dialog->Plan = &plan;
    dialog->setWindowTitle(QStringLiteral("执行收支计划-") + dialog->windowTitle());
    // One button is enough, since btnSaveNewClick closes the dialog when a plan is set.
    dialog->btnSaveNew->setText(QStringLiteral("立即入账"));
    dialog->btnSaveExit->hide();
    // The execution is counted by the save itself (TPlanTrans::Execute), in the same write.
    return dialog->Execute(transaction);
}

// --- Pick lists --------------------------------------------------------------------------------

namespace TransDlgPickLists {

bool AddNewItem(TLBDropDownList &list, const QString &kindWord, int &newId)
{
    TMainCtrl *ctrl = MainCtrl();
    return ctrl && ctrl->AddNewToDropDown(kindWord, newId, list);
}

void InstallAddNew(TLBDropDownList &list, const QString &kindWord)
{
    // The handler is kept in the list it refers to, so the reference lasts as long as the handler;
    // kindWord is copied, because the caller's string may be a temporary.
    list.OnAddNew = [&list, kindWord](QObject *, int &newId, bool &) { AddNewItem(list, kindWord, newId); };
}

int AddNewAccount(TLBDropDownList &list)
{
    TMainCtrl *ctrl = MainCtrl();
    // 0 means that no account was added, which is also the answer without a main controller.
    return ctrl ? ctrl->AddNewAccount(list, false) : 0;
}

} // namespace TransDlgPickLists
