#include "vcl/StaticTextLabel.h"

#include "vcl/StdCtrls.h"
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// A text whose glyphs stand where a left-to-right run of its characters puts
// them, one after the other: no marks, pairs, right-to-left or Indic scripts,
// mnemonics, tabs or line breaks.
bool IsSimpleCharacter(QChar c)
{
    return c.unicode() < 0x0590 && c.unicode() >= 0x20 && c != QLatin1Char('&') && !c.isMark();
}

bool IsSimpleRun(const QString &text) { return std::all_of(text.begin(), text.end(), IsSimpleCharacter); }

// The advance of `text` in `font`. The last few are kept: a label that follows
// a list gets texts whose beginning stays for many moves, and shaping it anew
// costs as much as drawing the label. Kept for the life of the program (a
// font outliving the application object is never freed).
qreal KeptAdvance(const QFont &font, const QString &text)
{
    struct TKept {
        QFont font;
        QString text;
        qreal advance = 0;
    };
    static auto *kept = new std::array<TKept, 4>;
    static size_t next = 0;
    for (const TKept &k : *kept) {
        if (!k.text.isNull() && k.text == text && k.font == font)
            return k.advance;
    }
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    (*kept)[next] = {font, text, advance};
    next = (next + 1) % kept->size();
    return advance;
}

// The part of `label` that a change of its plain, left-aligned, one-line text
// from `before` to `after` repaints: from the first character that differs
// (less the widest glyph, for kerning and overhangs) to the right edge. An
// empty rectangle when the whole label may change.
QRect ChangedTextRect(const QLabel *label, const QString &before, const QString &after)
{
    if (!label->isVisible() || label->wordWrap() || label->hasScaledContents() || !label->isEnabled()
        || label->layoutDirection() != Qt::LeftToRight || label->textFormat() == Qt::RichText)
        return {};
    const Qt::Alignment horizontal = label->alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal != Qt::AlignLeft && horizontal != Qt::AlignLeading)
        return {};
    if (label->textFormat() == Qt::AutoText && (Qt::mightBeRichText(before) || Qt::mightBeRichText(after)))
        return {};
    if (!IsSimpleRun(before) || !IsSimpleRun(after))
        return {};
    qsizetype same = 0;
    while (same < before.size() && same < after.size() && before.at(same) == after.at(same))
        ++same;
    if (same == 0)
        return {};
    const QFontMetricsF metrics(label->font());
    const QRect contents = label->contentsRect();
    // Where the text starts at the earliest: an indent or a frame only move it right.
    const qreal left = contents.left() + label->margin() + std::max(0, label->indent())
                       + KeptAdvance(label->font(), before.left(same)) - metrics.maxWidth() - 1;
    QRect changed = contents;
    changed.setLeft(std::max(contents.left(), int(std::floor(left))));
    return changed;
}

// Sets the label's text without the repaint of all of it that setText asks
// for; the caller says what to repaint.
void SetTextUnpainted(QLabel *label, const QString &text)
{
    // Updates the window holds back stay held back.
    const bool held = label->testAttribute(Qt::WA_UpdatesDisabled);
    if (!held)
        label->setAttribute(Qt::WA_UpdatesDisabled, true);
    label->setText(text);
    if (!held)
        label->setAttribute(Qt::WA_UpdatesDisabled, false);
}

// Pixels a glyph's ink may reach past its outline's box: antialiasing at a
// fractional position, and hinting.
constexpr qreal kInkSpare = 2;
// Beyond so many learned characters or pairs a label starts learning anew.
constexpr qsizetype kMostLearned = 4096;

} // namespace

void SetLabelText(QLabel *label, const QString &text)
{
    const QString before = label->text();
    if (text == before)
        return;
    const QRect changed = ChangedTextRect(label, before, text);
    if (changed.isEmpty()) {
        label->setText(text);
        return;
    }
    // The label would repaint all of itself; the characters before the first
    // change stay as they are drawn.
    SetTextUnpainted(label, text);
    label->update(changed);
}

// --- TShapedLine -------------------------------------------------------------

namespace {

// The glyph runs of `text` laid out in one line, placed from the baseline's
// left end.
QList<QGlyphRun> ShapedRuns(const QString &text, const QFont &font, QPaintDevice *device)
{
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    const QPointF baseline(0, line.ascent());
    for (QGlyphRun &run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &position : positions)
            position -= baseline;
        run.setPositions(positions);
    }
    return runs;
}

