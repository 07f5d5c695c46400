#pragma once
// Entry services that open nothing: every dialog answers "none" and every text is empty. A test's fake
// derives from it and overrides only what the test watches or answers.

#include "shell/EntryServices.h"

class NoEntryServices : public IEntryServices
{
public:
    int NewTransaction(int, int, int, int) override { return -1; }
    bool ChooseAccountKind(int &, int &) override { return false; }
    std::unique_ptr<IAccountWizard> CreateAccountWizard(const QString &) override { return nullptr; }
    void NewOnlineBankAcct(int) override {}
    int AddPerson(int) override { return -1; }
    int AddCurrency() override { return -1; }
    int ShowCategoryDialog(int) override { return 0; }
    void ShowFeeSet() override {}
    void ShowTaxCalc() override {}
    void ShowSavingCalc() override {}
    void ShowMonthSaving() override {}
    void ShowLoanCalc() override {}
    void ShowSecuPriceCalc(int, int, Currency, Currency, int) override {}
    bool WriteDiary(TDateTime) override { return false; }
    void LoadDiaryNotes(TDateTime) override {}
    QString GetLunarDateName(TDateTime) override { return {}; }
    QString GetSolarTerm(TDateTime) override { return {}; }
    QString FormatChineseDate(TDateTime) override { return {}; }
    QString GetChineseWeekday(TDateTime) override { return {}; }
};
