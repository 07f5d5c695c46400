/*
 * Holds one copied transaction in memory and saves it again, as a new record, in the account it is
 * pasted into. CopyRecord loads it, puts a mark in the transfer side that belonged to the copying
 * account and notes that account's type and currency. PasteRecord checks the target against these,
 * lets Repoint move the copy to the target, saves it and restores the mark, so one copy can serve
 * several pastes. One shared instance holds the copy until a new copy or the book's clear hook
 * empties it.
 */
#include "model/ClipBoardRecord.h"

#include "model/AcctBalaAdjust.h"
#include "model/AssetInvest.h"
#include "model/CashTransKinds.h"
#include "model/Cashwithdraw.h"
#include "model/DebtLend.h"
#include "model/IncExp.h"
#include "model/InsurePayFee.h"
#include "model/PracAssetBuy.h"
#include "model/Reconcile.h"
#include "model/Split.h"
#include "model/StockTrans.h"
#include "model/Xfer.h"
#include "store/Book.h"

namespace {

// Takes the place of the copying account in a transfer, so that a paste knows which side to fill.
constexpr int MarkedSide = -1;
constexpr int ExchangeAcctType = 12;

bool IsMoneyAcctType(int acctType)
{
    return acctType >= 1 && acctType <= 3;
}

// The transfers whose copy remembers the side it was copied in.
bool IsMarkedTransfer(int transType)
{
    return transType == 4 || transType == 6 || transType == 8;
}

// The value adjustments that take the target account's currency as their object.
bool AdjustsInAcctCurrency(int transType)
{
    return transType == 44 || transType == 45 || transType == 49 || transType == 50;
}

// The account of the debt, household-item, asset and insurance kinds that a paste replaces.
int *OwnAccount(TStdTransaction &copy)
{
    if (auto *lend = dynamic_cast<TDebtLend *>(&copy))
        return &lend->DebtAcct;
    if (auto *repayment = dynamic_cast<TDebtwithdrawal *>(&copy))
        return &repayment->DebtAcct;
    if (auto *item = dynamic_cast<TPracAssetBuy *>(&copy))
        return &item->PracAcct;
    if (auto *asset = dynamic_cast<TAssetInvest *>(&copy))
        return &asset->AssetAcct;
    if (auto *insurance = dynamic_cast<TInsurePayFee *>(&copy))
        return &insurance->InsureAcct;
    return nullptr;
}

} // namespace

bool TClipBoardRecord::CanPaste(int acctType, int currency) const
{
    if (!m_transaction)
        return false;
    // Only between two accounts of type 12 may the currency differ. In the same currency a copy
    // from type 1 goes into types 1 to 3, one from type 7 only into type 7.
    if (currency != m_sourceCurrency)
        return m_sourceAcctType == ExchangeAcctType && acctType == ExchangeAcctType;
    return acctType == m_sourceAcctType || (IsMoneyAcctType(acctType) && IsMoneyAcctType(m_sourceAcctType));
}

bool TClipBoardRecord::CanPasteInto(int acctType, int acctId, int currency) const
{
    return CanPaste(acctType, currency) && !PastesOntoOtherSide(acctId);
}

// A transfer from 5 to 9 copied in account 5 is held as -1 to 9; pasted into 9 it would run from 9
// to 9, so that target is refused.
bool TClipBoardRecord::PastesOntoOtherSide(int acctId) const
{
    const auto *transfer = dynamic_cast<const TXfer *>(m_transaction.get());
    if (!transfer || dynamic_cast<const TCurrExchange *>(transfer))
        return false;
    if (transfer->OutAcct == MarkedSide)
        return transfer->InAcct == acctId;
    if (transfer->InAcct == MarkedSide)
        return transfer->OutAcct == acctId;
    return false;
}

bool TClipBoardRecord::CopyRecord(int acctType, int acctId, int /*transType*/, int currency, int transId)
{
    // Cleared first, so a failed load leaves an empty clipboard and not the former copy.
    Clear();
    m_transaction = TStdTransaction::CreateFromID(transId, tsLive);
    if (!m_transaction)
        return false;
    MarkCopyingSide(acctId);
    m_sourceAcctType = acctType;
    m_sourceCurrency = currency;
    return true;
}

