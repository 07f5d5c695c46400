/*
 * Moves a cash account's data between the account object and the inspector rows, and turns the
 * current month's entries into pie slices. FillRows has to run before SaveAttributes, because it
 * records the masked password that saving compares with. SaveAttributes parses the rate and the
 * limit without looking at the outcome, so CheckAttributes has to pass on the same texts first.
 * BuildComposition fills m_items and DrawPie only reads it, so switching between income and
 * expense needs no new query. Both layout methods let the base class place its panels first and
 * then fit the pie to them.
 */
#include "entry/registers/CashOverview.h"

#include <QMenu>
#include <algorithm>

#include "controls/PickListFill.h"
#include "controls/TitlePanel.h"
#include "controls/LBCalcuEdit.h"
#include "controls/fqInspector.h"
#include "controls/fqScrollBox.h"
#include "entry/registers/PieFrmUnt.h"
#include "interchange/PlugInOptUT.h"
#include "model/AcctKinds.h"
#include "model/Balance.h"
#include "model/BussAccountUT.h"
#include "model/DicTableUT.h"
#include "model/PriceMemory.h"
#include "model/Statistic.h"
#include "shell/MainCtrl.h"
#include "store/BaseObject.h"
#include "store/BusiSetting.h"
#include "store/MessageBox.h"
#include "store/Utils.h"

namespace {

constexpr int PieHeight = 300;
constexpr int FamilyMembers = 1;
constexpr int Institutions = 4;

using Row = TfqInspectorRow;

// Kinds 2, 3 and 4 are current, credit-card and cheque accounts. For other kinds, such as cash
// (1), the bank rows are hidden and SaveAttributes leaves the bank detail alone.
bool isBankKind(int kind)
{
    return kind >= 2 && kind <= 4;
}
// A cheque account (4) has bank rows but no online ones, so its IsOnline flag is ignored when
// filling and left unwritten when saving.
bool mayBeOnline(int kind)
{
    return kind == 2 || kind == 3;
}


// Thousands commas are dropped and an empty text counts as 0, so "1,234.5" gives 1234.5 and a
// cleared row passes. The value is assigned on failure too: "12a" returns false and leaves 0.
bool isNumber(const QString &text, double &value)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    bool ok = false;
    value = plain.isEmpty() ? 0 : plain.toDouble(&ok);
    return plain.isEmpty() || ok;
}

// A rate as "0.00" shows it; a rate with more places keeps them, so that saving the row again
// stores the rate as it was.
QString RateText(double rate)
{
    // 3.5 becomes "3.50", which reads back as 3.5 and is used; 2.125 does not survive two places
    // and comes out as "2.125".
    const QString two = QString::number(rate, 'f', 2);
    return two.toDouble() == rate ? two : QString::number(rate, 'g', 15);
}

} // namespace

TCashOverview::TCashOverview(IDealOverviewHost &host, QWidget *parent) : TDealOverview(host, parent)
{
    BuildRows();
    BuildPie();
    // Only created here; the register page connects it when it makes the sheet.
    N4 = pmAccountStat->addAction(QStringLiteral("对账"));
}

TCashOverview::~TCashOverview() = default;

// The rows are created once for all account kinds; FillRows decides for each account which of them
// are visible.
void TCashOverview::BuildRows()
{
    fqInspAcctName = AddAttrRow(Row::rkText, u"账户名称", 1);
    fqInspDescript = AddAttrRow(Row::rkText, u"账户说明", 1);
    fqInspBank = AddAttrRow(Row::rkPick, u"银行机构");
    fqInspAcctNo = AddAttrRow(Row::rkText, u"账号");
    fqInspOwner = AddAttrRow(Row::rkPick, u"账户所有人");
    fqInspTopAmount = AddAttrRow(Row::rkCurrency, u"透支限额");
    fqInspTopAmount->DisplayFormat = AmountDisplayFormat;
    fqInspCurrency = AddAttrRow(Row::rkText, u"账户币种");
    // Shown for information: SaveAttributes does not write the currency back.
    fqInspCurrency->ReadOnly = true;
    fqInspCardNo = AddAttrRow(Row::rkText, u"卡号");
    fqInspClientNo = AddAttrRow(Row::rkText, u"客户号");
    fqInspAddress = AddAttrRow(Row::rkText, u"联系方式", 1);
    fqInspTel = AddAttrRow(Row::rkText, u"联系电话");
    fqInspInterest = AddAttrRow(Row::rkCurrency, u"利率");
    fqInspOnlineBank = AddAttrRow(Row::rkPick, u"联网机构");
    fqInspIsOnline = AddAttrRow(Row::rkCheck, u"是否联网账户");
    fqInspNote = AddAttrRow(Row::rkText, u"备注", 1);
    fqInspPassword = AddAttrRow(Row::rkMasked, u"密码");
    fqInspAcctName->MaxLength = TStdAcct::NameCap;

    fqInspLastDate = fqInspStat->AddRow(Row::rkText, QStringLiteral("最后交易日期"));
    fqInspOnlineLastDate = fqInspStat->AddRow(Row::rkText, QStringLiteral("联网最后更新日期"));
    fqInspEndBalance = fqInspStat->AddRow(Row::rkText, QStringLiteral("余额"));
}

