#pragma once
// The desktop services of the non-visual code on Qt: the sound device check and key presses posted
// to a window.

#include "store/platform/DesktopServices.h"

class TQtDesktopServices final : public IDesktopServices
{
public:
    bool hasSoundDevice() override;
    // Posts the key press of a virtual-key code (nothing for codes without a Qt key).
    void postKeyDown(QObject *window, int virtualKey) override;
};
