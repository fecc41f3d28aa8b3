#include "http/header_names.h"

#include "platform/text.h"

namespace {

Text capitalize_words(const Text& name) {
    if (find_text(name, "-") == -1) {
        return capitalize_first(name);
    }
    const TextArray words = split_text(name, "-");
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
    for (const Text& line : split_text(headers, "\r\n")) {
        const int colon = find_text(line, ":");
        if (colon == -1) {
            continue;
        }
        const Text name = capitalize_words(text_left(line, colon - 1));
        // A name ending in "-" loses its empty last word in the split; taking the rest by length
        // puts that "-" back in front of the ":".
        result += name;
        result += text_right(line, text_byte_length(line) - text_byte_length(name));
        result += "\r\n";
    }
    return text_left(result, text_byte_length(result) - 2);
}

Text capitalize_first(std::string_view word) {
    return to_upper(text_left(word, 1)) + text_mid(word, 2, text_byte_length(word));
}
