// Every type that crosses the boundary, written by the client and read by the engine and
// back, so the two generated codecs can never drift apart; and the decoding failures each
// family of types must produce.
#include "engine_codec.h"
#include "engine_samples.h"
#include "engine_types.h"
#include "support/wire_values.h"

#include QUONTA_ENGINE_CODEC_HEADER

#include <gtest/gtest.h>

namespace {

using quonta_test::encodedValue;

// Carries samples of one type from the client to the engine and back: C is the client's type, E
// its engine counterpart. Comparing the bytes as well as the values catches an engine writer that
// differs from the client's writer even when the client could still decode the result.
template<class C, class E> void roundTrip(const char *name)
{
    const auto samples = Sample<C>::all();
    // An empty list would let the loop pass without testing anything. The ASSERT leaves just this
    // call, so the types after it still run.
    ASSERT_FALSE(samples.isEmpty()) << name;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(std::string(name) + " sample " + std::to_string(i));
        const QByteArray bytes = encodedValue(samples[i]);
        qe::Reader r(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        const E engineValue = qe::Coder<E>::read(r);
        // Leftover bytes mean the engine read fewer fields than the client wrote, which reading
        // the value alone would not reveal.
        EXPECT_EQ(r.remaining(), 0u);
        qe::Writer w;
        qe::Coder<E>::write(w, engineValue);
        const QByteArray back(reinterpret_cast<const char *>(w.bytes().data()), qsizetype(w.bytes().size()));
        EXPECT_EQ(back.toHex(), bytes.toHex());
        WireReader cr(back);
        EXPECT_TRUE(deepEquals(WireCoder<C>::read(cr), samples[i]));
    }
}

template<class C> void decodingFailures(const char *name)
{
    SCOPED_TRACE(name);
    if constexpr (std::is_enum_v<C>) {
        // Sends the count itself as the value: for an enum of three, numbered 0 to 2, that is 3.
        const QByteArray outside = encodedValue(qint32(EnumInfo<C>::count));
        WireReader r(outside);
        EXPECT_THROW(WireCoder<C>::read(r), EngineRangeError);
    } else if constexpr (requires { typename C::Variant; }) {
        // With four alternatives the indexes run from 0 to 3, so 4 names none of them.
        const QByteArray unknown = encodedValue(qint32(std::variant_size_v<typename C::Variant>));
        WireReader r(unknown);
        EXPECT_THROW(WireCoder<C>::read(r), EngineUnimplementedError);
    }
    for (const auto &sample : Sample<C>::all()) {
        const QByteArray bytes = encodedValue(sample);
        // A value that encodes to nothing has no last byte to cut off.
        if (bytes.isEmpty())
            continue;
        const QByteArray truncated = bytes.left(bytes.size() - 1);
        WireReader r(truncated);
        EXPECT_THROW(WireCoder<C>::read(r), EngineRangeError);
    }
}
} // namespace

TEST(InterfaceRoundTrip, EveryTypeSurvivesBothCodecs)
{
#define X(T) roundTrip<::T, qe::T>(#T);
    QUONTA_FOR_EACH_ENGINE_TYPE(X)
#undef X
}

TEST(InterfaceDecoding, EachFamilyFailsCleanly)
{
#define X(T) decodingFailures<::T>(#T);
    QUONTA_FOR_EACH_ENGINE_TYPE(X)
#undef X
}
