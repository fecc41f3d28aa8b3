/*
 * Answers a double click on an issue by refilling the forecast grid. The handler resets that grid
 * to its header, then posts the issue's key, cuts the converted answer into pieces and appends and
 * colours one row for each. The grids themselves carry the state: the key is read from the
 * schedule grid, and writes go to whatever row is last in the forecast grid. The reset therefore
 * has to come before the load, or new rows would follow the old ones.
 */
#include "viewer/ui/match_forecast.h"

#include "http/code_page_conversion.h"
#include "http/http_request.h"
#include "platform/bytes.h"
#include "platform/codepage.h"
#include "platform/text.h"
#include "platform/ui/grid.h"
#include "viewer/answer_cutting.h"
#include "viewer/browser_header_block.h"
#include "viewer/match_forecast.h"
#include "viewer/outcome_column.h"
#include "viewer/ui/handlers.h"
#include "viewer/ui/main_window.h"

#include <array>
#include <optional>
#include <string_view>

namespace viewer::ui {

using platform::ByteSet;
using platform::Text;

namespace {

// Red sits in the low byte of a colour, so 255 is full red without green or blue.
constexpr platform::ui::Colour red = 255;
// Counted in bytes of GBK text, where a double-byte character takes two: four of them reach the
// limit, three do not.
constexpr int red_star_level_length = 8;

// Title i heads field i of a forecast row, so the order here must follow that of the fields. The
// conversion to GBK runs once, on the first call.
const std::array<Text, viewer::forecast_column_count>& forecast_titles() {
    static const std::array<Text, viewer::forecast_column_count> titles = {
        platform::gbk_from_utf8("赛事"),      platform::gbk_from_utf8("时间"),
        platform::gbk_from_utf8("主队"),      platform::gbk_from_utf8("比分"),
        platform::gbk_from_utf8("客队"),      platform::gbk_from_utf8("星级"),
        platform::gbk_from_utf8("胜概率(%)"), platform::gbk_from_utf8("平概率(%)"),
        platform::gbk_from_utf8("负概率(%)"),
    };
    return titles;
}

// The row just appended, read from the grid before each write.
int last_forecast_row() {
    // The count includes the header: with the header and three forecasts it is 4, and the last row
    // is 3.
    return platform::ui::get_unit_property(forecast_grid, platform::ui::UnitProperty::row_count) -
           1;
}

// The colour call takes a range of cells; the same corner given twice narrows it to one.
void colour_cell(int row, int column) {
    platform::ui::grid_set_text_color(forecast_grid, row, column, row, column, red);
}

// Appending already fills column 0, so the loop starts at column 1.
void append_forecast_row(const viewer::ForecastFields& row) {
    platform::ui::grid_append_row(forecast_grid, row[0]);
    for (int column = 1; column < viewer::forecast_column_count; ++column) {
        platform::ui::grid_set_cell(forecast_grid, last_forecast_row(), column,
                                    platform::ui::cell_kind_text, row[column]);
    }
    // The star level is judged as the grid holds it.
    const int star_row = last_forecast_row();
    if (platform::text_byte_length(platform::ui::grid_get_cell(
            forecast_grid, star_row, viewer::star_level_column)) >= red_star_level_length) {
        colour_cell(star_row, viewer::star_level_column);
    }
    // Without an outcome for the score, the row keeps its normal colour.
    if (const std::optional<int> outcome = viewer::outcome_column(row[viewer::score_column])) {
        colour_cell(last_forecast_row(), *outcome);
    }
}

} // namespace

// The position is not used: the press before the double click has already moved the focus row, and
// that row names the issue.
void on_schedule_grid_double_click(int, int, int) {
    // The schedule grid stays disabled until the load has returned, so its focus row is not moved
    // by the user meanwhile.
    platform::ui::set_unit_property(schedule_grid, platform::ui::UnitProperty::disabled, 1);
    // -1 means that no row has the focus; the forecasts on show then stay.
    if (platform::ui::grid_focus_row(schedule_grid) != -1) {
        reset_forecast_grid();
        load_match_forecast(platform::ui::grid_focus_row(schedule_grid));
    }
    platform::ui::set_unit_property(schedule_grid, platform::ui::UnitProperty::disabled, 0);
}

void reset_forecast_grid() {
    // Cutting the count to 1 drops the old forecasts and leaves the header row, so the next append
    // lands at row 1. The titles are written after the clear so that they survive it.
    platform::ui::set_unit_property(forecast_grid, platform::ui::UnitProperty::row_count, 1);
    platform::ui::grid_clear(forecast_grid);
    for (int column = 0; column < viewer::forecast_column_count; ++column) {
        platform::ui::grid_set_cell(forecast_grid, 0, column, platform::ui::cell_kind_text,
                                    forecast_titles()[column]);
    }
    // The other five columns keep the form's width of 60 unless the user has dragged them: 300 and
    // these 330 make 630, within the grid's 688.
    platform::ui::grid_set_column_width(forecast_grid, 1, 100);
    platform::ui::grid_set_column_width(forecast_grid, 3, 30);
    platform::ui::grid_set_column_width(forecast_grid, 2, 100);
    platform::ui::grid_set_column_width(forecast_grid, 4, 100);
    platform::ui::grid_set_alignment(forecast_grid, 0, 0, 0, viewer::forecast_column_count - 1,
                                     platform::ui::CellAlignment::centre);
}

void load_match_forecast(int row) {
    const Text key = platform::ui::grid_get_cell(schedule_grid, row, 0);
    // The body is built first because the header block needs its length: a key of 5 bytes gives 9
    // + 5 = 14.
    ByteSet body = platform::to_bytes("HashCode=" + key);
    Text received_cookies;
    Text response_headers;
    // Converted as it arrived: a compressed answer holds no list and so gives no rows. The answer
    // goes as soon as it is converted, so that it and the rows are never held at once.
    const Text text = http::utf8_to_gbk(http::http_request({
        .url = viewer::match_forecast_url(),
        .method = http::method_post,
        .received_cookies = &received_cookies,
        .extra_headers = viewer::browser_header_block(platform::bytes_length(body)),
        .response_headers = &response_headers,
        .no_redirect = true,
        .body_bytes = &body,
    }));
    // Each row goes into the grid as it is cut, its fields views into the text.
    for (const std::string_view piece : viewer::forecast_pieces(text)) {
        append_forecast_row(viewer::forecast_fields(piece));
    }
}

} // namespace viewer::ui
