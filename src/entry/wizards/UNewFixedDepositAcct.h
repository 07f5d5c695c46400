#pragma once
// The fixed-deposit account wizard "新建定期账户" (kind 5): the user picks one of the six deposit
// types on the page "Sel" and fills the page of that type ("zczq" for 整存整取 and 存本取息, "lczq"
// for 零存整取, 整存零取 and 教育储蓄, "dhlb" for 定活两便). The wizard proposes the end date, the
// annual rate of the deposit-rate table and the amount at maturity, and books the money already in
// the deposit as an opening deposit (kind 8) from a capital account. Account, deposit rows and opening
// deposit are written as one unit: a failure is reported and the wizard stays open.

#include <QDate>
#include <QString>
#include <memory>

#include "entry/wizards/UAcctGuideMain.h"
#include "store/Currency.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TFixedDepositAcct;
class TFixedLZDeposit;

// The rules of the deposit pages, apart from their controls.
class TFixedDepositTerms
{
public:
    TFixedDepositTerms() = delete;

    // The units of the term box.
    enum TermUnit : int { UnitNone = -1, UnitYear = 0, UnitMonth = 1 };

    static constexpr int MaxTerm = 10000;
    static inline const QString BeginDateRefused = QStringLiteral("请重新输入起存日期！");

    // The term in months: × 12 for years, as it stands for months, 0 without a unit.
    static int TermMonths(int term, int unit);
    // A begin date after 1900-01-01 whose end date, Months later, does not pass 9999-12-31.
    static bool BeginDateAccepted(const QDate &begin, int months);
    // Begin plus Months calendar months (the day kept, or the month's last day).
    static QDate EndDate(const QDate &begin, int months) { return begin.addMonths(months); }
    // The annual rate in percent that the table gives the term, type and currency (0 when none).
    static double AnnualRate(int months, int depositType, int currType);

    // The page of a type: 1 "zczq", 2 "lczq", 3 "dhlb" (0 "Sel" for an unknown type).
    static int PageOf(int depositType);
    // The amount at maturity of the page's amount (taken to four decimals): the lump sum for types 0
    // and 3, the interest of the monthly withdrawals for type 4, the monthly deposits for 1 and 5.
    static Currency MaturityAmount(int depositType, bool taxed, double rate, int months, Currency amount,
                                   const QDate &begin);
    // The money in a deposit of the "lczq" page on Today: for type 4 the monthly amount times the
    // term; for types 1 and 5 the monthly amount times the instalments paid, which are none before the
    // begin date and from it one more than the whole months since, at most the term.
    static Currency CurrentBalance(int depositType, Currency monthly, int months, const QDate &begin,
                                   const QDate &today);
    // The instalments paid by Today of a monthly deposit begun on Begin, for a term of Months.
    static int InstalmentsPaid(int months, const QDate &begin, const QDate &today);

    // The group caption, amount label and maturity label of a type (table of the deposit types).
    static QString GroupCaption(int depositType);
    static QString AmountLabel(int depositType);
    static QString MaturityLabel(int depositType);
};

class TNewFixedDepositAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    explicit TNewFixedDepositAcct(QWidget *parent = nullptr);
    ~TNewFixedDepositAcct() override;

    // The mode is not used: the wizard always starts on "Sel".
    void Start(int mode) override;
    // Closing, the wizard checks no field the focus leaves on the way out.
    void done(int result) override;
    bool CheckInput() override;
    bool SaveAccount() override;

    static constexpr int PageSel = 0;
    static constexpr int PageZczq = 1;
    static constexpr int PageLczq = 2;
    static constexpr int PageDhlb = 3;

    // The controls of the "zczq" page (suffix 0) and of the "lczq" page (suffix 1).
    struct TTermFields {
        TBasicFields Basic;
        QGroupBox *Group = nullptr;
        QSpinBox *Term = nullptr;
        QComboBox *TermType = nullptr; // "年", "月"
        TLBCalcuEdit *Rate = nullptr;
        TLBDatetimePicker *BeginDate = nullptr;
        TLBDatetimePicker *EndDate = nullptr;
        QLabel *MatureLabel = nullptr;
        TLBCalcuEdit *EndSum = nullptr;
        TLBDropDownList *CapitalAcct = nullptr;
        QLabel *AmountLabel = nullptr;
        TLBCalcuEdit *InitSum = nullptr;
        QCheckBox *TaxDeduct = nullptr;
        QCheckBox *IsRemind = nullptr;
        QCheckBox *AutoMature = nullptr;
        TLBCalcuEdit *Bala = nullptr; // "lczq" only
        QPushButton *Detail = nullptr;
    };
    // The controls of the "dhlb" page (suffix 2).
    struct TFlexibleFields {
        TBasicFields Basic;
        QGroupBox *Group = nullptr;
        TLBCalcuEdit *InitSum = nullptr;
        TLBDatetimePicker *BeginDate = nullptr;
        TLBDropDownList *CapitalAcct = nullptr;
        QCheckBox *TaxDeduct = nullptr;
        QPushButton *Detail = nullptr;
    };

    // Page "Sel": the types 0 to 5 in order.
    QRadioButton *TypeButtons[6] = {};
    TTermFields Zczq;
    TTermFields Lczq;
    TFlexibleFields Dhlb;

    // The type chosen when "Sel" was left.
    int DepositType() const { return m_type; }
    TFixedDepositAcct &Account() { return *m_acct; }

private:
    void BuildPageSel();
    void BuildTermPage(TTermFields &fields, const QString &pageName, const QString &suffix);
    void BuildFlexiblePage();
    QPushButton *NewDetailButton(const QString &name, QWidget *parent);

    void WizardCtrlNextClick(bool &allowChange);
    void WizardCtrlBackClick(bool &allowChange);
    int ChosenType() const;
    // Leaving the term, its unit or the begin date of a page: end date, rate and amounts.
    void TermChange(TTermFields &fields, QWidget *left);
    // The maturity amount (and on "lczq" the current balance) from the page's amount and rate.
    void AmountChange(TTermFields &fields);
    void ConnectTermPage(TTermFields &fields);
    void ConnectAddNewAccount(const QList<TLBDropDownList *> &lists);
    void ShowDetailClick();

    TBasicFields &BasicOfType();
    // The checks beyond the name: an accepted begin date, no negative amount, a capital account for
    // an opening deposit.
    bool CheckAmounts();
    // The questions of an unusual date and of an overdrawn funding account; false when one is answered 否.
    bool ConfirmOpeningDeposit(int currency) const;
    // The amount edits of the chosen type's page, in the order their texts are checked: the amount,
    // the maturity amount, the current balance.
    QList<QLineEdit *> PageAmountEdits() const;
    // The opening deposit's amount, date and capital account for the chosen type.
    Currency OpeningAmount() const;
    QDate OpeningDate() const;
    int OpeningCapitalAcct() const;
    void StoreTermPage(const TTermFields &fields);
    void StoreFlexiblePage();
    bool SaveOpeningDeposit(const TStdAcct &acct) const;

    std::unique_ptr<TFixedDepositAcct> m_acct;
    int m_type = 0;
    bool m_visited = false; // a deposit page was shown in this run
};
