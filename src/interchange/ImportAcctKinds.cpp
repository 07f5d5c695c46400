// The kind child of an ACCOUNT in the import, applied to the accounts the import creates. An
// attribute the child lacks keeps the value of the kind's cleared object (a debt without a
// repayment mode gets no repayment plan), so an empty child stores a sane account.

#include "interchange/Import.h"
#include "model/AcctKinds.h"
#include "model/DebtAcct.h"
#include "model/DepositAcct.h"

namespace {

// Turns a raw integer amount into the double the account objects hold; a raw value equal to
// Currency::Scale becomes 1.0.
double Money(int64_t raw) { return double(raw) / Currency::Scale; }

// A zero or negative date value gives a null QDate instead of a converted day.
QDate Day(TDateTime value) { return value > 0 ? DateTimeToDate(value) : QDate(); }

} // namespace

// The branch follows the class of the object, which ImportAccount created from TYPE, so a child
// element meant for another kind is not looked at. Nothing is saved here: the caller must have
// cleared the object and set its currency before, and saves it afterwards.
void TImport::ImportAcctKind(TStdAcct &acct, const XmlElem &account)
{
    // An attribute that holds only blanks counts as absent, so the fallback or default applies to
    // it.
    auto has = [](const XmlElem &e, const char *name) { return !e.Attr(name).trimmed().isEmpty(); };
    // Counts, terms and kinds are never negative: such a value keeps the default.
    auto number = [](const XmlElem &e, const char *name) { return ParseInt(AttrText(e, name)).value_or(-1) >= 0; };
    const QString item = QStringLiteral("账户“%1”").arg(AttrText(account, "NAME").trimmed().left(40));
    auto person = [&](const XmlElem &e, const char *name) { return MadePerson(e, name, item); };
    if (auto *card = dynamic_cast<TCreditCardAcct *>(&acct)) {
        if (const XmlElem e = FindChildNode(account, "CREDITCARDACCT"); e && e.Has("LIMITED"))
            card->Limited = Money(AttrAmount(e, "LIMITED"));
    } else if (auto *deposit = dynamic_cast<TFixedDepositAcct *>(&acct)) {
        const XmlElem e = FindChildNode(account, "DEPOSITEACCT");
        if (e.IsNull())
            return;
        // The capital account is read after the child is found, so a deposit without a
        // DEPOSITEACCT child gets none.
        deposit->cacct = CapitalAccountOf(account);
        if (e.Has("INITSUM"))
            deposit->InitSum = Money(AttrAmount(e, "INITSUM"));
        if (AttrDate(e, "BEGINDATE") > 0)
            deposit->BeginDate = Day(AttrDate(e, "BEGINDATE"));
        // Zero passes the number test but is no usable term, hence the second condition.
        if (number(e, "TERM") && AttrInt(e, "TERM") > 0)
            deposit->Term = AttrInt(e, "TERM");
        // Without an ENDDATE the end is worked out by MaturityDate, so the begin date and the term
        // have to be set before this line.
        deposit->EndDate = AttrDate(e, "ENDDATE") > 0 ? Day(AttrDate(e, "ENDDATE")) : deposit->MaturityDate();
        // The bounds are checked before the cast, so the value is not cut to fit the byte: 256,
        // for example, would otherwise turn into 0.
        if (number(e, "TYPE") && AttrInt(e, "TYPE") <= TFixedDepositAcct::Education)
            deposit->DepositType = uint8_t(AttrInt(e, "TYPE"));
        deposit->TaxDeduct = AttrBool(e, "TAXDEDUCT");
        // The fallback rate is looked up by term, deposit type and currency, all of which must
        // already hold their final values.
        deposit->SetYRate(has(e, "YRATE") ? AttrFloat(e, "YRATE")
                                          : TFixedDepositAcct::GetDepositRate(deposit->Term, deposit->DepositType,
                                                                              deposit->CurrType));
        // The computed end amount draws on the rate, term, type, tax flag, opening sum and begin
        // date set above, so this stays below them.
        deposit->EndAmount = has(e, "ENDAMOUNT")
                                 ? Money(AttrAmount(e, "ENDAMOUNT"))
                                 : TFixedDepositAcct::CalcEndAmount(deposit->DepositType, deposit->TaxDeduct,
                                                                    deposit->GetYRate(), deposit->Term,
                                                                    deposit->InitSum, deposit->BeginDate);
        // Zero is accepted here, unlike for TERM.
        if (number(e, "INFORMDATE"))
            deposit->InformDate = AttrInt(e, "INFORMDATE");
        deposit->SetFinished(AttrBool(e, "ISMATURE"));
        // The reminder and renewal flags are set only when given, which lets the cleared object's
        // own setting stand. ISMATURE above is applied in any case.
        if (has(e, "REMINDFLAG"))
            deposit->SetIsRemind(AttrBool(e, "REMINDFLAG"));
        if (has(e, "AUTOMATURE"))
            deposit->SetAutoMature(AttrBool(e, "AUTOMATURE"));
    } else if (auto *debt = dynamic_cast<TDebtAcct *>(&acct)) {
        const XmlElem e = FindChildNode(account, "DEBTACCT");
        debt->SetPayMode(TDebtAcct::NoPlan); // a plan only where the document names its mode
        if (e.IsNull())
            return;
        debt->Creditor = person(e, "CREDITOR");
        debt->Cautionern = person(e, "CAUTIONERN");
        if (number(e, "PAYFREQ"))
            debt->SetPayFreq(AttrInt(e, "PAYFREQ"));
        // A mode that is missing, negative or above EqualPrincipal leaves NoPlan in force.
        if (number(e, "PAYMODE") && AttrInt(e, "PAYMODE") <= TDebtAcct::EqualPrincipal)
            debt->SetPayMode(AttrInt(e, "PAYMODE"));
        if (AttrDate(e, "BEGINDATE") > 0)
            debt->SetBeginDate(Day(AttrDate(e, "BEGINDATE")));
        if (AttrDate(e, "ENDDATE") > 0)
            debt->EndDate = Day(AttrDate(e, "ENDDATE"));
        // REMAINTIMES is kept as PaidTimes; RefreshDebt compares the same pair.
        if (number(e, "REMAINTIMES"))
            debt->SetPaidTimes(AttrInt(e, "REMAINTIMES"));
        if (e.Has("REMAINSUM"))
            debt->SetRemainSum(Money(AttrAmount(e, "REMAINSUM")));
        if (has(e, "ANNUALRATE"))
            debt->SetAnnualRate(AttrFloat(e, "ANNUALRATE"));
        if (e.Has("PAYSUM"))
            debt->SetPaySum(Money(AttrAmount(e, "PAYSUM")));
        if (e.Has("CORPUSSUM"))
            debt->SetCorpusSum(Money(AttrAmount(e, "CORPUSSUM")));
        if (number(e, "TIMES"))
            debt->SetTimes(AttrInt(e, "TIMES"));
        debt->SetFinished(AttrBool(e, "ISFINISHED"));
    } else if (auto *asset = dynamic_cast<TAssetAcct *>(&acct)) {
        const XmlElem e = FindChildNode(account, "ASSETACCT");
        // An asset child without a name is ignored as a whole, its value and type included.
        if (e.IsNull() || AttrText(e, "NAME").trimmed().isEmpty())
            return;
        asset->AssetName = Fitted(e, "NAME", AttrText(e, "NAME").trimmed(), TAssetAcct::AssetNameCap);
        asset->AssetValue = Money(AttrAmount(e, "VALUE"));
        // The asset's type travels by name; a type the book lacks is added.
        if (const QString type = AttrText(e, "TYPE"); !type.trimmed().isEmpty())
            asset->AssetType = PracTypeIDOf(type) > 0 ? PracTypeIDOf(type) : AddPracType(type);
    } else if (auto *secu = dynamic_cast<TSecurityAcct *>(&acct)) {
        const XmlElem e = FindChildNode(account, "SECUACCT");
        // Without a TYPE of 0 or more the whole child is ignored, so neither the codes nor the
        // capital account are taken.
        if (e.IsNull() || !number(e, "TYPE"))
            return;
        // The currency is kept aside and put back after SetSecuAcctType, so the account ends with
        // the currency it came in with whatever that call does to the field.
        const int currency = secu->CurrType;
        secu->cacct = CapitalAccountOf(account);
        secu->code1 = Fitted(e, "CODE1", AttrText(e, "CODE1").trimmed(), TSecurityAcct::CodeCap);
        secu->code2 = Fitted(e, "CODE2", AttrText(e, "CODE2").trimmed(), TSecurityAcct::CodeCap);
        secu->SetSecuAcctType(AttrInt(e, "TYPE"));
        secu->CurrType = currency;
    } else if (auto *insure = dynamic_cast<TInsureAcct *>(&acct)) {
        const XmlElem e = FindChildNode(account, "INSUREACCT");
        if (e.IsNull() || !number(e, "TYPE"))
            return;
        insure->PolicyOwner = person(e, "OWNER");
        insure->Beneficiary = person(e, "BENEFICIARY");
        insure->Insurer = person(e, "INSURER");
        insure->Institution = person(e, "INSTITUTION");
        insure->Amount = Money(AttrAmount(e, "AMOUNT"));
        // Policy dates are assigned unconditionally: a missing or zero date becomes a null date
        // here, while deposits and debts keep their default.
        insure->BeginDate = Day(AttrDate(e, "BEGINDATE"));
        insure->EndDate = Day(AttrDate(e, "ENDDATE"));
        if (number(e, "YEARS"))
            insure->Years = AttrInt(e, "YEARS");
        insure->IsForLife = AttrBool(e, "ISFORLIFE");
        insure->InsureType = AttrInt(e, "TYPE");
        insure->AsSave = AttrBool(e, "ASSAVE");
        insure->SetFinished(AttrBool(e, "ISFINISHED"));
    }
}

