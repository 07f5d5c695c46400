#pragma once
// A split income and expense (kind 3): one account and currency, several categories. Header category
// −1; for each item in order its line and its counter line:
//
//   lines    (AcctID, item category, CurrencyID, item Amount), (−1, item category, CurrencyID, −item Amount)
//   summary  AcctNo1 = AcctID, AssetID1 = CurrencyID, Sum1 = the sum of the item amounts
//
// A split without items saves a header without lines.

#include <vector>

#include "model/BusiTransUT.h"

struct TSplitItem {
    int CategoryID = 0;
    Currency Amount; // signed by the caller: income positive, expense negative
};

class TSplit : public TStdTransaction
{
public:
    static constexpr int SplitCategory = -1;

    explicit TSplit(int store = tsLive);

    // Account and currency from the first line (from the summary when there is none); one item per
    // line of an account.
    bool Load(int id) override;
    // Refused with "账户信息不足" without account or currency.
    bool Save() override;
    // No account or currency; the items stay.
    void Clear() override;

    // A stored account, with its currency; an unknown account changes nothing.
    void SetAcct(int id);
    void ClearItems() { Items.clear(); }

    int AcctID = 0;
    int CurrencyID = 0;
    std::vector<TSplitItem> Items;
};
