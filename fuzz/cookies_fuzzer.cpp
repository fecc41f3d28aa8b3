// merge_cookies and dedupe_list on any lists, double-byte GBK characters included, equal a plain
// model built on the text models: a separator or "=" is found only where a character begins,
// trimming takes whole characters off the end, and pairs joined by "; " are split again as one
// text, so that a pair ending in a lead byte takes the ";" after it into its character.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_model.h"
#include "http/cookies.h"

#include <algorithm>
#include <vector>

using namespace platform;
using namespace http;

namespace {

using Pieces = std::vector<std::string>;

Pieces split(std::string_view text, std::string_view separator) {
    const TextArray pieces = model_split_text(text, separator);
    return Pieces(pieces.begin(), pieces.end());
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

// Without a separator the members are characters of their own kind: a byte above 0x80 takes the
// next byte along (0x80 stands alone), and so does a CR before an LF.
Pieces split_characters(std::string_view list) {
    Pieces characters;
    for (std::size_t i = 0; i < list.size();) {
        const auto byte = static_cast<unsigned char>(list[i]);
        const bool pair =
            i + 1 < list.size() && (byte > 0x80 || (byte == '\r' && list[i + 1] == '\n'));
        characters.emplace_back(list.substr(i, pair ? 2 : 1));
        i += pair ? 2 : 1;
    }
    return characters;
}

std::string model_dedupe(std::string_view list, std::optional<std::string_view> separator) {
    if (separator) {
        return joined(unique(split(list, *separator)), *separator);
    }
    return joined(unique(split_characters(list)), "");
}

std::string completed(std::string_view list) {
    std::string result = model_trim_spaces(list);
    if (result.ends_with(';')) {
        result += ' ';
    }
    return result;
}

std::string name_of(std::string_view pair) {
    const int equals = model_find_text(pair, "=", 1, false);
    return model_trim_spaces(equals == -1 ? pair
                                          : pair.substr(0, static_cast<std::size_t>(equals - 1)));
}

std::string model_merge(std::string_view sent, std::string_view received) {
    Pieces pairs = split(completed(received), "; ");
    // The names of the working list, each computed once.
    Pieces names;
    for (const std::string& pair : pairs) {
        names.push_back(name_of(pair));
    }
    for (const std::string& old_pair : split(completed(sent), "; ")) {
        const std::string name = name_of(old_pair);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            pairs.push_back(old_pair);
            names.push_back(name);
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
    FUZZ_CHECK(received_after == completed(received));
    FUZZ_CHECK(merged == model_merge(sent, received));

    const std::optional<std::string_view> joint =
        has_separator ? std::optional<std::string_view>(separator) : std::nullopt;
    const Text list = sent + received;
    const Text deduped = dedupe_list(list, joint);
    FUZZ_CHECK(deduped.size() <= list.size());
    if (joint && joint->empty()) {
        FUZZ_CHECK(deduped == list);
    }
    FUZZ_CHECK(deduped == model_dedupe(list, joint));
    return 0;
}
