#include "platform/char_boundary.h"
#include "tests/support/hex.h"
#include "tests/support/stepped_starts.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Texts of lead bytes and ASCII, with long runs of high bytes among them.
std::vector<std::string> mixed_texts() {
    std::mt19937 random(11);
    const char alphabet[] = {'\x81', '\xA1', '\xFF', '\x80', '[', 'a'};
    std::vector<std::string> texts;
    for (int i = 0; i < 500; ++i) {
        std::string text;
        for (std::size_t length = random() % 40; length > 0; --length) {
            text += alphabet[random() % sizeof alphabet];
        }
        texts.push_back(text);
    }
    return texts;
}

TEST(CharBoundary, AgreesWithSteppingFromByteOne) {
    for (const std::string& text : mixed_texts()) {
        SCOPED_TRACE("text " + to_hex(text));
        const std::vector<bool> starts = character_starts(text);
        platform::ForwardBoundaries forward(text);
        platform::BackwardBoundaries backward(text);
        for (std::size_t at = 0; at < text.size(); ++at) {
            SCOPED_TRACE(at);
            EXPECT_EQ(platform::starts_character(text, at), starts[at]);
            EXPECT_EQ(forward.starts_character(at), starts[at]);
            EXPECT_EQ(backward.starts_character(text.size() - 1 - at),
                      starts[text.size() - 1 - at]);
            // From any known start before it, the answer is the same.
            for (std::size_t known = 0; known <= at; ++known) {
                if (starts[known]) {
                    EXPECT_EQ(platform::starts_character(text, at, known), starts[at]);
                }
            }
        }
    }
}

} // namespace