void TClipBoardRecord::MarkCopyingSide(int acctId)
{
    auto *transfer = dynamic_cast<TXfer *>(m_transaction.get());
    if (!transfer || !IsMarkedTransfer(transfer->Category.TransType))
        return;
    // The fields themselves: the setters of an exchange transfer would look the mark up as an account.
    if (transfer->OutAcct == acctId)
        transfer->OutAcct = MarkedSide;
    else if (transfer->InAcct == acctId)
        transfer->InAcct = MarkedSide;
}

bool TClipBoardRecord::PasteRecord(int acctType, int acctId, int currency)
{
    if (!CanPasteInto(acctType, acctId, currency))
        return false;
    TStdTransaction &copy = *m_transaction;
    const int formerId = copy.ID;
    bool saved = false;
    if (Repoint(acctId)) {
        // The copy still carries the ID of the record it came from; 0 detaches it so that the
        // paste becomes a record of its own.
        copy.ID = 0;
        copy.FIID.clear(); // a pasted copy is entered by hand, not downloaded
        saved = copy.Save();
    }
    if (!saved)
        copy.ID = formerId;
    // Saved or not, the pasted side is marked again for the next paste.
    MarkCopyingSide(acctId);
    return saved;
}

bool TClipBoardRecord::Repoint(int acctId)
{
    TStdTransaction &copy = *m_transaction;
    const int kind = copy.Category.TransType;
    if (auto *transfer = dynamic_cast<TXfer *>(&copy)) {
        // TCurrExchange is itself a TXfer, so it has to be picked out before the code that expects
        // a mark.
        if (auto *exchange = dynamic_cast<TCurrExchange *>(transfer)) {
            exchange->SetAcct(acctId);
            return true;
        }
        if (transfer->OutAcct == MarkedSide)
            transfer->SetOutAcct(acctId);
        else if (transfer->InAcct == MarkedSide)
            transfer->SetInAcct(acctId);
        else
            return false;
        // A side still marked after the setter means the account was not taken; the paste fails
        // here so that -1 is not saved as an account.
        return transfer->OutAcct != MarkedSide && transfer->InAcct != MarkedSide;
    }
    if (auto *adjust = dynamic_cast<TAcctBalaAdjust *>(&copy)) {
        adjust->SetAcct(acctId);
        if (AdjustsInAcctCurrency(kind)) {
            // These kinds hold a currency in ObjectID, so it follows the target account; when no
            // currency is found the paste fails rather than keep the source's.
            const std::optional<int> currency = AccountCurrency(acctId);
            if (!currency)
                return false;
            adjust->ObjectID = *currency;
        }
        return true;
    }
    if (auto *incExp = dynamic_cast<TIncExp *>(&copy)) {
        incExp->SetAcct(acctId);
        // The comparison catches a setter that did not take the account, so nothing is saved under
        // the old one.
        return incExp->AcctID == acctId;
    }
    if (auto *split = dynamic_cast<TSplit *>(&copy)) {
        split->SetAcct(acctId);
        return split->AcctID == acctId;
    }
    if (auto *trade = dynamic_cast<TStockTrans *>(&copy)) {
        // The money side goes to the target account's own cash account, not the source's.
        if (trade->SecAcct != acctId)
            trade->CashAcct = 0;
        trade->SetAcct(acctId);
        return true;
    }
    if (int *side = OwnAccount(copy)) {
        *side = acctId;
        return true;
    }
    if (auto *reconcile = dynamic_cast<TReconcile *>(&copy)) {
        reconcile->AcctID = acctId;
        return true;
    }
    if (auto *withdrawal = dynamic_cast<TCashwithdraw *>(&copy)) {
        withdrawal->FromAcct = acctId;
        return true;
    }
    // A kind whose class cannot be moved to another account.
    return false;
}

void TClipBoardRecord::Clear()
{
    m_transaction.reset();
    m_sourceAcctType = 0;
    m_sourceCurrency = 0;
}

// Built on the first call and then the same object for every caller, the hook below included.
TClipBoardRecord &ClipBoardRecord()
{
    static TClipBoardRecord clipboard;
    return clipboard;
}

void InstallClipboardHooks(TBook &book)
{
    book.SetHook(TBookHook::ClearClipboard, [] { ClipBoardRecord().Clear(); });
}
