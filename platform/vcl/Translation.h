#pragma once
// The translation hook: every text set into a control (caption, hint, text,
// list item, memo line, action and menu texts, grid titles) passes through one
// process-wide hook on its way in. Without a hook the text goes in unchanged.

#include <QString>

#include <functional>

class QObject;

enum class TTextKind { Caption, Hint, Text, Item, Line, Title };

// (component the text is for, kind of text, text) -> text to store.
using TTranslateHook = std::function<QString(QObject *component, TTextKind kind, const QString &text)>;

// Installs a hook and returns the previous one (empty when none).
TTranslateHook SetTranslateHook(TTranslateHook hook);
void ClearTranslateHook();
bool HasTranslateHook();

// The text after the hook (unchanged without a hook or for an empty text).
QString TranslateIncoming(QObject *component, TTextKind kind, const QString &text);

// Installs a hook for a scope and puts the previous one back.
class TTranslateHookScope {
public:
    explicit TTranslateHookScope(TTranslateHook hook);
    ~TTranslateHookScope();
    TTranslateHookScope(const TTranslateHookScope &) = delete;
    TTranslateHookScope &operator=(const TTranslateHookScope &) = delete;

private:
    TTranslateHook m_previous;
};
