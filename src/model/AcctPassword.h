#pragma once
// The online-banking password of an account's or a group's bank details: a secret. It is held in
// TBAcctDetail.Password sealed with AES-256-GCM under a key of the user's own (a random key file in
// the user root, readable by the user alone), so a book file that is copied, backed up or sent on
// never carries it in the clear. It is never written to the error log or into a message, and what
// the screens show of it is its mask. Every read and write of the column goes through this class, so
// where and how the secret is kept can change here alone.
//
// A stored value that is not sealed (a row written before the passwords were sealed) is read as the
// clear password and sealed at the next save. A sealed value that does not open (the book was moved
// to another user's root, the key file is gone) reads as no password and is logged as such.

#include <QString>

class TBaseQuery;

// Whose bank details a row holds.
enum class TDetailOwner { Account, Group };

class TAcctPassword
{
public:
    TAcctPassword() = delete;

    // Longest password the online banks accept, in GBK bytes.
    static constexpr int MaxBytes = 20;

    // Writes the password of the owner's existing TBAcctDetail row ("" clears it). False when the
    // key is not at hand or the statement fails.
    static bool Write(TBaseQuery &query, TDetailOwner owner, int ownerId, const QString &password);
    // The owner's password; "" when there is none or it cannot be opened.
    static QString Read(TBaseQuery &query, TDetailOwner owner, int ownerId);

    // What a screen shows: one '*' per character.
    static QString Mask(const QString &password);
    // Whether a typed password is short enough to be kept whole.
    static bool Fits(const QString &password);

    // The stored form of a password, and back (false when a sealed value does not open).
    static bool Seal(const QString &password, QString &stored);
    static bool Unseal(const QString &stored, QString &password);
};

// The key column of a detail or state row of the owner: "AcctID" or "GroupID".
QString DetailKeyColumn(TDetailOwner owner);
