#pragma once
// The settings that travel with one book: rows of its table TBSystem.
//   0  NameValue: the version before the last upgrade   SysValue: the structure version ("4.1")
//   1  NameValue: the base currency's trade-object id    SysValue: blank
//   2  NameValue: blank                                  SysValue: the password verifier
//   3  NameValue: blank                                  SysValue: the current budget's id
//   4  NameValue: the home page's class name             SysValue: its id, negated for a register
// A row is inserted with a single blank in the column that carries no value and updated with an
// empty text there. One process-wide object serves the open book; the book check makes a private
// one on its own connection.

#include <QString>

#include "store/BaseObject.h"

class TDBConnect;

class TBusiSetting : public TBaseObject
{
public:
    // On the shared connection, or on the given one.
    explicit TBusiSetting(TDBConnect *connect = nullptr);

    bool Load(int id) override; // the rows are read at each call: nothing to load
    bool Save() override { return true; }
    void Clear() override { ID = 0; }
    bool Delete() override { return false; }

    // NameValue of row 0 when it holds "4.", else SysValue of row 0.
    QString GetVersion();
    // SysValue of row 0, trimmed: the structure version.
    QString ReadVersionSysValue();
    // Row 0 := (GetVersion(), New).
    bool SetVersion(const QString &newVersion);

    void LoadBaseCurrency();
    int GetBaseCurrency() const { return m_baseCurrency; }
    const QString &BaseCurrencyName() const { return m_baseCurrencyName; }
    bool SetBaseCurrency(int id);

    QString GetPasswordHash();
    bool SetPasswordHash(const QString &hash);

    // 0 when the row is missing, empty or holds no integer.
    int GetCurBudgetID();
    bool SetCurBudgetID(int id);

    // False, with the outputs unchanged, when the row cannot be read.
    bool GetDefaultPage(QString &name, int &id, bool &isRegister);
    bool SetDefaultPage(const QString &name, int id, bool isRegister);

    // The balance cache and the dictionaries follow every save while this is on; it always is.
    bool KeepCachesLive = true;

private:
    bool ReadRow(int row, QString &nameValue, QString &sysValue);
    // Updates the row when it exists, else inserts it; counts as one change.
    bool WriteRow(int row, const QString &nameValue, const QString &sysValue);

    int m_baseCurrency = 1;
    QString m_baseCurrencyName;
};

// The process-wide per-book settings (none before the first book opens).
TBusiSetting *BusiSetting();
// Created by the first opening of a book and kept across books; freed by the book object.
TBusiSetting &EnsureBusiSetting();
void FreeBusiSetting();
