#pragma once
// An income or expense category (and the few investment and other kinds) in two levels. Ids below
// 100 are the system's own categories from the template; the transaction kinds book to them by
// number. Every change is passed on to the category dictionary when the write commits.

#include <QString>

#include "store/BaseObject.h"

class TCategory : public TBaseObject
{
public:
    static constexpr int CNameCap = 20;       // bytes
    static constexpr int DescriptionCap = 50; // bytes

    TCategory();

    bool Load(int id) override;
    bool Save() override;
    void Clear() override;
    // Refused (false, nothing written) for a system category, one with subcategories, and one that
    // a statement line of any store or a budget line uses.
    bool Delete() override;

    // An id of 0 means this object's own.
    bool HasChildren(int id = 0);
    bool NameExists(const QString &name);
    bool IsSystem(int id = 0) const;
    bool IsUsed(int id = 0);
    bool SetFreq(int id, int freq);
    bool IncFreq(int id, bool alsoParent);
    bool ToggleHide(int id);

    QString CName;
    int ID1 = 0;
    int CType = 1;
    bool Mandatory = false;
    QString Description;
    bool HideFlag = false;
    int Freq = 0;

private:
    int own(int id) const { return id == 0 ? ID : id; }
    int ScalarInt(const QString &sql, const SqlParams &params);
    bool SyncChildKinds();
    void QueueDictionaryEntry(class WriteScope &scope);
};
