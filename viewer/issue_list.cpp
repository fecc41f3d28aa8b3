#include "viewer/issue_list.h"

#include "http/code_page_conversion.h"
#include "http/http_request.h"
#include "platform/ui/grid.h"
#include "viewer/answer_cutting.h"
#include "viewer/handlers.h"
#include "viewer/main_window.h"
#include "viewer/settings.h"

Text issue_list_url() {
    return "http://" + settings().forecast_service_host + "/test/api/Data/GetDcIssueAndDate";
}

void on_window_created() {
    load_issue_list();
}

void load_issue_list() {
    Text response_headers;
    const ByteSet answer = http_request({
        .url = issue_list_url(),
        .method = 0,
        .response_headers = &response_headers,
    });
    const Text text = utf8_to_gbk(answer);
    for (const IssueRow& row : cut_issue_rows(text)) {
        grid_append_row(schedule_grid, row.issue);
        const int appended = get_unit_property(schedule_grid, UnitProperty::row_count) - 1;
        grid_set_cell(schedule_grid, appended, 1, cell_kind_text, row.dates);
    }
}
