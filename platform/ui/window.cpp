#include "platform/ui/window.h"

#include "platform/runtime_error.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/qt_values.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace platform::ui {

namespace {

struct Control {
    int unit_id;
    QWidget* widget; // a child of the window
    GridView* grid;  // the same widget when the control is a grid, else nullptr
};

void forget_last_lookup();

/// A loaded window. Keys are handled here before the focused control sees them.
class FormWindow : public QWidget {
  public:
    explicit FormWindow(const WindowDescription& form)
        : outer_(form.outer_width, form.outer_height),
          sizable_((form.style & style_sizing_frame) != 0), esc_closes_(form.esc_closes) {
        setAttribute(Qt::WA_DeleteOnClose);
        installEventFilter(this);
        keep_outer_size();
        // Lookups keep pointers to controls, which must not move as the controls are added.
        controls_.reserve(form.controls.size());
    }
    ~FormWindow() override { forget_last_lookup(); }
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    /// Sizes the client area so that the outer size, frame included, is the form's. The frame
    /// is known only once the window manager has framed the window, hence again on each move.
    void keep_outer_size() {
        const QSize client = outer_ - (frameGeometry().size() - geometry().size());
        if (sizable_) {
            resize(client);
        } else if (minimumSize() != client || maximumSize() != client) {
            setFixedSize(client);
        }
    }

    void add_control(int unit_id, QWidget* widget) {
        controls_.push_back({unit_id, widget, qobject_cast<GridView*>(widget)});
        widget->installEventFilter(this);
        if (auto* button = qobject_cast<QPushButton*>(widget); button && button->isDefault()) {
            default_button_ = button;
        }
    }

    const Control* control(int unit_id) const {
        const auto found =
            std::find_if(controls_.begin(), controls_.end(),
                         [unit_id](const Control& c) { return c.unit_id == unit_id; });
        return found != controls_.end() ? &*found : nullptr;
    }

    /// Enables or disables a control. Qt hands the keyboard focus of a control that it disables
    /// to the next one and leaves it there; here the focus comes back when the control is
    /// enabled again, so that disabling a control for a while does not move the focus.
    void set_control_enabled(QWidget& control, bool enabled) {
        QWidget* focused = focusWidget();
        if (!enabled && focused != nullptr &&
            (focused == &control || control.isAncestorOf(focused))) {
            focus_while_disabled_ = {&control, focused};
        }
        control.setEnabled(enabled);
        if (enabled && focus_while_disabled_.control == &control) {
            if (focus_while_disabled_.focused != nullptr) {
                focus_while_disabled_.focused->setFocus(Qt::OtherFocusReason);
            }
            focus_while_disabled_ = {};
        }
    }

    /// The tab stops in their tab order.
    void set_tab_order(std::vector<QWidget*> order) {
        for (std::size_t i = 1; i < order.size(); ++i) {
            QWidget::setTabOrder(order[i - 1], order[i]);
        }
        tab_order_ = std::move(order);
    }

