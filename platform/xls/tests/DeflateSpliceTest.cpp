// A text replaced in a deflate stream by deflating only its tail: the kept
// bytes and the new tail inflate to the old text with the replacement, with
// the right size and CRC, wherever the text falls against the old stream's
// blocks (inside one, across a boundary, at a boundary inside a byte, at the
// start), at every deflate level; a broken stream or a missing text is an
// error.

#include "xls/DeflateSplice.h"
#include "xls/XlsTypes.h"

#include <gtest/gtest.h>

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string kFrom = "<mergeCells count=\"4464\">";
const std::string kTo = "<mergeCells count=\"70000\">";

// Rows of a sheet: compressible, but not trivially.
std::string SheetText(size_t rows)
{
    std::mt19937 random(7);
    std::string text = "<worksheet><sheetData>";
    for (size_t row = 1; row <= rows; ++row)
        text += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>"
                + std::to_string(random() % 100000) + "</v></c></row>";
    return text + "</sheetData>";
}

// A raw deflate stream of `text`, its blocks ended (not on a byte boundary)
// at each of `cuts`.
std::string Deflate(const std::string &text, int level, std::vector<size_t> cuts)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out;
    std::vector<Bytef> buffer(1 << 16);
    cuts.push_back(text.size());
    size_t at = 0;
    for (const size_t cut : cuts) {
        stream.next_in = reinterpret_cast<const Bytef *>(text.data() + at);
        stream.avail_in = uInt(cut - at);
        const int flush = cut == text.size() ? Z_FINISH : Z_BLOCK;
        do {
            stream.next_out = buffer.data();
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(reinterpret_cast<const char *>(buffer.data()), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        at = cut;
    }
    deflateEnd(&stream);
    return out;
}

std::string Inflate(const std::string &data)
{
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    stream.next_in = reinterpret_cast<const Bytef *>(data.data());
    stream.avail_in = uInt(data.size());
    std::string out;
    std::vector<Bytef> buffer(1 << 16);
    int rc = Z_OK;
    do {
        stream.next_out = buffer.data();
        stream.avail_out = uInt(buffer.size());
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(reinterpret_cast<const char *>(buffer.data()), buffer.size() - stream.avail_out);
    } while (rc == Z_OK);
    EXPECT_EQ(rc, Z_STREAM_END);
    EXPECT_EQ(stream.avail_in, 0u);
    inflateEnd(&stream);
    return out;
}

// Hands out `data` in pieces of at most `piece` bytes.
TDeflateSplice::TReader ReaderOf(const std::string &data, size_t piece)
{
    return [&data, piece, at = size_t(0)](char *out, size_t length) mutable {
        const size_t n = std::min({length, piece, data.size() - at});
        std::memcpy(out, data.data() + at, n);
        at += n;
        return int64_t(n);
    };
}

struct TCase {
    const char *name;
    int level;
    size_t rows;
    // Where the old stream's blocks end, as offsets from the replaced text's
    // start (negative: before it), in rising order.
    std::vector<long> cuts;
    bool textFirst = false;
    size_t piece = 1 << 16;
};

class DeflateSplice : public testing::TestWithParam<TCase> {};

TEST_P(DeflateSplice, KeptBytesAndNewTailInflateToTheReplacedText)
{
    const TCase &c = GetParam();
    const std::string rows = SheetText(c.rows);
    const std::string tailText = "<mergeCell ref=\"A1:B1\"/></mergeCells><pageMargins/></worksheet>";
    const std::string text = c.textFirst ? kFrom + rows + tailText : rows + kFrom + tailText;
    const long base = c.textFirst ? 0 : long(rows.size());
    std::vector<size_t> cuts;
    for (const long cut : c.cuts)
        cuts.push_back(size_t(base + cut));
    const std::string old = Deflate(text, c.level, cuts);

    const TDeflateSplice splice(ReaderOf(old, c.piece), kFrom, kTo, 6);

    std::string expected = text;
    expected.replace(expected.find(kFrom), kFrom.size(), kTo);
    const std::string spliced = old.substr(0, size_t(splice.KeptBytes())) + splice.Tail();
    EXPECT_EQ(splice.CompressedSize(), spliced.size());
    EXPECT_EQ(Inflate(spliced), expected);
    EXPECT_EQ(splice.Size(), expected.size());
    EXPECT_EQ(splice.Crc(), uint32_t(crc32_z(0, reinterpret_cast<const Bytef *>(expected.data()), expected.size())));
    // Text at the end of a large part: most of the old stream is kept.
    if (!c.textFirst && c.rows >= 20000) {
        EXPECT_GT(splice.KeptBytes(), old.size() / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DeflateSplice,
    testing::Values(TCase{"Default", 6, 40000, {}}, TCase{"Fastest", 1, 40000, {}},
                    TCase{"Smallest", 9, 40000, {}}, TCase{"Stored", 0, 40000, {}},
                    // Blocks ending inside the text, around it, right at it.
                    TCase{"BoundaryInsideTheText", 6, 20000, {-200000, 5}},
                    TCase{"BoundariesAroundTheText", 6, 20000, {-3, 30}},
                    TCase{"BoundaryJustBeforeTheText", 6, 20000, {-1}},
                    TCase{"BoundaryRightAtTheText", 6, 20000, {-300000, 0}},
                    TCase{"ManyBoundariesInsideBytes", 1, 20000, {-600000, -400001, -200002, -100003, -3}},
                    TCase{"TextAtTheStart", 6, 20000, {}, true},
                    TCase{"SmallPart", 6, 3, {}},
                    TCase{"ReadByteByByte", 6, 2000, {-30, 3}, false, 1}),
    [](const testing::TestParamInfo<TCase> &info) { return std::string(info.param.name); });

TEST(DeflateSpliceErrors, ABrokenStreamOrAMissingTextIsAnError)
{
    const std::string text = SheetText(2000) + kFrom + "</worksheet>";
    const std::string old = Deflate(text, 6, {});
    const auto splice = [](const std::string &data, const std::string &from) {
        TDeflateSplice(ReaderOf(data, 1 << 16), from, kTo, 6);
    };
    EXPECT_THROW(splice(old, "<mergeCells count=\"1\">"), EWorkbookError);
    EXPECT_THROW(splice(old.substr(0, old.size() / 2), kFrom), EWorkbookError);
    EXPECT_THROW(splice(std::string(4000, '\xff'), kFrom), EWorkbookError);
    EXPECT_THROW(splice(old, ""), EWorkbookError);
    const TDeflateSplice::TReader failing = [](char *, size_t) { return int64_t(-1); };
    EXPECT_THROW(TDeflateSplice(failing, kFrom, kTo, 6), EWorkbookError);
}

} // namespace
