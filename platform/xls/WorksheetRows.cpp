// The rows of a sheet: open rows (a vector of cells) and packed rows (a shared
// shape and the row's values in the sheet's value blocks).

#include "xls/Worksheet.h"

#include "rtl/LongWork.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Words of a value block (64 KB); a row with more value words stays open.
constexpr uint32_t kValueBlockWords = 1u << 14;
// Shapes a sheet keeps at most; rows of further looks stay open, so a sheet
// of rows that all look different costs no more than before.
constexpr size_t kMaxShapes = 1u << 16;

// A look's kind byte: the cell's kind, with a bit for a number kept in one
// word as a 32-bit whole number, or as a 32-bit count of hundredths (prices
// and sums of money read from the server).
constexpr uint32_t kWholeNumber = 0x80;
// The hundredths form stores round(number × 100) as a signed 32-bit word.
constexpr uint32_t kHundredths = 0x40;
// The mask is used both to test for either one-word form and to strip those bits back off to get
// the plain kind.
constexpr uint32_t kNumberForms = kWholeNumber | kHundredths;

// This returns the number of 32-bit value words a look takes. Empty takes 0, and a full double
// takes 2. Either one-word number form takes 1, and any other kind takes 1 for its index.
uint32_t ValueWords(uint32_t kindByte)
{
    if (kindByte & kNumberForms)
        return 1;
    switch (TCellKind(kindByte)) {
    case TCellKind::Empty: return 0;
    case TCellKind::Number:
    case TCellKind::Date: return 2;
    default: return 1;
    }
}

// The kind byte of a cell's look: whole numbers (most counts, codes and
// zeros of a report) take one word instead of two.
uint32_t KindByte(TCellKind kind, double number)
{
    // Negative zero stays a full double: stored as the int32 0, it would read back as +0 and lose
    // its sign.
    if (kind != TCellKind::Number || (number == 0 && std::signbit(number)))
        return uint32_t(kind);
    // The number must fit in int32 and convert back exactly. For example, 42 takes the
    // whole-number form, while 42.5 goes on to the hundredths test.
    if (number >= INT32_MIN && number <= INT32_MAX && double(int32_t(number)) == number)
        return uint32_t(kind) | kWholeNumber;
    // Only where the hundredths give back the very same double.
    if (std::fabs(number) < INT32_MAX / 100.0 && double(int32_t(std::lround(number * 100))) / 100 == number)
        return uint32_t(kind) | kHundredths;
    return uint32_t(kind);
}

// The word of a number in one of the one-word forms, and back.
uint32_t NumberWord(uint32_t kindByte, double number)
{
    // Both forms keep the bits of a signed 32-bit value. For example, 19.99 in the hundredths form
    // is stored as 1999.
    return kindByte & kWholeNumber ? uint32_t(int32_t(number)) : uint32_t(int32_t(std::lround(number * 100)));
}

double WordNumber(uint32_t kindByte, uint32_t word)
{
    return kindByte & kWholeNumber ? double(int32_t(word)) : double(int32_t(word)) / 100;
}

} // namespace

TWorksheet::TRowData &TWorksheet::RowFor(int row)
{
    // Rows are 1-based. Asking for a row past the end makes every row up to it.
    if (row > int(m_rows.size()))
        m_rows.resize(size_t(row));
    return m_rows[size_t(row - 1)];
}

std::vector<TWorksheet::TCellData> &TWorksheet::OpenRow(int row)
{
    // The row is unpacked first, so the vector returned always belongs to an open row.
    TRowData &data = RowFor(row);
    UnpackRow(data);
    return OpenCells(data);
}

std::vector<TWorksheet::TCellData> &TWorksheet::OpenCells(TRowData &row)
{
    // For an open row, values is a 1-based slot in m_openRows, and 0 means the row has no cells. A
    // freed slot is reused before a new one is added.
    if (row.values)
        return m_openRows[row.values - 1];
    if (m_freeOpenRows.empty()) {
        m_openRows.emplace_back();
        row.values = uint32_t(m_openRows.size());
    } else {
        row.values = m_freeOpenRows.back() + 1;
        m_freeOpenRows.pop_back();
    }
    return m_openRows[row.values - 1];
}

