// Loads the viewer's window for a test, with no request at creation, and closes it afterwards.
#pragma once

#include "tests/support/ui/window_fixture.h"
#include "viewer/ui/main_window.h"

inline void load_nothing() {}

/// The viewer's form with a creation handler that loads nothing, so that tests of the window
/// itself make no request.
inline platform::ui::WindowDescription offline_main_window_form() {
    platform::ui::WindowDescription form = viewer::ui::main_window_form();
    for (platform::ui::EventBinding& binding : form.events) {
        if (binding.event == platform::ui::EventKind::created) {
            binding.handler = platform::ui::PlainHandler{load_nothing};
        }
    }
    return form;
}

/// The offline form with the handler of one event replaced.
inline platform::ui::WindowDescription
main_window_form_with(platform::ui::EventBinding replacement) {
    platform::ui::WindowDescription form = offline_main_window_form();
    for (platform::ui::EventBinding& binding : form.events) {
        if (binding.unit_id == replacement.unit_id && binding.event == replacement.event) {
            binding = replacement;
        }
    }
    return form;
}

inline void close_main_window() {
    close_window(viewer::ui::main_window);
}

class MainWindowTest : public WindowTest {
  protected:
    MainWindowTest() : WindowTest(viewer::ui::main_window) {}

    void load(const platform::ui::WindowDescription& form = offline_main_window_form()) {
        WindowTest::load(form);
    }
};