// Every pair of digits, "000102...9899": a caption that shows a number
// learns at once how each digit stands after each other one.
QString DigitPairs()
{
    QString pairs;
    for (char first = '0'; first <= '9'; ++first) {
        for (char second = '0'; second <= '9'; ++second)
            pairs += QLatin1Char(first) + QString(QLatin1Char(second));
    }
    return pairs;
}

} // namespace

void TShapedLine::Shape(const QString &text, const QFont &font, QPaintDevice *device)
{
    m_text = text;
    m_font = font;
    m_shaped = true;
    m_patchable = false;
    m_runs = ShapedRuns(text, font, device);
    if (font != m_learnedFont || m_glyphOf.size() > kMostLearned || m_steps.size() > kMostLearned) {
        m_learnedFont = font;
        m_glyphOf.clear();
        m_steps.clear();
        m_digitsLearned = false;
    }
    if (m_runs.size() != 1 || !learn(text, m_runs.front(), m_glyphs))
        return;
    // Kept apart from the run: a swap then changes a list that is not shared.
    const QList<quint32> shaped = m_runs.front().glyphIndexes();
    m_indexes = QList<quint32>(shaped.cbegin(), shaped.cend());
    m_positions = m_runs.front().positions();
    m_patchable = true;
    if (m_digitsLearned || std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return;
    m_digitsLearned = true;
    const QString digits = DigitPairs();
    const QList<QGlyphRun> runs = ShapedRuns(digits, font, device);
    QList<TGlyph> glyphs;
    if (runs.size() == 1)
        learn(digits, runs.front(), glyphs);
}

// Learns the glyphs of `text` and the steps between its characters from its
// shaped `run`, and puts each character's glyph into `glyphs`; false when
// the run is not one glyph a character on one baseline.
bool TShapedLine::learn(const QString &text, const QGlyphRun &run, QList<TGlyph> &glyphs)
{
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const qsizetype count = text.size();
    if (indexes.size() != count || positions.size() != count
        || std::any_of(positions.begin(), positions.end(), [](QPointF p) { return p.y() != 0; }))
        return false;
    const QRawFont raw = run.rawFont();
    glyphs.resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = text.at(i).unicode();
        auto known = m_glyphOf.find(c);
        if (known != m_glyphOf.end() && known->index == indexes[i]) {
            glyphs[i] = *known;
            continue;
        }
        const QRectF box = raw.boundingRect(indexes[i]);
        glyphs[i] = {indexes[i], box.left() - kInkSpare, box.right() + kInkSpare};
        if (known == m_glyphOf.end())
            m_glyphOf.insert(c, glyphs[i]);
        else
            known->settled = false;
    }
    for (qsizetype i = 0; i + 1 < count; ++i) {
        const qreal step = positions[i + 1].x() - positions[i].x();
        const quint32 pair = pairKey(text.at(i), text.at(i + 1));
        const auto kept = m_steps.find(pair);
        if (kept == m_steps.end())
            m_steps.insert(pair, step);
        else if (*kept != step)
            *kept = std::numeric_limits<qreal>::quiet_NaN();
    }
    return true;
}

std::optional<qreal> TShapedLine::step(QChar a, QChar b) const
{
    const auto found = m_steps.constFind(pairKey(a, b));
    if (found == m_steps.cend())
        return std::nullopt;
    return *found;
}

