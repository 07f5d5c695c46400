// The register page's date filter: the period the rows are read for, its menu and its day pickers.
#include "entry/registers/DealFm.h"

#include <QMenu>
#include <QToolButton>

#include "controls/MonthDay.h"
#include "store/Clock.h"
#include "store/Utils.h"

// ---- the date filter ----

TDealDateFilter &TDealFm::Filter() const
{
    // The section is the register's class name, known once the register's constructor has run.
    if (!m_dateFilter) {
        // Made at the first call and kept in a member that this const method can still set; later
        // calls return the same filter without loading it again.
        m_dateFilter = std::make_unique<TDealDateFilter>(QString::fromLatin1(metaObject()->className()));
        m_dateFilter->Load(Clock::today());
    }
    return *m_dateFilter;
}

const TDealDateFilter &TDealFm::DateFilter() const
{
    return Filter();
}

// The three menu items are checkable but not grouped, so a click toggles only its own mark.
// Setting all three from the one section leaves at most one checked: Month checks NMonth and
// clears the others.
void TDealFm::UpdateDateChecks()
{
    NAll->setChecked(Filter().Sect() == TDateSect::All);
    NMonth->setChecked(Filter().Sect() == TDateSect::Month);
    NWeek->setChecked(Filter().Sect() == TDateSect::Week);
}

void TDealFm::ChooseDateSect(TDateSect sect)
{
    // The filter changes before the rows are opened again, so that they are read for the new
    // period.
    Filter().ChooseFixed(sect, Clock::today());
    OpenTransactions();
}

void TDealFm::ChooseBeginDate(const QDate &date)
{
    Filter().SetBeginDate(date);
    OpenTransactions();
}

void TDealFm::ChooseEndDate(const QDate &date)
{
    Filter().SetEndDate(date);
    OpenTransactions();
}

void TDealFm::ShowDateFilterMenu()
{
    // popup returns at once; the choice arrives later through the actions' triggered signals.
    PmOption->popup(sbOption->mapToGlobal(QPoint(0, sbOption->height())));
}

void TDealFm::PickBeginDay()
{
    const QPoint at = sbOption->mapToGlobal(QPoint(0, sbOption->height()));
    // A begin date no later than AllBeginDate gives the picker today to start from.
    TDateTime date = BeginDate() > AllBeginDate() ? DateToDateTime(BeginDate()) : Clock::todayValue();
    // The picker hands the chosen day back in date; with any result but 1 the filter and the rows
    // stay as they were.
    if (ShowMonthDayAt(at.x(), at.y(), date) == 1)
        ChooseBeginDate(DateTimeToDate(date));
}

void TDealFm::PickEndDay()
{
    const QPoint at = sbOption->mapToGlobal(QPoint(0, sbOption->height()));
    // Mirrors the begin day: only an end date before AllEndDate is proposed, otherwise today.
    TDateTime date = EndDate() < AllEndDate() ? DateToDateTime(EndDate()) : Clock::todayValue();
    if (ShowMonthDayAt(at.x(), at.y(), date) == 1)
        ChooseEndDate(DateTimeToDate(date));
}
