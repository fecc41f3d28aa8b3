// 100,000 forecast rows into forecast_grid of the viewer's window (offscreen), one
// grid_append_row and eight grid_set_cell per row, then the first paint; beside a QTableWidget
// with an item per cell and a table model of its own that inserts every row at once. The same
// GBK rows feed all three, each decoding them the same way. Apart from that, the first paint
// after 100,000 rows beside the first paint after 10.
#include "bench/answer_generator.h"
#include "bench/bench_server.h"
#include "http/code_page_conversion.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_values.h"
#include "tests/support/qt_environment.h"
#include "viewer/answer_cutting.h"
#include "viewer/ui/main_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;
using namespace platform::ui;
using namespace http;
using namespace viewer;
using namespace viewer::ui;

namespace {

constexpr int many_rows = 100'000;
constexpr int few_rows = 10;
constexpr int grid_width = 688;
constexpr int grid_height = 488;
constexpr int row_height = 24;
constexpr int paint_runs = 20;

const std::vector<ForecastRow>& forecast_rows() {
    static const std::vector<ForecastRow> rows = [] {
        const std::string answer = forecast_answer(many_rows);
        return cut_forecast_rows(utf8_to_gbk(ByteSet(answer.begin(), answer.end())));
    }();
    return rows;
}

// Counts the paints of a widget, so that a run that painted nothing is told apart.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Lets the view lay out and paint what changed, as the message loop does once the handler that
// filled the grid returns.
bool first_paint(const PaintCounter& counter) {
    constexpr int most_passes = 100;
    const int before = counter.paints;
    for (int pass = 0; pass < most_passes && counter.paints == before; ++pass) {
        QCoreApplication::processEvents();
    }
    return counter.paints > before;
}

QWidget& viewer_window() {
    static const bool loaded = [] {
        load_window(viewer::ui::main_window_form());
        return true;
    }();
    (void)loaded; // loaded once for the whole run
    return *window_widget(main_window);
}

void fill_grid(int rows) {
    const std::vector<ForecastRow>& forecasts = forecast_rows();
    for (int index = 0; index < rows; ++index) {
        const ForecastRow& forecast = forecasts[static_cast<std::size_t>(index)];
        const int row = grid_append_row(viewer::ui::forecast_grid, forecast[0]);
        for (int column = 1; column < forecast_column_count; ++column) {
            grid_set_cell(forecast_grid, row, column, cell_kind_text, forecast[column]);
        }
    }
}

// One turn of the message loop leaves part of the emptied grid's layout (the scroll bar going) for
// the next, which would then be timed with the fill's first paint and paint a frame that is not
// the fill's.
void empty_grid() {
    constexpr int settling_turns = 5;
    set_unit_property(viewer::ui::forecast_grid, UnitProperty::row_count, 1);
    for (int turn = 0; turn < settling_turns; ++turn) {
        QCoreApplication::processEvents();
    }
}

void ours(benchmark::State& state) {
    viewer_window();
    PaintCounter counter(
        unit_widget(viewer::ui::forecast_grid)->findChild<QWidget*>("qt_scrollarea_viewport"));
    for (auto _ : state) {
        state.PauseTiming();
        empty_grid();
        state.ResumeTiming();
        fill_grid(many_rows);
        if (!first_paint(counter)) {
            state.SkipWithError("nothing painted");
            break;
        }
    }
}

void first_paint_after(benchmark::State& state, int rows) {
    viewer_window();
    PaintCounter counter(
        unit_widget(viewer::ui::forecast_grid)->findChild<QWidget*>("qt_scrollarea_viewport"));
    for (auto _ : state) {
        state.PauseTiming();
        empty_grid();
        fill_grid(rows);
        state.ResumeTiming();
        if (!first_paint(counter)) {
            state.SkipWithError("nothing painted");
            break;
        }
    }
}

void first_paint_many(benchmark::State& state) {
    first_paint_after(state, many_rows);
}

void first_paint_few(benchmark::State& state) {
    first_paint_after(state, few_rows);
}

// The peers' views look like the grid: fixed rows of the same height, no row header.
void shape_view(QTableView& view) {
    view.resize(grid_width, grid_height);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(row_height);
    view.setWordWrap(false);
    view.show();
    QCoreApplication::processEvents();
}

void table_widget(benchmark::State& state) {
    const std::vector<ForecastRow>& forecasts = forecast_rows();
    QTableWidget view(0, forecast_column_count);
    shape_view(view);
    PaintCounter counter(view.viewport());
    for (auto _ : state) {
        state.PauseTiming();
        view.setRowCount(0);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view.setRowCount(many_rows);
        for (int row = 0; row < many_rows; ++row) {
            for (int column = 0; column < forecast_column_count; ++column) {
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

// A model of rows of decoded cells that takes all its rows in one insert.
class BulkModel : public QAbstractTableModel {
  public:
    using Row = std::array<QString, forecast_column_count>;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : forecast_column_count;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) {
            return {};
        }
        return rows_[static_cast<std::size_t>(index.row())][index.column()];
    }

    void clear() {
        beginResetModel();
        rows_.clear();
        endResetModel();
    }
    void insert(const std::vector<ForecastRow>& forecasts) {
        beginInsertRows({}, static_cast<int>(rows_.size()),
                        static_cast<int>(rows_.size() + forecasts.size()) - 1);
        rows_.reserve(rows_.size() + forecasts.size());
        for (const ForecastRow& forecast : forecasts) {
            Row& row = rows_.emplace_back();
            for (int column = 0; column < forecast_column_count; ++column) {
                row[column] = qstring_from_gbk(forecast[column]);
            }
        }
        endInsertRows();
    }

  private:
    std::vector<Row> rows_;
};

void bulk_model(benchmark::State& state) {
    BulkModel model;
    QTableView view;
    view.setModel(&model);
    shape_view(view);
    PaintCounter counter(view.viewport());
    for (auto _ : state) {
        state.PauseTiming();
        model.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        model.insert(forecast_rows());
        if (!first_paint(counter)) {
            state.SkipWithError("nothing painted");
            break;
        }
    }
}

BENCHMARK(ours)->Name("grid_fill.100000_rows/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(table_widget)
    ->Name("grid_fill.100000_rows/qtablewidget")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(bulk_model)
    ->Name("grid_fill.100000_rows/bulk_model")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The paused fills dwarf a paint, so these two run a fixed number of times.
BENCHMARK(first_paint_many)
    ->Name("grid_first_paint.100000_rows/ours")
    ->Iterations(paint_runs)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(first_paint_few)
    ->Name("grid_first_paint.100000_rows/10_rows")
    ->Iterations(paint_runs)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The issue list that the window loads at its creation comes from a server of the run's own.
    static BenchServer issue_server(issue_answer(20));
    setenv("FORECAST_SERVICE_HOST", issue_server.host_port().c_str(), 1);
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
