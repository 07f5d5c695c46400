#pragma once
// The transaction clipboard behind the registers' "复制记录" and "粘贴记录": one copied transaction,
// saved as a new transaction of another account at every paste. One clipboard serves the open book;
// closing the book empties it.
//
// A copy keeps the account it came from as a mark: in a transfer (kinds 4, 6, 8) the copying side is
// −1, and a paste puts the target account there, so that a transfer A→B copied in A and pasted in C
// becomes C→B. A paste is one write: when the save fails, nothing of it stays in the book, and the held
// copy is marked again so that the next paste works on the same transfer.

#include <memory>

#include "model/BusiTransUT.h"

class TBook;

class TClipBoardRecord
{
public:
    // Whether the copy may go to an account of that kind and currency: the same currency in an
    // account of the same kind, or any two of cash, current and credit card (1-3); another currency
    // only between foreign-exchange accounts (12). False while nothing is copied.
    bool CanPaste(int acctType, int currency) const;
    // CanPaste, and not a transfer into the account of its other side (which would give A→A).
    bool CanPasteInto(int acctType, int acctId, int currency) const;
    // Copies a stored transaction of the live store, seen from the account it is copied in; false
    // (and nothing held) for a missing transaction.
    bool CopyRecord(int acctType, int acctId, int transType, int currency, int transId);
    // Saves the copy as a new transaction of the account; false when CanPaste refuses, when the kind
    // cannot be moved to another account, for a transfer into the account of its other side, or when
    // the save fails.
    bool PasteRecord(int acctType, int acctId, int currency);
    // Drops the copy.
    void Clear();

    const TStdTransaction *Transaction() const { return m_transaction.get(); }
    int SourceAcctType() const { return m_sourceAcctType; }
    int SourceCurrency() const { return m_sourceCurrency; }

private:
    bool Repoint(int acctId);
    bool PastesOntoOtherSide(int acctId) const;
    void MarkCopyingSide(int acctId);

    std::unique_ptr<TStdTransaction> m_transaction;
    int m_sourceAcctType = 0;
    int m_sourceCurrency = 0;
};

// The clipboard of the open book.
TClipBoardRecord &ClipBoardRecord();
// Closing a book empties the clipboard.
void InstallClipboardHooks(TBook &book);
