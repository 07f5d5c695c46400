#pragma once
// The window messages live with the store's platform layer, so that the controls handle them too.
#include "store/platform/WindowMessage.h"
