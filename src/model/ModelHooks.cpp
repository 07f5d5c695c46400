#include "model/ModelHooks.h"

#include "model/DicTableUT.h"

void InstallModelHooks(TBook &book)
{
    InstallDictionaryHooks(book);
}
