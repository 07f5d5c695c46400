/*
 * Lists the deposit certificates with their balances and a total in the base currency. ReloadList
 * is the centre: it queries m_list with the two check box options, binds the result to the grid,
 * has ComputeSums fill m_sums and the total, and then updates the actions and the print button.
 * The balance column has no field of its own and takes its text from m_sums, so the sums must be
 * computed again whenever the rows change. New certificates and the editing page are reached
 * through the main controller, while deletion works on the account object directly.
 */
#include "entry/lists/SavingAccountList.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "controls/LBBrowseGrid.h"
#include "entry/registers/DealOverview.h"
#include "model/Balance.h"
#include "model/BussAccountUT.h"
#include "model/DicList.h"
#include "model/DicTableUT.h"
#include "shell/MainCtrl.h"
#include "store/BaseQuery.h"
#include "store/BusiSetting.h"
#include "store/MessageBox.h"
#include "store/RowSet.h"
#include "store/Settings.h"

namespace {

constexpr int DepositKind = 5;
constexpr int OverviewPage = 1;
// The two keys are read in the constructor and written in the destructor; renaming one would drop
// the user's stored choice.
const QString ShowCompleteKey = QStringLiteral("ShowCompleteAccount");
const QString ShowHideKey = QStringLiteral("ShowHideAccount");

QString section() { return QLatin1String(TSavingAccountListFm::OptionSection); }

// Only the exact text 1 counts as on; a missing entry reads as 0 and therefore as off.
bool readOption(const QString &key) { return Settings().IniFile().ReadString(section(), key, QStringLiteral("0")) == QLatin1String("1"); }

void writeOption(const QString &key, bool on)
{
    Settings().IniFile().WriteString(section(), key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// A value that does not convert to a number comes back as 0, as QVariant's toInt does.
int fieldInt(const TRowSet &rows, int record, const char *name)
{
    return rows.Value(record, rows.IndexOf(QLatin1String(name))).toInt();
}

// Currency 0 stands in while no book settings are available.
int baseCurrency() { return BusiSetting() ? BusiSetting()->GetBaseCurrency() : 0; }

} // namespace

Currency TSumList::GetSum(int acctId) const
{
    for (const auto &[id, amount] : m_sums)
        if (id == acctId)
            return amount;
    // The -1 for a missing account looks the same as a real balance of -1, so callers that must
    // tell them apart ask Has first.
    return Currency::fromInt(-1);
}

bool TSumList::Has(int acctId) const
{
    for (const auto &entry : m_sums)
        if (entry.first == acctId)
            return true;
    return false;
}

TSavingAccountListFm::TSavingAccountListFm(QWidget *parent)
    : TListPageFm(QStringLiteral("存单列表"), {}, parent), m_list(std::make_unique<TDicList>())
{
    setObjectName(QStringLiteral("TSavingAccountListFm"));
    actAddAccount = new QAction(QStringLiteral("新建存单"), this);
    actEditAccount = new QAction(QStringLiteral("修改存单"), this);
    actDeleteAccount = new QAction(QStringLiteral("删除存单"), this);
    sbAdd = AddToolButton("sbAdd", QString());
    sbEdit = AddToolButton("sbEdit", QString());
    sbDelete = AddToolButton("sbDelete", QString());
    sbAdd->setDefaultAction(actAddAccount);
    sbEdit->setDefaultAction(actEditAccount);
    sbDelete->setDefaultAction(actDeleteAccount);

    LBBGAccount = new TLBBrowseGrid(this);
    LBBGAccount->setObjectName(QStringLiteral("LBBGAccount"));
    LBBGAccount->KeyFieldName = QStringLiteral("AcctID");
    // Calculated, because the query delivers no balance; the closure looks it up by the row's
    // AcctID each time a text is needed.
    TGridColumn sum{.Caption = QStringLiteral("余额"), .Width = 90, .Alignment = Qt::AlignRight, .Calculated = true};
    sum.OnGetText = [this](const TRowSet &rows, int record) { return SumText(fieldInt(rows, record, "AcctID")); };
    TGridColumn mature{.FieldName = QStringLiteral("Finished"), .Caption = QStringLiteral("是否到期"), .Width = 70};
    mature.OnGetText = [](const TRowSet &rows, int record) {
        return fieldInt(rows, record, "Finished") != 0 ? QStringLiteral("已到期") : QString();
    };
    TGridColumn endAmount{.FieldName = QStringLiteral("EndAmount"), .Caption = QStringLiteral("到期本息"), .Width = 90,
                          .Alignment = Qt::AlignRight};
    endAmount.OnGetText = [](const TRowSet &rows, int record) {
        // Stored as a fixed-point amount.
        const qint64 raw = rows.Value(record, rows.IndexOf(QStringLiteral("EndAmount"))).toLongLong();
        return FormatAmount2n(Currency::fromRaw(raw).toDouble());
    };
    // The positions 0, 1 and 3 used below count the columns in this list, so a column inserted
    // near the front means adjusting them.
    LBBGAccount->SetColumns({
        {.FieldName = QStringLiteral("HideFlag"), .Caption = QStringLiteral("隐藏"), .Width = 40, .Visible = false},
        {.FieldName = QStringLiteral("AcctID"), .Caption = QString(), .Width = 40, .Visible = false},
        {.FieldName = QStringLiteral("BeginDate"), .Caption = QStringLiteral("存入日期"), .Width = 80, .Kind = TColumnKind::Date},
        {.FieldName = QStringLiteral("Name"), .Caption = QStringLiteral("存单名称"), .Width = 100},
        {.FieldName = QStringLiteral("TypeName"), .Caption = QStringLiteral("存单类型"), .Width = 70},
        {.FieldName = QStringLiteral("TermStr"), .Caption = QStringLiteral("存期"), .Width = 50},
        {.FieldName = QStringLiteral("EndDate"), .Caption = QStringLiteral("到期日期"), .Width = 80, .Kind = TColumnKind::Date},
        {.FieldName = QStringLiteral("ChineseName"), .Caption = QStringLiteral("币种"), .Width = 50},
        sum,
        endAmount,
        mature,
    });
    LBBGAccount->SetColumnVisible(0, false);
    LBBGAccount->SetColumnVisible(1, false);
    // The certificate's name takes the room the other columns leave.
    LBBGAccount->SetFillColumn(3);
    SetListView(LBBGAccount);

    // The bottom bar: the total in the base currency and the options.
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    RzlblSumDesc = new QLabel(bottom);
    RzlblSum = new QLabel(bottom);
    RzlblSum->setObjectName(QStringLiteral("RzlblSum"));
    RzcbShowAccount = new QCheckBox(QStringLiteral("显示到期存单"), bottom);
    RzcbShowAccount->setObjectName(QStringLiteral("RzcbShowAccount"));
    RzcbShowHideAccount = new QCheckBox(QStringLiteral("显示隐藏存单"), bottom);
    RzcbShowHideAccount->setObjectName(QStringLiteral("RzcbShowHideAccount"));
    // The box is never shown here, but its stored state still goes into the query and is written
    // back at the end.
    RzcbShowHideAccount->hide();
    // The page passes no tabs to the base class, so the strip would only be an empty bar.
    TabControl->hide();
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(RzlblSumDesc);
    row->addWidget(RzlblSum);
    row->addStretch();
    row->addWidget(RzcbShowAccount);
    row->addWidget(RzcbShowHideAccount);
    // The bar goes into the page's outer layout, after everything the base class has placed there,
    // and so ends up below the list.
    if (auto *body = qobject_cast<QBoxLayout *>(layout()))
        body->addWidget(bottom);
    // The stored states are set before the toggled signals are connected, so building the page
    // starts no query.
    RzcbShowAccount->setChecked(readOption(ShowCompleteKey));
    RzcbShowHideAccount->setChecked(readOption(ShowHideKey));

    pmAccount = new QMenu(this);
    pmAccount->addAction(actAddAccount);
    pmAccount->addAction(actEditAccount);
    pmAccount->addAction(actDeleteAccount);
    LBBGAccount->SetPopupMenu(pmAccount);

    connect(actAddAccount, &QAction::triggered, this, &TSavingAccountListFm::actAddAccountExecute);
    connect(actEditAccount, &QAction::triggered, this, &TSavingAccountListFm::actEditAccountExecute);
    connect(actDeleteAccount, &QAction::triggered, this, &TSavingAccountListFm::actDeleteAccountExecute);
    connect(LBBGAccount, &QAbstractItemView::doubleClicked, this, [this] {
        if (LBBGAccount->HitOnRow())
            actEditAccountExecute();
    });
    LBBGAccount->AfterScroll = [this] { UpdateActions(); };
    for (QCheckBox *box : {RzcbShowAccount, RzcbShowHideAccount})
        connect(box, &QCheckBox::toggled, this, [this] {
            // A hidden page does not query on a toggle; RefreshData reads the boxes when it next
            // loads the list.
            if (isVisible())
                ReloadList(0);
        });
    UpdateActions();
}

TSavingAccountListFm::~TSavingAccountListFm()
{
    // The check boxes still exist here, since child widgets are deleted later by the base class's
    // destructor.
    writeOption(ShowCompleteKey, RzcbShowAccount->isChecked());
    writeOption(ShowHideKey, RzcbShowHideAccount->isChecked());
    // m_list and its query are destroyed before the child grid, which must not be left pointing to
    // them.
    LBBGAccount->SetQuery(nullptr);
}

void TSavingAccountListFm::RefreshData()
{
    TListPageFm::RefreshData();
    ReloadList(0);
}

bool TSavingAccountListFm::GetCanPrint() const
{
    return HasRows(*LBBGAccount);
}

void TSavingAccountListFm::Print()
{
    TListPageFm::Print();
    PrintList(LBBGAccount);
}

int TSavingAccountListFm::CurrentAccount() const
{
    const QVariantList key = CurrentKey(*LBBGAccount, QStringLiteral("AcctID"));
    return key.isEmpty() ? 0 : key.first().toInt();
}

void TSavingAccountListFm::ReloadList(int acctId)
{
    // 0 keeps the current row, a positive id selects that account, and a negative one asks for no
    // row. With account 17 current, 0 gives 17, 42 gives 42, and -1 ends as an empty key. The
    // current row has to be read before the query replaces the rows.
    const int keep = acctId == 0 ? CurrentAccount() : acctId;
    ReloadGrid(*LBBGAccount, [&] {
        m_list->QueryDepositAccts(0, QString(), RzcbShowAccount->isChecked(), RzcbShowHideAccount->isChecked());
        // Binding is needed only while the grid does not show this row set yet.
        if (LBBGAccount->DataSet() != &m_list->Query().RowSet())
            LBBGAccount->SetQuery(&m_list->Query());
        // Belongs after the query, whose rows it walks, and inside this step so that the balances
        // match the new rows.
        ComputeSums();
    }, QStringLiteral("AcctID"), keep > 0 ? QVariantList{keep} : QVariantList{});
    UpdateActions();
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->UpdatePrintButton();
}

void TSavingAccountListFm::ComputeSums()
{
    // Without clearing, balances from the previous load would stay, and GetSum would find those
    // older entries first.
    m_sums.Clear();
    long double total = 0;
    const TRowSet &rows = m_list->Query().RowSet();
    TAcctObjBalance *balances = AcctObjBalance();
    // Without a balance object the loop does not run: the balance cells stay blank and the total
    // shows zero.
    for (int record = 0; balances && record < rows.RecordCount(); ++record) {
        const int acct = fieldInt(rows, record, "AcctID");
        const double balance = balances->GetAcctValue(acct, true);
        // The total adds converted amounts, while the list keeps each balance unconverted. A
        // base-currency deposit of 1000 and a foreign one of 100 worth 700 show as 1000 and 100 in
        // the rows but add up to 1700.
        total += balances->ConvertToCurrency(acct, baseCurrency(), balance);
        m_sums.Add(acct, Currency::fromDouble(balance));
    }
    // The sum is turned into a Currency once, after the loop, so conversion to fixed point does
    // not add up row by row.
    m_total = Currency::fromDouble(double(total));
    RzlblSumDesc->setText(QStringLiteral("余额合计折合%1为：").arg(GetCurrencyName(baseCurrency())));
    RzlblSum->setText(FormatAmount2n(m_total.toDouble()));
    QPalette palette = RzlblSum->palette();
    // The normal colour is taken from the Text role because WindowText may still be red from an
    // earlier negative total. A total of exactly zero is not red.
    palette.setColor(QPalette::WindowText, m_total < Currency() ? Qt::red : palette.color(QPalette::Text));
    RzlblSum->setPalette(palette);
}

QString TSavingAccountListFm::SumText(int acctId) const
{
    // An account without an entry shows nothing, not the list's "no entry" value.
    return m_sums.Has(acctId) ? FormatAmount2n(m_sums.GetSum(acctId).toDouble()) : QString();
}

void TSavingAccountListFm::UpdateActions()
{
    const bool onRow = CurrentAccount() > 0;
    actEditAccount->setEnabled(onRow);
    actDeleteAccount->setEnabled(onRow);
}

void TSavingAccountListFm::actAddAccountExecute()
{
    TMainCtrl *ctrl = MainCtrl();
    // Without a controller the id stays 0 and nothing is reloaded; otherwise the reload asks for
    // the new account as the current row.
    const int id = ctrl ? ctrl->NewAccount(DepositKind, 0, false) : 0;
    if (id > 0)
        ReloadList(id);
}

void TSavingAccountListFm::actEditAccountExecute()
{
    TMainCtrl *ctrl = MainCtrl();
    const int acct = CurrentAccount();
    if (!ctrl || acct <= 0)
        return;
    QString className;
    // The account's type decides which register page class is opened, and the page starts on its
    // overview.
    TMainCtrl::GetRegisterClassName(TStdAcct::GetTypeByID(acct), className);
    ctrl->ShowPage(className, acct, OverviewPage);
}

void TSavingAccountListFm::actDeleteAccountExecute()
{
    const int acct = CurrentAccount();
    if (acct <= 0)
        return;
    const TRowSet &rows = m_list->Query().RowSet();
    // The name is taken from the grid's current record for the question, while that row is still
    // loaded.
    const QString name = rows.Value(LBBGAccount->CurrentRecord(), rows.IndexOf(QStringLiteral("Name"))).toString();
    const QString text = QStringLiteral("账户\"") + name + QStringLiteral("\"将被永久删除！\r删除账户将会影响与此账户相关的资料，\r"
                                                                        "比如：相关的收支，转账记录、财务计划等。\r您是否真的要删除此账户？");
    if (!AskYesNo(text))
        return;
    // If the account cannot be created from its id, nothing is closed or deleted.
    std::unique_ptr<TStdAcct> account = TStdAcct::CreateFromID(acct);
    if (!account)
        return;
    // An open page of this account is closed before the deletion, so that it does not go on
    // showing an account that is gone. It stays closed even if the deletion fails.
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->CloseAccountPage(acct, account->AcctType);
    if (!account->Delete())
        ShowMsgBox(QStringLiteral("删除失败"));
    // The list is read again after a failed deletion too. With -1 no row is sought, since the one
    // that was current may no longer exist.
    ReloadList(-1);
}
