/*
 * Wraps Qt's line edit and plain-text edit as the edit and memo controls, and exposes a memo's
 * document as a TStrings list of lines, one per text block. Text the program hands in passes
 * through TranslateIncoming before it reaches a widget; typed text does not. A single-line edit
 * remembers the text it last showed, so each real change raises DoChange once. It also enforces
 * its maximum length itself after each user edit, not through the widget. The memo reports every
 * document change to DoChange and serves its lines through MemoLines, which reads the blocks live
 * from the widget's document.
 */
#include "vcl/StdCtrls.h"

#include "vcl/Translation.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>

#include <algorithm>
#include <utility>

namespace {

// Lines of a memo.
class MemoLines : public TStrings {
public:
    MemoLines(QObject *owner, QPlainTextEdit *memo)
        : m_owner(owner), m_memo(memo)
    {
    }
    // An empty document still holds one block, so emptiness is checked first: a cleared memo has
    // zero lines, and a memo holding a single empty line also counts as zero.
    int Count() const override
    {
        if (!m_memo || m_memo->document()->isEmpty())
            return 0;
        return m_memo->document()->blockCount();
    }
    QString Get(int index) const override
    {
        checkIndex(index, "Get");
        return m_memo->document()->findBlockByNumber(index).text();
    }
    // Put, a mid-list Insert and Delete all rebuild the full line list and replace the document
    // with setPlainText, which also clears the widget's undo history.
    void Put(int index, const QString &text) override
    {
        checkIndex(index, "Put");
        QStringList lines = all();
        lines[index] = TranslateIncoming(m_owner, TTextKind::Line, text);
        m_memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
    QVariant GetObject(int) const override { return {}; }
    void PutObject(int, const QVariant &) override {}
    void Insert(int index, const QString &text, const QVariant &) override
    {
        const int count = Count();
        QEL_ASSERT(index >= 0 && index <= count, QStringLiteral("TStrings.Insert: List index out of bounds (%1)").arg(index));
        const QString line = TranslateIncoming(m_owner, TTextKind::Line, text);
        // Appending at index == Count goes through a text cursor instead, so adding lines one at a
        // time does not rewrite the whole document each time.
        if (index == count) {
            append(line, count);
            return;
        }
        QStringList lines = all();
        lines.insert(index, line);
        m_memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
    void Delete(int index) override
    {
        checkIndex(index, "Delete");
        QStringList lines = all();
        lines.removeAt(index);
        m_memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
    void Clear() override { m_memo->clear(); }

    // Every line passes through the translation hook; the document is
    // written once.
    void SetAll(const QStringList &lines)
    {
        QStringList translated;
        translated.reserve(lines.size());
        for (const QString &line : lines)
            translated << TranslateIncoming(m_owner, TTextKind::Line, line);
        m_memo->setPlainText(translated.join(QLatin1Char('\n')));
    }

private:
    // Returns an empty list whenever Count is zero, so the lone empty block of an empty document
    // never becomes a line that a rewrite would keep.
    QStringList all() const
    {
        QStringList lines;
        if (Count() == 0)
            return lines;
        for (QTextBlock block = m_memo->document()->firstBlock(); block.isValid(); block = block.next())
            lines << block.text();
        return lines;
    }
    // Adds a line after the last one without rewriting the document.
    void append(const QString &line, int count)
    {
        QTextCursor cursor(m_memo->document());
        cursor.movePosition(QTextCursor::End);
        // A new block is started only when lines already exist. In an empty document the text
        // fills its one block, so the first append gives Count 1, not 2.
        if (count > 0)
            cursor.insertBlock();
        cursor.insertText(line);
    }
    QObject *m_owner;
    QPointer<QPlainTextEdit> m_memo;
};

} // namespace

// --- Edits -------------------------------------------------------------------

TCustomEdit::TCustomEdit(QObject *owner)
    : TWinControl(owner)
{
}

QLineEdit *TCustomEdit::lineEdit() const { return qobject_cast<QLineEdit *>(Widget()); }

void TCustomEdit::bindLineEdit(QLineEdit *edit)
{
    // A text cut back by the typing limit arrives twice; the change runs once.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        if (edit->text() == m_shownText)
            return;
        // m_previousText keeps the text from before the latest change. LimitTypedText needs it
        // when this handler has already run for the same edit.
        m_previousText = std::exchange(m_shownText, edit->text());
        DoChange();
    });
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { LimitTypedText(edit); });
}

void TCustomEdit::LimitTypedText(QLineEdit *edit)
{
    // The maximum length holds back what the user types or pastes; a longer
    // text set by the program stays whole and may only get shorter.
    const QString text = edit->text();
    // This picks the text from before this edit, whichever order the two signals arrive in: if
    // textChanged has already recorded the new text, the older one is in m_previousText.
    const QString &before = text == m_shownText ? m_previousText : m_shownText;
    const qsizetype allowed = std::max<qsizetype>(m_maxLength, before.size());
    if (m_maxLength <= 0 || text.size() <= allowed)
        return;
    const int cursor = edit->cursorPosition();
    // Only characters left of the cursor are removed, which drops the newest input. For example,
    // with max 5 and "abc" shown, pasting "xyz" at 3 gives "abcxyz" with the cursor at 6; allowed
    // is 5, cut is 1, and the result is "abcxy" with the cursor at 5. If the program had set
    // "abcdefg", allowed is 7, so one typed letter is taken back out.
    const qsizetype cut = std::min<qsizetype>(text.size() - allowed, cursor);
    edit->setText(text.left(cursor - cut) + text.mid(cursor));
    edit->setCursorPosition(static_cast<int>(cursor - cut));
}

