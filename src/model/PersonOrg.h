#pragma once
// A person or institution the household deals with: family members, other people, institutions
// such as banks and insurers. The kinds differ only in Type. A person that anything in the book
// refers to cannot be deleted.

#include <QString>

#include "store/BaseObject.h"
#include "store/DateTime.h"

class TPersonOrg : public TBaseObject
{
public:
    static constexpr int NameCap = 40;     // bytes
    static constexpr int AddressCap = 50;
    static constexpr int ConnectCap = 100;

    TPersonOrg() : TPersonOrg(0) {}

    bool Load(int id) override;
    bool Save() override;
    void Clear() override;
    bool Delete() override;

    bool NameExists(const QString &name);
    bool IsInUse();

    QString Name;
    int Type = 0; // 0 家庭成员, 1 往来人员, 2 机构
    QString Connect;
    QString Address;
    TDateTime Birth = 0;
    bool IsMale = true;
    int Icon = 0;

protected:
    // Each kind is made cleared, with its own Type.
    explicit TPersonOrg(int kind) : m_kind(kind) { Clear(); }

private:
    int m_kind;
};

class TFamilies : public TPersonOrg
{
public:
    TFamilies() : TPersonOrg(0) {}
};

class TOtherPerson : public TPersonOrg
{
public:
    TOtherPerson() : TPersonOrg(1) {}
};

class TInstitution : public TPersonOrg
{
public:
    TInstitution() : TPersonOrg(2) {}
};
