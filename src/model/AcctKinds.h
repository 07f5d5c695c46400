#pragma once
// The account kinds other than fixed deposits and debts. Seven keep nothing beyond the common rows
// (one template serves them, each kind under its own name); credit cards, assets, listed securities
// and insurance policies keep a row of their own table as well.

#include <QDate>
#include <QString>

#include "model/BussAccountUT.h"

// A kind that keeps only the common rows: its number, default name and currency set by Clear.
template <int Kind>
class TPlainAcct final : public TStdAcct
{
public:
    TPlainAcct() { TPlainAcct::Clear(); }
    void Clear() override { ClearAs(Kind); }
};

using TCashAcct = TPlainAcct<1>;
using TCurrentAcct = TPlainAcct<2>;
using TCheckAcct = TPlainAcct<4>;
using TNMarketDebtAcct = TPlainAcct<9>;
using TOpenFundAcct = TPlainAcct<10>;
using TPracAcct = TPlainAcct<11>;
using TExchangeAcct = TPlainAcct<12>;

// Kind 3, table TBCreditCardAcct.
class TCreditCardAcct : public TStdAcct
{
public:
    TCreditCardAcct();
    void Clear() override;

    double Limited = 0; // the credit limit

protected:
    bool LoadKind() override;
    bool SaveKind(WriteScope &scope) override;
};

// Kind 7, table TBAssetAcct.
class TAssetAcct : public TStdAcct
{
public:
    static constexpr int AssetNameCap = 20;

    TAssetAcct();
    // Keeps DebtAcctID.
    void Clear() override;

    int DebtAcctID = 0; // the debt account that financed the asset
    QString AssetName;
    int AssetType = 0;
    double AssetValue = 0;

protected:
    bool LoadKind() override;
    bool SaveKind(WriteScope &scope) override;
};

// Kind 8, table TBSecurityAcct.
class TSecurityAcct : public TStdAcct
{
public:
    static constexpr int CodeCap = 20;

    TSecurityAcct();
    void Clear() override;

    // The securities-account type, and the account currency that follows it: 1 gives currency 1,
    // 2 and 5 give 2, 3 and 4 give 3; other types leave the currency.
    void SetSecuAcctType(int type);

    uint8_t SecuAcctType = 1;
    QString code1;
    QString code2;

protected:
    bool LoadKind() override;
    bool SaveKind(WriteScope &scope) override;
};

// Kind 13, table TBInsure.
class TInsureAcct : public TStdAcct
{
public:
    TInsureAcct();
    void Clear() override;
    // The balance cache's pair of the account and its currency: the sums of its lines over all
    // dates and up to today when the policy counts as savings, else 0 and marked so.
    void RefreshBalance() override;

    int PolicyOwner = 0; // TBInsure.Owner, the policy holder (a person), apart from the account's Owner
    int Beneficiary = 0;
    int Insurer = 0;
    double Amount = 0; // sum insured
    QDate BeginDate;
    QDate EndDate;
    int Years = 0;
    bool IsForLife = false;
    int Institution = 0;
    int InsureType = 0;
    bool AsSave = false; // the policy counts as savings

protected:
    bool LoadKind() override;
    bool SaveKind(WriteScope &scope) override;
};
