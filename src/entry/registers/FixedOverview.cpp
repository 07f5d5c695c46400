/*
 * Shows one fixed deposit as inspector rows and takes edits back into it. The constructor creates
 * the rows once; FillRows loads a deposit into them and hides those its kind does not use.
 * CheckAttributes must pass before SaveAttributes runs, because saving parses the same texts again
 * without testing the results. FillRows must come before both, as it also records the password
 * mask that SaveAttributes compares with. Dates, numbers and flags travel as row text, so the
 * small helpers at the top define how that text is read and written.
 */
#include "entry/registers/FixedOverview.h"

#include "controls/LBCalcuEdit.h"
#include "controls/TitlePanel.h"
#include "controls/fqInspector.h"
#include "model/Balance.h"
#include "model/DepositAcct.h"
#include "model/DicTableUT.h"
#include "store/MessageBox.h"

namespace {

using Row = TfqInspectorRow;

constexpr int FamilyMembers = 1;
constexpr int Institutions = 4;
// Upper bound for a deposit's end. CheckAttributes counts the term back from here instead of
// forward from the begin date, so it never has to form a date beyond the bound.
const QDate LastDate(9999, 12, 31);

QString boolText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }
// Check rows carry their state as the text that boolText writes. Any text other than "true", in
// whatever case, counts as unticked, including an empty one.
bool isTrue(const Row &row) { return row.Text().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }


QString typeName(int type)
{
    // The position in this table is the deposit type, so the order must follow the type values and
    // the bound of 5 must grow with the table. A type outside 0 to 5 gives an empty string.
    static const char16_t *const names[] = {u"整存整取", u"零存整取", u"定活两便", u"存本取息", u"整存零取", u"教育储蓄"};
    return type >= 0 && type <= 5 ? QString::fromUtf16(names[type]) : QString();
}

// The kinds with an end date, a rate, a term and reminders: all but the flexible deposit.
bool hasTerm(int type) { return type != TFixedDepositAcct::Flexible; }
bool monthly(int type)
{
    // For these kinds FillRows captions the amount row as a monthly sum instead of a single
    // deposit.
    return type == TFixedDepositAcct::MonthlyDeposits || type == TFixedDepositAcct::MonthlyWithdrawals
           || type == TFixedDepositAcct::Education;
}

bool readNumber(const QString &text, double &value)
{
    // Grouping commas are dropped before the conversion, so " 1,234.5 " reads as 1234.5. Empty or
    // other unreadable text returns false and leaves 0 in value.
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    bool ok = false;
    value = plain.toDouble(&ok);
    return ok;
}

bool readTerm(const QString &text, int &months)
{
    // Whole numbers only: "12" gives 12, while "12.5" and empty text return false with months set
    // to 0.
    bool ok = false;
    months = text.trimmed().toInt(&ok);
    return ok;
}

bool refuse(const QString &text)
{
    // The constant false lets a check warn and fail in a single return statement.
    ShowMsgBox(text, QString(), MB_OK | MB_ICONWARNING);
    return false;
}

} // namespace

TFixedOverview::TFixedOverview(IDealOverviewHost &host, QWidget *parent) : TDealOverview(host, parent)
{
    fqInspAttrName = AddAttrRow(Row::rkText, u"账户名称", 1);
    fqInspAttrDesc = AddAttrRow(Row::rkText, u"账户说明", 1);
    fqInspAttrOwner = AddAttrRow(Row::rkPick, u"账户所有人");
    fqInspAttrInitSum = AddAttrRow(Row::rkText, u"存款金额");
    fqInspAttrMatureSum = AddAttrRow(Row::rkText, u"到期金额");
    fqInspAttrBeginDate = AddAttrRow(Row::rkDate, u"起存日期");
    fqInspAttrEndDate = AddAttrRow(Row::rkText, u"到期日期");
    fqInspAttrTaxDeduct = AddAttrRow(Row::rkCheck, u"是否扣税");
    // The rate and the term are calculator rows; the checks still refuse what is no fit number.
    fqInspAttrYrate = AddAttrRow(Row::rkCalc, u"年利率(%)");
    fqInspAttrAcctNo = AddAttrRow(Row::rkText, u"银行账号");
    fqInspAttrCardNo = AddAttrRow(Row::rkText, u"卡号");
    fqInspAttrClientNo = AddAttrRow(Row::rkText, u"客户号");
    fqInspAttrContact = AddAttrRow(Row::rkText, u"联系方式", 1);
    fqInspAttrBank = AddAttrRow(Row::rkPick, u"银行");
    fqInspAttrTele = AddAttrRow(Row::rkText, u"联系电话");
    fqInspAttrType = AddAttrRow(Row::rkText, u"定期类型");
    fqInspAttrCurr = AddAttrRow(Row::rkText, u"账户币种");
    fqInspAttrTerm = AddAttrRow(Row::rkCalc, u"存期(月)");
    fqInspAttrPassword = AddAttrRow(Row::rkMasked, u"密码");
    fqInspAttrNote = AddAttrRow(Row::rkText, u"备注", 1);
    fqInspAttrIsRemind = AddAttrRow(Row::rkCheck, u"是否提醒");
    fqInspAttrAutoMature = AddAttrRow(Row::rkCheck, u"到期自动续存");
    // SaveAttributes does not read these rows back. The maturity amount is recomputed there, and
    // the others are for display.
    for (Row *row : {fqInspAttrInitSum, fqInspAttrMatureSum, fqInspAttrEndDate, fqInspAttrType, fqInspAttrCurr})
        row->ReadOnly = true;
    // The cap on typing is the account's own name width.
    fqInspAttrName->MaxLength = TStdAcct::NameCap;

    // The status takes no input: the finished flag is the maturity's to set. A check row reads 是/否.
    fqInspStatIsMature = fqInspStat->AddRow(Row::rkCheck, QStringLiteral("是否到期"));
    fqInspStatIsMature->ReadOnly = true;
    fqInspStatEndBala = fqInspStat->AddRow(Row::rkText, QStringLiteral("余额"));
}

