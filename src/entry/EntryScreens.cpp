/*
 * Routes the shell's requests to the dialogs, wizards, calculators and calendar functions that
 * serve them, and registers how the register and list pages are built. The service methods keep no
 * state: a call picks its target, adapts the arguments where the target wants another order or
 * type, and passes any result back. InstallEntryScreens() must run before the shell can reach
 * them, since it hands over both service objects, the source of online banks, the plug-in updater
 * and the page factories.
 */
#include "entry/EntryScreens.h"

#include <QApplication>

#include "entry/calculators/FeeSetUFM.h"
#include "entry/calculators/LoanCalc.h"
#include "entry/calculators/MonthSaving.h"
#include "entry/calculators/SavingCalc.h"
#include "entry/calculators/SecuPriceCalc.h"
#include "entry/calculators/TaxCalc.h"
#include "entry/calendar/EditDiary.h"
#include "entry/calendar/FinancialCalendar.h"
#include "entry/lists/CategoryList.h"
#include "entry/lists/CurrList.h"
#include "entry/lists/CurrUDG.h"
#include "entry/lists/EditCategory.h"
#include "entry/lists/PersonList.h"
#include "entry/lists/PersonUDG.h"
#include "entry/lists/SavingAccountList.h"
#include "entry/registers/CashRegisterFm.h"
#include "entry/registers/FixedAcctRegisterFm.h"
#include "entry/wizards/OnlineBankList.h"
#include "entry/dialogs/TransDlg.h"
#include "entry/wizards/UGuideMainFrm.h"
#include "entry/wizards/UNewCashAcct.h"
#include "entry/wizards/UNewCheckAcct.h"
#include "entry/wizards/UNewCreditCardAcct.h"
#include "entry/wizards/UNewCurrentAcct.h"
#include "entry/wizards/UNewFixedDepositAcct.h"
#include "entry/wizards/UNewOnlineBankAcct.h"
#include "interchange/PlugInOptUT.h"
#include "model/ChineseCalendar.h"
#include "shell/MainCtrl.h"
#include "shell/OnlineServices.h"
#include "shell/PageHost.h"
#include "shell/PageRegistry.h"
#include "store/DateTime.h"

// The services whose screens are not written yet answer as "none": no dialog (-1, 0, false, nullptr)
// and no text, so that the shell leaves the command without effect.

int TEntryScreens::NewTransaction(int transType, int acctId, int planMode, int)
{
    return TTransDlgFm::NewTransaction(transType, acctId, planMode);
}

// On entry kind preselects the choice in the dialog; mode is output only. Both are written only
// after the dialog is accepted, so a cancelled choice leaves the caller's values as they were.
bool TEntryScreens::ChooseAccountKind(int &kind, int &mode)
{
    TGuideMainFrm chooser;
    chooser.SetKind(kind);
    if (chooser.exec() != QDialog::Accepted)
        return false;
    kind = chooser.Kind();
    mode = chooser.Mode();
    return true;
}

// The name is compared without regard to case, so "tnewcashacct" also yields a TNewCashAcct. The
// caller owns the wizard; an unknown name gives nullptr, which the caller has to check.
std::unique_ptr<IAccountWizard> TEntryScreens::CreateAccountWizard(const QString &className)
{
    const auto is = [&](const char *name) { return className.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("TNewCashAcct"))
        return std::make_unique<TNewCashAcct>();
    if (is("TNewCurrentAcct"))
        return std::make_unique<TNewCurrentAcct>();
    if (is("TNewCheckAcct"))
        return std::make_unique<TNewCheckAcct>();
    if (is("TNewCreditCardAcct"))
        return std::make_unique<TNewCreditCardAcct>();
    if (is("TNewFixedDepositAcct"))
        return std::make_unique<TNewFixedDepositAcct>();
    return nullptr;
}

void TEntryScreens::NewOnlineBankAcct(int pluginId)
{
    // The accounts the plug-in brought show on the page the link came from.
    if (TNewOnlineBankAcct::Run(pluginId))
        if (TMainCtrl *ctrl = MainCtrl())
            ctrl->RefreshCurrentPage();
}

bool TPluginScreens::DoOnline(int pluginId, const QString &s1, const QString &s2, const QString &s3, int operation,
                              int acctId)
{
    return TPluginList().DoOnline(pluginId, s1, s2, s3, operation, acctId);
}

// Runs the same wizard as TEntryScreens::NewOnlineBankAcct but refreshes no page; the caller
// learns the outcome from the result.
bool TPluginScreens::NewOnlineBankAcct(int bankId)
{
    return TNewOnlineBankAcct::Run(bankId);
}

int TEntryScreens::AddPerson(int kind)
{
    return TPersonDlg::AddPerson(kind);
}

int TEntryScreens::AddCurrency()
{
    // The leading :: is needed here and in the other methods that share their name with a free
    // function: without it the call would find the method itself and recurse without end.
    return ::AddCurrency();
}