std::vector<TWorksheet::TCellData> *TWorksheet::OpenCellsIf(TRowData &row)
{
    // For a packed row, values is a word position rather than a slot, so the shape must be 0
    // before it is read as a slot.
    return !row.shape && row.values ? &m_openRows[row.values - 1] : nullptr;
}

const std::vector<TWorksheet::TCellData> &TWorksheet::OpenCells(const TRowData &row) const
{
    // Packed rows and rows without cells read as this one shared empty vector.
    static const std::vector<TCellData> none;
    return !row.shape && row.values ? m_openRows[row.values - 1] : none;
}

void TWorksheet::ReleaseCells(TRowData &row)
{
    if (row.shape || !row.values)
        return;
    // Swapping with an empty vector frees the cells' memory. The slot then goes on the free list
    // for OpenCells to reuse.
    std::vector<TCellData>().swap(m_openRows[row.values - 1]);
    m_freeOpenRows.push_back(row.values - 1);
    row.values = 0;
}

void TWorksheet::DropCells(TRowData &row)
{
    if (std::vector<TCellData> *cells = OpenCellsIf(row))
        for (TCellData &cell : *cells)
            SetCellKind(cell, TCellKind::Empty);
    ReleaseCells(row);
}

int TWorksheet::RowWidth(const TRowData &row) const
{
    return row.shape ? int(m_shapes[row.shape - 1].looks.size()) : int(OpenCells(row).size());
}

TWorksheet::TCellData TWorksheet::PackedCell(const TRowData &row, int col) const
{
    const TRowShape &shape = m_shapes[row.shape - 1];
    // The low 24 bits of a look hold the style, and the top 8 bits hold the kind byte. For
    // example, 0x80000005 is style 5 with the whole-number bit set on kind 0.
    const uint32_t look = shape.looks[size_t(col - 1)];
    const uint32_t kindByte = look >> 24;
    TCellData cell;
    cell.style = look & 0xFFFFFFu;
    cell.kind = TCellKind(kindByte & ~kNumberForms);
    // The row's first word plus the column's offset gives the value's place. For example, word
    // 20000 lies in block 1 at word 3616. PackRow keeps a row's words within one block, so a
    // two-word double never straddles blocks.
    const uint32_t at = row.values + shape.offsets[size_t(col - 1)];
    const uint32_t *words = m_valueBlocks[at / kValueBlockWords].get() + at % kValueBlockWords;
    if (kindByte & kNumberForms) {
        cell.number = WordNumber(kindByte, *words);
        return cell;
    }
    switch (ValueWords(kindByte)) {
    case 2: {
        double number;
        std::memcpy(&number, words, sizeof number);
        cell.number = number;
        break;
    }
    case 1:
        cell.index = *words;
        break;
    default:
        break;
    }
    return cell;
}

const TWorksheet::TCellData *TWorksheet::CellAt(int row, int col) const
{
    if (row < 1 || row > int(m_rows.size()) || col < 1)
        return nullptr;
    const TRowData &data = m_rows[size_t(row - 1)];
    if (col > RowWidth(data))
        return nullptr;
    if (!data.shape)
        return &OpenCells(data)[size_t(col - 1)];
    // A packed cell is decoded into the single scratch member. The returned pointer is only good
    // until the next CellAt on a packed cell, and writing through it does not reach the row.
    m_cellScratch = PackedCell(data, col);
    return &m_cellScratch;
}

const std::vector<TWorksheet::TCellData> &TWorksheet::RowCells(const TRowData &row,
                                                               std::vector<TCellData> &scratch) const
{
    if (!row.shape)
        return OpenCells(row);
    const int width = RowWidth(row);
    // The returned reference is either the open row's own vector or the caller's scratch, so it
    // lives no longer than the scratch does.
    scratch.resize(size_t(width));
    for (int c = 1; c <= width; ++c)
        scratch[size_t(c - 1)] = PackedCell(row, c);
    return scratch;
}

