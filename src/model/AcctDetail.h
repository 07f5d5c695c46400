#pragma once
// The bank details and the online state of an account or an account group: rows of TBAcctDetail and
// TBAcctState keyed by AcctID (account rows) or GroupID (group rows). The objects do not load or save
// themselves; their account or group reads and writes them through ReadDetail/WriteDetail and
// ReadState/WriteState, inside the owner's write scope.

#include <QDateTime>
#include <QString>

#include "model/AcctPassword.h"
#include "store/BaseObject.h"
#include "store/Currency.h"
#include "store/GbkText.h"

class TAcctDetail : public TBaseObject
{
public:
    // Caps of the texts, in GBK bytes.
    static constexpr int TeleCap = 20;
    static constexpr int AcctNoCap = 25;
    static constexpr int CardNoCap = 25;
    static constexpr int ClientNoCap = 20;
    static constexpr int ContactCap = 50;
    static constexpr int PasswordCap = TAcctPassword::MaxBytes;
    static constexpr int NoteCap = 200;

    TAcctDetail() = default;

    bool Load(int) override { return true; }

    // Every value back to empty, the online-banking settings, the password and the note included.
    void ClearDetail();

    // The text setters cut to the cap without splitting a double-byte character and drop trailing
    // blanks.
    void SetAcctNo(const QString &text) { m_acctNo = CopyDBCS(text, 1, AcctNoCap); }
    void SetCardNo(const QString &text) { m_cardNo = CopyDBCS(text, 1, CardNoCap); }
    void SetClientNo(const QString &text) { m_clientNo = CopyDBCS(text, 1, ClientNoCap); }
    void SetContact(const QString &text) { m_contact = CopyDBCS(text, 1, ContactCap); }
    void SetTele(const QString &text) { m_tele = CopyDBCS(text, 1, TeleCap); }
    void SetNote(const QString &text) { m_note = CopyDBCS(text, 1, NoteCap); }
    // A password longer than the online banks accept is refused (false, the old one kept): a cut
    // password would fail at the bank without a word.
    bool SetPassword(const QString &text);

    const QString &AcctNo() const { return m_acctNo; }
    const QString &CardNo() const { return m_cardNo; }
    const QString &ClientNo() const { return m_clientNo; }
    const QString &Contact() const { return m_contact; }
    const QString &Tele() const { return m_tele; }
    const QString &Note() const { return m_note; }
    // The password itself, for the online-banking plug-in call only; screens show MaskedPassword.
    const QString &Password() const { return m_password; }
    QString MaskedPassword() const { return TAcctPassword::Mask(m_password); }

    int InstitutionID = 0; // the bank: a person of the institution kind
    int BankID = 0;        // the online bank, as its plug-in names it
    double Rate = 0;       // interest rate in percent
    bool IsOnline = false;

private:
    QString m_acctNo;
    QString m_contact;
    QString m_cardNo;
    QString m_tele;
    QString m_clientNo;
    QString m_password;
    QString m_note;
};

// The details of a group: the group reads and writes them, so Load and Save do nothing.
class TAcctGroupDetail : public TAcctDetail
{
public:
    bool Load(int) override { return true; }
    bool Save() override { return true; }
};

class TAcctState : public TBaseObject
{
public:
    bool Load(int) override { return true; }
    void ClearState()
    {
        ID = 0;
        LastDownloadDate = QDateTime();
        OnlineBalance = Currency();
    }

    QDateTime LastDownloadDate; // the last online download; invalid: never
    Currency OnlineBalance;     // the balance the bank reported then
};

// The owner's detail row into Detail; false when there is none (Detail then stays as it was) or
// the read fails.
bool ReadDetail(TBaseQuery &query, TDetailOwner owner, int ownerId, TAcctDetail &detail);
// Updates the owner's detail row, or inserts it; the password through TAcctPassword.
bool WriteDetail(TBaseQuery &query, TDetailOwner owner, int ownerId, const TAcctDetail &detail);
// The owner's state row into State (its ID too); false when there is none or the read fails.
bool ReadState(TBaseQuery &query, TDetailOwner owner, int ownerId, TAcctState &state);
// Updates the owner's state row, or inserts it.
bool WriteState(TBaseQuery &query, TDetailOwner owner, int ownerId, const TAcctState &state);