int TEntryScreens::ShowCategoryDialog(int id)
{
    return ::ShowCategoryDialog(id);
}

// The dealing fees and the calculators belong to the window the user works in.
void TEntryScreens::ShowFeeSet() { TFeeSetFm::Execute(QApplication::activeWindow()); }
void TEntryScreens::ShowTaxCalc() { TTaxCalcFm::Execute(QApplication::activeWindow()); }
void TEntryScreens::ShowSavingCalc() { TSavingCalcFm::Execute(QApplication::activeWindow()); }
void TEntryScreens::ShowMonthSaving() { TMonthSavingFm::Execute(QApplication::activeWindow()); }
void TEntryScreens::ShowLoanCalc() { TLoanCalcFm::Execute(QApplication::activeWindow()); }
// The free function takes the quantity before the cost, and as a whole number: the integer
// division drops any fraction, so a quantity of 100.5 arrives as 100. The last argument is not
// used.
void TEntryScreens::ShowSecuPriceCalc(int acctId, int securityId, Currency cost, Currency quantity, int)
{
    ::ShowSecuPriceCalc(acctId, securityId, quantity.raw() / Currency::Scale, cost);
}

bool TEntryScreens::WriteDiary(TDateTime date)
{
    return TEditDiaryFm::WriteDiary(DateTimeToDate(date));
}

// Acts only while the calendar is the current page; with no page host, no page or another page the
// cast gives nullptr and nothing happens. A date of 0 or less is passed on as an invalid QDate.
void TEntryScreens::LoadDiaryNotes(TDateTime date)
{
    if (auto *calendar = qobject_cast<TFinancialCalendarFm *>(PageHost() ? PageHost()->CurrentPage() : nullptr))
        calendar->LoadDiaryNotes(date > 0 ? DateTimeToDate(date) : QDate());
}

QString TEntryScreens::GetLunarDateName(TDateTime date) { return ::GetLunarDateName(date); }
QString TEntryScreens::GetSolarTerm(TDateTime date) { return ::GetSolarTerm(date); }
QString TEntryScreens::FormatChineseDate(TDateTime date) { return ::FormatChineseDate(date); }
QString TEntryScreens::GetChineseWeekday(TDateTime date) { return ::GetChineseWeekday(date); }

namespace {

// The lambdas build a page only when they are called, so registering them creates no widgets.
void installPageFactories()
{
    // One line per page class: SetInstalledPageFactory(QStringLiteral("TCashRegisterFm"), [] { ... });
    SetInstalledPageFactory(QStringLiteral("TCashRegisterFm"), [] { return new TCashRegisterFm; });
    SetInstalledPageFactory(QStringLiteral("TFixedAcctRegisterFm"), [] { return new TFixedAcctRegisterFm; });
    SetInstalledPageFactory(QStringLiteral("TCategoryListFm"), [] { return new TCategoryListFm; });
    SetInstalledPageFactory(QStringLiteral("TPersonListFm"), [] { return new TPersonListFm; });
    SetInstalledPageFactory(QStringLiteral("TCurrListFm"), [] { return new TCurrListFm; });
    SetInstalledPageFactory(QStringLiteral("TFinancialCalendarFm"), [] { return new TFinancialCalendarFm; });
    SetInstalledPageFactory(QStringLiteral("TSavingAccountListFm"), [] { return new TSavingAccountListFm; });
}

// The online banks the screens offer: the plug-ins of the user's folder, one per institution (the
// first by file name serves it).
QList<TOnlineBank> installedPlugins()
{
    QList<TOnlineBank> banks;
    const TPluginList plugins;
    for (int i = 0; i < plugins.GetCount(); ++i) {
        const TPlugin *plugin = plugins.GetItem(i);
        // Keeps a plug-in only at the first position of its ID. With the IDs 5, 7, 5 the entries 0
        // and 1 are taken, and entry 2 is left out because IndexOfID(5) is 0.
        if (plugins.IndexOfID(plugin->ID) == i)
            banks.push_back({plugin->Name, int(plugin->ID)});
    }
    return banks;
}

} // namespace

void InstallEntryScreens()
{
    // The services are handed over by address, so the objects are static and outlive this call.
    static TEntryScreens screens;
    static TPluginScreens plugins;
    static bool installed = false;
    if (installed)
        return;
    // Set before the registrations, so that a call arriving during one of them returns at once.
    installed = true;
    SetEntryServices(&screens);
    SetPluginServices(&plugins);
    SetOnlineBankSource(installedPlugins);
    // The wizard's "更新插件" runs the online library's plug-in update.
    TNewOnlineBankAcct::SetPluginUpdater([] { return OnlineServices() && OnlineServices()->UpdatePlugins(nullptr); });
    installPageFactories();
}
