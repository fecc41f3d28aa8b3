/*
 * Drives the streaming gzip decoder one Decompress call at a time and checks what a call consumes,
 * produces and returns. ZlibContext holds a context for the length of a scope, and its pass
 * methods turn a call into a Pass value. The caller's side of the protocol runs through the tests:
 * go on from the first byte not consumed, continue while the code is decompress_more, and take a
 * negative code as failure. The last two tests call the decoder interface directly, for dead
 * contexts and for swapping the decoder itself.
 */
#include "platform/gzip_decoder.h"
#include "tests/support/gzip_data.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr int creation_flags = 3;

// What one call gave back; pass() has already cut the output to the bytes produced.
struct Pass {
    int code = 0;
    int consumed = 0;
    ByteSet output;
};

// Owns one context of the zlib decoder for a test.
class ZlibContext {
  public:
    ZlibContext() { decoder().CreateDecompression(&context_, creation_flags); }
    ~ZlibContext() { decoder().DestroyDecompression(context_); }
    // A copy would destroy the same context twice, and the second DestroyDecompression is refused.
    ZlibContext(const ZlibContext&) = delete;
    ZlibContext& operator=(const ZlibContext&) = delete;

    DecompressionContext get() const { return context_; }

    // The default output size of 1048576 bytes exceeds the largest plain data used here, 100000
    // bytes, so the output buffer limits a pass only where a test asks for less.
    Pass pass(const std::uint8_t* input, int input_size, int output_size = 1 << 20) {
        Pass result;
        result.output.resize(static_cast<std::size_t>(output_size));
        // Both counts start at -1, so a decoder that left them unwritten can't pass for one that
        // reported 0; as a size, -1 would make the resize below fail.
        int produced = -1;
        result.consumed = -1;
        result.code = decoder().Decompress(context_, input, input_size, result.output.data(),
                                           output_size, &result.consumed, &produced);
        result.output.resize(static_cast<std::size_t>(produced));
        return result;
    }
    Pass pass(const ByteSet& input, int output_size = 1 << 20) {
        return pass(input.data(), static_cast<int>(input.size()), output_size);
    }
    // Offers no input, which tells a finished stream (decompress_end) from one cut short
    // (decompress_more).
    Pass empty_pass() { return pass(nullptr, 0); }

  private:
    static GzipDecoder& decoder() { return gzip_decoder(); }
    DecompressionContext context_ = 0;
};

