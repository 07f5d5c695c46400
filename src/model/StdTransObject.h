#pragma once
// Trade objects: whatever an account can hold a quantity of. Every one has a row of
// TBStdTransObject (TransObjID, ObjectTypeID, the stored name ObjName) and a row of its kind table:
//   1 TCurrencyObj (TBCurrency)        2 TPracObject (TBPracObj)        3 TSecuritiesObj (TBSecurities)
//   4 TOpenFundObj (TBOpenFund)        5 TNMarketBondObject (TBDebtObject)
// Stored names put chr(4) between a name and its second part ("600000" chr(4) "浦发银行"); display
// names use "|" there.
//
// Save writes the generic row, the kind row, the stored name and the kind's price (a currency's
// exchange rate, an item's value, a bond's price per 100) in one write unit; the dictionary entry
// and the data-change counter follow its commit. Delete is refused while the object is in use and
// removes, with the object, every price that names it on either side.

#include <QString>
#include <memory>

#include "store/BaseObject.h"

class TPrice;

// The trade-object dictionaries as saving and deleting see them; the lookup dictionaries install
// theirs when they are built. Until then nothing is told.
class ITransObjectDictionaries
{
public:
    virtual ~ITransObjectDictionaries() = default;
    // Replaces or adds the object's entry in the dictionary of its kind (ObjectTypeID 1-5).
    virtual void AddEntry(int objectTypeID, const QString &text, int id, const QString &groupText,
                          const QString &typeText) = 0;
    virtual void RemoveEntry(int objectTypeID, int id) = 0;
};
ITransObjectDictionaries *TransObjectDictionaries();
void SetTransObjectDictionaries(ITransObjectDictionaries *dictionaries);

// ObjName of the object's row, "" when there is none; on the given query or one of its own.
QString GetTransObjName(int transObjID, TBaseQuery *query = nullptr);
// ObjectTypeID of the object's row, 0 when there is none.
int GetTransObjType(int transObjID, TBaseQuery *query = nullptr);

class TStdTransObject : public TBaseObject
{
public:
    static constexpr int ObjNameLimit = 100;
    static constexpr QChar NameSeparator = QChar(4);

    // A loaded object of the row's kind; none when the row is missing, of no known kind, or fails
    // to load.
    static std::unique_ptr<TStdTransObject> CreateFromID(int transObjID);

    // False when the row is missing or of another kind; a missing kind row leaves the defaults.
    bool Load(int id) override;
    // An object whose ID has no row (or 0) gets a new row and ID; an ID whose row is of another kind
    // is refused. False, with ID as it was and nothing written, when any step fails.
    bool Save() override;
    void Clear() override;
    bool Delete() override;

    virtual QString GetDisplayName() const = 0;
    // The stored name (ObjName), cut to ObjNameLimit bytes.
    virtual QString GetObjName() const = 0;
    // Whether any row of the book refers to the object (a failed check counts as in use).
    bool IsUsed();

    const int ObjectTypeID;

protected:
    explicit TStdTransObject(int objectTypeID);

    // The kind table and its columns (without TransObjID), as Save writes them.
    virtual QString KindTable() const = 0;
    virtual TColumnValues KindColumns() const = 0;
    // Reads the fields from the kind row at the query's cursor.
    virtual void ReadKind(TBaseQuery &q) = 0;
    // The select of the kind row ("?" the id); the plain row by default.
    virtual QString KindSelect() const;
    // Trims and cuts the texts to their limits.
    virtual void Normalize() = 0;
    // The kind's follow-ups inside the save's write unit (its price).
    virtual bool SaveFollowUps() { return true; }
    // Saves a price of the object: its other fields as the price class sets them.
    bool SaveOwnPrice(TPrice &price, int measure, Currency messureQuant) const;
    // The dictionary entry of the saved object.
    struct TDicEntry {
        QString text;
        QString groupText;
        QString typeText;
    };
    virtual TDicEntry DictionaryEntry() const = 0;
    // Count selects of the rows that use the object ("?1" the id), summed by IsUsed.
    virtual QStringList UsageCounts() const = 0;
    static QStringList StatementCounts();

    // A text trimmed and cut to a byte limit.
    static QString Fit(const QString &text, int limit);

private:
    bool WriteAll();
    bool WriteGenericRow();
    bool WriteKindRow();
    bool DeleteRows();
};

class TCurrencyObj : public TStdTransObject
{
public:
    static constexpr int ChineseNameLimit = 20;
    static constexpr int EnglishAbbrLimit = 6;

    TCurrencyObj();

