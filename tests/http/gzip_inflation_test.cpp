/*
 * Tests gzip inflation in two ways. The first tests feed real gzip data, whole, joined, damaged or
 * very large, and compare the result with the plain bytes or with zlib's own output. The scripted
 * tests replace the decoder with one that plays back prepared passes, which exposes how the input
 * is sliced, how the counts of each pass move the position and when the loop ends. In both groups
 * the bytes gained before a fault or limit are kept.
 */
#include "http/gzip_inflation.h"
#include "platform/gzip_decoder.h"
#include "tests/support/gzip_data.h"
#include "tests/support/seam_swap.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;
using namespace http;

namespace {

ByteSet bytes_of(std::string_view text) {
    return ByteSet(text.begin(), text.end());
}

// The term i * 7 alone repeats every 256 bytes; adding i / 251 breaks that up, so a slice taken
// from a wrong offset compares unequal. Byte 0 is 0, for example, while byte 256 is 1793, stored
// as 1.
ByteSet numbered_bytes(std::size_t size) {
    ByteSet bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return bytes;
}

// The sizes lie around 8192 because the output is collected through a buffer of that size, and an
// error at a pass boundary would show one byte to either side.
TEST(GzipDecompress, GivesWhatZlibsOneCallInflateGives) {
    static const struct {
        const char* name;
        std::size_t size;
        bool one_byte_repeated = false;
    } cases[] = {
        {"empty body", 0},
        {"one byte", 1},
        {"one short of the buffer", 8191},
        {"the buffer", 8192},
        {"one past the buffer", 8193},
        {"1 MB", 1 << 20},
        {"50 MB", 50u << 20},
        // A slice that inflates to far more than one pass can take.
        {"5 MB of one byte", 5u << 20, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const ByteSet plain =
            row.one_byte_repeated ? ByteSet(row.size, 'a') : compressible_bytes(row.size);
        const ByteSet compressed = gzip_member(plain);
        const ByteSet expected = zlib_one_call_inflate(compressed, plain.size());
        // Checks the reference result first, so that a later mismatch points to gzip_decompress
        // and not to the test data.
        ASSERT_EQ(expected, plain);
        const ByteSet inflated = gzip_decompress(compressed);
        // Compares inside EXPECT_TRUE and prints only the sizes, since EXPECT_EQ would try to
        // print the contents of both byte sets.
        EXPECT_TRUE(inflated == expected) << inflated.size() << " bytes, not " << expected.size();
    }
}

// A gzip stream may consist of several members. Reaching the end of the first must not end the
// work while input remains.
TEST(GzipDecompress, ConcatenatedMembersInflateInOrder) {
    const ByteSet first = compressible_bytes(20000, 1);
    const ByteSet second = compressible_bytes(30000, 2);
    ByteSet members = gzip_member(first);
    const ByteSet second_member = gzip_member(second);
    members.insert(members.end(), second_member.begin(), second_member.end());

    ByteSet expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(gzip_decompress(members), expected);
}

// A fault is not reported to the caller; it only ends the output. The result is whatever was
// inflated up to that point, which is nothing when the input is empty or does not begin as gzip.
TEST(GzipDecompress, HostileInputsKeepWhatCameBeforeTheFault) {
    const ByteSet plain = compressible_bytes(200000);
    const ByteSet member = gzip_member(plain);
    ByteSet bad_check = member;
    // A gzip member ends with a four-byte CRC-32 and a four-byte length, so the eighth byte from
    // the end is the first byte of the checksum. The compressed data itself stays intact.
    bad_check[member.size() - 8] ^= 0x01;
    const ByteSet truncated(member.begin(), member.begin() + member.size() / 2);

    EXPECT_TRUE(gzip_decompress(ByteSet{}).empty());
    EXPECT_TRUE(gzip_decompress(bytes_of("{\"Issue\":\"21020\"}")).empty());
    // The check value is read last: the whole body has come by the failing pass.
    EXPECT_EQ(gzip_decompress(bad_check), plain);

    const ByteSet head = gzip_decompress(truncated);
    // Without this, the prefix comparison below would also pass for an empty result.
    ASSERT_FALSE(head.empty());
    EXPECT_LT(head.size(), plain.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), plain.begin()));
}

