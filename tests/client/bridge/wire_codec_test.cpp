// The wire format byte for byte, the writer's growth rule and the reader's failures.
#include "engine_codec.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

namespace {
// Growth calls in the order they happen, as old and new capacity. The heap functions are plain
// function pointers with no context argument, so the record is global and every writer built on
// kHeap adds to it.
std::vector<std::pair<int32_t, int32_t>> g_resizes;

uint8_t *heapNew(int32_t capacity)
{
    return static_cast<uint8_t *>(std::malloc(size_t(capacity)));
}
// A new capacity of zero or less means release: the block is freed and null comes back. Such calls
// are not recorded, so g_resizes holds growth only.
uint8_t *heapResize(uint8_t *p, int32_t oldCap, int32_t newCap)
{
    if (newCap > 0)
        g_resizes.emplace_back(oldCap, newCap);
    if (newCap <= 0) {
        std::free(p);
        return nullptr;
    }
    return static_cast<uint8_t *>(std::realloc(p, size_t(newCap)));
}
const EngineBufferFunctions kHeap{&heapNew, &heapResize};

// The writer gives up its buffer with handOver, so this function owns it and must free it. The
// QByteArray constructor copies the bytes, which is why it has to run before the free.
template<class T> QByteArray encode(const T &v)
{
    WireWriter w(kHeap);
    WireCoder<T>::write(w, v);
    const auto h = w.handOver();
    QByteArray out(reinterpret_cast<const char *>(h.ptr), h.length);
    std::free(h.ptr);
    return out;
}

// Reads a single value from the start of the bytes. The helper makes no check of its own for bytes
// left after that value.
template<class T> T decode(const QByteArray &bytes)
{
    WireReader r(bytes);
    return WireCoder<T>::read(r);
}

// fromHex skips characters that are not hex digits, so a typo shortens the expected bytes instead
// of failing. Callers split their literals by field; the compiler joins adjacent pieces.
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}
} // namespace

TEST(WireCodec, EncodesValuesByteForByte)
{
    // A null string is written as length 0, while an absent optional is a single 00 byte.
    EXPECT_EQ(encode(QString()), hex("00000000"));
    EXPECT_EQ(encode(std::optional<QString>()), hex("00"));
    // 01 marks a present value. The length counts UTF-8 bytes, not characters: é is c3 a9, so it
    // is 2.
    EXPECT_EQ(encode(std::optional<QString>(QStringLiteral("é"))), hex("0102000000c3a9"));
    EXPECT_EQ(encode(true), hex("01"));
    EXPECT_EQ(encode(qint32(-2)), hex("feffffff"));
    EXPECT_EQ(encode(quint16(0x1234)), hex("3412"));
    EXPECT_EQ(encode(quint64(0x8000000000000001ull)), hex("0100000000000080"));
    // 1.5 is 0x3FF8000000000000 as an IEEE double; written lowest byte first it ends in f83f.
    EXPECT_EQ(encode(1.5), hex("000000000000f83f"));
    EXPECT_EQ(encode(QList<QString>{QStringLiteral("a"), QStringLiteral("bc")}), hex("02000000" "0100000061" "020000006263"));
    EXPECT_EQ(encode(QByteArray("\x01\x02", 2)), hex("020000000102"));
    // A filter starts with its 32-bit variant tag, 0x26 = 38 here, followed by the fields in
    // order.
    EXPECT_EQ(encode(AssetFilter::byRating(4, RatingMode::min)), hex("26000000" "04000000" "00000000"));
    EXPECT_EQ(encode(AssetFilter::byColors({QStringLiteral("#ff0000")}, ColorFilterMode::all, std::nullopt)),
              hex("1a000000" "01000000" "07000000" "23666630303030" "01000000" "00"));
    // A plain record has no tag in front: three enum indexes of 4 bytes each, then the text with
    // its length.
    EXPECT_EQ(encode(SmartFolderRule{Conjunction::and_, FieldType::rating, Operator::gte, QStringLiteral("3")}),
              hex("00000000" "00000000" "04000000" "01000000" "33"));
}

TEST(WireCodec, WriterGrowsByTheRule)
{
    // Other tests write through the same kHeap, so earlier growth has to go before the exact
    // comparison at the end.
    g_resizes.clear();
    {
        // 4-byte length and 3 bytes make 7 < 8: no growth; another 4 bytes make 11 >= 8: 16.
        WireWriter w(kHeap);
        WireCoder<QString>::write(w, QStringLiteral("abc"));
        EXPECT_EQ(w.capacity(), 8);
        EXPECT_EQ(w.length(), 7);
        w.putI32(1);
        EXPECT_EQ(w.capacity(), 16);
        std::free(w.handOver().ptr);
    }
    {
        // A multi-byte value that would fill the buffer exactly also grows it.
        WireWriter w(kHeap);
        w.putI32(1);
        w.putI32(2);
        EXPECT_EQ(w.capacity(), 16);
        std::free(w.handOver().ptr);
    }
    {
        // Single bytes grow only when the buffer is full.
        WireWriter w(kHeap);
        // Eight single bytes fill the 8-byte buffer without growth, unlike the two 4-byte values
        // above.
        for (int i = 0; i < 8; ++i)
            w.putU8(uint8_t(i));
        EXPECT_EQ(w.capacity(), 8);
        w.putU8(8);
        EXPECT_EQ(w.capacity(), 16);
        std::free(w.handOver().ptr);
    }
    {
        // A large value jumps straight to length + n.
        WireWriter w(kHeap);
        const QByteArray big(100, 'x');
        // Doubling 8 would give 16, too little for 100 bytes, so the new capacity is 0 + 100.
        w.putBytes(big.constData(), 100);
        EXPECT_EQ(w.capacity(), 100);
        std::free(w.handOver().ptr);
    }
    // One pair for each block above, in order. The four handOver calls have run by now too, so
    // they must not add a growth of their own.
    const std::vector<std::pair<int32_t, int32_t>> expected{{8, 16}, {8, 16}, {8, 16}, {8, 100}};
    EXPECT_EQ(g_resizes, expected);
}