    // Name, with "(汇)" appended when CashOrBill is 1 and Name has no "汇".
    static QString NormalizeName(const QString &name, int cashOrBill);
    // Whether another currency of that CashOrBill has this (normalised) Chinese name, or this
    // abbreviation; case is ignored.
    bool ChineseNameExists(const QString &name, int cashOrBill);
    bool EnglishAbbrExists(const QString &abbr, int cashOrBill);

    void Clear() override;
    QString GetDisplayName() const override;
    QString GetObjName() const override;

    Currency RMBPrice; // one unit in currency object 1
    QString ChineseName;
    QString EnglishAbbr;
    int CashOrBill = 0; // 1: the remittance variant

protected:
    QString KindTable() const override { return QStringLiteral("TBCurrency"); }
    TColumnValues KindColumns() const override;
    void ReadKind(TBaseQuery &q) override;
    void Normalize() override;
    bool SaveFollowUps() override;
    TDicEntry DictionaryEntry() const override;
    QStringList UsageCounts() const override;

private:
    bool OtherRowHas(const QString &column, const QString &value, int cashOrBill);
};

class TPracObject : public TStdTransObject
{
public:
    static constexpr int PracNameLimit = 50;
    static constexpr int DescriptionLimit = 100;

    TPracObject();

    // Sets the kind and its name (empty when the kind has no row); nothing when unchanged.
    void SetPracType(int typeID);
    // Sets the measuring currency with its name and CashOrBill; nothing when unchanged or when the
    // currency has no row.
    void SetMessureObjID(int currencyID);

    void Clear() override;
    QString GetDisplayName() const override { return PracName; }
    QString GetObjName() const override { return Fit(PracName, ObjNameLimit); }

    QString PracName;
    int Type = 0; // TBPracType
    QString Description;
    Currency Value; // in the measuring currency
    int MessureObjID = 1;
    // Read with the row and by the setters.
    QString PracTypeName;
    QString CurrName;
    int CurrType = 0;

protected:
    QString KindTable() const override { return QStringLiteral("TBPracObj"); }
    TColumnValues KindColumns() const override;
    QString KindSelect() const override;
    void ReadKind(TBaseQuery &q) override;
    void Normalize() override;
    bool SaveFollowUps() override;
    TDicEntry DictionaryEntry() const override;
    QStringList UsageCounts() const override;
};

class TSecuritiesObj : public TStdTransObject
{
public:
    static constexpr int SecuNameLimit = 20;
    static constexpr int SecuCodeLimit = 8;

    TSecuritiesObj();

    void Clear() override;
    QString GetDisplayName() const override;
    QString GetObjName() const override;

    QString SecuName;
    QString SecuCode;
    int SecuType = 0; // SecuType.h

protected:
    QString KindTable() const override { return QStringLiteral("TBSecurities"); }
    TColumnValues KindColumns() const override;
    void ReadKind(TBaseQuery &q) override;
    void Normalize() override;
    TDicEntry DictionaryEntry() const override;
    QStringList UsageCounts() const override;
};

class TOpenFundObj : public TStdTransObject
{
public:
    static constexpr int FullNameLimit = 50;
    static constexpr int ShortNameLimit = 20;
    static constexpr int CodeLimit = 10;

    TOpenFundObj();

    void Clear() override;
    QString GetDisplayName() const override;
    QString GetObjName() const override { return Fit(ShortName, ObjNameLimit); }

    QString FullName;
    QString ShortName;
    QString Code;
    double SGRate = 0;
    double SHRate = 0;
    int CurrType = 1;

protected:
    QString KindTable() const override { return QStringLiteral("TBOpenFund"); }
    TColumnValues KindColumns() const override;
    void ReadKind(TBaseQuery &q) override;
    void Normalize() override;
    TDicEntry DictionaryEntry() const override;
    QStringList UsageCounts() const override;
};

class TNMarketBondObject : public TStdTransObject
{
public:
    static constexpr int DebtNameLimit = 50;

    TNMarketBondObject();

    void Clear() override;
    QString GetDisplayName() const override { return DebtName; }
    QString GetObjName() const override { return Fit(DebtName, ObjNameLimit); }

    QString DebtName;
    TDateTime PubDate = 0;
    TDateTime EndDate = 0;
    double Rate = 0;
    TDateTime PayDate1 = 0;
    Currency PayCost1;
    TDateTime PayDate2 = 0;
    Currency PayCost2;
    int PayType = 0;
    Currency ParValue;
    bool TaxFlag = false;
    int CurrType = 1;

protected:
    QString KindTable() const override { return QStringLiteral("TBDebtObject"); }
    TColumnValues KindColumns() const override;
    void ReadKind(TBaseQuery &q) override;
    void Normalize() override;
    bool SaveFollowUps() override;
    TDicEntry DictionaryEntry() const override;
    QStringList UsageCounts() const override;
};
