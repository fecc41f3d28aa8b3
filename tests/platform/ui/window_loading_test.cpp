/*
 * Checks which window descriptions can be loaded and how the program ends on errors it cannot
 * recover from. The refusal cases each damage a fresh copy of a good form and ask can_load_window,
 * so no window is built. The fatal cases are death tests: the statement runs in a child process,
 * which must exit with code 1 and write the expected text to stderr.
 */
#include "platform/runtime_error.h"
#include "tests/platform/ui/test_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

using namespace platform;
using namespace platform::ui;

namespace {

// Empty bodies are enough, since these tests only need a handler that is set, in contrast to the
// empty PlainHandler{} of the missing handler case.
void do_nothing() {}
void ignore_mouse(int, int, int) {}

/// The test form with an event of each kind that a form can bind.
WindowDescription form_with_events() {
    // The order matters: the refusal cases reach events[0] and events[1] by index.
    return test_window_form({
        {window_unit, EventKind::created, PlainHandler{do_nothing}},
        {left_grid.unit_id, EventKind::left_button_down, MouseHandler{ignore_mouse}},
        {hidden_button.unit_id, EventKind::clicked, PlainHandler{do_nothing}},
    });
}

TEST(WindowLoading, RefusesFormsItCannotBuild) {
    struct Case {
        const char* name;
        void (*spoil)(WindowDescription& form);
    };
    static const Case cases[] = {
        {"no window id", [](WindowDescription& form) { form.window_id = 0; }},
        {"no outer size", [](WindowDescription& form) { form.outer_width = 0; }},
        {"two controls of one unit id",
         [](WindowDescription& form) { form.controls[2].unit_id = form.controls[0].unit_id; }},
        {"a control under the window's unit id",
         [](WindowDescription& form) { form.controls[0].unit_id = window_unit; }},
        {"a grid without columns",
         [](WindowDescription& form) { form.controls[1].grid.columns = 0; }},
        {"an event of a unit that does not exist",
         [](WindowDescription& form) { form.events[1].unit_id = 99; }},
        {"a mouse event on a push button",
         [](WindowDescription& form) {
             // The handler has the right type for a mouse event, so the kind of control is the
             // only thing wrong.
             form.events.push_back(
                 {hidden_button.unit_id, EventKind::double_click, MouseHandler{ignore_mouse}});
         }},
        {"a click on a grid",
         [](WindowDescription& form) {
             form.events.push_back(
                 {left_grid.unit_id, EventKind::clicked, PlainHandler{do_nothing}});
         }},
        {"a missing handler",
         [](WindowDescription& form) { form.events[0].handler = PlainHandler{}; }},
    };
    // If the undamaged form were refused, every case below would pass without testing its own
    // fault.
    ASSERT_TRUE(can_load_window(form_with_events()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that one fault does not carry over into the next.
        WindowDescription form = form_with_events();
        c.spoil(form);
        EXPECT_FALSE(can_load_window(form));
    }
}

using WindowLoaded = TestWindowTest;

TEST_F(WindowLoaded, IsNotLoadedTwice) {
    load();
    // The form is one that loads on its own, so the refusal comes from the window already being
    // there.
    EXPECT_FALSE(can_load_window(test_window_form()));
}

TEST(WindowLoadingDeathTest, AFormThatCannotBeLoadedEndsTheProgramWithItsMessage) {
    WindowDescription form = test_window_form();
    // A negative size is refused like the zero width above, but here load_window itself has to end
    // the process.
    form.outer_height = -1;
    EXPECT_EXIT(load_window(form), testing::ExitedWithCode(1), "载入启动窗口失败");
}

TEST(RuntimeErrorBoxDeathTest, ShowsTheMessageInAMessageBoxThenEndsTheProgram) {
    const auto show_and_accept = [] {
        install_runtime_error_box();
        // Queued before the error is raised, because the box blocks in its own event loop and the
        // timer can only fire there. Without the accept the child would wait for a user.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                // The death test sees only the child's stderr, so the text of the box is copied
                // there.
                std::fprintf(stderr, "box says: %s\n", box->text().toUtf8().constData());
                box->accept();
            }
        });
        runtime_error("array index out of range");
    };
    EXPECT_EXIT(show_and_accept(), testing::ExitedWithCode(1),
                "box says: array index out of range");
}

TEST(UnitPropertiesDeathTest, AControlThatIsMissingOrHoldsNoSuchPropertyIsARuntimeError) {
    // Runs in the child process, so each misuse starts with a newly loaded window and the parent
    // never holds one.
    const auto on_loaded_window = [](void (*misuse)()) {
        load_window(test_window_form());
        misuse();
    };
    EXPECT_EXIT(on_loaded_window([] {
                    // No control of the form has unit id 99. The two checks below use a control
                    // that exists but is not a grid.
                    get_unit_property({test_window, 99}, UnitProperty::disabled);
                }),
                testing::ExitedWithCode(1), "no such control");
    EXPECT_EXIT(on_loaded_window([] { get_unit_property(hidden_button, UnitProperty::row_count); }),
                testing::ExitedWithCode(1), "no row count");
    EXPECT_EXIT(on_loaded_window([] { grid_focus_row(hidden_button); }), testing::ExitedWithCode(1),
                "not a grid");
}

} // namespace
