// The kind child of an ACCOUNT in the export: credit cards, fixed deposits, debts, assets, securities
// accounts and insurance policies. A fixed deposit also carries its maturity reminder and automatic
// renewal (REMINDFLAG, AUTOMATURE), which the book keeps with the deposit.

#include "interchange/Export.h"
#include "model/AcctKinds.h"
#include "model/DebtAcct.h"
#include "model/DepositAcct.h"

namespace {

// The amounts arrive here as double; going through Currency gives them the same text form as the
// balances that WritePeriod and WriteAcctState write with AmountText.
QString Money(double value) { return TInOut::AmountText(Currency::fromDouble(value)); }
QString Int(int value) { return QString::number(value); }

} // namespace

// WriteAccount calls this once for a newly added ACCOUNT, after its bank details and online state.
// The casts are tried in order and the first match wins, so at most one kind child is added, and
// an account of another class gets none. A class derived from one listed here would have to be
// tested before its base. The element names must agree with the table in AccountNameOrPlaceholder,
// which adds the same elements empty.
void TExport::WriteAcctKind(XmlElem account, TStdAcct &acct)
{
    // Persons are referenced by name, so when the persons section is not exported the record is
    // first written on demand. WritePerson does nothing for an id of 0 or less, so an unset person
    // adds no record.
    auto person = [this](int id) {
        if (!Has(Person))
            WritePerson(id);
        return PersonName(id);
    };
    if (auto *card = dynamic_cast<TCreditCardAcct *>(&acct)) {
        account.AppendChild("CREDITCARDACCT").SetAttr("LIMITED", Money(card->Limited));
    } else if (auto *deposit = dynamic_cast<TFixedDepositAcct *>(&acct)) {
        XmlElem e = account.AppendChild("DEPOSITEACCT");
        e.SetAttr("TYPE", Int(deposit->DepositType));
        e.SetAttr("TERM", Int(deposit->Term));
        e.SetAttr("INITSUM", Money(deposit->InitSum));
        e.SetAttr("INFORMDATE", Int(deposit->InformDate));
        e.SetAttr("TAXDEDUCT", BoolText(deposit->TaxDeduct));
        e.SetAttr("ENDAMOUNT", Money(deposit->EndAmount));
        e.SetAttr("BEGINDATE", DateText(deposit->BeginDate));
        e.SetAttr("ENDDATE", DateText(deposit->EndDate));
        e.SetAttr("YRATE", FloatText(deposit->GetYRate()));
        // Read through the common account class, not from a deposit field; debts and policies
        // write the same state under the name ISFINISHED.
        e.SetAttr("ISMATURE", BoolText(acct.GetFinished()));
        e.SetAttr("REMINDFLAG", BoolText(deposit->GetIsRemind()));
        e.SetAttr("AUTOMATURE", BoolText(deposit->GetAutoMature()));
    } else if (auto *debt = dynamic_cast<TDebtAcct *>(&acct)) {
        XmlElem e = account.AppendChild("DEBTACCT");
        e.SetAttr("CREDITOR", person(debt->Creditor));
        e.SetAttr("REMAINTIMES", Int(debt->PaidTimes));
        e.SetAttr("CAUTIONERN", person(debt->Cautionern));
        e.SetAttr("BEGINDATE", DateText(debt->BeginDate));
        e.SetAttr("ENDDATE", DateText(debt->EndDate));
        e.SetAttr("CORPUSSUM", Money(debt->CorpusSum));
        e.SetAttr("TIMES", Int(debt->Times));
        e.SetAttr("ANNUALRATE", FloatText(debt->GetAnnualRate()));
        e.SetAttr("PAYFREQ", Int(debt->PayFreq));
        e.SetAttr("PAYSUM", Money(debt->PaySum));
        e.SetAttr("PAYMODE", Int(debt->PayMode));
        e.SetAttr("REMAINSUM", Money(debt->RemainSum));
        e.SetAttr("ISFINISHED", BoolText(acct.GetFinished()));
    } else if (auto *asset = dynamic_cast<TAssetAcct *>(&acct)) {
        XmlElem e = account.AppendChild("ASSETACCT");
        e.SetAttr("NAME", asset->AssetName);
        TLbQuery q;
        // The type travels as its name, because the number is only a key into this book's
        // TBPracType. With AssetType 0 or below no query is made and the text is empty.
        e.SetAttr("TYPE", asset->AssetType > 0 ? q.GetSQLValue(QStringLiteral("select TypeName from TBPracType where ID=?"),
                                                             QStringLiteral("TypeName"), {asset->AssetType})
                                             : QString());
        e.SetAttr("VALUE", Money(asset->AssetValue));
    } else if (auto *secu = dynamic_cast<TSecurityAcct *>(&acct)) {
        XmlElem e = account.AppendChild("SECUACCT");
        e.SetAttr("CODE1", secu->code1);
        e.SetAttr("CODE2", secu->code2);
        e.SetAttr("TYPE", Int(secu->SecuAcctType));
    } else if (auto *insure = dynamic_cast<TInsureAcct *>(&acct)) {
        XmlElem e = account.AppendChild("INSUREACCT");
        // The policy's own owner, which may differ from the OWNER that WriteAccount sets on the
        // ACCOUNT itself.
        e.SetAttr("OWNER", person(insure->PolicyOwner));
        e.SetAttr("BENEFICIARY", person(insure->Beneficiary));
        e.SetAttr("INSURER", person(insure->Insurer));
        e.SetAttr("AMOUNT", Money(insure->Amount));
        e.SetAttr("BEGINDATE", DateText(insure->BeginDate));
        e.SetAttr("ENDDATE", DateText(insure->EndDate));
        e.SetAttr("YEARS", Int(insure->Years));
        e.SetAttr("ISFORLIFE", BoolText(insure->IsForLife));
        e.SetAttr("INSTITUTION", person(insure->Institution));
        e.SetAttr("TYPE", Int(insure->InsureType));
        e.SetAttr("ASSAVE", BoolText(insure->AsSave));
        e.SetAttr("ISFINISHED", BoolText(acct.GetFinished()));
    }
}