// Brings a debt created by this import to the state the document gives. There is no Save call at
// the end: the setters' results decide, the first failure skips the steps after it, and the import
// is then refused.
void TImport::RefreshDebt(TStdAcct &acct, const XmlElem &account)
{
    auto &debt = static_cast<TDebtAcct &>(acct);
    const XmlElem e = FindChildNode(account, "DEBTACCT");
    if (e.IsNull())
        return;
    bool ok = true;
    if (AttrInt(e, "REMAINTIMES") >= 0 && debt.PaidTimes != AttrInt(e, "REMAINTIMES"))
        ok = debt.SetPaidTimes(AttrInt(e, "REMAINTIMES"));
    // The sums are compared as raw integers, because RemainSum is a double and a rounding
    // difference alone should not cause a write.
    if (ok && e.Has("REMAINSUM") && Currency::fromDouble(debt.RemainSum).raw() != AttrAmount(e, "REMAINSUM"))
        ok = debt.SetRemainSum(Money(AttrAmount(e, "REMAINSUM")));
    if (ok && e.Has("ISFINISHED"))
        ok = debt.SetFinished(AttrBool(e, "ISFINISHED"));
    if (!ok)
        throw EImportRefused{QStringLiteral("无法保存债权债务账户：%1").arg(acct.Name)};
}