uint32_t TWorksheet::ShapeOf(const std::vector<uint32_t> &looks, const std::vector<uint32_t> &offsets, uint32_t words)
{
    const auto bytes = [](const std::vector<uint32_t> &v) {
        return std::string_view(reinterpret_cast<const char *>(v.data()), v.size() * sizeof(uint32_t));
    };
    // Equal hashes can still differ, so each candidate is compared in full before its id is
    // returned.
    const size_t hash = std::hash<std::string_view>()(bytes(looks)) * 31 + std::hash<std::string_view>()(bytes(offsets));
    for (auto [it, end] = m_shapeOfHash.equal_range(hash); it != end; ++it) {
        const TRowShape &known = m_shapes[it->second];
        if (known.looks == looks && known.offsets == offsets)
            return it->second + 1;
    }
    // Once the limit is reached, 0 means "no shape" and the row stays open.
    if (m_shapes.size() >= kMaxShapes)
        return 0;
    m_shapes.push_back(TRowShape{looks, offsets, words});
    m_shapeOfHash.emplace(hash, uint32_t(m_shapes.size() - 1));
    // Shape ids are 1-based so that 0 in TRowData::shape can mean an open row.
    return uint32_t(m_shapes.size());
}

bool TWorksheet::PackRow(TRowData &row, size_t width)
{
    // Only an open row with at least one cell and at most one block of columns can be packed.
    if (row.shape || width == 0 || width > kValueBlockWords)
        return false;
    // as_const picks the const overload, so reading the cells never takes a new slot.
    const std::vector<TCellData> &cells = OpenCells(std::as_const(row));
    // The row's look, and where each value goes.
    std::vector<uint32_t> &looks = m_packLooks;
    looks.resize(width);
    uint32_t words = 0;
    for (size_t c = 0; c < width; ++c) {
        const TCellData &cell = cells[c];
        // Formula cells keep the row open.
        if (cell.kind == TCellKind::Formula)
            return false;
        const uint32_t kindByte = KindByte(cell.kind, cell.kind == TCellKind::Number ? cell.number : 0);
        looks[c] = cell.style | kindByte << 24;
        words += ValueWords(kindByte);
    }
    if (words > kValueBlockWords)
        return false;
    std::vector<uint32_t> &offsets = m_packOffsets;
    offsets.resize(width);
    uint32_t next = 0;
    // Offsets are running sums of the value words. For the cells Number, Text, Empty and whole
    // number, they come out as 0, 2, 3, 3, with 4 words in all.
    for (size_t c = 0; c < width; ++c) {
        offsets[c] = next;
        next += ValueWords(looks[c] >> 24);
    }
    // Rows that look alike share one shape, and only their values are stored per row.
    const uint32_t shape = ShapeOf(looks, offsets, words);
    if (!shape)
        return false;
    // The values, in the current block or at the start of a new one.
    uint32_t at = m_valueWords;
    if (words > 0) {
        // A row's words never cross a block. If they would, they start the next block and the tail
        // of the current block goes unused. For example, at 16380 with 8 words, the row moves to
        // 16384.
        if (at % kValueBlockWords + words > kValueBlockWords)
            at += kValueBlockWords - at % kValueBlockWords;
        // A word position must fit in the 32-bit values field.
        if (uint64_t(at) + words > UINT32_MAX)
            return false;
        if (at / kValueBlockWords >= m_valueBlocks.size())
            m_valueBlocks.push_back(std::make_unique<uint32_t[]>(kValueBlockWords));
        uint32_t *out = m_valueBlocks[at / kValueBlockWords].get() + at % kValueBlockWords;
        for (size_t c = 0; c < width; ++c) {
            const TCellData &cell = cells[c];
            const uint32_t kindByte = looks[c] >> 24;
            if (kindByte & kNumberForms) {
                *out++ = NumberWord(kindByte, cell.number);
                continue;
            }
            switch (ValueWords(kindByte)) {
            case 2: {
                const double number = cell.number;
                std::memcpy(out, &number, sizeof number);
                out += 2;
                break;
            }
            case 1:
                *out++ = cell.index;
                break;
            default:
                break;
            }
        }
        // m_valueWords only grows. Words of rows that are unpacked or reshaped are not reclaimed.
        m_valueWords = at + words;
    }
    // The open slot is released before values is reused as a word position. A row with no words
    // keeps the current end and reserves nothing.
    ReleaseCells(row);
    row.shape = shape;
    row.values = at;
    return true;
}

