#pragma once
// The entry screens as the shell reaches them: the transaction dialogs, account wizards, person,
// currency and category dialogs, calculators and the calendar's services behind IEntryServices, and
// the register and list pages as factories of the page registry. InstallEntryScreens() puts both in
// place once, at start-up (the program, the gallery and the tests that drive the main window).

#include "shell/EntryServices.h"
#include "shell/PluginServices.h"

class TEntryScreens final : public IEntryServices
{
public:
    int NewTransaction(int transType, int acctId, int planMode, int extra) override;
    bool ChooseAccountKind(int &kind, int &mode) override;
    std::unique_ptr<IAccountWizard> CreateAccountWizard(const QString &className) override;
    void NewOnlineBankAcct(int pluginId) override;

    int AddPerson(int kind) override;
    int AddCurrency() override;
    int ShowCategoryDialog(int id) override;

    void ShowFeeSet() override;
    void ShowTaxCalc() override;
    void ShowSavingCalc() override;
    void ShowMonthSaving() override;
    void ShowLoanCalc() override;
    void ShowSecuPriceCalc(int acctId, int securityId, Currency cost, Currency quantity, int extra) override;

    bool WriteDiary(TDateTime date) override;
    void LoadDiaryNotes(TDateTime date) override;

    QString GetLunarDateName(TDateTime date) override;
    QString GetSolarTerm(TDateTime date) override;
    QString FormatChineseDate(TDateTime date) override;
    QString GetChineseWeekday(TDateTime date) override;
};

// The online-banking plug-ins as the pages reach them: the plug-ins of the user's folder.
class TPluginScreens final : public IPluginServices
{
public:
    bool DoOnline(int pluginId, const QString &s1, const QString &s2, const QString &s3, int operation,
                  int acctId = 0) override;
    bool NewOnlineBankAcct(int bankId) override;
};

// Installs the entry and plug-in services and the pages' factories for the process; a second call does nothing.
void InstallEntryScreens();