// Overwrites the deposit's fields directly and saves once, in contrast to RefreshDebt. An
// attribute that is absent, or a date or term not above 0, leaves what the book holds.
void TImport::RefreshDeposit(TStdAcct &acct, const XmlElem &account)
{
    auto &deposit = static_cast<TFixedDepositAcct &>(acct);
    const XmlElem e = FindChildNode(account, "DEPOSITEACCT");
    if (e.IsNull())
        return;
    // The element holds the deposit as it stands now, after every renewal: replaying the renewals
    // of the transaction section must not move it on again.
    if (AttrDate(e, "BEGINDATE") > 0)
        deposit.BeginDate = Day(AttrDate(e, "BEGINDATE"));
    if (AttrInt(e, "TERM") > 0)
        deposit.Term = AttrInt(e, "TERM");
    if (e.Has("INITSUM"))
        deposit.InitSum = Money(AttrAmount(e, "INITSUM"));
    // The end amount is taken only from the document and is not recalculated from the new term or
    // rate.
    if (e.Has("ENDAMOUNT"))
        deposit.EndAmount = Money(AttrAmount(e, "ENDAMOUNT"));
    if (!e.Attr("YRATE").trimmed().isEmpty())
        deposit.SetYRate(AttrFloat(e, "YRATE"));
    // The order matters: SetFinished runs only after Save succeeded and only when ISMATURE is
    // present. A failure of either refuses the import.
    if (!deposit.Save() || (e.Has("ISMATURE") && !deposit.SetFinished(AttrBool(e, "ISMATURE"))))
        throw EImportRefused{QStringLiteral("无法保存定期账户：%1").arg(acct.Name)};
}
