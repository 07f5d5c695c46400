#include "model/ModelHooks.h"

#include "model/Balance.h"
#include "model/CashTransKinds.h"
#include "model/ClipBoardRecord.h"
#include "model/DicTableUT.h"

void InstallModelHooks(TBook &book)
{
    RegisterCashTransKinds();
    InstallBalanceHooks(book);    // open step 16, close
    InstallDictionaryHooks(book); // open step 17, close
    InstallClipboardHooks(book);  // close
    // The trade-object dictionaries pass new display names on to the balance cache.
    SetObjectRenameHandler([](int id, const QString &name) {
        if (TAcctObjBalance *cache = AcctObjBalance())
            cache->RenameObject(id, name);
    });
}
