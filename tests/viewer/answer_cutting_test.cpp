/*
 * Pins down how a service answer becomes rows of text by searching for fixed fragments, with no
 * JSON parsing, so that odd input has a defined result too. Two tables of hand-written answers
 * give the rows due from cut_issue_rows and cut_forecast_rows, including answers where a value
 * contains the text that ends a list or an object. The last test has no table: stitched_answer
 * builds a repeatable answer from a seed, and cut_forecast_rows must agree on it with
 * cut_by_text_between, which spells out the same rules step by step. A change of rule therefore
 * touches the tables and that reference together.
 */
#include "http/text_cutting.h"
#include "platform/codepage.h"
#include "platform/text.h"
#include "viewer/answer_cutting.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;
using namespace http;
using namespace viewer;

namespace {

// The list runs from the first "[" to the next "]" and is split at "},". Within a piece a value
// ends at the three bytes ",", that is, its closing quote, a comma and the quote that opens the
// next key. A key that is missing or whose end is not found gives an empty field, but its piece
// still makes a row.
TEST(CutIssueRows, CutsTheIssueAndDatesOfEachPieceOfTheList) {
    struct Case {
        const char* name;
        Text answer;
        std::vector<IssueRow> expected;
    };
    // In the second case Dates is followed by a brace instead of a comma and a quote, so "02-13"
    // has no end and reads empty, while Issue before it reads 21021. With "a]b" the list stops
    // after the a, which leaves one piece with an unfinished Dates and drops the second object.
    static const Case cases[] = {
        {"two objects with a further key",
         R"({"Code":0,"Data":[{"Issue":"21021","Dates":"02-13","N":9},)"
         R"({"Issue":"21022","Dates":"02-16","N":9}]})",
         {{"21021", "02-13"}, {"21022", "02-16"}}},
        {"the last key of an object reads empty",
         R"({"Data":[{"Issue":"21021","Dates":"02-13"},{"Issue":"21022","Dates":"02-16"}]})",
         {{"21021", ""}, {"21022", ""}}},
        {"the keys in either order",
         R"([{"Dates":"02-13","Issue":"21021","N":9}])",
         {{"21021", "02-13"}}},
        {"an empty list", R"({"Data":[]})", {}},
        {"no list", R"({"Code":500,"Message":"error"})", {}},
        {"a list that never closes", R"({"Data":[{"Issue":"21021","Dates":"02-13","N":9})", {}},
        {"the empty answer", "", {}},
        {"an earlier [ starts the list",
         R"({"Note":"a[b","Data":[{"Issue":"21021","Dates":"02-13","N":9}]})",
         {{"21021", "02-13"}}},
        {"a ] in a value ends the list",
         R"([{"Issue":"21021","Dates":"a]b","N":9},{"Issue":"21022","Dates":"02-16","N":9}])",
         {{"21021", ""}}},
        {"a }, in a value splits its object",
         R"([{"Issue":"a},b","Dates":"02-13","N":9}])",
         {{"", ""}, {"", "02-13"}}},
        {"escapes are kept as they arrive",
         R"([{"Issue":"a\"b","Dates":"\u4e2d","N":9}])",
         {{R"(a\"b)", R"(\u4e2d)"}}},
        {"a piece without the issue key",
         R"([{"Dates":"02-13","N":9},{"Issue":"21022","Dates":"02-16","N":9}])",
         {{"", "02-13"}, {"21022", "02-16"}}},
        {"an object of no known key", R"([{"N":9}])", {{"", ""}}},
        {"an empty piece between two separators",
         R"([},{"Issue":"21022","Dates":"02-16","N":9}])",
         {{"", ""}, {"21022", "02-16"}}},
        {"nothing after the last separator",
         R"([{"Issue":"21021","Dates":"02-13","N":9},])",
         {{"21021", "02-13"}}},
        // 81 5B and 81 5D are double-byte characters whose second bytes are "[" and "]".
        {"brackets inside double-byte characters",
         "{\"Note\":\"\x81[\",\"Data\":[{\"Issue\":\"\x81]\",\"Dates\":\"02-13\",\"N\":9}]}",
         {{"\x81]", "02-13"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<IssueRow> rows = cut_issue_rows(c.answer);
        // An assertion rather than an expectation, because the loop below indexes the expected
        // rows by the positions of the actual ones.
        ASSERT_EQ(rows.size(), c.expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].issue, c.expected[i].issue);
            EXPECT_EQ(rows[i].dates, c.expected[i].dates);
        }
    }
}