std::optional<std::pair<qreal, qreal>> TShapedLine::Patch(const QString &text)
{
    const qsizetype count = m_text.size();
    if (!m_patchable || text.size() != count || text == m_text)
        return std::nullopt;
    // Read through constant views: the lists' own operator[] checks for a
    // shared copy at every step.
    const QChar *const now = text.constData();
    const QChar *const shown = m_text.constData();
    const QPointF *const positions = m_positions.constData();
    // Every changed character a learned glyph that stands where the old one
    // stood and leaves its right neighbour where it stood.
    for (qsizetype i = 0; i < count; ++i) {
        const QChar c = now[i];
        if (c == shown[i])
            continue;
        if (!IsSimpleCharacter(c) || c == QLatin1Char('<'))
            return std::nullopt;
        const auto known = m_glyphOf.constFind(c.unicode());
        if (known == m_glyphOf.cend() || !known->settled)
            return std::nullopt;
        if (i > 0 && step(now[i - 1], c) != positions[i].x() - positions[i - 1].x())
            return std::nullopt;
        if (i + 1 < count && step(c, now[i + 1]) != positions[i + 1].x() - positions[i].x())
            return std::nullopt;
    }
    qreal left = std::numeric_limits<qreal>::max();
    qreal right = std::numeric_limits<qreal>::lowest();
    TGlyph *const glyphs = m_glyphs.data();
    quint32 *const indexes = m_indexes.data();
    for (qsizetype i = 0; i < count; ++i) {
        if (now[i] == shown[i])
            continue;
        const TGlyph &glyph = *m_glyphOf.constFind(now[i].unicode());
        const qreal x = positions[i].x();
        left = std::min({left, x + glyphs[i].inkLeft, x + glyph.inkLeft});
        right = std::max({right, x + glyphs[i].inkRight, x + glyph.inkRight});
        glyphs[i] = glyph;
        indexes[i] = glyph.index;
    }
    m_text = text;
    return std::pair(left, right);
}

std::optional<std::pair<qsizetype, qsizetype>> TShapedLine::Reaching(qreal left, qreal right) const
{
    if (!m_patchable)
        return std::nullopt;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < m_glyphs.size(); ++i) {
        const qreal x = m_positions[i].x();
        if (x + m_glyphs[i].inkRight < left || x + m_glyphs[i].inkLeft > right)
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0)
        return std::nullopt;
    return std::pair(first, last);
}

void TShapedLine::Draw(QPainter &painter, QPointF origin, qreal left, qreal right) const
{
    if (!m_patchable) {
        for (const QGlyphRun &run : m_runs)
            painter.drawGlyphRun(origin, run);
        return;
    }
    // Glyphs drawn in the line's order, so that where inks overlap the pixels
    // are those of the whole line.
    const auto reaching = Reaching(left - origin.x(), right - origin.x());
    if (!reaching)
        return;
    const auto [first, last] = *reaching;
    // The glyphs swapped in since the line was shaped are in m_indexes only.
    QGlyphRun part = m_runs.front();
    if (first == 0 && last == m_glyphs.size() - 1) {
        part.setGlyphIndexes(m_indexes);
    } else {
        part.setGlyphIndexes(m_indexes.mid(first, last - first + 1));
        part.setPositions(m_positions.mid(first, last - first + 1));
    }
    painter.drawGlyphRun(origin, part);
}

// --- TStaticTextLabel --------------------------------------------------------

void TStaticTextLabel::ShowText(const QString &text)
{
    if (text == this->text())
        return;
    const QRect changed = patchedRect(text);
    if (changed.isEmpty()) {
        SetLabelText(this, text);
        return;
    }
    SetTextUnpainted(this, text);
    update(changed);
}

// Where the glyphs that `text` changes in the shown line stand, when the
// label draws that line itself and could swap them in; an empty rectangle
// otherwise.
QRect TStaticTextLabel::patchedRect(const QString &text)
{
    if (!m_line.Holds(this->text(), font()))
        return {};
    const QRect room = plainLineRoom();
    if (!room.isValid())
        return {};
    const auto span = m_line.Patch(text);
    if (!span)
        return {};
    // The swapped characters passed the checks a plain line's characters pass,
    // and the new text, as long as the old one, has the same room.
    m_plainText = text;
    m_plainFormat = textFormat();
    if (m_roomFound)
        m_roomFound->inputs.text = text;
    const int left = int(std::floor(room.x() + span->first));
    const int right = int(std::ceil(room.x() + span->second));
    return QRect(left, 0, right - left + 1, height()).intersected(rect());
}