void TCashOverview::BuildPie()
{
    pnlPie = new TTitlePanel(Sheet);
    pnlPie->SetTitle(QStringLiteral("本月收入构成图"));
    pnlPie->setObjectName(QStringLiteral("pnlPie"));
    PieFrame = new TPieFrame(pnlPie);
    pmPie = new QMenu(this);
    N1 = pmPie->addAction(QStringLiteral("本月收入构成图"));
    N2 = pmPie->addAction(QStringLiteral("本月支出构成图"));
    N3 = pmPie->addAction(QStringLiteral("查看图表详情"));
    pnlPie->SetHeadPopupMenu(pmPie);
    // The mode is set before drawing because DrawPie reads it to choose between the income and the
    // expense sums.
    connect(N1, &QAction::triggered, this, [this] {
        PieMode = 1;
        DrawPie();
    });
    connect(N2, &QAction::triggered, this, [this] {
        PieMode = 2;
        DrawPie();
    });
    connect(N3, &QAction::triggered, this, [] {
        if (TMainCtrl *ctrl = MainCtrl())
            ctrl->ShowPage(QStringLiteral("TRptYearIncExpFm"), 0, 1);
    });
}

// ---- the rows ----

void TCashOverview::FillRows(TStdAcct &acct, const TPluginList &plugins)
{
    const int kind = acct.AcctType;
    const TAcctDetail &detail = acct.Detail();
    // Both the kind and the stored flag have to agree. The captions, the choice of institution row
    // and the download date below all follow this one value.
    const bool online = mayBeOnline(kind) && detail.IsOnline;
    fqInspAcctName->SetText(acct.Name);
    fqInspDescript->SetText(acct.Description);
    fqInspCurrency->SetText(GetCurrencyName(acct.CurrType));
    fqInspClientNo->SetCaption(online ? QStringLiteral("联网登录号") : QStringLiteral("客户号"));
    fqInspAcctNo->SetCaption(online ? QStringLiteral("联网账号") : QStringLiteral("账号"));
    fqInspCardNo->SetCaption(online ? QStringLiteral("联网所属卡号") : QStringLiteral("卡号"));
    // An account without owner shows the none-entry "<无>", which also takes an owner away again.
    TObjectStrings owners{{QStringLiteral("<无>"), 0}};
    // Collected apart and then appended, so that the none-entry stays first in the list.
    TObjectStrings members;
    FillPersonStrings(FamilyMembers, members);
    owners.append(members);
    FillPickRow(*fqInspOwner, owners, acct.Owner);

    const bool bank = isBankKind(kind);
    for (Row *row : {fqInspAcctNo, fqInspCardNo, fqInspClientNo, fqInspAddress, fqInspTel, fqInspInterest,
                     fqInspNote, fqInspPassword})
        row->SetVisible(bank);
    fqInspIsOnline->SetVisible(mayBeOnline(kind));
    fqInspTopAmount->SetVisible(kind == 3);
    // The two institution rows replace each other: a bank account shows exactly one of them, any
    // other account neither.
    fqInspBank->SetVisible(bank && !online);
    fqInspOnlineBank->SetVisible(online);
    // Other kinds skip this block. Their rows may keep texts of an earlier fill, which does no
    // harm: the rows are hidden, the check passes over a hidden rate, and saving tests the kind
    // again.
    if (bank) {
        TObjectStrings institutions;
        FillPersonStrings(Institutions, institutions);
        FillPickRow(*fqInspBank, institutions, detail.InstitutionID);
        TObjectStrings banks;
        // The plug-ins are taken as the caller's list holds them; the register page refreshes that
        // list beforehand when the account is online.
        for (int i = 0; i < plugins.GetCount(); ++i)
            banks.append({plugins.GetItem(i)->Name, plugins.GetItem(i)->ID});
        FillPickRow(*fqInspOnlineBank, banks, detail.BankID);
        fqInspAcctNo->SetText(detail.AcctNo());
        fqInspCardNo->SetText(detail.CardNo());
        fqInspClientNo->SetText(detail.ClientNo());
        fqInspAddress->SetText(detail.Contact());
        fqInspTel->SetText(detail.Tele());
        fqInspNote->SetText(detail.Note());
        fqInspInterest->SetText(RateText(detail.Rate));
        // The password itself never reaches the screen: the row holds its mask until one is typed.
        m_shownPassword = detail.MaskedPassword();
        fqInspPassword->SetText(m_shownPassword);
        // The check row carries its state as text; SaveAttributes compares it with "true"
        // regardless of case.
        fqInspIsOnline->SetText(online ? QStringLiteral("True") : QStringLiteral("False"));
    }
    if (auto *card = dynamic_cast<TCreditCardAcct *>(&acct))
        fqInspTopAmount->SetText(QString::number(card->Limited, 'f', 2));

    // Without a valid date the row is emptied, so that no date of a previously shown account
    // remains.
    const QDate last = acct.GetLastTransDate();
    fqInspLastDate->SetText(last.isValid() ? DateToChineseText(DateToDateTime(last)) : QString());
    const QDateTime downloaded = acct.State().LastDownloadDate;
    fqInspOnlineLastDate->SetVisible(online);
    fqInspOnlineLastDate->SetText(downloaded.isValid() ? DateToChineseText(QDateTimeToDateTime(downloaded)) : QString());
    // Without a balance object the row shows the formatted zero.
    fqInspEndBalance->SetText(FormatAmount2n(AcctObjBalance() ? AcctObjBalance()->GetAcctValue(acct.ID, true) : 0.0));
}