// One match object in the service's order, with the key that the service sends after the loss
// probability.
Text match_object(const Text& score, const Text& star_level) {
    // The probabilities are bare numbers, which end at the next comma. Without MatchId after it,
    // 49.3 would be followed by the closing brace and LossProbability would read empty.
    return R"({"TournamentName":"EPL","MatchTime":"2021-02-13 18:00","HomeTeamName":"Home",)"
           R"("ScoreFull":")" +
           score + R"(","AwayTeamName":"Away","StartLevel":")" + star_level +
           R"(","WinProbability":34.7,"DrawProbability":16.0,"LossProbability":49.3,"MatchId":1})";
}

// The row due from match_object with the same two arguments. The fixed texts must be changed in
// both functions together; 16.0 stays "16.0" because the number is copied as text.
ForecastRow match_row(const Text& score, const Text& star_level) {
    return {"EPL", "2021-02-13 18:00", "Home", score, "Away", star_level, "34.7", "16.0", "49.3"};
}

// Unlike the issue list, this list starts at its own key: an answer with "Data":[1] but no
// MatchForecastList gives no rows.
TEST(CutForecastRows, CutsTheNineFieldsOfEachPieceOfTheMatchList) {
    const Text stars = gbk_from_utf8("★★★★");
    const Text league = gbk_from_utf8("英超");
    struct Case {
        const char* name;
        Text answer;
        std::vector<ForecastRow> expected;
    };
    // The split takes the "}," away, so in the third case the first piece ends in
    // "LossProbability":3 with no comma left, and 3 reads empty while 1 and 2 are found. A text
    // field's marker includes the opening quote, so a null HomeTeamName is not matched and reads
    // empty; a probability's marker stops at the colon, so null and the quotes of "34.7" come
    // through.
    const Case cases[] = {
        {"two matches in the service's order",
         R"({"Code":0,"Data":{"Issue":"21021","MatchForecastList":[)" + match_object("2:1", stars) +
             "," + match_object("", "*") + R"(],"UpdateTime":"x"}})",
         {match_row("2:1", stars), match_row("", "*")}},
        {"GBK texts are cut whole",
         R"({"MatchForecastList":[{"TournamentName":")" + league + R"(","MatchTime":"t","N":0}]})",
         {{league, "t", "", "", "", "", "", "", ""}}},
        {"the last field of an object reads empty",
         R"({"MatchForecastList":[{"TournamentName":"A","WinProbability":1,)"
         R"("DrawProbability":2,"LossProbability":3},{"TournamentName":"B","MatchTime":"t",)"
         R"("LossProbability":4}]})",
         {{"A", "", "", "", "", "", "1", "2", ""}, {"B", "t", "", "", "", "", "", "", ""}}},
        {"probabilities as strings keep their quotes, null shows as null",
         R"({"MatchForecastList":[{"WinProbability":"34.7","DrawProbability":null,)"
         R"("LossProbability":49.3,"HomeTeamName":null,"N":0}]})",
         {{"", "", "", "", "", "", "\"34.7\"", "null", "49.3"}}},
        {"an empty list", R"({"MatchForecastList":[]})", {}},
        {"no match list", R"({"Code":404,"Message":"no such issue","Data":[1]})", {}},
        {"the empty answer", "", {}},
        {"a ] in a value ends the list",
         R"({"MatchForecastList":[{"TournamentName":"A]","MatchTime":"t","N":0},)" +
             match_object("1:1", "*") + "]}",
         {{"", "", "", "", "", "", "", "", ""}}},
        {"a }, in a value splits its object",
         R"({"MatchForecastList":[{"TournamentName":"A},B","MatchTime":"t","N":0}]})",
         {{"", "", "", "", "", "", "", "", ""}, {"", "t", "", "", "", "", "", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ForecastRow> rows = cut_forecast_rows(c.answer);
        ASSERT_EQ(rows.size(), c.expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i], c.expected[i]);
        }
    }
}

