// The issue list: fetched at start-up into `schedule_grid`, one row per issue with its dates.
#include "viewer/issue_list.h"

#include "http/code_page_conversion.h"
#include "http/http_request.h"
#include "platform/ui/grid.h"
#include "viewer/answer_cutting.h"
#include "viewer/ui/handlers.h"
#include "viewer/ui/main_window.h"

#include <string_view>

namespace viewer::ui {

using platform::Text;

void on_window_created() {
    load_issue_list();
}

void load_issue_list() {
    Text response_headers;
    // The answer goes as soon as it is converted; each row goes into the grid as it is cut.
    const Text text = http::utf8_to_gbk(http::http_request({
        .url = viewer::issue_list_url(),
        .method = http::method_get,
        .response_headers = &response_headers,
    }));
    for (const std::string_view piece : viewer::issue_pieces(text)) {
        const auto [issue, dates] = viewer::issue_fields(piece);
        platform::ui::grid_append_row(schedule_grid, issue);
        const int appended =
            platform::ui::get_unit_property(schedule_grid, platform::ui::UnitProperty::row_count) -
            1;
        platform::ui::grid_set_cell(schedule_grid, appended, 1, platform::ui::cell_kind_text,
                                    dates);
    }
}

void on_schedule_grid_mouse_down(int, int, int) {}

} // namespace viewer::ui