// Tests stop at the first failure, so the user sees one message at a time. Numbers are parsed only
// to see whether they can be read, and only in visible rows, so a leftover text in a hidden row
// cannot block saving.
bool TCashOverview::CheckAttributes(TStdAcct &acct)
{
    // The name as it will be stored: the duplicate check sees what Save sees.
    const QString name = fqInspAcctName->Text().trimmed();
    QString refusal;
    double number = 0;
    if (name.isEmpty())
        refusal = QStringLiteral("账户名不能为空！");
    else if (acct.NameExists(name))
        refusal = QStringLiteral("账户名称重名！");
    else if (fqInspInterest->Visible() && !isNumber(fqInspInterest->Text(), number))
        refusal = QStringLiteral("利率必须是数字！");
    else if (fqInspTopAmount->Visible() && !isNumber(fqInspTopAmount->Text(), number))
        refusal = QStringLiteral("透支限额必须是数字！");
    if (refusal.isEmpty())
        return true;
    ShowMsgBox(refusal, QString(), MB_OK | MB_ICONWARNING);
    return false;
}

// Copies the rows into the account and its detail and stores them with acct.Save() as the last
// step. The result is false when the password is refused or the store fails.
bool TCashOverview::SaveAttributes(TStdAcct &acct, const TPluginList &plugins)
{
    Q_UNUSED(plugins);
    acct.Name = fqInspAcctName->Text().trimmed();
    acct.Description = fqInspDescript->Text().trimmed();
    // The none-entry has id 0, so picking it takes the owner away.
    acct.Owner = PickRowId(*fqInspOwner);
    const int kind = acct.AcctType;
    if (isBankKind(kind)) {
        TAcctDetail &detail = acct.Detail();
        if (mayBeOnline(kind)) {
            detail.IsOnline = fqInspIsOnline->Text().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            detail.BankID = PickRowId(*fqInspOnlineBank);
        }
        detail.SetAcctNo(kind == 4 ? fqInspAcctNo->Text().trimmed() : fqInspAcctNo->Text());
        detail.InstitutionID = PickRowId(*fqInspBank);
        detail.SetCardNo(fqInspCardNo->Text().trimmed());
        detail.SetClientNo(fqInspClientNo->Text().trimmed());
        double rate = 0;
        // The result can be ignored because the check has passed; an empty row stores a rate of 0.
        isNumber(fqInspInterest->Text(), rate);
        detail.Rate = rate;
        detail.SetContact(fqInspAddress->Text().trimmed());
        detail.SetTele(fqInspTel->Text().trimmed());
        // An unchanged text is still the mask. Without this comparison the mask itself would be
        // stored as the new password. SetPassword runs only for a changed text, and its refusal
        // returns before acct.Save().
        if (fqInspPassword->Text() != m_shownPassword && !detail.SetPassword(fqInspPassword->Text().trimmed()))
            return false;
        detail.SetNote(fqInspNote->Text().trimmed());
    }
    if (auto *card = dynamic_cast<TCreditCardAcct *>(&acct)) {
        double limit = 0;
        isNumber(fqInspTopAmount->Text(), limit);
        card->Limited = limit;
    }
    return acct.Save();
}