    /// Focuses the first tab stop that can take the focus.
    void focus_first() {
        const auto first = std::find_if(tab_order_.begin(), tab_order_.end(), can_take_focus);
        if (first != tab_order_.end()) {
            (*first)->setFocus(Qt::TabFocusReason);
        }
    }

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Move && !sizable_) {
            keep_outer_size();
        }
        return QWidget::event(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && handle_key(*static_cast<QKeyEvent*>(event))) {
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

  private:
    static bool can_take_focus(const QWidget* widget) {
        return widget->isVisible() && widget->isEnabled();
    }

    /// The window's own keys; true when the key goes no further.
    bool handle_key(const QKeyEvent& key) {
        const bool shift_tab = key.key() == Qt::Key_Backtab ||
                               (key.key() == Qt::Key_Tab && key.modifiers() & Qt::ShiftModifier);
        if (shift_tab) {
            focus_previous();
            return true;
        }
        switch (key.key()) {
        case Qt::Key_Escape:
            if (!esc_closes_) {
                return false;
            }
            close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (default_button_ != nullptr && can_take_focus(default_button_)) {
                default_button_->click();
            }
            return true;
        case Qt::Key_Tab: // handed to the focused control, which keeps the focus
        case Qt::Key_F1:  // there is no help
            return true;
        default:
            return false;
        }
    }

    void focus_previous() {
        const auto current = std::find(tab_order_.begin(), tab_order_.end(), focusWidget());
        if (current == tab_order_.end()) {
            focus_first();
            return;
        }
        const auto here = static_cast<std::size_t>(current - tab_order_.begin());
        for (std::size_t step = 1; step < tab_order_.size(); ++step) {
            QWidget* candidate = tab_order_[(here + tab_order_.size() - step) % tab_order_.size()];
            if (can_take_focus(candidate)) {
                candidate->setFocus(Qt::BacktabFocusReason);
                return;
            }
        }
    }

    QSize outer_;
    bool sizable_;
    bool esc_closes_;
    std::vector<Control> controls_;
    std::vector<QWidget*> tab_order_;
    QPushButton* default_button_ = nullptr;
    /// The control that was disabled while it held the keyboard focus, and the widget in it
    /// that held it.
    struct {
        QPointer<QWidget> control;
        QPointer<QWidget> focused;
    } focus_while_disabled_;
};

/// The loaded windows with their ids; a window leaves when it is destroyed. Few windows are loaded
/// at once, and a short list is searched faster than a map.
struct LoadedWindows {
    std::vector<std::pair<int, FormWindow*>> windows;
    /// The control that the last lookup found: the viewer names one grid before each of its
    /// writes while it fills it. Forgotten whenever a window comes or goes.
    ControlRef last_ref{};
    const Control* last_found = nullptr;
};

LoadedWindows& loaded_windows() {
    static LoadedWindows loaded;
    return loaded;
}

void forget_last_lookup() {
    loaded_windows().last_found = nullptr;
}

FormWindow* loaded_window(int window_id) {
    for (const auto& [id, window] : loaded_windows().windows) {
        if (id == window_id) {
            return window;
        }
    }
    return nullptr;
}

QWidget& existing_unit(ControlRef control) {
    QWidget* widget = unit_widget(control);
    if (widget == nullptr) {
        platform::runtime_error("no such control");
    }
    return *widget;
}

const Control* loaded_control(ControlRef control) {
    LoadedWindows& loaded = loaded_windows();
    if (loaded.last_found != nullptr && loaded.last_ref.window_id == control.window_id &&
        loaded.last_ref.unit_id == control.unit_id) {
        return loaded.last_found;
    }
    FormWindow* window = loaded_window(control.window_id);
    const Control* found = window != nullptr ? window->control(control.unit_id) : nullptr;
    loaded.last_ref = control;
    loaded.last_found = found;
    return found;
}

// The grid whose row count is asked for: found once, as the viewer asks for it before each write
// while it fills a grid.
GridView& grid_holding(ControlRef ref) {
    const Control* control = loaded_control(ref);
    if (control == nullptr) {
        platform::runtime_error("no such control");
    }
    if (control->grid == nullptr) {
        platform::runtime_error("the control has no row count");
    }
    return *control->grid;
}

bool handler_fits(const WindowDescription& form, const EventBinding& binding) {
    const bool plain = std::holds_alternative<PlainHandler>(binding.handler);
    const bool given = plain ? std::get<PlainHandler>(binding.handler) != nullptr
                             : std::get<MouseHandler>(binding.handler) != nullptr;
    if (!given) {
        return false;
    }
    if (binding.unit_id == window_unit) {
        return binding.event == EventKind::created && plain;
    }
    const auto control = std::find_if(
        form.controls.begin(), form.controls.end(),
        [&binding](const ControlDescription& c) { return c.unit_id == binding.unit_id; });
    if (control == form.controls.end()) {
        return false;
    }
    switch (binding.event) {
    case EventKind::left_button_down:
    case EventKind::double_click:
        return control->kind == ControlKind::grid && !plain;
    case EventKind::clicked:
        return control->kind == ControlKind::push_button && plain;
    case EventKind::created:
        break;
    }
    return false;
}

bool grid_fits(const GridSettings& grid) {
    return grid.columns >= 1 && grid.rows >= 1 && grid.fixed_rows == 1 && grid.fixed_columns == 0 &&
           grid.row_height > 0;
}

Qt::WindowFlags window_flags(const WindowDescription& form) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (!(form.style & style_caption)) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::WindowTitleHint;
    }
    if (form.style & style_system_menu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (form.style & style_minimise_box) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (form.style & style_maximise_box) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    if (!(form.style & style_sizing_frame)) {
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    }
    if (form.always_on_top) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    if (!form.taskbar_button) {
        flags |= Qt::Tool;
    }
    return flags;
}

