#pragma once
// The base of the account wizards. A wizard fills its pages from a fresh account object, checks the
// input on Finish (CheckInput), creates the account with what belongs to it (SaveAccount) and closes;
// Execute(mode) runs it modally and gives the new account's id, 0 when none was made.
//
// What every wizard shares lives here: the pick lists (owners are family members, currencies with
// the book's base currency chosen, banks are institutions), the byte limits of the texts, the name
// check, the "新增" of a field whose list stands on several pages, and the save itself. An account
// and the entries that come with it (its opening balance, a reminder) are one write: either all of
// them are in the book or none, and a failed save is reported with the wizard still open.

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>

#include "entry/wizards/GuideDlgUnt.h"
#include "shell/EntryServices.h"
#include "store/Currency.h"

class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;
class TLBCalcuEdit;
class TLBDatetimePicker;
class TLBDropDownList;
class TStdAcct;

// The controls of a "基本信息" group of one page.
struct TBasicFields {
    QLineEdit *Name = nullptr;
    QLineEdit *Description = nullptr;
    TLBDropDownList *Owner = nullptr;
    TLBDropDownList *Currency = nullptr;
};

// The messages of the name check, which differ per wizard.
struct TNameCheckTexts {
    QString Empty;      // the trimmed name is empty
    QString Duplicate;  // another account has the name
    QString NoCurrency; // no currency chosen
};

class TAcctGuideMain : public TGuideDlg, public IAccountWizard
{
    Q_OBJECT
public:
    explicit TAcctGuideMain(QWidget *parent = nullptr);

    // Checks the input; a failing check has shown its message and put the focus on its control.
    virtual bool CheckInput() { return true; }
    // Creates the account from the input; false, with the failure reported and nothing written,
    // when it could not be saved.
    virtual bool SaveAccount() { return true; }
    // Start(mode), then the wizard modally; the new account's id, 0 when none was made.
    int Execute(int mode) override;
    // Prepares the pages for a run: mode 1 (quick creation) starts on the summary page of the
    // wizards that have one, any other mode on the first page.
    virtual void Start(int mode);

    // "Light" (any case) copies the light-bulb picture into the label; 0.
    int GetImage(const QString &name, QLabel *graphic) const;
    // Finish: CheckInput, then SaveAccount, then the wizard closes (accepted). A refused check or a
    // failed save keeps it open.
    void WizardCtrlFinishClick();
    // The id of the account this run created; 0 while none.
    int Result() const { return m_result; }

    // The description of an opening entry: "新开户[" + name + "]".
    static QString OpeningText(const QString &acctName);
    // Shown when an account could not be saved.
    static QString SaveFailedText();

    // The wizard's pages.
    QStackedWidget *NoteBook;
    // The light-bulb picture beside the hints (hidden itself).
    QLabel *imgLight;

protected:
    // A new page of the notebook with that object name.
    QWidget *AddPage(const QString &name);
    // Binds the bar to the notebook on a page.
    void BindNoteBook(int pageIndex);

    // --- Building pages ---
    // The vertical layout of a page: no margins, the rows that far apart.
    static QVBoxLayout *NewPageLayout(QWidget *page, int spacing = 8);
    // One field of a form made of several controls side by side (null ones left out); stretched
    // takes the room that is left.
    static QWidget *NewFieldRow(QWidget *parent, std::initializer_list<QWidget *> controls,
                                QWidget *stretched = nullptr);
    static QGroupBox *NewGroup(const QString &title, QWidget *parent);
    static QFormLayout *FormOf(QGroupBox *group);
    // An edit that takes at most capBytes GBK bytes.
    static QLineEdit *NewTextEdit(const QString &name, int capBytes, QWidget *parent);
    static TLBDropDownList *NewPickList(const QString &name, QWidget *parent);
    static TLBDatetimePicker *NewDateEdit(const QString &name, QWidget *parent);
    // An amount edit showing "0.00;-0.00" (negative values allowed).
    static TLBCalcuEdit *NewAmountEdit(const QString &name, QWidget *parent);
    // A hint: the light bulb beside a wrapped text.
    QWidget *NewHint(const QString &text, QWidget *parent, const QString &imageName = QString());
    // The name, description, owner and currency edits with their labels, in the order given by the
    // object names' suffix (suffix "0" for a step page, "" for the summary page); ownerFirst puts
    // the owner before the currency.
    TBasicFields AddBasicFields(QFormLayout *form, const QString &suffix);

    // --- Pick lists ---
    static void FillOwners(TLBDropDownList &list);
    // All currencies; the book's base currency chosen.
    static void FillCurrencies(TLBDropDownList &list);
    static void FillBanks(TLBDropDownList &list);
    // Fills the basic fields from a fresh account: name, description, owner; the base currency.
    static void ShowBasicFields(const TBasicFields &fields, const TStdAcct &acct);
    static void CopyBasicFields(const TBasicFields &from, const TBasicFields &to);
    // The account's name, description, currency and owner from the fields.
    static void TakeBasicFields(const TBasicFields &fields, TStdAcct &acct);
    // "新增" of a field whose lists stand on several pages: the controller's dialog of the kind
    // ("Family", "Currency", "Institution"); when it created an item, every list is filled again
    // (refill) and shows it, and the list's own selection is left out.
    static void ConnectAddNew(const QString &kind, const QList<TLBDropDownList *> &lists,
                              const std::function<void(TLBDropDownList &)> &refill);

    // --- Checks and saving ---
    // A warning box with the text; the focus on the control (none: left where it is). False.
    static bool Refuse(const QString &text, QWidget *focus);
    // The amounts' texts as the dialogs take them: the first that is no amount, or longer than an
    // amount may be, is refused with the dialogs' message ("金额不能超过12位"). True when all pass.
    static bool CheckAmountTexts(const QList<QLineEdit *> &edits);
    // The opening date shown: "请选择开户日期" while its text is blank or no date.
    static bool CheckOpenDate(TLBDatetimePicker &date);
    // The name check: the trimmed name not empty, no other account has it, a currency chosen.
    static bool CheckNameAndCurrency(QLineEdit &name, TLBDropDownList &currency, TStdAcct &acct,
                                     const TNameCheckTexts &texts);
    // Saves the account and then, in the same write, what goes with it (alongside gets the saved
    // account; none: nothing more). On success the account's id is the wizard's result; on failure
    // nothing is kept, the account is new again and the failure is reported.
    bool SaveNewAccount(TStdAcct &acct, const std::function<bool(const TStdAcct &)> &alongside = {});
    // The opening balance of a new cash-like account: a balance adjustment (increase) of the balance
    // in the account's currency on the date, by the person, "新开户[name]"; nothing for 0. False
    // when it could not be saved.
    static bool SaveOpeningAdjust(const TStdAcct &acct, Currency balance, const QDate &date, int owner);
    // SaveNewAccount with the opening balance of the edits, by the account's owner.
    bool SaveWithOpening(TStdAcct &acct, const TLBCalcuEdit &balance, const TLBDatetimePicker &date);

    int m_result = 0;
};
