#pragma once
// The security types (SecuType 0-10 of TBSecurities): the name the lists show, the group and the
// currency object a saved security carries into the securities dictionary, and the exchange whose
// code space the type belongs to. The currency object also measures the type's prices: B shares and
// NASDAQ shares in US dollars (object 2), Shenzhen B and H shares in Hong Kong dollars (object 3).

#include <QString>

// "证券指数", "深市股票", ...; "未知股票" for a type outside 0-10.
QString SecuTypeName(int secuType);
// 1 the A-share market, 2 Shanghai B, 3 Shenzhen B, 4 H shares, 5 NASDAQ, 6 indexes and unknown types.
int SecuTypeGroup(int secuType);
// The currency object of the type; indexes and unknown types take the book's base currency.
int SecuTypeCurrency(int secuType);

// The exchange whose codes a type uses: a code is unique within one exchange only (the Shanghai
// composite index and a Shenzhen share are both "000001"). Quotes are keyed by code and exchange.
enum TSecuMarket : int {
    smUnknown = -1,
    smIndex = 0,
    smShenzhen = 1,
    smShanghai = 2,
    smHongKong = 3,
    smNasdaq = 4,
};
TSecuMarket SecuMarket(int secuType);