void TFixedOverview::ArrangeDetailPanel()
{
    // The base arrangement runs first, so the hiding below has the last word on the panel.
    TDealOverview::ArrangeDetailPanel();
    pnlDetail->hide();
}

void TFixedOverview::FillRows(TFixedDepositAcct &acct)
{
    // The kind steers the caption, the visible rows and the flags below. Visibility is set both
    // ways on each call, since the same rows may have shown another kind before.
    const int type = acct.DepositType;
    const TAcctDetail &detail = acct.Detail();
    fqInspAttrName->SetText(acct.Name);
    fqInspAttrDesc->SetText(acct.Description);
    fqInspAttrAcctNo->SetText(detail.AcctNo());
    fqInspAttrCardNo->SetText(detail.CardNo());
    fqInspAttrClientNo->SetText(detail.ClientNo());
    fqInspAttrContact->SetText(detail.Contact());
    fqInspAttrTele->SetText(detail.Tele());
    fqInspAttrNote->SetText(detail.Note());
    // The password itself never reaches the screen: the row holds its mask until one is typed.
    m_shownPassword = detail.MaskedPassword();
    fqInspAttrPassword->SetText(m_shownPassword);
    fqInspAttrType->SetText(typeName(type));
    fqInspAttrCurr->SetText(GetCurrencyName(acct.CurrType));

    // An entry with id 0 goes in front of the family members, so that a deposit without an owner
    // has an item to stand on. The bank list below gets no such entry.
    TObjectStrings owners{{QStringLiteral("无"), 0}};
    TObjectStrings members;
    FillPersonStrings(FamilyMembers, members);
    owners.append(members);
    FillPickRow(*fqInspAttrOwner, owners, acct.Owner);
    TObjectStrings banks;
    FillPersonStrings(Institutions, banks);
    FillPickRow(*fqInspAttrBank, banks, detail.InstitutionID);

    fqInspAttrInitSum->SetCaption(monthly(type) ? QStringLiteral("月存金额") : QStringLiteral("存款金额"));
    fqInspAttrInitSum->SetText(FormatAmount2n(acct.InitSum));
    fqInspAttrBeginDate->SetText(acct.BeginDate.toString(QStringLiteral("yyyy-MM-dd")));
    const bool term = hasTerm(type);
    for (Row *row : {fqInspAttrEndDate, fqInspAttrMatureSum, fqInspAttrYrate, fqInspAttrTerm, fqInspAttrIsRemind,
                     fqInspAttrAutoMature})
        row->SetVisible(term);
    fqInspAttrTaxDeduct->SetVisible(type != TFixedDepositAcct::Education);
    fqInspAttrEndDate->SetText(acct.EndDate.toString(QStringLiteral("yyyy-MM-dd")));
    fqInspAttrMatureSum->SetText(FormatAmount2n(acct.EndAmount));
    fqInspAttrYrate->SetText(QString::number(acct.GetYRate()));
    fqInspAttrTerm->SetText(QString::number(acct.Term));
    fqInspAttrTaxDeduct->SetText(boolText(acct.TaxDeduct));
    // A flexible deposit shows both flags as off, whatever the account holds, in line with what
    // SaveAttributes stores for it.
    fqInspAttrIsRemind->SetText(boolText(term && acct.GetIsRemind()));
    fqInspAttrAutoMature->SetText(boolText(term && acct.GetAutoMature()));

    fqInspStatIsMature->SetVisible(term);
    fqInspStatIsMature->SetText(boolText(acct.GetFinished()));
    // Without a balance object the row shows a zero amount.
    fqInspStatEndBala->SetText(FormatAmount2n(AcctObjBalance() ? AcctObjBalance()->GetAcctValue(acct.ID, true) : 0.0));
}

