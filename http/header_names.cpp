#include "http/header_names.h"

#include "platform/text.h"

namespace http {

using platform::TextArray;

namespace {

Text capitalize_words(const Text& name) {
    if (platform::find_text(name, "-") == -1) {
        return capitalize_first(name);
    }
    const TextArray words = platform::split_text(name, "-");
    Text joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            joined += '-';
        }
        joined += capitalize_first(words[i]);
    }
    return joined;
}

} // namespace

Text normalize_header_names(std::string_view headers) {
    Text result;
    for (const Text& line : platform::split_text(headers, "\r\n")) {
        const int colon = platform::find_text(line, ":");
        if (colon == -1) {
            continue;
        }
        const Text name = capitalize_words(platform::text_left(line, colon - 1));
        // A name ending in "-" loses its empty last word in the split; taking the rest by length
        // puts that "-" back in front of the ":".
        result += name;
        result += platform::text_right(line, platform::text_byte_length(line) -
                                                 platform::text_byte_length(name));
        result += "\r\n";
    }
    return platform::text_left(result, platform::text_byte_length(result) - 2);
}

Text capitalize_first(std::string_view word) {
    return platform::to_upper(platform::text_left(word, 1)) +
           platform::text_mid(word, 2, platform::text_byte_length(word));
}

} // namespace http
