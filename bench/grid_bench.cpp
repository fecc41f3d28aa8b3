// 100,000 forecast rows into forecast_grid of the viewer's window (offscreen), one
// grid_append_row and eight grid_set_cell per row, then the first paint; beside a QTableWidget
// with an item per cell and a table model of its own that inserts every row at once. The same
// GBK rows feed all three, each decoding them the same way.
#include "bench/answer_generator.h"
#include "bench/bench_server.h"
#include "bench/qt_bench.h"
#include "http/code_page_conversion.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_values.h"
#include "tests/support/ui/qt_environment.h"
#include "viewer/answer_cutting.h"
#include "viewer/ui/main_window.h"

#include <QApplication>
#include <QTableWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

using namespace platform;
using namespace platform::ui;
using namespace http;
using namespace viewer;
using namespace viewer::ui;

namespace {

constexpr int many_rows = 100'000;

// Converted and cut once, then shared by all three benchmarks. fill_grid and the peers index it up
// to `many_rows`, so the cutting must yield one row per generated match.
const std::vector<ForecastRow>& forecast_rows() {
    static const std::vector<ForecastRow> rows = [] {
        const std::string answer = forecast_answer(many_rows);
        return cut_forecast_rows(utf8_to_gbk(ByteSet(answer.begin(), answer.end())));
    }();
    return rows;
}

// Loads the window at the first call rather than at start-up, because widgets need the
// QApplication that main creates first.
QWidget& viewer_window() {
    static const bool loaded = [] {
        load_window(viewer::ui::main_window_form());
        return true;
    }();
    (void)loaded; // loaded once for the whole run
    return *window_widget(main_window);
}

void fill_grid() {
    const std::vector<ForecastRow>& forecasts = forecast_rows();
    for (int index = 0; index < many_rows; ++index) {
        const ForecastRow& forecast = forecasts[static_cast<std::size_t>(index)];
        // The append fills column 0 and returns the new row's index. The other columns use that
        // index, so the loop does not depend on how many rows the grid held before.
        const int row = grid_append_row(viewer::ui::forecast_grid, forecast[0]);
        for (int column = 1; column < forecast_column_count; ++column) {
            grid_set_cell(forecast_grid, row, column, cell_kind_text, forecast[column]);
        }
    }
}

// Sets the row count back to 1 and lets pending events run, so that the work left from one
// iteration is not timed in the next.
void empty_grid() {
    set_unit_property(viewer::ui::forecast_grid, UnitProperty::row_count, 1);
    settle_events();
}

void ours(benchmark::State& state) {
    // Must come before the lookup of the grid's widget, which belongs to this window.
    viewer_window();
    // Qt gives a scroll area's viewport this object name. The cells are painted on the viewport,
    // not on the grid widget itself.
    PaintCounter counter(
        unit_widget(viewer::ui::forecast_grid)->findChild<QWidget*>("qt_scrollarea_viewport"));
    for (auto _ : state) {
        state.PauseTiming();
        empty_grid();
        state.ResumeTiming();
        fill_grid();
        // The paint is inside the timed part, so work that a grid puts off until it draws still
        // counts. After SkipWithError the loop has to be left.
        if (!first_paint(counter)) {
            state.SkipWithError("nothing painted");
            break;
        }
    }
}

void table_widget(benchmark::State& state) {
    const std::vector<ForecastRow>& forecasts = forecast_rows();
    QTableWidget view(0, forecast_column_count);
    shape_view(view);
    PaintCounter counter(view.viewport());
    for (auto _ : state) {
        state.PauseTiming();
        // Removing the rows also deletes their items, outside the timed part.
        view.setRowCount(0);
        settle_events();
        state.ResumeTiming();
        // The rows must exist before setItem, which needs a valid position.
        view.setRowCount(many_rows);
        for (int row = 0; row < many_rows; ++row) {
            for (int column = 0; column < forecast_column_count; ++column) {
                // The table takes ownership of each item, so nothing here deletes it. The decoding
                // from GBK is timed, as it is for the bulk model.
                view.setItem(row, column,
                             new QTableWidgetItem(qstring_from_gbk(
                                 forecasts[static_cast<std::size_t>(row)][column])));
            }
        }
        if (!first_paint(counter)) {
            state.SkipWithError("nothing painted");
            break;
        }
    }
}

void bulk_model(benchmark::State& state) {
    // Declared before the view, so that it is destroyed after it; the view does not own its model.
    BulkModel model;
    QTableView view;
    view.setModel(&model);
    shape_view(view);
    PaintCounter counter(view.viewport());
    for (auto _ : state) {
        state.PauseTiming();
        model.clear();
        settle_events();
        state.ResumeTiming();
        const std::vector<ForecastRow>& forecasts = forecast_rows();
        // One insert covers all the rows, and the callback fills row `i` from the forecast with
        // the same index, all columns at once.
        model.insert(forecasts.size(), [&forecasts](BulkModel::Row& row, std::size_t i) {
            for (int column = 0; column < forecast_column_count; ++column) {
                row[column] = qstring_from_gbk(forecasts[i][column]);
            }
        });
        if (!first_paint(counter)) {
            state.SkipWithError("nothing painted");
            break;
        }
    }
}

// Wall-clock time is the measure, so waiting counts as well as the processor time of this thread.
BENCHMARK(ours)->Name("grid_fill.100000_rows/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(table_widget)
    ->Name("grid_fill.100000_rows/qtablewidget")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(bulk_model)
    ->Name("grid_fill.100000_rows/bulk_model")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// The order matters: the server must listen before its address goes into the environment, and both
// variables must be set before the QApplication and the window exist. Being static, the server
// outlives the application object. The benchmarks run last, and the first to need the window loads
// it.
int main(int argc, char** argv) {
    // The issue list that the window loads at its creation comes from a server of the run's own.
    static BenchServer issue_server(issue_answer(20));
    setenv("FORECAST_SERVICE_HOST", issue_server.host_port().c_str(), 1);
    // A platform already chosen in the environment wins, so the same run can be watched on a real
    // display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    const QtTestEnvironment environment;
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