QWidget* create_control(FormWindow& window, const ControlDescription& control) {
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::grid:
        widget = new GridView(control.grid, &window);
        break;
    case ControlKind::push_button: {
        auto* button = new QPushButton(qstring_from_gbk(control.caption), &window);
        button->setAutoDefault(false);
        button->setDefault(control.default_button);
        widget = button;
        break;
    }
    }
    widget->setObjectName(QString::fromUtf8(control.name));
    widget->setGeometry(control.left, control.top, control.width, control.height);
    widget->setFocusPolicy(control.tab_stop ? Qt::StrongFocus : Qt::ClickFocus);
    widget->setVisible(control.shown);
    return widget;
}

void bind_event(FormWindow& window, const EventBinding& binding) {
    const Control* control = window.control(binding.unit_id);
    QWidget* widget = control != nullptr ? control->widget : nullptr; // none for the window itself
    switch (binding.event) {
    case EventKind::created:
        break;
    case EventKind::left_button_down:
        qobject_cast<GridView*>(widget)->set_left_button_down_handler(
            std::get<MouseHandler>(binding.handler));
        break;
    case EventKind::double_click:
        qobject_cast<GridView*>(widget)->set_double_click_handler(
            std::get<MouseHandler>(binding.handler));
        break;
    case EventKind::clicked:
        QObject::connect(qobject_cast<QPushButton*>(widget), &QPushButton::clicked,
                         std::get<PlainHandler>(binding.handler));
        break;
    }
}

void show_runtime_error(std::string_view message) {
    QMessageBox::critical(
        nullptr, QApplication::applicationDisplayName(),
        QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
}

} // namespace

WindowPosition centred_position(int screen_width, int screen_height, int outer_width,
                                int outer_height) {
    return {(screen_width - outer_width) / 2, (screen_height - outer_height) / 2};
}

bool can_load_window(const WindowDescription& form) {
    if (form.window_id <= 0 || loaded_window(form.window_id) != nullptr || form.outer_width <= 0 ||
        form.outer_height <= 0) {
        return false;
    }
    std::set<int> units;
    for (const ControlDescription& control : form.controls) {
        if (control.unit_id == window_unit || !units.insert(control.unit_id).second ||
            (control.kind == ControlKind::grid && !grid_fits(control.grid))) {
            return false;
        }
    }
    return std::all_of(
        form.events.begin(), form.events.end(),
        [&form](const EventBinding& binding) { return handler_fits(form, binding); });
}

