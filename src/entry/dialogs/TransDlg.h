#pragma once
// The transaction dialogs' common base: one transaction entered, edited or booked from a plan. The
// base carries the date and the description, the buttons "保存并新添", "保存并退出", "取消" and
// "帮助", the save step with its sound, and the refresh of the current page; each dialog adds its own
// controls inside RzPanel1 and fills in the four operations ClearForNew, Prepare (the filling half of
// Execute), SaveTransaction and CheckInput.
//
// The entry functions choose the dialog by the transaction kind:
//   0 balance adjustment  TCashAdjustDlgFm     "资金开户/余额调整"
//   1, 2 income, expense  TIncExpDlgFm         "普通收支"
//   4 transfer            TCashXferDlgFm       "资金转账"
//   6 currency exchange   TCurrChgXferDlgFm    "货币兑换"
//   7 reconciliation      TReconcileDlgFm      "对账"
//   8 fixed deposit       TLZCashDepDlgFm      "存款"
//   9 withdrawal          TCashWithDrawDlgFm   "取款"
//   10 maturity           TFixDepMatureDlgFm   "定期到期|续存"
// Every other kind has none.
//
// A save is one write: whatever a dialog's SaveTransaction writes (the transaction, the category's
// frequency, a plan's execution) is kept together or rolled back together, so that a save that fails
// half-way and is tried again never stores the transaction twice.

#include <memory>

#include "model/EntryChecks.h"
#include "shell/DialogFormUnt.h"
#include "store/Currency.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TLBCalcuEdit;
class TLBDatetimePicker;
class TLBDropDownList;
class TPlanTrans;
class TStdTransaction;

class TTransDlgFm : public TDialogForm
{
    Q_OBJECT
public:
    // The modal results.
    static constexpr int ResultSaved = 1;
    static constexpr int ResultCancelled = 2;
    // The width of the controls in the right column of the panel (a dialog with several controls
    // on a row may widen it before its rows are added).
    static constexpr int ControlWidth = 200;

    explicit TTransDlgFm(QWidget *parent = nullptr);
    ~TTransDlgFm() override;

    // --- Entry functions ---
    // A new transaction of the kind, dated today, with the account preselected (0: none), saved to
    // the store (0 live; 2 plan, "收支计划-" before the caption). The modal result; -1, after a
    // warning, for a kind without a dialog.
    static int NewTransaction(int transType, int acctId, int store);
    // The stored transaction of the id in the store, in the dialog of its kind. The modal result; -1,
    // after a warning, when it cannot be read or its kind has no dialog.
    static int EditTransaction(int transId, int store);
    // The planned transaction of a plan, booked as a new live transaction ("立即入账"); a saved entry
    // counts one execution of the plan in the same write. The modal result; -1 when the plan cannot
    // be read ("读取失败" in the error log) or has nothing to book, and after a warning when its
    // kind has no dialog.
    static int ExecutePlan(int planId);
    // The dialog of a kind, not shown; none for a kind without one.
    static std::unique_ptr<TTransDlgFm> CreateTransDialog(int transType);
    // The currency of an account for the dialogs' checks: -1 when there is no such account, 0 for a
    // foreign-exchange account (kind 12) unless allKinds, else its currency.
    static int GetAcctCurrency(int acctId, bool allKinds);
    // The warning for a transaction the dialogs cannot open.
    static void WarnNoDialog();
    // The warning for a save that failed.
    static void WarnSaveFailed();

    // --- The four operations ---
    // Resets the dialog for a new entry: transaction ID 0, empty description, the transaction
    // cleared; the date stays.
    virtual void ClearForNew();
    // Prepares the controls (Prepare) and runs the dialog modally; the modal result.
    int Execute(TStdTransaction *transaction);
    // Fills the controls: from the given transaction, which the dialog then edits in place, or, with
    // none, for a new transaction of the dialog's class (made by NewTransactionObject) and
    // ClearForNew.
    virtual void Prepare(TStdTransaction *transaction) = 0;
    // Copies the dialog's controls into the transaction and stores it; 0, or -1 after a message.
    virtual int SaveTransaction() = 0;
    // The checks, in their order; the first failure is shown as a warning with the focus on its
    // control. The base checks the date.
    virtual bool CheckInput();
    // The accounts the entry books into, for the date question; none in the base.
    virtual QList<int> EntryAccounts() const { return {}; }
    // After the checks: a date before 1980, more than a year after today or before one of the
    // entry's accounts was opened asks "日期为…，是否继续?" (default 否). True to save.
    bool ConfirmUnusualDate();
    // The money the entry takes out of its accounts, for the overdraft question; none in the base.
    virtual QList<TEntryOutflow> EntryOutflows() const { return {}; }
    // After the date question: an outflow that takes a cash or current account below zero asks
    // as the card's overdraft reminder words it (default 否). True to save.
    bool ConfirmOverdraft();
    // The checks, then the date and overdraft questions: true when the entry is to be saved.
    bool ConfirmEntry();

    void ApplyColorScheme() override;

    // The common save step of both save buttons; the result of SaveTransaction.
    int SaveFromControls();
    void btnSaveNewClick();
    void btnSaveExitClick();

