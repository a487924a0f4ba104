#pragma once
// The label under a static text: a one-line caption that follows a list and
// changes at each move of it, drawn and changed as cheaply as its look allows.

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QImage>
#include <QPointer>

#include <array>
#include <bit>
#include <memory>
#include <optional>
#include <utility>

class QPaintDevice;
class QPainter;
class QStyle;

// One plain left-to-right line shaped once: its glyphs and where they stand
// from its left end on its baseline. A line whose glyphs are its characters
// one by one learns each character's glyph and ink, and the step from each
// character to the next, so that a later text that differs only in glyphs
// standing where the old ones stood can swap them in without shaping again.
class TShapedLine {
public:
    // True when the line holds `text` shaped in `font`.
    bool Holds(const QString &text, const QFont &font) const { return m_shaped && m_text == text && m_font == font; }
    // Shapes `text` in `font` for `device` (its resolution) and learns from it.
    void Shape(const QString &text, const QFont &font, QPaintDevice *device);
    // Swaps in the glyphs of `text` where it differs from the line's text,
    // and returns the span, from the line's left end, that the old and new
    // glyphs' ink covers. Nothing when the line cannot tell for certain: another
    // length, a character or a pair of neighbours not learned, a step that
    // differs from the old one.
    std::optional<std::pair<qreal, qreal>> Patch(const QString &text);
    // Draws, with the baseline's left end at `origin`, every glyph whose ink
    // may reach the span [left, right] (in the painter's coordinates).
    void Draw(QPainter &painter, QPointF origin, qreal left, qreal right) const;
    // The first and last glyph whose ink may reach the span [left, right]
    // from the line's left end; nothing when none does or the line is not
    // one glyph a character.
    std::optional<std::pair<qsizetype, qsizetype>> Reaching(qreal left, qreal right) const;
    quint32 GlyphIndex(qsizetype i) const { return m_indexes[i]; }
    qreal GlyphX(qsizetype i) const { return m_positions[i].x(); }

private:
    struct TGlyph {
        quint32 index = 0;
        qreal inkLeft = 0;   // the ink's extent from the glyph's origin, with a pixel or two to spare
        qreal inkRight = 0;
        bool settled = true;   // false: the character took other glyphs in other lines
    };

    bool learn(const QString &text, const QGlyphRun &run, QList<TGlyph> &glyphs);
    std::optional<qreal> step(QChar a, QChar b) const;
    static quint32 pairKey(QChar a, QChar b) { return quint32(a.unicode()) << 16 | b.unicode(); }

    QString m_text;
    QFont m_font;
    bool m_shaped = false;
    QList<QGlyphRun> m_runs;       // as shaped; one run when the line can be patched
    bool m_patchable = false;      // one run, one glyph a character, on one baseline
    QList<quint32> m_indexes;      // of the patchable run
    QList<QPointF> m_positions;
    QList<TGlyph> m_glyphs;        // per character of the patchable run

    // What the shaped lines in m_learnedFont taught.
    QFont m_learnedFont;
    QHash<char16_t, TGlyph> m_glyphOf;
    QHash<quint32, qreal> m_steps;   // NaN: the pair stood differently in two lines
    bool m_digitsLearned = false;
};

// A static text's label. A plain one-line text that fits draws as the
// label's style draws it (a left, vertically centred line in the text colour)
// but is shaped once: the label lays the line out, measures it and shapes it
// again, a seventh of a marking click that moves the caption beside the list.
// A new text that changes a few glyphs of such a line in place (the digits of
// a number) repaints only them. Anything else is drawn by the label itself.
class TStaticTextLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Shows `text`: repaints only the glyphs that change when the shown line
    // allows it, else as SetLabelText does.
    void ShowText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What the room of a plain line depends on, but for what the label's
    // change events report: the text, the size and the label's own settings.
    struct TRoomInputs {
        QString text;
        QSize size;
        const QStyle *style = nullptr;
        const QWidget *buddy = nullptr;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        Qt::TextInteractionFlags interaction;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        int indent = 0;
        int margin = 0;
        int frameWidth = 0;
        bool wordWrap = false;
        bool enabled = true;
        bool operator==(const TRoomInputs &other) const = default;
    };
    struct TRoomFound {
        TRoomInputs inputs;
        QRect room;
    };

    // A few glyphs on a plain colour as drawn in a small part of the label:
    // the part's size, where the baseline's left end stands in it, the
    // colours and each glyph with its place.
    struct TPartKey {
        static constexpr qsizetype kMostGlyphs = 4;
        QSize size;
        QPointF origin;
        QRgb background = 0;
        QRgb pen = 0;
        qsizetype count = 0;
        std::array<quint32, kMostGlyphs> glyphs{};
        std::array<qreal, kMostGlyphs> xs{};
        bool operator==(const TPartKey &other) const = default;
        // Looked up at every repaint of a changed caption: what sets one key
        // apart from another (the glyphs, where they stand, the part's width)
        // mixed in a few steps. The colours, the height and the baseline stay
        // the same for a label's many parts; equality tells them apart.
        friend size_t qHash(const TPartKey &key, size_t seed = 0)
        {
            constexpr quint64 kMix = 0x9E3779B97F4A7C15ull;
            const auto mixed = [](quint64 h, quint64 value) {
                h = (h ^ value) * kMix;
                return h ^ h >> 29;
            };
            quint64 h = mixed(seed, quint64(quint32(key.size.width())) << 32 | quint64(key.count));
            for (size_t i = 0; i < size_t(key.count); ++i) {
                // Equal places hash alike: -0 as 0.
                const qreal x = key.xs[i] == 0 ? 0.0 : key.xs[i];
                h = mixed(h, std::bit_cast<quint64>(x) ^ key.glyphs[i]);
            }
            return size_t(mixed(h, h >> 32));
        }
    };

    bool drawKeptPart(QPainter &painter, const QRect &part, QPointF origin, const QColor &background,
                      const QBrush &pen);
    std::optional<TPartKey> partKey(const QRect &part, QPointF origin, const QColor &background,
                                    const QBrush &pen) const;
    void keepPartsOfFont();
    QPainter &scratchFor(QSize size);
    QColor plainBackground() const;
    QRect plainLineRoom() const;
    QRect findPlainLineRoom(const QString &shown) const;
    TRoomInputs roomInputs() const;
    bool plainText(const QString &shown) const;
    bool plainLook() const;
    void checkFont() const;
    QRect patchedRect(const QString &text);

    // The metrics of the font last drawn in, and which of its characters the
    // font has itself (a caption that follows a list shows the same few).
    mutable QFont m_checkedFont;
    mutable bool m_fontChecked = false;
    mutable QString m_fontsOwn;
    mutable qreal m_ascent = 0;
    mutable qreal m_descent = 0;
    mutable qreal m_maxWidth = 0;
    // The last text found plain, in the text format it was checked for.
    mutable QString m_plainText;
    mutable Qt::TextFormat m_plainFormat = Qt::PlainText;
    mutable QPointer<QStyle> m_fusion;   // the style last found to be Fusion
    // The room last found, until a change event of the label (its font,
    // style, palette, direction, enabled state or contents margins).
    mutable std::optional<TRoomFound> m_roomFound;
    TShapedLine m_line;
    // Parts drawn before, for the font they were drawn in.
    QHash<TPartKey, QImage> m_parts;
    QFont m_partsFont;
    // Where a new part is drawn: an image as large as the largest part so
    // far, with a painter kept on it (beginning a painter on an image costs
    // a third of what drawing the part's glyphs does).
    QImage m_scratch;
    std::unique_ptr<QPainter> m_onScratch;
};