// Such a line on a plain colour fills its background with the same
// painter: Qt fills nothing under the label then (its own painter and
// fill cost half as much as the line).
void TStaticTextLabel::paintEvent(QPaintEvent *event)
{
    const QRect room = plainLineRoom();
    const QColor background = plainBackground();
    const bool filledHere = testAttribute(Qt::WA_OpaquePaintEvent);
    const bool opaque = room.isValid() && background.isValid();
    if (filledHere != opaque)
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    if (!room.isValid()) {
        if (filledHere) {
            // Set at an earlier paint: the fill Qt left out.
            QPainter painter(this);
            for (const QRect &rect : event->region())
                painter.fillRect(rect, palette().brush(backgroundRole()));
        }
        QLabel::paintEvent(event);
        return;
    }
    const QString shown = text();
    if (!m_line.Holds(shown, font()))
        m_line.Shape(shown, font(), this);
    const qreal top = room.y() + (room.height() - (m_ascent + m_descent)) / 2;
    const QPointF origin(room.x(), top + m_ascent);
    const QBrush pen = palette().brush(foregroundRole());
    const QRect dirty = event->rect();
    const bool partKept =
        filledHere && background.isValid() && frameShape() == QFrame::NoFrame && event->region().rectCount() == 1;
    QPainter painter(this);
    if (partKept && drawKeptPart(painter, dirty, origin, background, pen))
        return;
    if (filledHere) {
        for (const QRect &rect : event->region())
            painter.fillRect(rect, background.isValid() ? QBrush(background) : palette().brush(backgroundRole()));
    }
    if (frameShape() != QFrame::NoFrame)
        drawFrame(&painter);
    painter.setPen(QPen(pen, painter.pen().widthF()));
    m_line.Draw(painter, origin, dirty.left(), dirty.right() + 1);
}

// Draws the small `part` of a plain line on a plain colour as it was drawn
// before: the few glyphs a caption's change repaints (the last digits of a
// number) come back again and again. False when the part is not such a one.
bool TStaticTextLabel::drawKeptPart(QPainter &painter, const QRect &part, QPointF origin, const QColor &background,
                                    const QBrush &pen)
{
    // A painter that scales (a screen of another pixel ratio) would scale the
    // kept image too.
    if (painter.deviceTransform().type() > QTransform::TxTranslate)
        return false;
    const auto key = partKey(part, origin, background, pen);
    if (!key)
        return false;
    keepPartsOfFont();
    auto kept = m_parts.find(*key);
    if (kept == m_parts.end()) {
        const QRect drawn(QPoint(0, 0), part.size());
        QPainter &on = scratchFor(part.size());
        on.fillRect(drawn, background);
        on.setPen(QPen(pen, painter.pen().widthF()));
        m_line.Draw(on, key->origin, 0, part.width());
        kept = m_parts.insert(*key, m_scratch.copy(drawn));
    }
    painter.drawImage(part.topLeft(), *kept);
    return true;
}

// What a part of the line is kept by; none for a part too wide or of too
// many glyphs to be kept, or drawn with a pen of more than a colour.
std::optional<TStaticTextLabel::TPartKey> TStaticTextLabel::partKey(const QRect &part, QPointF origin,
                                                                    const QColor &background,
                                                                    const QBrush &pen) const
{
    if (pen.style() != Qt::SolidPattern || part.width() > 4 * m_maxWidth)
        return std::nullopt;
    const QPointF inPart = origin - QPointF(part.topLeft());
    const auto reaching = m_line.Reaching(-inPart.x(), part.width() - inPart.x());
    if (!reaching || reaching->second - reaching->first >= TPartKey::kMostGlyphs)
        return std::nullopt;
    TPartKey key;
    key.size = part.size();
    key.origin = inPart;
    key.background = background.rgba();
    key.pen = pen.color().rgba();
    key.count = reaching->second - reaching->first + 1;
    for (qsizetype i = 0; i < key.count; ++i) {
        key.glyphs[size_t(i)] = m_line.GlyphIndex(reaching->first + i);
        key.xs[size_t(i)] = m_line.GlyphX(reaching->first + i);
    }
    return key;
}

// The kept parts are of one font, and a few hundred at most.
void TStaticTextLabel::keepPartsOfFont()
{
    if (m_partsFont != font() || m_parts.size() >= 256) {
        m_parts.clear();
        m_partsFont = font();
    }
}

// A painter on an image at least `size` large, kept from one part to the
// next. Glyphs a part cuts off may be left in the image beyond the part.
QPainter &TStaticTextLabel::scratchFor(QSize size)
{
    if (m_onScratch && m_scratch.width() >= size.width() && m_scratch.height() >= size.height())
        return *m_onScratch;
    m_onScratch.reset();
    m_scratch = QImage(size.expandedTo(m_scratch.size()), QImage::Format_RGB32);
    m_onScratch = std::make_unique<QPainter>(&m_scratch);
    return *m_onScratch;
}

