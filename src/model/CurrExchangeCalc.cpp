/*
 * Completes a currency exchange from its rate and one known side; CalcInAmount and CalcOutAmount
 * pass a zero for the side they want filled.
 */
#include "model/CurrExchangeCalc.h"

#include "model/StdTransObject.h"

namespace {

QString abbreviation(int currency)
{
    TCurrencyObj object;
    return object.Load(currency) ? object.EnglishAbbr : QString();
}

} // namespace

void TCurrExchangeCalc::FillAmounts(long double &amountA, long double &amountB, long double rate)
{
    if (rate == 0)
        return;
    // Amounts 0 and 100 at rate 7 become 700 and 100; if both are 0, both stay 0.
    if (amountA == 0)
        amountA = amountB * rate;
    if (amountB == 0)
        amountB = amountA / rate;
}

QString TCurrExchangeCalc::GetPairName(int currencyA, int currencyB)
{
    return abbreviation(currencyA) + QLatin1Char('/') + abbreviation(currencyB);
}

long double CalcInAmount(long double factor, long double outgoing)
{
    long double incoming = 0;
    TCurrExchangeCalc::FillAmounts(incoming, outgoing, factor);
    return incoming;
}

long double CalcOutAmount(long double factor, long double incoming)
{
    long double outgoing = 0;
    TCurrExchangeCalc::FillAmounts(incoming, outgoing, factor);
    return outgoing;
}
