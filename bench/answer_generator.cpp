/*
 * Builds the JSON and text inputs of the benchmarks by appending fragments to one string, without
 * a JSON library. The functions that need variety each start their own Random from the same seed,
 * so what one call returns does not depend on the calls before it. Each draw moves the generator
 * on, so adding, removing or reordering a draw changes the bytes that follow it.
 */
#include "bench/answer_generator.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// A fixed-seed generator, so that every run measures the same bytes.
class Random {
  public:
    // A linear congruential step that relies on unsigned arithmetic wrapping at 64 bits. The shift
    // keeps the upper 31 bits, because the low bits of such a generator repeat after short
    // periods. The result lies in 0 to bound - 1, and `bound` must not be 0.
    unsigned below(unsigned bound) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((state_ >> 33) % bound);
    }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& choices) {
        return choices[below(N)];
    }

  private:
    std::uint64_t state_ = 20210213;
};

constexpr std::array<std::string_view, 8> tournaments{"英超", "西甲", "德甲", "意甲",
                                                      "法甲", "欧冠", "荷甲", "葡超"};
constexpr std::array<std::string_view, 16> teams{
    "纽卡斯尔", "曼城",     "巴伦西亚", "巴塞罗那", "比勒费尔德", "拜仁慕尼黑",
    "拉齐奥",   "国际米兰", "富勒姆",   "莱斯特城", "皇家马德里", "马德里竞技",
    "斯佩齐亚", "埃弗顿",   "多特蒙德", "尤文图斯"};
constexpr std::array<std::string_view, 5> star_levels{"★", "★★", "★★★", "★★★★", "★★★★★"};

// Writes tenths of a percent from integers alone, so no rounding or locale touches the text: 655
// gives "65.5" and 5 gives "0.5".
void append_probability(std::string& out, unsigned tenths) {
    std::array<char, 16> digits{};
    std::snprintf(digits.data(), digits.size(), "%u.%u", tenths / 10, tenths % 10);
    out += digits.data();
}

} // namespace

std::string forecast_answer(int matches) {
    Random random;
    std::string out = R"({"Code":0,"Message":"成功","Data":{"Issue":"21021","MatchForecastList":[)";
    // An estimate per match that spares most regrowth; the string still grows if it falls short.
    out.reserve(out.size() + static_cast<std::size_t>(matches) * 260);
    std::array<char, 64> buffer{};
    for (int match = 0; match < matches; ++match) {
        if (match > 0) {
            out += ',';
        }
        out += R"({"TournamentName":")";
        out += random.pick(tournaments);
        // Opens with the quote that closes the tournament's name. Days run from 13 to 15, hours
        // from 12 to 21, minutes over 0, 15, 30 and 45.
        std::snprintf(buffer.data(), buffer.size(), R"(","MatchTime":"2021-02-%02u %02u:%02u",)",
                      13 + random.below(3), 12 + random.below(10), random.below(4) * 15);
        out += buffer.data();
        out += R"("HomeTeamName":")";
        out += random.pick(teams);
        out += R"(","ScoreFull":")";
        // About one match in four keeps an empty score, so the cutters also meet an empty field.
        if (random.below(4) != 0) {
            std::snprintf(buffer.data(), buffer.size(), "%u:%u", random.below(5), random.below(5));
            out += buffer.data();
        }
        out += R"(","AwayTeamName":")";
        out += random.pick(teams);
        out += R"(","StartLevel":")";
        out += random.pick(star_levels);
        // The three values add up to 1000 tenths. `win` is 100 to 899, so the bound for `draw` is
        // at least 101 and the loss at least 1: win 655 and draw 200 leave 145, written as 65.5,
        // 20.0 and 14.5.
        const unsigned win = random.below(800) + 100;
        const unsigned draw = random.below(1000 - win);
        out += R"(","WinProbability":)";
        append_probability(out, win);
        out += R"(,"DrawProbability":)";
        append_probability(out, draw);
        out += R"(,"LossProbability":)";
        append_probability(out, 1000 - win - draw);
        // The comma in front of MatchId is also what ends LossProbability for cutters that stop at
        // ",".
        std::snprintf(buffer.data(), buffer.size(), R"(,"MatchId":%d})", 880000 + match);
        out += buffer.data();
    }
    out += R"(],"UpdateTime":"2021-02-12 10:00:00"}})";
    return out;
}

std::string issue_answer(int issues) {
    std::string out = R"({"Code":0,"Message":"成功","Data":[)";
    out.reserve(out.size() + static_cast<std::size_t>(issues) * 100);
    std::array<char, 160> buffer{};
    for (int issue = 0; issue < issues; ++issue) {
        // Only the last issue is current: with 20 issues that is 21020. The comma goes before each
        // object but the first, and a count of 0 leaves an empty list.
        std::snprintf(buffer.data(), buffer.size(),
                      R"(%s{"Issue":"%05d","Dates":"2021-02-13 至 2021-02-15","MatchCount":9,)"
                      R"("IsCurrent":%s})",
                      issue > 0 ? "," : "", 21001 + issue, issue + 1 == issues ? "true" : "false");
        out += buffer.data();
    }
    out += "]}";
    return out;
}

std::string half_chinese_text(std::size_t size) {
    Random random;
    constexpr std::array<std::string_view, 8> words{"match ", "score ", "home ", "away ",
                                                    "level ", "draw ",  "win ",  "loss "};
    std::string out;
    // A round adds at most 12 bytes, so the text ends at most 11 past `size` and this reserve
    // holds it.
    out.reserve(size + 16);
    while (out.size() < size) {
        // Alternate a word with Chinese bytes of about the same length.
        const std::string_view word = random.pick(words);
        out += word;
        for (std::size_t chinese = 0; chinese < word.size(); chinese += 3) {
            // Three bytes are exactly the first character of a team's name in UTF-8. A name
            // starting with a shorter or longer character would be cut in the middle.
            out += random.pick(teams).substr(0, 3);
        }
    }
    return out;
}
