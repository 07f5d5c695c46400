/*
 * Answers what a security type is called and which group, currency and exchange it has from one
 * constant table, with a fallback row for numbers outside it.
 */
#include "model/SecuType.h"

#include "store/BusiSetting.h"

#include <array>

namespace {

struct TSecuTypeRow {
    const char16_t *name;
    int group;
    int currency; // 0: the book's base currency
    TSecuMarket market;
};

// The position is the SecuType number, so the order of the rows must stay: type 7 finds 深市B股 with
// group 3 and currency 3.
constexpr std::array<TSecuTypeRow, 11> SecuTypes = {{
    {u"证券指数", 6, 0, smIndex},
    {u"深市股票", 1, 1, smShenzhen},
    {u"沪市股票", 1, 1, smShanghai},
    {u"深市债券", 1, 1, smShenzhen},
    {u"沪市债券", 1, 1, smShanghai},
    {u"深市基金", 1, 1, smShenzhen},
    {u"沪市基金", 1, 1, smShanghai},
    {u"深市B股", 3, 3, smShenzhen},
    {u"沪市B股", 2, 2, smShanghai},
    {u"香港H股", 4, 3, smHongKong},
    {u"NASDAQ股", 5, 2, smNasdaq},
}};

constexpr TSecuTypeRow UnknownType = {u"未知股票", 6, 0, smUnknown};

const TSecuTypeRow &rowOf(int secuType)
{
    // The sign is tested before the cast to size_t, which would turn a negative type into a huge
    // index.
    return secuType >= 0 && secuType < int(SecuTypes.size()) ? SecuTypes[size_t(secuType)] : UnknownType;
}

} // namespace

QString SecuTypeName(int secuType)
{
    return QString::fromUtf16(rowOf(secuType).name);
}

int SecuTypeGroup(int secuType)
{
    return rowOf(secuType).group;
}

int SecuTypeCurrency(int secuType)
{
    const int currency = rowOf(secuType).currency;
    if (currency > 0)
        return currency;
    const TBusiSetting *settings = BusiSetting();
    // Currency object 1 stands in while there are no settings.
    return settings ? settings->GetBaseCurrency() : 1;
}

TSecuMarket SecuMarket(int secuType)
{
    return rowOf(secuType).market;
}
