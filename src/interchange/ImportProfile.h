#pragma once
// A restricted import: what a document that an online-banking plug-in returns may change in the
// book. The plug-in works for the accounts of its own institution (or one of them); its document
// may book transactions into those accounts and set their online state, and nothing else:
//
//   - only the account and transaction passes run (the person, currency, category, ... sections,
//     the dealing fees, budgets, reminders, diary and plans are never read; what a transaction
//     needs of them is still created on demand);
//   - ACCTLIST keeps the ACCOUNT elements of the accounts in scope, without their bank details (a
//     plug-in never rewrites an account's numbers, password or institution) and group memberships;
//     account groups are dropped;
//   - an ACCOUNT the book does not know is kept only when new accounts are allowed (the online-bank
//     account wizard): it is bound to the plug-in's institution, online;
//   - a TRANS of TRANSLIST is kept only when every account it names is in scope or a new account
//     the document brings (and may bring);
//   - ADDTRANSTYPE 2 (delete the period's transactions) is read as 3 (delete only the period's
//     downloaded ones); a deletion needs both bounds of the period (DELTRANSDATETYPE is 1), and a
//     period without both readable bounds is dropped.

#include <QSet>
#include <QString>
#include <cstdint>

class TImport;
class XmlElem;

class TImportProfile
{
public:
    TImportProfile(int32_t bankID = 0, int acctID = 0, bool mayCreateAccounts = false)
        : BankID(bankID), AcctID(acctID), MayCreateAccounts(mayCreateAccounts) {}

    int32_t BankID = 0;  // the institution whose accounts are in scope
    int AcctID = 0;      // above 0: that account alone
    bool MayCreateAccounts = false;

    // Filters the import's parsed document and settings; runs inside the import's write, after the
    // lookups were loaded. False when the book's accounts cannot be read (the import then fails).
    bool Apply(TImport &import) const;
    // Whether a TRANS of the document may be booked: every account it names is in scope (after Apply).
    bool Admits(const XmlElem &trans) const { return NamesOnlyAllowed(trans, m_allowed); }

    // Whether an attribute of a transaction names an account ("ACCT", "CASHACCT", "INACCTNAME", ...).
    static bool IsAccountAttribute(const QByteArray &name);

private:
    // The ids of the accounts in scope and their names (ASCII folded).
    bool LoadScope(QSet<int> &ids, QSet<QString> &names) const;
    void FilterAccounts(TImport &import, const QSet<int> &scope, QSet<QString> &allowed) const;
    void BindNewAccount(XmlElem account) const;
    static bool NamesOnlyAllowed(const XmlElem &element, const QSet<QString> &allowed);

    mutable QSet<QString> m_allowed; // the names of the accounts in scope, ASCII folded
};
