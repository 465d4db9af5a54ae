/*
 * Reads the lock keys in a way chosen at compile time: Windows key states, X11 indicators, or not
 * at all. An empty result means "cannot tell", which is different from all locks being off.
 */
#include "CKeyLockState.h"

#include <QGuiApplication>

#if defined(_WIN32)
#include <windows.h>
#elif defined(ZK_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

#if defined(ZK_HAVE_X11)
namespace {

bool Indicator(Display* pDisplay, const char* pszName)
{
    // True looks up existing atoms only; an unknown name gives None and counts as off.
    const Atom atom = XInternAtom(pDisplay, pszName, True);
    if (atom == None)
        return false;
    Bool bOn = False;
    if (!XkbGetNamedIndicator(pDisplay, atom, nullptr, &bOn, nullptr, nullptr))
        return false;
    return bOn;
}

} // namespace
#endif

std::optional<CKeyLockState> CKeyLockState::Read()
{
#if defined(_WIN32)
    CKeyLockState state;
    // The low bit is the toggle state; the high bit would tell whether the key is held down.
    state.bCaps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    state.bNum = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    state.bScroll = (GetKeyState(VK_SCROLL) & 1) != 0;
    return state;
#elif defined(ZK_HAVE_X11)
    // Null when Qt runs on a platform other than X11.
    auto* pX11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* pDisplay = pX11 ? pX11->display() : nullptr;
    if (!pDisplay)
        return std::nullopt;
    CKeyLockState state;
    state.bCaps = Indicator(pDisplay, "Caps Lock");
    state.bNum = Indicator(pDisplay, "Num Lock");
    state.bScroll = Indicator(pDisplay, "Scroll Lock");
    return state;
#else
    return std::nullopt;
#endif
}