ByteSet concatenated(ByteSet first, const ByteSet& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

TEST(ZlibDecoder, InflatesAMemberAndReportsTheEndOnThePassAfterIt) {
    const ByteSet plain = compressible_bytes(20000);
    const ByteSet member = gzip_member(plain);
    ZlibContext context;
    ASSERT_NE(context.get(), 0u);

    // The input may go on with another member, so the end shows once a pass brings nothing new.
    const Pass first = context.pass(member);
    EXPECT_EQ(first.code, decompress_more);
    EXPECT_EQ(first.consumed, static_cast<int>(member.size()));
    EXPECT_EQ(first.output, plain);

    const Pass last = context.empty_pass();
    EXPECT_EQ(last.code, decompress_end);
    EXPECT_EQ(last.consumed, 0);
    EXPECT_TRUE(last.output.empty());
}

TEST(ZlibDecoder, FillsTheOutputBufferAndGoesOnWhereItStopped) {
    const ByteSet plain = compressible_bytes(50000);
    const ByteSet member = gzip_member(plain);
    ZlibContext context;

    ByteSet collected;
    std::size_t position = 0;
    int code = decompress_more;
    // With 50000 bytes and room for 1000, this takes at least 50 passes. A negative code ends the
    // loop too and then fails the check for decompress_end.
    while (code == decompress_more) {
        const Pass pass = context.pass(member.data() + position,
                                       static_cast<int>(member.size() - position), 1000);
        ASSERT_LE(pass.output.size(), 1000u);
        collected.insert(collected.end(), pass.output.begin(), pass.output.end());
        // A full output buffer can leave input unread, so the position moves by what was consumed,
        // not by what was offered.
        position += static_cast<std::size_t>(pass.consumed);
        code = pass.code;
    }
    EXPECT_EQ(code, decompress_end);
    EXPECT_EQ(position, member.size());
    EXPECT_EQ(collected, plain);
}

TEST(ZlibDecoder, ConcatenatedMembersMakeOneStream) {
    const ByteSet first = compressible_bytes(3000, 1);
    const ByteSet second = compressible_bytes(5000, 2);
    const ByteSet members = concatenated(gzip_member(first), gzip_member(second));
    ZlibContext context;

    const Pass pass = context.pass(members);
    EXPECT_EQ(pass.code, decompress_more);
    EXPECT_EQ(pass.consumed, static_cast<int>(members.size()));
    EXPECT_EQ(pass.output, concatenated(first, second));
    EXPECT_EQ(context.empty_pass().code, decompress_end);
}

TEST(ZlibDecoder, NextMembersMagicSplitAcrossSlices) {
    const ByteSet first = compressible_bytes(3000, 1);
    const ByteSet second = compressible_bytes(5000, 2);
    const ByteSet first_member = gzip_member(first);
    const ByteSet members = concatenated(first_member, gzip_member(second));
    ZlibContext context;

    // The slice ends one byte into the second member: that byte waits for the next slice.
    const Pass head = context.pass(members.data(), static_cast<int>(first_member.size() + 1));
    EXPECT_EQ(head.code, decompress_more);
    EXPECT_EQ(head.consumed, static_cast<int>(first_member.size()));
    EXPECT_EQ(head.output, first);

    // The second slice starts again at the byte left over, since consumed stopped at the end of
    // the first member, so the length includes that byte.
    const auto rest = static_cast<int>(members.size() - first_member.size());
    const Pass tail = context.pass(members.data() + first_member.size(), rest);
    EXPECT_EQ(tail.code, decompress_more);
    EXPECT_EQ(tail.consumed, rest);
    EXPECT_EQ(tail.output, second);
    EXPECT_EQ(context.empty_pass().code, decompress_end);
}

TEST(ZlibDecoder, BytesAfterTheLastMemberEndTheStreamUnconsumed) {
    const ByteSet plain = compressible_bytes(4000);
    const ByteSet member = gzip_member(plain);
    static const struct {
        const char* name;
        // The lone 0x1f could be the first half of another member's magic 1F 8B; handed again with
        // nothing behind it, it still has to end the stream.
        ByteSet trailer;
    } cases[] = {
        {"zero padding", {0, 0, 0, 0}},
        {"one byte", {0x1f}},
        {"text", {'a', 'b', 'c'}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ZlibContext context;
        const Pass pass = context.pass(concatenated(member, row.trailer));
        EXPECT_EQ(pass.output, plain);
        EXPECT_EQ(pass.consumed, static_cast<int>(member.size()));
        // The trailer is handed again from the first byte not consumed.
        const Pass again = context.pass(row.trailer);
        EXPECT_EQ(again.code, decompress_end);
        EXPECT_EQ(again.consumed, 0);
        EXPECT_TRUE(again.output.empty());
    }
}

TEST(ZlibDecoder, TruncatedStreamAsksForMoreWithoutProgress) {
    const ByteSet plain = compressible_bytes(100000);
    const ByteSet member = gzip_member(plain);
    ZlibContext context;

    const Pass head = context.pass(member.data(), static_cast<int>(member.size() / 2));
    EXPECT_EQ(head.code, decompress_more);
    ASSERT_FALSE(head.output.empty());
    EXPECT_LT(head.output.size(), plain.size());
    EXPECT_TRUE(std::equal(head.output.begin(), head.output.end(), plain.begin()));

    // Unlike after a complete member, the code stays decompress_more, so a caller has to take a
    // pass with nothing consumed and nothing produced as the sign of a truncated stream.
    const Pass stalled = context.empty_pass();
    EXPECT_EQ(stalled.code, decompress_more);
    EXPECT_EQ(stalled.consumed, 0);
    EXPECT_TRUE(stalled.output.empty());
}

TEST(ZlibDecoder, CorruptStreamsGiveNegativeCodes) {
    const ByteSet plain = compressible_bytes(4000);
    const ByteSet member = gzip_member(plain);
    ByteSet bad_block = member;
    // A gzip header without optional fields takes ten bytes, so index 10 is the first byte of
    // deflate data. The low three bits of 0xff set the final flag and block type 3.
    bad_block[10] = 0xff; // the first block becomes a final block of the reserved type
    ByteSet bad_check = member;
    // The last eight bytes are the CRC-32 and then the length, four bytes each; one flipped bit is
    // enough.
    bad_check[member.size() - 8] ^= 0x01; // the CRC-32 of the trailer

    static const struct {
        const char* name;
        ByteSet input;
        // A wrong check value shows only after the data has been inflated, so that row still
        // expects the full 4000 bytes.
        std::size_t output_size;
    } cases[] = {
        {"not gzip", {'{', '"', 'a', '"', ':', '1', '}'}, 0},
        {"bad block type", bad_block, 0},
        {"bad check value", bad_check, plain.size()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ZlibContext context;
        const Pass pass = context.pass(row.input);
        EXPECT_LT(pass.code, 0);
        // What came before the failure is still handed out.
        EXPECT_EQ(pass.output.size(), row.output_size);
    }
}

TEST(ZlibDecoder, ContextsKeepTheirOwnStreams) {
    const ByteSet first = compressible_bytes(30000, 1);
    const ByteSet second = compressible_bytes(30000, 2);
    const ByteSet first_member = gzip_member(first);
    const ByteSet second_member = gzip_member(second);
    ZlibContext one;
    ZlibContext two;
    ASSERT_NE(one.get(), two.get());

    const int half = static_cast<int>(first_member.size() / 2);
    // The second stream runs whole between the two halves of the first, so decoder state shared
    // between contexts would spoil the tail.
    const Pass one_head = one.pass(first_member.data(), half);
    const Pass two_all = two.pass(second_member);
    const Pass one_tail =
        one.pass(first_member.data() + half, static_cast<int>(first_member.size()) - half);
    EXPECT_EQ(two_all.output, second);
    EXPECT_EQ(concatenated(one_head.output, one_tail.output), first);
}

TEST(ZlibDecoder, UnknownOrDestroyedContextsAreRefused) {
    GzipDecoder& decoder = gzip_decoder();
    DecompressionContext context = 0;
    decoder.CreateDecompression(&context, creation_flags);
    EXPECT_GE(decoder.DestroyDecompression(context), 0);
    EXPECT_LT(decoder.DestroyDecompression(context), 0);

    std::uint8_t output[16];
    // Starting at -1 shows that a refused call still writes both counts. The input is the gzip
    // magic, so the refusal comes from the context.
    int consumed = -1;
    int produced = -1;
    const std::uint8_t input[] = {0x1f, 0x8b};
    EXPECT_LT(decoder.Decompress(context, input, 2, output, 16, &consumed, &produced), 0);
    EXPECT_EQ(consumed, 0);
    EXPECT_EQ(produced, 0);
    EXPECT_LT(decoder.Decompress(0, input, 2, output, 16, &consumed, &produced), 0);
}

TEST(GzipDecoderSeam, ATestDecoderStandsInUntilReset) {
    struct NullDecoder : GzipDecoder {
        int InitDecompression() override { return 0; }
        int CreateDecompression(DecompressionContext*, int) override { return 0; }
        int Decompress(DecompressionContext, const std::uint8_t*, int, std::uint8_t*, int, int*,
                       int*) override {
            return -1;
        }
        int DestroyDecompression(DecompressionContext) override { return 0; }
    } null_decoder;
    GzipDecoder& zlib = gzip_decoder();
    set_gzip_decoder(&null_decoder);
    EXPECT_EQ(&gzip_decoder(), &null_decoder);
    // Null puts the zlib decoder back. This has to happen before null_decoder goes out of scope,
    // or gzip_decoder() would refer to a dead object in later tests.
    set_gzip_decoder(nullptr);
    EXPECT_EQ(&gzip_decoder(), &zlib);
}