void TWorksheet::UnpackRow(TRowData &row)
{
    if (!row.shape)
        return;
    std::vector<TCellData> cells;
    // The cells are decoded while shape and values still describe the packed row.
    RowCells(row, cells);
    row.shape = 0;
    row.values = 0;
    // With values now 0, OpenCells takes a slot for the decoded cells.
    OpenCells(row) = std::move(cells);
}

bool TWorksheet::EditShape(TRowData &row, const TShapeEdit &edit)
{
    const TRowShape &shape = m_shapes[row.shape - 1];
    std::vector<uint32_t> &looks = m_packLooks;
    std::vector<uint32_t> &offsets = m_packOffsets;
    // The edit works on copies held in the member buffers. The word count is kept, so the row's
    // values stay where they are.
    looks = shape.looks;
    offsets = shape.offsets;
    const uint32_t words = shape.words;
    edit(looks, offsets);
    const uint32_t edited = ShapeOf(looks, offsets, words);
    // On failure, the row keeps its old shape and is left unchanged.
    if (!edited)
        return false;
    row.shape = edited;
    return true;
}

bool TWorksheet::ReshapeRow(TRowData &row, int col1, int col2, const TLookChange &change)
{
    return EditShape(row, [&](std::vector<uint32_t> &looks, std::vector<uint32_t> &) {
        for (int c = col1; c <= col2; ++c) {
            uint32_t &look = looks[size_t(c - 1)];
            uint32_t style = look & 0xFFFFFFu;
            TCellKind kind = TCellKind((look >> 24) & ~kNumberForms);
            change(style, kind);
            // Only the look changes: a value may go, never come.
            const uint32_t kindByte = kind == TCellKind::Empty ? 0 : look >> 24;
            look = style | kindByte << 24;
        }
    });
}

void TWorksheet::ReshapeRows(int first, int last, int col1, int col2, const TLookChange &change)
{
    last = std::min(last, RowCount());
    for (int r = std::max(first, 1); r <= last; ++r) {
        // LongWorkBeat runs once every 4096 rows.
        if ((r & 4095) == 0) LongWorkBeat(); // a long sheet is long work: the windows paint
        TRowData &row = m_rows[size_t(r - 1)];
        // Open rows, and rows that end before col1, have nothing to change in a shape.
        if (!row.shape || col1 > RowWidth(row))
            continue;
        // When the sheet has no room for another shape, the row is unpacked so the caller's pass
        // over open rows covers it.
        if (!ReshapeRow(row, col1, std::min(col2, RowWidth(row)), change))
            UnpackRow(row);
    }
}

void TWorksheet::CompactRow(int row)
{
    if (row < 1 || row > int(m_rows.size()))
        return;
    TRowData &data = m_rows[size_t(row - 1)];
    std::vector<TCellData> *open = OpenCellsIf(data);
    if (!open)
        return;
    std::vector<TCellData> &cells = *open;
    size_t used = cells.size();
    // Trailing cells are dropped while they are empty with style 0 under a column of style 0. An
    // empty style-0 cell under a styled column is kept, because without it StyleIndex would show
    // the column's style instead.
    for (; used > 0; --used) {
        const TCellData &cell = cells[used - 1];
        const uint32_t columnStyle = used <= m_columns.size() ? m_columns[used - 1].style : 0;
        if (cell.kind != TCellKind::Empty || cell.style != 0 || columnStyle != 0)
            break;
    }
    // If packing fails and the vector already holds exactly the used cells, there is nothing to
    // shrink.
    if (PackRow(data, used) || used == cells.capacity())
        return;
    if (used == 0) {
        ReleaseCells(data);
        return;
    }
    cells.resize(used);
    cells.shrink_to_fit();
}