    TStdTransaction *Transaction() const { return m_transaction; }
    // The transaction as the dialog's own class (the dialog only ever holds objects of it).
    template <typename T>
    T &TransactionAs() const
    {
        return static_cast<T &>(*m_transaction);
    }
    bool OwnsTransaction() const { return bool(m_ownTransaction); }

    int TransID = 0;      // the stored transaction being edited; 0 for a new one
    int Store = 0;        // 0 live, 2 plan
    int PresetAcct = 0;   // the account a new entry starts with
    TPlanTrans *Plan = nullptr; // the plan being executed (not owned)

    QFrame *RzPanel1;
    QLabel *pnDescribe;
    QLabel *lbdate;
    TLBDatetimePicker *edTransDate;
    QLabel *lbDescription;
    QLineEdit *edDescription;
    QPushButton *btnSaveNew;
    QPushButton *btnSaveExit;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

protected:
    // Keeps the given transaction (not owned) or, with none, a new one of the dialog's class for the
    // store (owned); the dialog's transaction afterwards.
    TStdTransaction *TakeTransaction(TStdTransaction *given);
    // A new, cleared transaction of the dialog's class in a store.
    virtual std::unique_ptr<TStdTransaction> NewTransactionObject(int store) const = 0;
    // Saves the transaction (or, executing a plan, books it and counts the execution); 0, or -1
    // after the warning "保存失败".
    int StoreTransaction();
    // The checks of a balance's account and currency ("请输入调整账户", "请选择货币").
    static bool CheckAccountAndCurrency(TLBDropDownList *acct, TLBDropDownList *currency);
    // A failed check: the warning, the focus on the control; always false.
    static bool Refuse(const QString &text, QWidget *focus);
    // The amount of an edit as entered (4 decimals); false when the text is empty, no number or
    // longer than an amount may be.
    static bool ReadAmount(const QLineEdit *edit, Currency &amount);
    // The check of an amount's text (a number of at most 12 characters, or nothing): false after
    // the warning, with the focus on the edit.
    static bool CheckAmountText(QLineEdit *edit);
    // The check of an amount that must be entered: its text, then emptyText for none and badText
    // for one at or below 0 (below 0 with zeroAllowed); false after the warning, the focus on it.
    static bool CheckEnteredAmount(QLineEdit *edit, const QString &emptyText, const QString &badText,
                                   bool zeroAllowed = false);

    // A pick list of the panel (read-only, with its key and display fields).
    TLBDropDownList *NewPickList(const QString &name, const QString &keyField, const QString &dispField,
                                 bool allowNone);
    // An amount edit of the panel, shown as "0.00"; it takes any text, and the checks refuse a text
    // that is no amount of at most 12 characters.
    TLBCalcuEdit *NewAmountEdit(const QString &name);
    // Two radio buttons side by side on a row widget of the panel (the first checked); the row.
    QWidget *NewRadioPair(QRadioButton *&first, const QString &firstName, const QString &firstText,
                          QRadioButton *&second, const QString &secondName, const QString &secondText);

    // The book's base currency (0 without a book).
    static int BaseCurrency();
    // The currency of a balance: with an account chosen, the account's currency (unless
    // keepCurrency), changeable only for a foreign-exchange account; without one the base
    // currency, changeable.
    static void FollowAccountCurrency(const TLBDropDownList &acct, TLBDropDownList &currency, bool keepCurrency);

    // Lays out the panel row by row: a label (none for a row without one) and its control in the
    // right column; a row is 30 pixels. The label made for the row, or nullptr.
    QLabel *AddRow(const QString &label, QWidget *control);
    void SetControlWidth(int width) { m_controlWidth = width; }
    void PlaceRow(QLabel *label, QWidget *control);
    // A row without a label whose control takes the panel's whole width.
    void AddWideRow(QWidget *control);
    // The date row and the description row of the base.
    void AddDateRow();
    void AddDescriptionRow();
    // The panel's size from its rows, then the buttons (ArrangeControls); Tab and Enter go through
    // the rows from the top, then the buttons.
    void FinishLayout();
    void ArrangeControls();
    // The panel's header text; the caption when none is given.
    void SetHeader(const QString &text);

    void reject() override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<TStdTransaction> m_ownTransaction;
    TStdTransaction *m_transaction = nullptr;
    void SetRowTabOrder();
    // The focus on the date, when it can take it.
    void FocusDate();

    int m_nextRowTop = 0;
    int m_controlWidth = ControlWidth;
    QList<QWidget *> m_rowControls; // the rows' controls from the top
    bool m_focusedOnce = false;
};

// The pick lists' "新增" handlers the dialogs share: the editor of the kind word through the page
// controller, or the account-kind chooser for an account list. Nothing happens without a controller.
namespace TransDlgPickLists {
// Gives the list the "新增" of a kind word ("Category", "Family", "Currency", ...): the editor of the
// kind, then the list filled again with the new item selected.
void InstallAddNew(TLBDropDownList &list, const QString &kindWord);
// The same step run at once: true when the list shows the new item (its id in newId).
bool AddNewItem(TLBDropDownList &list, const QString &kindWord, int &newId);
// A new account through the kind chooser (no register), then the account list filled again with
// its filter; the new id when the list shows it, else 0 or less.
int AddNewAccount(TLBDropDownList &list);
} // namespace TransDlgPickLists
