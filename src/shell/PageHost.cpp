/*
 * Holds the single installed page host, without owning it.
 */
#include "shell/PageHost.h"

namespace {
IPageHost *installed = nullptr;
}

IPageHost *PageHost()
{
    return installed;
}

void SetPageHost(IPageHost *host)
{
    installed = host;
}