QString TCustomEdit::Text() const { return widgetText(); }

void TCustomEdit::SetText(const QString &text)
{
    const QString translated = TranslateIncoming(this, TTextKind::Text, text);
    // The comparison uses the translated text, so setting the text already shown changes nothing
    // and raises no change.
    if (translated == widgetText())
        return;
    // m_settingText is true only while the program's own write reaches the widget.
    m_settingText = true;
    setWidgetText(translated);
    m_settingText = false;
}

QString TCustomEdit::widgetText() const
{
    QLineEdit *edit = lineEdit();
    return edit ? edit->text() : QString();
}

void TCustomEdit::setWidgetText(const QString &text)
{
    if (QLineEdit *edit = lineEdit())
        edit->setText(text);
}

void TCustomEdit::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (QLineEdit *edit = lineEdit())
        edit->setReadOnly(readOnly);
}

void TCustomEdit::SetMaxLength(int maxLength)
{
    // Only typing is limited (LimitTypedText): the widget's own limit would
    // also cut the texts the program sets.
    m_maxLength = std::max(0, maxLength);
}

void TCustomEdit::SelectAll()
{
    if (QLineEdit *edit = lineEdit())
        edit->selectAll();
}

int TCustomEdit::SelStart() const
{
    QLineEdit *edit = lineEdit();
    if (!edit)
        return 0;
    // With no selection this is the cursor position, so it matches an empty selection at the
    // cursor.
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TCustomEdit::SetSelStart(int start)
{
    if (QLineEdit *edit = lineEdit())
        edit->setCursorPosition(start);
}

int TCustomEdit::SelLength() const
{
    QLineEdit *edit = lineEdit();
    return edit ? static_cast<int>(edit->selectedText().size()) : 0;
}

void TCustomEdit::SetSelLength(int length)
{
    // The selection is anchored at SelStart, so it keeps the current start and replaces only the
    // length.
    if (QLineEdit *edit = lineEdit())
        edit->setSelection(SelStart(), length);
}

QString TCustomEdit::SelText() const
{
    QLineEdit *edit = lineEdit();
    return edit ? edit->selectedText() : QString();
}

TEdit::TEdit(QObject *owner, TWinControl *parent)
    : TCustomEdit(owner)
{
    auto *edit = new QLineEdit;
    edit->resize(121, 21);
    // The widget is installed before binding and before the other setters, because lineEdit()
    // reads it back through Widget().
    SetWidget(edit);
    bindLineEdit(edit);
    SetTabStop(true);
    SetParent(parent);
}

TCustomMemo::TCustomMemo(QObject *owner, TWinControl *parent)
    : TCustomEdit(owner)
{
    auto *memo = new QPlainTextEdit;
    memo->resize(185, 89);
    SetWidget(memo);
    m_lines = std::make_unique<MemoLines>(this, memo);
    // Every document change raises DoChange; unlike the line edit, nothing filters out repeated
    // texts.
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { DoChange(); });
    SetTabStop(true);
    SetParent(parent);
}

TCustomMemo::~TCustomMemo() = default;

QPlainTextEdit *TCustomMemo::memo() const { return qobject_cast<QPlainTextEdit *>(Widget()); }

QString TCustomMemo::widgetText() const
{
    QPlainTextEdit *m = memo();
    return m ? m->toPlainText() : QString();
}

void TCustomMemo::setWidgetText(const QString &text)
{
    if (QPlainTextEdit *m = memo())
        m->setPlainText(text);
}

// The cast holds because the constructor always stores a MemoLines in m_lines.
void TCustomMemo::SetLinesList(const QStringList &lines) { static_cast<MemoLines &>(*m_lines).SetAll(lines); }

void TCustomMemo::SetReadOnly(bool readOnly)
{
    // In the base call, lineEdit() is null for a plain-text widget, so only the flag is stored
    // there; the memo's own widget is set here.
    TCustomEdit::SetReadOnly(readOnly);
    if (QPlainTextEdit *m = memo())
        m->setReadOnly(readOnly);
}

void TCustomMemo::SetMaxLength(int maxLength) { TCustomEdit::SetMaxLength(maxLength); }

void TCustomMemo::SelectAll()
{
    if (QPlainTextEdit *m = memo())
        m->selectAll();
}

void TCustomMemo::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    if (QPlainTextEdit *m = memo())
        m->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetScrollBars(TScrollStyle style)
{
    m_scrollBars = style;
    QPlainTextEdit *m = memo();
    if (!m)
        return;
    // ssNone leaves both bars as needed. A named direction forces that bar always on, and ssBoth
    // forces both.
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    const bool vertical = style == ssVertical || style == ssBoth;
    m->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    m->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}