TEST(GzipDecompress, StopsAtACorruptBlockPartWay) {
    // A full flush byte-aligns the stream, so the block after it can be broken on purpose.
    const ByteSet plain = compressible_bytes(100000);
    const std::size_t good = 60000;
    z_stream z{};
    // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer in place of its own
    // format.
    ASSERT_EQ(
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
        Z_OK);
    // The bound is meant for a stream compressed in one go, so extra room is left for the bytes
    // that the flush adds.
    ByteSet compressed(deflateBound(&z, plain.size()) + 64);
    z.next_in = plain.data();
    z.avail_in = good;
    z.next_out = compressed.data();
    z.avail_out = static_cast<uInt>(compressed.size());
    // After a full flush the first 60000 bytes can be decoded without anything that follows.
    ASSERT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
    // The count of bytes written so far is also the offset at which the next block will start.
    const std::size_t flush_point = z.total_out;
    z.avail_in = static_cast<uInt>(plain.size() - good);
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    compressed.resize(z.total_out);
    deflateEnd(&z);
    compressed[flush_point] = 0xff; // a final block of the reserved type

    const ByteSet inflated = gzip_decompress(compressed);
    EXPECT_TRUE(inflated == ByteSet(plain.begin(), plain.begin() + good))
        << inflated.size() << " bytes";
}

// The ceiling limits the inflated size, not the input. Output of exactly the ceiling is complete;
// with one byte more, that last byte is missing and nothing else tells the two results apart.
TEST(GzipDecompress, StopsAtTheCeilingWithTheBytesBeforeIt) {
    constexpr std::size_t ceiling = 1 << 20;
    const ByteSet plain = compressible_bytes(3 << 20);
    // 1280 members of 8 MiB of zeros each: 10 MB that would inflate to 10 GiB.
    const ByteSet zeros_member = gzip_member(ByteSet(std::size_t{8} << 20, 0), 9);
    ByteSet bomb;
    for (int i = 0; i < 1280; ++i) {
        bomb.insert(bomb.end(), zeros_member.begin(), zeros_member.end());
    }
    static const struct {
        const char* name;
        std::size_t plain_size;
    } cases[] = {
        {"below the ceiling", ceiling - 1},
        {"at the ceiling", ceiling},
        {"one byte past it", ceiling + 1},
        {"three times the ceiling", 3 * ceiling},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const ByteSet part(plain.begin(),
                           plain.begin() + static_cast<std::ptrdiff_t>(row.plain_size));
        const ByteSet inflated = gzip_decompress(gzip_member(part), ceiling);
        const std::size_t expected = std::min(row.plain_size, ceiling);
        ASSERT_EQ(inflated.size(), expected);
        EXPECT_TRUE(std::equal(inflated.begin(), inflated.end(), plain.begin()));
    }
    SCOPED_TRACE("a bomb of concatenated members");
    // Makes sure the input really is large in compressed form, so the ceiling is reached after
    // only a small part of it.
    EXPECT_GT(bomb.size(), 10'000'000u);
    EXPECT_EQ(gzip_decompress(bomb, ceiling), ByteSet(ceiling, 0));
}

// The last four bytes of a gzip member give its plain length modulo 2^32, and four 0xff bytes
// claim 4294967295. Such a claim may serve as a hint for reserving memory only within the ceiling,
// which the capacity checks verify.
TEST(GzipDecompress, ReservesNoMoreThanTheCeilingWhateverTheTrailerClaims) {
    constexpr std::size_t ceiling = 64 * 1024;
    ByteSet not_gzip = compressible_bytes(4 << 20);
    ByteSet gzip_head_then_junk = not_gzip;
    gzip_head_then_junk[0] = 0x1f;
    gzip_head_then_junk[1] = 0x8b;
    // The second input begins with gzip's two identifying bytes, so a look at those alone would
    // not turn it away.
    for (ByteSet* input : {&not_gzip, &gzip_head_then_junk}) {
        std::fill(input->end() - 4, input->end(), 0xff);
        const ByteSet inflated = gzip_decompress(*input, ceiling);
        EXPECT_TRUE(inflated.empty());
        EXPECT_LE(inflated.capacity(), ceiling);
    }
    const ByteSet claims_4_gib = [&] {
        ByteSet member = gzip_member(compressible_bytes(1000));
        std::fill(member.end() - 4, member.end(), 0xff);
        return member;
    }();
    const ByteSet inflated = gzip_decompress(claims_4_gib, ceiling);
    // The wrong length shows only after the data has been inflated, so all 1000 bytes still
    // arrive.
    EXPECT_EQ(inflated, compressible_bytes(1000));
    EXPECT_LE(inflated.capacity(), ceiling);
}

// Plays a script of passes and records what each pass was handed.
class ScriptedDecoder final : public GzipDecoder {
  public:
    struct Pass {
        int consume;
        std::string output;
        // In the scripts 1 marks the end of the stream and a negative code a failure; the default
        // asks for another pass.
        int code = decompress_more;
    };

    explicit ScriptedDecoder(std::vector<Pass> script) : script_(std::move(script)) {}