// ---- the month composition ----

void TCashOverview::BuildComposition(int acctId, const QDate &today)
{
    // Cleared first, so that a failed query or a month without entries leaves an empty pie and not
    // the previous account's.
    m_items.clear();
    struct Line {
        int CType, FatherID, Object;
        Currency Amount;
    };
    std::vector<Line> lines;
    TLbQuery query;
    TStatistic statistic(&query);
    // On 17 May the range runs from 1 May to 17 May.
    const TSqlStatement statement = statistic.GetAcctIncExpSQL(acctId, QDate(today.year(), today.month(), 1), today);
    if (query.OpenSQL(statement.Text, statement.Params))
        for (; !query.Eof(); query.Next())
            lines.push_back({query.FieldByName(QStringLiteral("CType"))->AsInteger(),
                             query.FieldByName(QStringLiteral("FatherID"))->AsInteger(),
                             query.FieldByName(QStringLiteral("TransObjectID"))->AsInteger(),
                             query.FieldByName(QStringLiteral("Quant"))->AsCurrency()});
    query.Close();
    // The grouping below compares a line only with the last item, so lines of one category have to
    // be neighbours. Categories in the order 5, 7, 5 would otherwise give three items; sorted as
    // 5, 5, 7 they give two.
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return a.CType != b.CType ? a.CType < b.CType : a.FatherID < b.FatherID;
    });
    const int base = BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1;
    for (const Line &line : lines) {
        if (m_items.empty() || m_items.back().FatherID != line.FatherID) {
            RMonthPieItem item;
            item.CType = line.CType;
            item.FatherID = line.FatherID;
            item.Name = DicTableList() ? DicPlainText(DicTableList()->GetCategoryDicTable().GetText(line.FatherID)) : QString();
            m_items.push_back(item);
        }
        // Converted at the cached price and kept to the cent's hundredth, as the reports do.
        const long double price = PriceMemory() ? PriceMemory()->GetPrice(line.Object, base) : 1.0L;
        const Currency amount = Currency::fromDouble(double(price * line.Amount.toDouble()));
        RMonthPieItem &item = m_items.back();
        item.Total = item.Total + amount;
        // Income and expense are kept apart by sign, the expense as a positive number. Amounts of
        // 100 and -30 in one category give Total 70, Income 100 and Expense 30.
        if (amount >= Currency())
            item.Income = item.Income + amount;
        else
            item.Expense = item.Expense + (Currency() - amount);
    }
}

void TCashOverview::DrawPie()
{
    // The items are added anew on each call, so the slices of the previous mode have to go first.
    PieFrame->Clear();
    for (const RMonthPieItem &item : m_items) {
        // Only sums above zero become slices. A category with amounts of both signs therefore
        // appears in both pies, with a different value in each.
        const Currency value = PieMode == 1 ? item.Income : item.Expense;
        if (value > Currency())
            PieFrame->AddItem(item.Name, false, value.toDouble());
    }
    const QString title = PieMode == 1 ? QStringLiteral("本月收入构成图") : QStringLiteral("本月支出构成图");
    PieFrame->PieTitle = title;
    PieFrame->Draw();
    pnlPie->SetTitle(title);
}

// ---- the layout ----

void TCashOverview::ArrangeDetailPanel()
{
    // The base class goes first, because the pie's place is computed from where it puts the
    // attribute and status panels. The detail panel is not used on this sheet, and the pie stands
    // below the taller of the other two.
    TDealOverview::ArrangeDetailPanel();
    pnlDetail->hide();
    const int top = std::max(pnlAttr->y() + pnlAttr->height(), pnlStat->y() + pnlStat->height()) + PanelGap;
    pnlPie->setGeometry(pnlAttr->x(), top, pnlPie->width(), PieHeight);
    // The chart fills what the header leaves: with a header of 24 pixels, 276 of the 300 remain.
    PieFrame->setGeometry(0, pnlPie->GetHeaderHeight(), pnlPie->width() - 1, PieHeight - pnlPie->GetHeaderHeight());
    PlaceScrollEnd(pnlPie->y() + pnlPie->height());
}

void TCashOverview::ArrangeOverviewPanels()
{
    TDealOverview::ArrangeOverviewPanels();
    // Only the width follows the viewport. The chart is then resized by hand from the panel's new
    // size, so the order of these two lines matters.
    pnlPie->resize(ScrollBox->viewport()->width() - 32, pnlPie->height());
    PieFrame->setGeometry(0, pnlPie->GetHeaderHeight(), pnlPie->width() - 1, pnlPie->height() - pnlPie->GetHeaderHeight());
}
