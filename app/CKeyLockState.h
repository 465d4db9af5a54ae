#pragma once

#include <optional>

// State of the three lock keys, where the platform can tell it: on Windows
// always, on X11 through the keyboard's indicators. Wayland gives a client no
// way to read them, so there (and on the headless platform) nothing is known.
struct CKeyLockState
{
    bool bCaps = false;
    bool bNum = false;
    bool bScroll = false;

    static std::optional<CKeyLockState> Read();
};
