#include "vcl/Translation.h"

namespace {
TTranslateHook &hookSlot()
{
    static TTranslateHook hook;
    return hook;
}
} // namespace

TTranslateHook SetTranslateHook(TTranslateHook hook)
{
    TTranslateHook previous = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return previous;
}

void ClearTranslateHook() { hookSlot() = nullptr; }

bool HasTranslateHook() { return static_cast<bool>(hookSlot()); }

QString TranslateIncoming(QObject *component, TTextKind kind, const QString &text)
{
    const TTranslateHook &hook = hookSlot();
    if (!hook || text.isEmpty())
        return text;
    return hook(component, kind, text);
}

TTranslateHookScope::TTranslateHookScope(TTranslateHook hook)
    : m_previous(SetTranslateHook(std::move(hook)))
{
}

TTranslateHookScope::~TTranslateHookScope() { SetTranslateHook(std::move(m_previous)); }