// The cutting as written with the toolkit's routines on copies: the list, its pieces, and
// text_between for each field.
std::vector<ForecastRow> cut_by_text_between(const Text& answer) {
    // The order is that of the columns of ForecastRow, since the position in this table is the
    // index into the row. The opening markers leave out the quote before the key.
    static constexpr std::array<std::pair<const char*, const char*>, forecast_column_count> markers{
        {
            {"TournamentName\":\"", "\",\""},
            {"MatchTime\":\"", "\",\""},
            {"HomeTeamName\":\"", "\",\""},
            {"ScoreFull\":\"", "\",\""},
            {"AwayTeamName\":\"", "\",\""},
            {"StartLevel\":\"", "\",\""},
            {"WinProbability\":", ","},
            {"DrawProbability\":", ","},
            {"LossProbability\":", ","},
        }};
    std::vector<ForecastRow> rows;
    // The list is cut out before it is split, so a "]" inside a value shortens the last piece
    // instead of being skipped.
    for (const Text& piece : split_text(text_between(answer, "MatchForecastList\":[", "]"), "},")) {
        // The row is added before any field is looked up, so a piece without a known key still
        // counts as a row of empty fields.
        ForecastRow& row = rows.emplace_back();
        for (int column = 0; column < forecast_column_count; ++column) {
            // The search starts from the beginning of the piece for each column, so the keys may
            // come in a different order from the columns.
            row[column] = text_between(piece, markers[column].first, markers[column].second);
        }
    }
    return rows;
}

// Answers stitched from the markers' own fragments, double-byte characters whose second byte
// is a marker's byte, stray quotes, colons, commas and braces, long runs of high bytes and long
// plain stretches, in a fixed pseudo-random order.
Text stitched_answer(std::uint32_t seed, int fragment_count) {
    // The size is spelled out and must match the entries: a larger number would add empty
    // fragments at the end without an error. The lone 81 and the run of 33 of them, an odd number,
    // can leave a lead byte that takes the first byte of the next fragment as its second. The
    // fragments that start with Name and ability are tails of real markers, so they come close to
    // a match without being one.
    static const std::array<Text, 26> fragments = {
        "TournamentName\":\"",
        "MatchTime\":\"",
        "HomeTeamName\":\"",
        "ScoreFull\":\"",
        "AwayTeamName\":\"",
        "StartLevel\":\"",
        "WinProbability\":",
        "DrawProbability\":",
        "LossProbability\":",
        "\",\"",
        ",",
        "},",
        "{",
        "\"",
        ":",
        "]",
        "2:1",
        "\xD6\xD0",
        "\x81",
        "\x81T",
        "\x81\"",
        "\x81:",
        "Name\":",
        "ability\":\"",
        Text(33, '\x81'),
        Text(100, 'x'),
    };
    std::uint32_t state = seed;
    Text answer = "{\"MatchForecastList\":[";
    for (int i = 0; i < fragment_count; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same answer on
        // each platform. The index comes from the upper half because the low bits of such a
        // generator repeat after short periods. From seed 1 the state becomes 1015568748, its
        // upper half is 15496, and 15496 % 26 is 0, so that answer starts with the TournamentName
        // marker.
        state = state * 1664525u + 1013904223u;
        answer += fragments[(state >> 16) % fragments.size()];
    }
    // Closes the list opened above, though a "]" among the fragments can end it sooner.
    return answer + "]}";
}

// Short answers make pieces of a few dozen bytes; long ones also pieces of over a kilobyte.
TEST(CutForecastRows, AgreesWithTextBetweenOnEachPiece) {
    // Both groups use 120000 fragments in all. Seeds 1 to 300 occur in both, and there the long
    // answer begins with the same 40 fragments as the short one.
    for (const auto& [answers, fragment_count] : {std::pair{3000, 40}, std::pair{300, 400}}) {
        for (std::uint32_t seed = 1; seed <= static_cast<std::uint32_t>(answers); ++seed) {
            const Text answer = stitched_answer(seed, fragment_count);
            SCOPED_TRACE(answer);
            // Stops at the first answer that differs; the trace above prints it whole, so it can
            // be copied into the table as a case.
            ASSERT_EQ(cut_forecast_rows(answer), cut_by_text_between(answer));
        }
    }
}

} // namespace
