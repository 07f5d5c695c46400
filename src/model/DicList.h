#pragma once
// The book's ad-hoc list queries that screens show in grids and trees or walk through. Each
// operation builds one statement from numbers the program produces and opens it on the object's
// query, left on its first row; nothing is cached.

#include "store/BaseObject.h"

class TDicList : public TBaseListQ
{
public:
    explicit TDicList(TBaseQuery *query = nullptr) : TBaseListQ(query) {}

    // The income and expense categories with a name as pick-list items: PFreq, XID, TransType,
    // TransName, CateID, fatherID, CType, CName, CCName, Mandatory, Freq, HideFlag; by the top
    // category's frequency, each top category followed by its subcategories, then frequency, then name.
    bool QueryCategoryPicks();
};
