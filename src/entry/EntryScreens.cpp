#include "entry/EntryScreens.h"

#include "entry/CashRegisterFm.h"
#include "shell/PageRegistry.h"
#include "store/DateTime.h"

// The services whose screens are not written yet answer as "none": no dialog (-1, 0, false, nullptr)
// and no text, so that the shell leaves the command without effect.

int TEntryScreens::NewTransaction(int, int, int, int) { return -1; }

bool TEntryScreens::ChooseAccountKind(int &, int &) { return false; }

std::unique_ptr<IAccountWizard> TEntryScreens::CreateAccountWizard(const QString &) { return nullptr; }

void TEntryScreens::NewOnlineBankAcct(int) {}

int TEntryScreens::AddPerson(int) { return -1; }

int TEntryScreens::AddCurrency() { return -1; }

int TEntryScreens::ShowCategoryDialog(int) { return 0; }

void TEntryScreens::ShowFeeSet() {}
void TEntryScreens::ShowTaxCalc() {}
void TEntryScreens::ShowSavingCalc() {}
void TEntryScreens::ShowMonthSaving() {}
void TEntryScreens::ShowLoanCalc() {}
void TEntryScreens::ShowSecuPriceCalc(int, int, Currency, Currency, int) {}

bool TEntryScreens::WriteDiary(TDateTime) { return false; }
void TEntryScreens::LoadDiaryNotes(TDateTime) {}

void TEntryScreens::SolarToLunar(TDateTime, int &year, int &month, int &day) { year = month = day = 0; }
QString TEntryScreens::GetLunarYearName(int) { return {}; }
QString TEntryScreens::GetLunarMonthName(int, bool) { return {}; }
QString TEntryScreens::GetLunarDayName(int) { return {}; }
QString TEntryScreens::GetSolarTerm(TDateTime) { return {}; }
QString TEntryScreens::FormatChineseDate(TDateTime date)
{
    const QDate day = DateTimeToDate(date);
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}
QString TEntryScreens::GetChineseWeekday(TDateTime date)
{
    static const char16_t *const names[] = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
    return QString::fromUtf16(names[DateTimeToDate(date).dayOfWeek() % 7]);
}

namespace {

void installPageFactories()
{
    // One line per page class: SetInstalledPageFactory(QStringLiteral("TCashRegisterFm"), [] { ... });
    SetInstalledPageFactory(QStringLiteral("TCashRegisterFm"), [] { return new TCashRegisterFm; });
}

} // namespace

void InstallEntryScreens()
{
    static TEntryScreens screens;
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    SetEntryServices(&screens);
    installPageFactories();
}