    int InitDecompression() override {
        events.push_back("init");
        return 0;
    }
    int CreateDecompression(DecompressionContext* context, int flags) override {
        events.push_back("create " + std::to_string(flags));
        *context = 42;
        return 0;
    }
    int Decompress(DecompressionContext context, const std::uint8_t* input, int input_size,
                   std::uint8_t* output, int output_size, int* consumed, int* produced) override {
        events.push_back("decompress " + std::to_string(context));
        // Copies the slice before the script is consulted, so a pass that should not have happened
        // is recorded too.
        slices.emplace_back(input, input + input_size);
        // Returning a failure code here lets the loop under test end instead of asking for passes
        // forever.
        if (next_ == script_.size()) {
            ADD_FAILURE() << "a pass beyond the script";
            return -1;
        }
        const Pass& pass = script_[next_++];
        EXPECT_LE(pass.output.size(), static_cast<std::size_t>(output_size));
        std::copy(pass.output.begin(), pass.output.end(), output);
        *consumed = pass.consume;
        *produced = static_cast<int>(pass.output.size());
        return pass.code;
    }
    int DestroyDecompression(DecompressionContext context) override {
        events.push_back("destroy " + std::to_string(context));
        return 0;
    }

    std::vector<std::string> events;
    std::vector<ByteSet> slices;

  private:
    std::vector<Pass> script_;
    // Neither init nor create resets this, so one script can run on through several
    // gzip_decompress calls.
    std::size_t next_ = 0;
};

TEST(ScriptedGzipDecompress, SlicesAndResultFollowTheDecodersCounts) {
    // The part of the input that a pass must be handed, as an offset and a length.
    struct Slice {
        std::size_t start;
        std::size_t length;
    };
    const std::string full(8192, 'x');
    // In the first row the decoder consumes 5000 of 8192 bytes, so the next slice starts at 5000,
    // and the one after it at 5000 + 8192 = 13192 with the remaining 6808 bytes. A decoder may
    // still hold output once the input is used up, so empty slices are passed on until it reports
    // an end, fails, or neither consumes nor produces.
    static const struct {
        const char* name;
        std::size_t input_size;
        std::vector<ScriptedDecoder::Pass> script;
        std::vector<Slice> slices;
        std::string result;
    } cases[] = {
        {"a pass that consumes part of a slice",
         20000,
         {{5000, "a"}, {8192, ""}, {6808, "c", 1}},
         {{0, 8192}, {5000, 8192}, {13192, 6808}},
         "ac"},
        {"passes that only produce",
         10,
         {{10, full}, {0, "yy"}, {0, "z", 1}},
         {{0, 10}, {10, 0}, {10, 0}},
         full + "yyz"},
        {"a failure part-way keeps that pass's bytes",
         9000,
         {{100, "ab"}, {50, "cd", -3}},
         {{0, 8192}, {100, 8192}},
         "abcd"},
        {"an input refused at once", 300, {{0, "", -3}}, {{0, 300}}, ""},
        {"an end on the same pass as the last bytes", 300, {{300, "end", 1}}, {{0, 300}}, "end"},
        {"a pass without progress ends the loop",
         9000,
         {{8192, "ab"}, {0, ""}},
         {{0, 8192}, {8192, 808}},
         "ab"},
        {"an empty input", 0, {{0, ""}}, {{0, 0}}, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ScriptedDecoder decoder(row.script);
        // Declared after the decoder, so it is destroyed first, while the decoder still exists.
        const GzipDecoderSwap swap(decoder);
        const ByteSet input = numbered_bytes(row.input_size);

        EXPECT_EQ(gzip_decompress(input), bytes_of(row.result));
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // same count.
        ASSERT_EQ(decoder.slices.size(), row.slices.size());
        for (std::size_t i = 0; i < row.slices.size(); ++i) {
            SCOPED_TRACE("pass " + std::to_string(i + 1));
            const auto begin = input.begin() + static_cast<std::ptrdiff_t>(row.slices[i].start);
            EXPECT_EQ(decoder.slices[i],
                      ByteSet(begin, begin + static_cast<std::ptrdiff_t>(row.slices[i].length)));
        }
    }
}

TEST(ScriptedGzipDecompress, EveryCallHasItsOwnContextFromCreateToDestroy) {
    // The first call uses the first two passes and ends on code 1; the second call gets the third
    // pass and fails. Its context must be destroyed all the same.
    ScriptedDecoder decoder({{4, "ab"}, {0, "", 1}, {0, "", -1}});
    const GzipDecoderSwap swap(decoder);

    gzip_decompress(bytes_of("abcd"));
    gzip_decompress(bytes_of("efgh"));
    const std::vector<std::string> expected = {
        "init", "create 3", "decompress 42", "decompress 42", "destroy 42",
        "init", "create 3", "decompress 42", "destroy 42",
    };
    EXPECT_EQ(decoder.events, expected);
}

} // namespace
