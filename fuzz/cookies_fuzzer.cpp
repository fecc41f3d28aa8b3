// merge_cookies and dedupe_list. Both lists come back trimmed and the result is what `sent`
// holds; on ASCII lists, whose pieces cannot fuse into double-byte characters when joined, the
// results equal a plain model built on std::string alone.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "http/cookies.h"
#include "platform/text.h"

#include <algorithm>
#include <vector>

using namespace platform;
using namespace http;

namespace {

using Pieces = std::vector<std::string>;

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(' ');
    return begin == std::string_view::npos
               ? std::string()
               : std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
}

Pieces split(std::string_view text, std::string_view separator) {
    if (text.empty()) {
        return {};
    }
    if (separator.empty()) {
        return {std::string(text)};
    }
    Pieces pieces;
    std::size_t begin = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, begin)) {
        pieces.emplace_back(text.substr(begin, at - begin));
        begin = at + separator.size();
    }
    if (begin < text.size()) {
        pieces.emplace_back(text.substr(begin));
    }
    return pieces;
}

std::string joined(const Pieces& pieces, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        result += i > 0 ? std::string(separator) : std::string();
        result += pieces[i];
    }
    return result;
}

Pieces unique(const Pieces& pieces) {
    Pieces kept;
    for (const std::string& piece : pieces) {
        if (std::find(kept.begin(), kept.end(), piece) == kept.end()) {
            kept.push_back(piece);
        }
    }
    return kept;
}

std::string model_dedupe(std::string_view list, std::optional<std::string_view> separator) {
    if (separator) {
        return joined(unique(split(list, *separator)), *separator);
    }
    Pieces characters;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const bool line_break = list[i] == '\r' && i + 1 < list.size() && list[i + 1] == '\n';
        characters.emplace_back(list.substr(i, line_break ? 2 : 1));
        i += line_break ? 1 : 0;
    }
    return joined(unique(characters), "");
}

std::string completed(std::string_view list) {
    std::string result = trimmed(list);
    if (result.ends_with(';')) {
        result += ' ';
    }
    return result;
}

std::string name_of(std::string_view pair) {
    return trimmed(pair.substr(0, pair.find('=')));
}

std::string model_merge(std::string_view sent, std::string_view received) {
    Pieces pairs = split(completed(received), "; ");
    for (const std::string& old_pair : split(completed(sent), "; ")) {
        const bool renewed = std::any_of(pairs.begin(), pairs.end(), [&](const std::string& pair) {
            return name_of(pair) == name_of(old_pair);
        });
        if (!renewed) {
            pairs.push_back(old_pair);
        }
    }
    std::erase_if(pairs, [](const std::string& pair) { return pair.ends_with("=deleted"); });
    return model_dedupe(joined(pairs, "; "), "; ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool has_separator = in.ConsumeBool();
    const Text separator = consume_text(in, 4);
    const Text sent = consume_text(in, 256);
    const Text received = consume_rest_as_text(in);

    Text merged_into = sent;
    Text received_after = received;
    const Text merged = merge_cookies(&merged_into, &received_after);
    FUZZ_CHECK(merged == merged_into);
    Text received_trimmed = trim_spaces(received);
    if (received_trimmed.ends_with(';')) {
        received_trimmed += ' ';
    }
    FUZZ_CHECK(received_after == received_trimmed);

    const std::optional<std::string_view> joint =
        has_separator ? std::optional<std::string_view>(separator) : std::nullopt;
    const Text list = sent + received;
    const Text deduped = dedupe_list(list, joint);
    FUZZ_CHECK(deduped.size() <= list.size());
    if (joint && joint->empty()) {
        FUZZ_CHECK(deduped == list);
    }

    if (is_ascii(sent) && is_ascii(received) && is_ascii(separator)) {
        FUZZ_CHECK(merged == model_merge(sent, received));
        FUZZ_CHECK(deduped == model_dedupe(list, joint));
    }
    return 0;
}