void load_window(const WindowDescription& form) {
    if (!can_load_window(form)) {
        platform::runtime_error("载入启动窗口失败");
    }
    // Owned by Qt: the window deletes itself when it is closed.
    auto* window = new FormWindow(form);
    loaded_windows().windows.emplace_back(form.window_id, window);
    forget_last_lookup();
    QObject::connect(window, &QObject::destroyed, [id = form.window_id] {
        std::erase_if(loaded_windows().windows,
                      [id](const auto& loaded) { return loaded.first == id; });
        forget_last_lookup();
    });
    window->setObjectName(QString::fromUtf8(form.name));
    window->setWindowFlags(window_flags(form));
    window->setWindowTitle(qstring_from_gbk(form.caption));
    if (form.icon != nullptr) {
        QImageReader reader(QString::fromUtf8(form.icon), "png");
        reader.setAutoDetectImageFormat(false);
        window->setWindowIcon(QIcon(QPixmap::fromImage(reader.read())));
    }
    window->setFont(qfont_for(form.font));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, qcolor_from(form.background));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    WindowPosition position{form.left, form.top};
    if (form.centred_on_screen) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        position =
            centred_position(screen.width(), screen.height(), form.outer_width, form.outer_height);
        position.left += screen.left();
        position.top += screen.top();
    }
    window->move(position.left, position.top);

    std::vector<std::pair<int, QWidget*>> tab_stops;
    for (const ControlDescription& control : form.controls) {
        QWidget* widget = create_control(*window, control);
        window->add_control(control.unit_id, widget);
        if (control.tab_stop) {
            tab_stops.emplace_back(control.tab_order, widget);
        }
    }
    std::stable_sort(tab_stops.begin(), tab_stops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> tab_order;
    for (const auto& stop : tab_stops) {
        tab_order.push_back(stop.second);
    }
    window->set_tab_order(std::move(tab_order));
    for (const EventBinding& binding : form.events) {
        bind_event(*window, binding);
    }

    for (const EventBinding& binding : form.events) {
        if (binding.event == EventKind::created) {
            std::get<PlainHandler>(binding.handler)();
        }
    }
    // The rows that the creation handler appended reach the grids' views now, not at the loop's
    // next turn, so that the window is first shown with them.
    for (const ControlDescription& control : form.controls) {
        if (GridView* grid = unit_grid({form.window_id, control.unit_id})) {
            QCoreApplication::sendPostedEvents(&grid->cells(), QEvent::MetaCall);
        }
    }
    window->show();
    window->keep_outer_size();
    window->focus_first();
    window->activateWindow();
}

int run_message_loop() {
    if (loaded_windows().windows.empty()) {
        return 0;
    }
    QEventLoop loop;
    for (const auto& [id, window] : loaded_windows().windows) {
        QObject::connect(window, &QObject::destroyed, &loop, [&loop] {
            if (loaded_windows().windows.empty()) {
                loop.quit();
            }
        });
    }
    loop.exec();
    return 0;
}

int get_unit_property(ControlRef control, UnitProperty property) {
    switch (property) {
    case UnitProperty::disabled: {
        QWidget& widget = existing_unit(control);
        return widget.isEnabledTo(widget.parentWidget()) ? 0 : 1;
    }
    case UnitProperty::row_count:
        return grid_holding(control).cells().grid_rows();
    }
    platform::runtime_error("unknown property");
}

void set_unit_property(ControlRef control, UnitProperty property, int value) {
    switch (property) {
    case UnitProperty::disabled: {
        // A missing control is the runtime error before its window is asked for.
        QWidget& widget = existing_unit(control);
        loaded_window(control.window_id)->set_control_enabled(widget, value == 0);
        return;
    }
    case UnitProperty::row_count:
        grid_holding(control).cells().set_grid_rows(value);
        return;
    }
    platform::runtime_error("unknown property");
}

void install_runtime_error_box() {
    platform::set_runtime_error_reporter(show_runtime_error);
}

QWidget* window_widget(int window_id) {
    return loaded_window(window_id);
}

QWidget* unit_widget(ControlRef control) {
    const Control* found = loaded_control(control);
    return found != nullptr ? found->widget : nullptr;
}

GridView* unit_grid(ControlRef control) {
    const Control* found = loaded_control(control);
    return found != nullptr ? found->grid : nullptr;
}

} // namespace platform::ui
