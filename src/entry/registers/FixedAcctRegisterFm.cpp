/*
 * Sets up a register page whose grid is only read, while tool buttons and menu items open a new
 * transaction of a fixed kind. The constructor builds columns, commands and footer once; later the
 * base page calls the overrides to open the rows, refresh the totals and serve the overview. The
 * overview part passes the account, cast to a fixed deposit, to the overview sheet, which fills,
 * checks and saves its own rows. When either the deposit or the sheet is not there, nothing is
 * filled and checks and saves answer false.
 */
#include "entry/registers/FixedAcctRegisterFm.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "controls/LBBrowseGrid.h"
#include "controls/LBCalcuEdit.h"
#include "controls/PickListFill.h"
#include "controls/RowSetModel.h"
#include "entry/registers/DealExport.h"
#include "entry/registers/DealOverview.h"
#include "entry/registers/FixedOverview.h"
#include "model/DepositAcct.h"
#include "entry/registers/DealRecordCommands.h"
#include "model/BussAccountUT.h"
#include "model/DicTableUT.h"
#include "model/TranslList.h"
#include "shell/MainCtrl.h"
#include "store/BaseQuery.h"
#include "store/RowSet.h"

namespace {

constexpr int DepositKind = 8;
constexpr int WithdrawalKind = 9;
constexpr int MaturityKind = 10;
// Tag of the columns that start hidden, here PersonID and Description; FIID carries
// ColumnNotListed instead.
constexpr int HiddenAtFirst = 100;

} // namespace

TFixedAcctRegisterFm::TFixedAcctRegisterFm(QWidget *parent)
    : TDealFm(parent)
{
    setObjectName(QStringLiteral("FixedAcctRegisterFm"));
    BuildColumns();
    // The columns must be set before this line, since the fill column is looked up by its field
    // name.
    DBGrid->SetFillColumn(GridColumnOf(QStringLiteral("TransType")));
    BuildCommands();
    RenameFooter();
    RzFooter->show();
    ConnectRecordCommands(*this);
    // Both actions are made here, before an overview exists, because NewOverview puts them into
    // the sheet's menu.
    N1 = new QAction(QStringLiteral("查看定期存单"), this);
    NMature = new QAction(QStringLiteral("到期"), this);
    connect(N1, &QAction::triggered, this, [] {
        if (TMainCtrl *ctrl = MainCtrl())
            ctrl->ShowPage(QStringLiteral("TSavingAccountListFm"), 0);
    });
    connect(NMature, &QAction::triggered, this, [this] { NewTransactionOfKind(MaturityKind); });
}

void TFixedAcctRegisterFm::BuildColumns()
{
    // The inner lambda keeps only the pointer to the field name, so amount must be given string
    // literals, which live as long as the program.
    const auto amount = [this](const char *field) {
        return [this, field](const TRowSet &, int record) { return AmountText(record, QLatin1String(field)); };
    };
    SetGridColumns({
        {.FieldName = QStringLiteral("TransDate"), .Caption = QStringLiteral("交易日期"), .Width = 90,
         .Kind = TColumnKind::Date, .ReadOnly = true},
        {.FieldName = QStringLiteral("TransType"), .Caption = QStringLiteral("活 动"), .Width = 180, .ReadOnly = true},
        {.FieldName = QStringLiteral("Inc"), .Caption = QStringLiteral("存 入"), .Width = 90, .Alignment = Qt::AlignRight,
         .ReadOnly = true, .OnGetText = amount("Inc")},
        {.FieldName = QStringLiteral("Decr"), .Caption = QStringLiteral("取 出"), .Width = 90, .Alignment = Qt::AlignRight,
         .ReadOnly = true, .OnGetText = amount("Decr")},
        {.FieldName = QStringLiteral("Interest"), .Caption = QStringLiteral("利 息"), .Width = 90,
         .Alignment = Qt::AlignRight, .ReadOnly = true, .OnGetText = amount("Interest")},
        {.FieldName = QStringLiteral("PersonID"), .Caption = QStringLiteral("人 员"), .Width = 80, .Tag = HiddenAtFirst,
         .Visible = false, .ReadOnly = true},
        {.FieldName = QStringLiteral("Bala"), .Caption = QStringLiteral("余 额"), .Width = 100, .Alignment = Qt::AlignRight,
         .ReadOnly = true},
        {.FieldName = QStringLiteral("Description"), .Caption = QStringLiteral("说 明"), .Width = 200,
         .Tag = HiddenAtFirst, .Visible = false, .ReadOnly = true},
        {.FieldName = QStringLiteral("FIID"), .Caption = QString(), .Width = 40, .Tag = ColumnNotListed, .Visible = false,
         .ReadOnly = true},
    });
    // The balance column gets its text in a second pass over a copy of the columns, which
    // SetColumns then puts back. Its text comes from RowBalance, not from a field of the row, and
    // stays empty when RowBalance returns false.
    std::vector<TGridColumn> columns = DBGrid->GridModel()->Columns();
    for (TGridColumn &column : columns)
        if (column.FieldName == QLatin1String("Bala"))
            column.OnGetText = [this](const TRowSet &, int record) {
                Currency balance;
                return RowBalance(record, balance) ? GridAmountText(balance) : QString();
            };
    DBGrid->SetColumns(std::move(columns));
    for (const char *field : {"PersonID", "Description", "FIID"})
        DBGrid->SetColumnVisible(GridColumnOf(QLatin1String(field)), false);
    DBGrid->ShowColumnListPopup = true;
}

