// The dealing-fee editor and the calculators on the sample book, as they open, with a result where a
// user would have asked for one.
#include <QLineEdit>
#include <QPushButton>

#include "Gallery.h"
#include "entry/calculators/FeeSetUFM.h"
#include "entry/calculators/LoanCalc.h"
#include "entry/calculators/LoanSchedule.h"
#include "entry/calculators/MonthSaving.h"
#include "entry/calculators/SavingCalc.h"
#include "entry/calculators/SecuPriceCalc.h"
#include "entry/calculators/TaxCalc.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

Widget FeeSet(GalleryContext &)
{
    return std::make_unique<TFeeSetFm>();
}

Widget TaxCalc(GalleryContext &)
{
    // The income goes in before Calculate, so the result pictured belongs to 5000 and not to the
    // field's opening content. The saving and loan builders below keep the same order.
    auto dialog = std::make_unique<TTaxCalcFm>();
    dialog->edIncome->setText(QStringLiteral("5000"));
    dialog->Calculate();
    return dialog;
}

Widget SavingCalc(GalleryContext &)
{
    auto dialog = std::make_unique<TSavingCalcFm>();
    dialog->edOpen->setText(QStringLiteral("10000"));
    dialog->Calculate();
    return dialog;
}

Widget MonthSaving(GalleryContext &)
{
    auto dialog = std::make_unique<TMonthSavingFm>();
    dialog->edOpen->setText(QStringLiteral("1000"));
    dialog->Calculate();
    return dialog;
}

Widget LoanCalc(GalleryContext &)
{
    auto dialog = std::make_unique<TLoanCalcFm>();
    dialog->edLoanSum->setText(QStringLiteral("100000"));
    dialog->Calculate();
    return dialog;
}

Widget LoanSchedule(GalleryContext &)
{
    // The schedule receives its figures through the constructor, so there is no field to fill and
    // no Calculate step. The sum is the same 100000 that LoanCalc types in.
    return std::make_unique<TLoanScheduleFm>(24, 1, 0.06, Currency::fromInt(100000));
}

Widget SecuPriceCalc(GalleryContext &)
{
    auto dialog = std::make_unique<TSecuPriceCalcFm>();
    // The figures go in through Preset in one call, in place of the setText and Calculate pair
    // used by the builders above.
    dialog->Preset(0, 0, 1000, Currency::fromInt(10000));
    return dialog;
}

// Rows keep this order within the table. Where the table lands among those of other source files
// depends on the order in which their static objects are constructed, which C++ leaves open, so no
// builder should count on it.
const GalleryTable calculators({{QStringLiteral("TFeeSetFm"), FeeSet},
                                {QStringLiteral("TTaxCalcFm"), TaxCalc},
                                {QStringLiteral("TSavingCalcFm"), SavingCalc},
                                {QStringLiteral("TMonthSavingFm"), MonthSaving},
                                {QStringLiteral("TLoanCalcFm"), LoanCalc},
                                {QStringLiteral("TLoanScheduleFm"), LoanSchedule},
                                {QStringLiteral("TSecuPriceCalcFm"), SecuPriceCalc}});

} // namespace
