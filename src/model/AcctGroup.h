#pragma once
// An account group (TBAcctGroup): a name, its member accounts, bank details and an online state, the
// details and state kept as for an account but keyed by GroupID. Chiefly the accounts one
// online-banking login serves. Memberships (TBAcctRelation) are written by the accounts; a group's
// Delete removes its own.

#include <QString>
#include <memory>
#include <vector>

#include "model/AcctDetail.h"

class TStdGroup : public TBaseObject
{
public:
    static constexpr int NameCap = 50;

    TStdGroup();
    ~TStdGroup() override;

    // False for an ID of 0 or less and for a group that is not stored.
    bool Load(int id) override;
    // The name and the details, as one write.
    bool Save() override;
    // ID 0 and empty details; Name and Members stay.
    void Clear() override;
    // Relations, state, details and the group row; the ID becomes −1. The member accounts stay.
    bool Delete() override;

    TAcctGroupDetail &Detail() { return *m_detail; }
    TAcctState &State() { return *m_state; }

    QString Name;
    std::vector<int> Members; // member account IDs, ascending

private:
    std::unique_ptr<TAcctGroupDetail> m_detail;
    std::unique_ptr<TAcctState> m_state;
};
