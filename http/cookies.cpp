#include "http/cookies.h"

#include "platform/bytes.h"
#include "platform/text.h"

#include <string_view>
#include <unordered_set>
#include <utility>

namespace http {

using platform::ByteSet;

namespace {

constexpr std::string_view pair_separator = "; ";

// A list ending in ";" is completed to end in "; ", so that it splits like any other.
void trim_list(Text* list) {
    *list = platform::trim_spaces(*list);
    if (platform::text_right(*list, 1) == ";") {
        *list += platform::text_from_char(32);
    }
}

bool is_deleting_pair(std::string_view pair) {
    return platform::text_right(pair, 8) == "=deleted";
}

} // namespace

Text merge_cookies(Text* sent, Text* received) {
    trim_list(sent);
    trim_list(received);
    TextArray old_pairs = platform::split_text(*sent, pair_separator);
    TextArray pairs = platform::split_text(*received, pair_separator);
    // The names of the working list, so that each lookup is one probe. It also holds the old
    // pairs appended before, so of old pairs sharing a name only the first can survive.
    std::unordered_set<Text> names;
    names.reserve(pairs.size() + old_pairs.size());
    for (const Text& pair : pairs) {
        names.insert(cookie_name(pair));
    }
    for (Text& old_pair : old_pairs) {
        if (names.insert(cookie_name(old_pair)).second) {
            pairs.push_back(std::move(old_pair));
        }
    }
    Text merged;
    for (const Text& pair : pairs) {
        if (!is_deleting_pair(pair)) {
            merged += pair;
            merged += pair_separator;
        }
    }
    merged = platform::text_left(merged, platform::text_byte_length(merged) - 2);
    *sent = dedupe_list(merged, pair_separator);
    return *sent;
}

Text cookie_name(std::string_view pair) {
    const int equals = platform::find_text(pair, "=");
    return platform::trim_spaces(equals == -1 ? Text(pair) : platform::text_left(pair, equals - 1));
}

bool cookie_list_has(const TextArray& pairs, std::string_view wanted_name) {
    for (const Text& pair : pairs) {
        if (cookie_name(pair) == wanted_name) {
            return true;
        }
    }
    return false;
}

Text dedupe_list(std::string_view list, std::optional<std::string_view> separator) {
    TextArray members;
    if (separator) {
        members = platform::split_text(list, *separator);
    } else {
        split_characters(list, &members);
    }
    const std::string_view joint = separator.value_or(std::string_view{});
    // The members retained so far, looked up by one probe each; views into `members`, which stays
    // as it is.
    std::unordered_set<std::string_view> retained;
    retained.reserve(members.size());
    Text output;
    for (const Text& member : members) {
        if (retained.insert(member).second) {
            output += member;
            output += joint;
        }
    }
    if (!joint.empty()) {
        output = platform::text_left(output, platform::text_byte_length(output) -
                                                 platform::text_byte_length(joint));
    }
    return output;
}

int split_characters(std::string_view source, TextArray* characters) {
    characters->clear();
    const ByteSet bytes = platform::to_bytes(source);
    const int length = platform::bytes_length(bytes);
    int i = 1;
    while (i <= length) {
        const std::uint8_t byte = bytes[i - 1];
        int width = 1;
        if (i < length && (byte > 0x80 || (byte == '\r' && bytes[i] == '\n'))) {
            width = 2; // 0x80 stands alone; a CR LF is one line break
        }
        characters->push_back(platform::to_text(platform::bytes_mid(bytes, i, width)));
        i += width;
    }
    return static_cast<int>(characters->size());
}

int array_find_text(const TextArray& items, std::string_view wanted) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == wanted) {
            return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

} // namespace http