TEST(WireCodec, WriterCannotBeHandedOverTwice)
{
    WireWriter w(kHeap);
    w.putU8(1);
    std::free(w.handOver().ptr);
    // After the first handOver the buffer belongs to the caller, so both a second one and a
    // further write have to throw.
    EXPECT_THROW(w.handOver(), EngineStateError);
    EXPECT_THROW(w.putU8(2), EngineStateError);
}

TEST(WireCodec, ReaderFailures)
{
    EXPECT_THROW(decode<qint32>(hex("0100")), EngineRangeError);
    // The length says 5 but only 3 bytes follow.
    EXPECT_THROW(decode<QString>(hex("05000000616263")), EngineRangeError);
    // c3 opens a two-byte UTF-8 sequence and 28 cannot continue it, so this is a format error
    // although the length is right.
    EXPECT_THROW(decode<QString>(hex("02000000c328")), EngineFormatError);
    EXPECT_THROW(decode<AssetFilter>(hex("28000000")), EngineUnimplementedError); // tag 40
    EXPECT_THROW(decode<RatingMode>(hex("02000000")), EngineRangeError);
    EXPECT_THROW(decode<AssetFilter>(hex("1a000000" "00000000" "03000000" "00")), EngineRangeError); // bad mode inside byColors
}

// The leading count is of entries on the wire, not of distinct keys: 3 entries give a map of 2.
TEST(WireCodec, MapKeepsLastValueAtFirstPosition)
{
    // {"a": 1, "b": 2, "a": 3}
    const auto m = decode<EngineMap<QString, qint64>>(hex("03000000"
                                                          "0100000061" "0100000000000000"
                                                          "0100000062" "0200000000000000"
                                                          "0100000061" "0300000000000000"));
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m.keys(), (QList<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(m.value(QStringLiteral("a")), 3);
}

TEST(WireCodec, HighUnsigned64BitValuesSurvive)
{
    // Read as a signed number this value would be -16.
    const quint64 v = 0xFFFFFFFFFFFFFFF0ull;
    EXPECT_EQ(decode<quint64>(encode(v)), v);
}

// Unnamed fields print as field0, field1 and so on, an absent value as null, and a whole double
// keeps its decimal: 30.0.
TEST(AssetFilterText, PrintsExactly)
{
    const struct {
        AssetFilter filter;
        const char *text;
    } cases[] = {
        {AssetFilter::all(), "AssetFilter.all()"},
        {AssetFilter::model3D(), "AssetFilter.model3D()"},
        {AssetFilter::byFolderId(QStringLiteral("f1")), "AssetFilter.byFolderId(field0: f1)"},
        {AssetFilter::byColors({QStringLiteral("#ff0000")}, ColorFilterMode::all, std::nullopt),
         "AssetFilter.byColors(field0: [#ff0000], field1: ColorFilterMode.all, field2: null)"},
        {AssetFilter::byTags({}, {}, {}), "AssetFilter.byTags(any: [], all: [], exclude: [])"},
        {AssetFilter::byDuration(30.0, std::nullopt), "AssetFilter.byDuration(minSeconds: 30.0, maxSeconds: null)"},
        {AssetFilter::search(QStringLiteral("cat"), {QStringLiteral("a"), QStringLiteral("b")}),
         "AssetFilter.search(query: cat, scopes: [a, b])"},
        {AssetFilter::byRating(4, RatingMode::min), "AssetFilter.byRating(rating: 4, mode: RatingMode.min)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.filter.toString(), QString::fromUtf8(c.text));
}

TEST(AssetFilterEquality, ComparesListsByContent)
{
    EXPECT_EQ(AssetFilter::byTags({}, {}, {}), AssetFilter::byTags({}, {}, {}));
    const auto ab = AssetFilter::search(QStringLiteral("q"), {QStringLiteral("a"), QStringLiteral("b")});
    const auto ba = AssetFilter::search(QStringLiteral("q"), {QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_NE(ab, ba);
    // Two filters built apart but equal must hash alike, or a hash container would not find one by
    // the other.
    EXPECT_EQ(qHash(ab), qHash(AssetFilter::search(QStringLiteral("q"), {QStringLiteral("a"), QStringLiteral("b")})));
    EXPECT_NE(AssetFilter::all(), AssetFilter::images());
}

TEST(RecordEquality, ListsCompareByIdentity)
{
    const auto bytes = encode(Tag{});
    // Each decode builds its own list, so a and b have equal contents but differ under the
    // record's own comparison.
    const Tag a = decode<Tag>(encode(Tag{}.withGroupIds({QStringLiteral("g")})));
    const Tag b = decode<Tag>(encode(Tag{}.withGroupIds({QStringLiteral("g")})));
    EXPECT_NE(a, b); // two decodings hold two lists
    EXPECT_TRUE(deepEquals(a, b));
    EXPECT_EQ(a, a.withName(a.name)); // a copy shares the list
    EXPECT_EQ(toString(ImportMode::referenced), QStringLiteral("ImportMode.referenced"));
    Q_UNUSED(bytes);
}