void TFixedAcctRegisterFm::BuildCommands()
{
    // Nothing is typed into the grid: the rows come from the dialogs.
    for (QToolButton *button : {sbAppend, SbCancel}) {
        button->setProperty("Tag", 0);
        button->hide();
    }
    sbSave = AddToolButton(QStringLiteral("sbSave"), QStringLiteral("存款"), 1, 0);
    sbGet = AddToolButton(QStringLiteral("sbGet"), QStringLiteral("取款"), 1, 1);
    sbContinue = AddToolButton(QStringLiteral("sbContinue"), QStringLiteral("到期或续存"), 1, 2);
    connect(sbSave, &QToolButton::clicked, this, [this] { NewTransactionOfKind(DepositKind); });
    connect(sbGet, &QToolButton::clicked, this, [this] { NewTransactionOfKind(WithdrawalKind); });
    connect(sbContinue, &QToolButton::clicked, this, [this] { NewTransactionOfKind(MaturityKind); });
    // The grid menu's "添加" is a deposit.
    disconnect(miAppend, &QAction::triggered, this, nullptr);
    // The disconnect above drops every connection from this signal to the page, so one click opens
    // a single deposit dialog. It must stay ahead of this connect, or it would remove the new
    // handler too.
    connect(miAppend, &QAction::triggered, this, [this] { NewTransactionOfKind(DepositKind); });
    UpdateToolButtons();
}

void TFixedAcctRegisterFm::RenameFooter()
{
    // The labels are found by the text they show, so a caption worded differently is left as it
    // is.
    for (QLabel *label : RzFooter->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("收入合计"))
            label->setText(QStringLiteral("存入合计"));
        else if (label->text() == QStringLiteral("支出合计"))
            label->setText(QStringLiteral("取出合计"));
    }
}

bool TFixedAcctRegisterFm::OpenGridRows()
{
    // Whole rows are selected: the rows are changed in their dialogs only.
    DBGrid->SetIsEditGrid(false);
    // An account must be present here, since its ID selects the rows; the result is passed on to
    // the caller.
    return TransList->OpenFixedAcctList(Account()->ID, BeginDate(), EndDate());
}

void TFixedAcctRegisterFm::InitAmountFields()
{
    AmountFields = {QStringLiteral("inc"), QStringLiteral("decr")};
}

QString TFixedAcctRegisterFm::AmountText(int record, const QString &field) const
{
    const TRowSet &rows = GridQuery->RowSet();
    const int index = rows.IndexOf(field);
    // Records count from 0: with 3 rows, 0 to 2 are read and 3 gives an empty text, as does an
    // unknown field.
    if (index < 0 || record < 0 || record >= rows.RecordCount())
        return QString();
    // The stored value is a raw 64-bit integer and goes into Currency as it is, with no detour
    // through a double.
    return GridAmountText(Currency::fromRaw(rows.Value(record, index).toLongLong()));
}

void TFixedAcctRegisterFm::UpdateTotals()
{
    // The base runs first, so the values set below are the ones that stay. With 1000 in and 300
    // out, editsum shows 700; the balance is taken from RunningBalance and need not equal that
    // difference.
    TDealFm::UpdateTotals();
    EditInc->SetValue(RunningBalance.InTotal);
    EditEXp->SetValue(RunningBalance.OutTotal);
    editsum->SetValue(RunningBalance.InTotal - RunningBalance.OutTotal);
    editBaba->SetValue(RunningBalance.Balance);
    if (Account())
        LbAcctType->setText(QStringLiteral("账户类型：(") + GetCurrencyName(Account()->CurrType) + QStringLiteral(")定期"));
}

int TFixedAcctRegisterFm::GetAccountList(std::vector<TAccountMenuEntry> &list)
{
    return ListAccountsOfKinds(TIndex::SetOf({1, 2, 3, 5}), list);
}

// ---- the overview ----

TDealOverview *TFixedAcctRegisterFm::NewOverview()
{
    auto *overview = new TFixedOverview(OverviewHost());
    // Adding the actions to the menu does not pass on their ownership: they remain children of the
    // page.
    overview->pmAccountStat->addActions({N1, NMature});
    return overview;
}

TFixedOverview *TFixedAcctRegisterFm::FixedOverview()
{
    return qobject_cast<TFixedOverview *>(OverviewSheet());
}

TFixedDepositAcct *TFixedAcctRegisterFm::Deposit() const
{
    // Gives null without an account and also for an account of another class, so callers test the
    // result before using it.
    return dynamic_cast<TFixedDepositAcct *>(Account());
}

void TFixedAcctRegisterFm::ReloadAccount()
{
    // The base reload comes first and the deposit is fetched only afterwards, so the rows are
    // filled from the account as it stands after the reload.
    TDealFm::ReloadAccount();
    TFixedDepositAcct *deposit = Deposit();
    if (TFixedOverview *overview = FixedOverview(); deposit && overview)
        overview->FillRows(*deposit);
}

// The row number is ignored: the sheet is given the whole deposit to check. The order of the tests
// keeps a null deposit or sheet from being dereferenced.
bool TFixedAcctRegisterFm::CheckAttributes(int)
{
    TFixedOverview *overview = FixedOverview();
    return Deposit() && overview && overview->CheckAttributes(*Deposit());
}

bool TFixedAcctRegisterFm::SaveAttributes(int)
{
    TFixedOverview *overview = FixedOverview();
    // False means either that the deposit or the sheet was missing, in which case no save was
    // tried, or that the sheet's own save returned false.
    return Deposit() && overview && overview->SaveAttributes(*Deposit());
}
