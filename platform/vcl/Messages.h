#pragma once
// Window messages: a process-wide registry of window handles, each with a
// handler, and a synchronous SendMessage. A handler may send further messages
// while it handles one (nested dispatch); everything runs on the one UI thread.

#include <QString>

#include <cstdint>
#include <functional>

using HWND = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT = unsigned int;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// The handler of a window: reads the message and sets Result.
using TWndMethod = std::function<void(TMessage &)>;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_USER = 0x0400;

// wParam of WM_HSCROLL / WM_VSCROLL: the scroll request.
constexpr WPARAM SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
                 SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8;

// A hidden utility window with that handler; handles are never reused.
HWND AllocateHWnd(TWndMethod handler);
// Removes the window; messages sent to it afterwards return 0. Safe while
// the window is handling a message.
void DeallocateHWnd(HWND handle);
bool IsWindow(HWND handle);
// Replaces the handler of a registered window (false when unknown).
bool SetWindowHandler(HWND handle, TWndMethod handler);

// The handler of a registered window (empty when unknown).
TWndMethod GetWindowHandler(HWND handle);

// Calls the window's handler at once and returns its result; 0 for a handle
// that is not registered.
LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);

// Pointers travel in lParam as integers.
template <typename T>
LPARAM PointerToLParam(T *pointer)
{
    return reinterpret_cast<LPARAM>(pointer);
}
template <typename T>
T *LParamToPointer(LPARAM value)
{
    return reinterpret_cast<T *>(value);
}