// The plain colour the label fills itself with before it is painted; an
// invalid colour when it shows what lies under it or fills it otherwise.
QColor TStaticTextLabel::plainBackground() const
{
    if (!autoFillBackground() || testAttribute(Qt::WA_StyledBackground) || testAttribute(Qt::WA_NoSystemBackground)
        || isWindow())
        return {};
    const QBrush brush = palette().brush(backgroundRole());
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255 ? brush.color() : QColor();
}

// Where the label's text goes when it is drawn as one plain line inside it;
// an invalid rectangle otherwise. Asked twice at every change of a caption
// that follows a list (for the change and for its repaint): found again only
// when something it depends on changed.
QRect TStaticTextLabel::plainLineRoom() const
{
    TRoomInputs inputs = roomInputs();
    if (m_roomFound && m_roomFound->inputs == inputs)
        return m_roomFound->room;
    const QRect room = findPlainLineRoom(inputs.text);
    m_roomFound = TRoomFound{std::move(inputs), room};
    return room;
}

TStaticTextLabel::TRoomInputs TStaticTextLabel::roomInputs() const
{
    TRoomInputs inputs;
    inputs.text = text();
    inputs.size = size();
    inputs.style = style();
    inputs.buddy = buddy();
    inputs.alignment = alignment();
    inputs.format = textFormat();
    inputs.interaction = textInteractionFlags();
    inputs.direction = layoutDirection();
    inputs.indent = indent();
    inputs.margin = margin();
    inputs.frameWidth = frameWidth();
    inputs.wordWrap = wordWrap();
    inputs.enabled = isEnabled();
    return inputs;
}

void TStaticTextLabel::changeEvent(QEvent *event)
{
    m_roomFound.reset();
    QLabel::changeEvent(event);
}

QRect TStaticTextLabel::findPlainLineRoom(const QString &shown) const
{
    if (shown.isEmpty() || !plainLook() || !plainText(shown))
        return {};
    const int spare = margin();
    const QRect room = contentsRect().adjusted(spare, spare, -spare, -spare);
    // The whole line inside: the label would clip it otherwise.
    if (m_ascent + m_descent > room.height() || shown.size() * m_maxWidth > room.width())
        return {};
    return room;
}

// True when the label, whatever its text, is one the plain line draws as
// its style does.
bool TStaticTextLabel::plainLook() const
{
    if (wordWrap() || !isEnabled() || buddy() || layoutDirection() != Qt::LeftToRight
        || alignment() != (Qt::AlignLeft | Qt::AlignVCenter) || textFormat() == Qt::RichText
        || textFormat() == Qt::MarkdownText
        || (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
        || (indent() < 0 ? frameWidth() != 0 : indent() != 0))
        return false;
    const QFont &shape = font();
    if (shape.underline() || shape.overline() || shape.strikeOut())
        return false;
    QStyle *shown = style();
    if (shown != m_fusion) {
        if (shown->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            return false;
        m_fusion = shown;
    }
    checkFont();
    return true;
}

// True when `shown` is a plain run of characters the font has itself (another
// font's line may be higher), and no rich text.
bool TStaticTextLabel::plainText(const QString &shown) const
{
    if (!m_plainText.isNull() && m_plainFormat == textFormat() && shown == m_plainText)
        return true;
    if (!IsSimpleRun(shown) || (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown)))
        return false;
    if (m_fontsOwn.size() > 128)
        m_fontsOwn.clear();
    const QFontMetricsF metrics(m_checkedFont);
    for (const QChar c : shown) {
        if (m_fontsOwn.contains(c))
            continue;
        if (!metrics.inFont(c))
            return false;
        m_fontsOwn += c;
    }
    m_plainText = shown;
    m_plainFormat = textFormat();
    return true;
}

void TStaticTextLabel::checkFont() const
{
    if (m_fontChecked && font() == m_checkedFont)
        return;
    m_checkedFont = font();
    m_fontChecked = true;
    m_fontsOwn.clear();
    m_plainText = QString();
    const QFontMetricsF metrics(m_checkedFont);
    m_ascent = metrics.ascent();
    m_descent = metrics.descent();
    m_maxWidth = metrics.maxWidth();
}
