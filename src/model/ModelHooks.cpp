#include "model/ModelHooks.h"

#include "model/AccountPlans.h"
#include "model/AssetInvest.h"
#include "model/Balance.h"
#include "model/BondCalc.h"
#include "model/Budget.h"
#include "model/CashTransKinds.h"
#include "model/ClipBoardRecord.h"
#include "model/DebtLend.h"
#include "model/DicTableUT.h"
#include "model/InsurePayFee.h"
#include "model/PracAssetBuy.h"
#include "model/PriceMemory.h"
#include "model/Reminder.h"
#include "model/StockTrans.h"
#include "store/Book.h"

void InstallModelHooks(TBook &book)
{
    InstallPriceHooks(book);      // open steps 13 and 15, close
    InstallFeeHooks(book);        // open step 14
    InstallBalanceHooks(book);    // open step 16, close
    InstallDictionaryHooks(book); // open step 17, close
    InstallClipboardHooks(book);  // close
    InstallBudgetHooks(book);     // open step 18
    InstallReminderHooks(book);   // open step 8
    // The caches kept across books go with the book object.
    book.SetHook(TBookHook::FreeCaches, [] {
        FreePriceMemory();
        FreeBookReminder();
    });
    // The trade-object dictionaries pass new display names on to the balance cache.
    SetObjectRenameHandler(RenameAcctObjBalanceObject);
}

void RegisterModelTransKinds()
{
    RegisterCashTransKinds();
    RegisterStockTransKinds();
    RegisterDebtTransKinds();
    RegisterPracTransKinds();
    RegisterAssetTransKinds();
    RegisterInsureTransKinds();
    InstallAccountPlanMakers();
}