bool TFixedOverview::CheckAttributes(TFixedDepositAcct &acct)
{
    // Stops at the first failing row, so the user sees one warning at a time. The deposit itself
    // is not changed here.
    const QString name = fqInspAttrName->Text().trimmed();
    if (name.isEmpty())
        return refuse(QStringLiteral("账户名不能为空"));
    if (acct.NameExists(name))
        return refuse(QStringLiteral("账户名不能重复！"));
    // Every number and date row is checked, not the edited one only: none may stop the save.
    const QDate begin = QDate::fromString(fqInspAttrBeginDate->Text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!begin.isValid())
        return refuse(QStringLiteral("请输入正确的日期格式"));
    // A flexible deposit is done at this point: its rate and term rows are hidden, and their
    // content must not block the save.
    if (!hasTerm(acct.DepositType))
        return true;
    double rate = 0;
    // A rate of 0 is accepted; a negative or unreadable one is not.
    if (!readNumber(fqInspAttrYrate->Text(), rate) || rate < 0)
        return refuse(QStringLiteral("请检查输入的年利率"));
    int term = 0;
    if (!readTerm(fqInspAttrTerm->Text(), term))
        return refuse(QStringLiteral("请在存期中输入整数"));
    if (term <= 0)
        return refuse(QStringLiteral("存期应大于0月"));
    // The end date must stay within the dates a book holds.
    if (term > 12 * 9999 || LastDate.addMonths(-term) < acct.BeginDate)
        return refuse(QStringLiteral("到期日期已超出允许范围，请重新输入存期！"));
    // The test above uses the stored begin date and blames the term; this one uses the typed date
    // and blames that. With a term of 12 the latest begin is 9998-12-31: that day passes, the next
    // one is refused.
    if (LastDate.addMonths(-term) < begin)
        return refuse(QStringLiteral("到期日期已超出允许范围，请重新输入起存日期！"));
    return true;
}

bool TFixedOverview::SaveAttributes(TFixedDepositAcct &acct)
{
    const int type = acct.DepositType;
    acct.Name = fqInspAttrName->Text().trimmed();
    acct.Description = fqInspAttrDesc->Text().trimmed();
    acct.Owner = PickRowId(*fqInspAttrOwner);
    TAcctDetail &detail = acct.Detail();
    detail.InstitutionID = PickRowId(*fqInspAttrBank);
    detail.SetAcctNo(fqInspAttrAcctNo->Text().trimmed());
    detail.SetCardNo(fqInspAttrCardNo->Text().trimmed());
    detail.SetClientNo(fqInspAttrClientNo->Text().trimmed());
    detail.SetContact(fqInspAttrContact->Text().trimmed());
    detail.SetTele(fqInspAttrTele->Text().trimmed());
    detail.SetNote(fqInspAttrNote->Text().trimmed());
    // Text equal to the mask means nobody typed a password, and the stored one stays. Without this
    // comparison the mask itself would be saved as the password. If SetPassword declines the new
    // text, the method ends before Save.
    if (fqInspAttrPassword->Text() != m_shownPassword && !detail.SetPassword(fqInspAttrPassword->Text().trimmed()))
        return false;
    // The tax row is hidden for education deposits, so their flag keeps its value.
    if (type != TFixedDepositAcct::Education)
        acct.TaxDeduct = isTrue(*fqInspAttrTaxDeduct);
    acct.BeginDate = QDate::fromString(fqInspAttrBeginDate->Text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (hasTerm(type)) {
        double rate = 0;
        // The results of readNumber and readTerm are ignored because CheckAttributes has already
        // accepted both texts.
        readNumber(fqInspAttrYrate->Text(), rate);
        acct.SetYRate(rate);
        readTerm(fqInspAttrTerm->Text(), acct.Term);
        // Comes after the tax flag, begin date, rate and term are taken over, so the maturity
        // amount follows from the new values and not the former ones.
        acct.EndAmount = TFixedDepositAcct::CalcEndAmount(type, acct.TaxDeduct, rate, acct.Term, acct.InitSum, acct.BeginDate);
    }
    // Without a reminder there is no automatic renewal.
    const bool remind = hasTerm(type) && isTrue(*fqInspAttrIsRemind);
    // Both flags end up off for a flexible deposit. A ticked renewal with the reminder unticked is
    // also stored as off.
    acct.SetIsRemind(remind);
    acct.SetAutoMature(remind && isTrue(*fqInspAttrAutoMature));
    return acct.Save();
}
