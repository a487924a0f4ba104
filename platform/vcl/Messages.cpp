#include "vcl/Messages.h"

#include <map>
#include <memory>

namespace {

struct Registry {
    HWND next = 0x10000;
    std::map<HWND, std::shared_ptr<TWndMethod>> windows;
};

// Never destroyed: windows held by statics are let go at exit in any order,
// some after every static made later than they were.
Registry &registry()
{
    static Registry &instance = *new Registry;
    return instance;
}

} // namespace

HWND AllocateHWnd(TWndMethod handler)
{
    Registry &reg = registry();
    const HWND handle = reg.next;
    reg.next += 4;
    reg.windows.emplace(handle, std::make_shared<TWndMethod>(std::move(handler)));
    return handle;
}

void DeallocateHWnd(HWND handle) { registry().windows.erase(handle); }

bool IsWindow(HWND handle) { return registry().windows.count(handle) != 0; }

bool SetWindowHandler(HWND handle, TWndMethod handler)
{
    auto it = registry().windows.find(handle);
    if (it == registry().windows.end())
        return false;
    it->second = std::make_shared<TWndMethod>(std::move(handler));
    return true;
}

TWndMethod GetWindowHandler(HWND handle)
{
    auto it = registry().windows.find(handle);
    if (it == registry().windows.end() || !it->second)
        return {};
    return *it->second;
}

LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto it = registry().windows.find(handle);
    if (it == registry().windows.end())
        return 0;
    // Keep the handler alive even when it deallocates its own window.
    const std::shared_ptr<TWndMethod> handler = it->second;
    TMessage message{msg, wParam, lParam, 0};
    if (*handler)
        (*handler)(message);
    return message.Result;
}
