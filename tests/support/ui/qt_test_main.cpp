// The main of the test executables that drive real widgets: GoogleTest inside a QApplication.
#include "tests/support/ui/qt_environment.h"

#include <QApplication>
#include <gtest/gtest.h>

// A death test's child ends through std::exit with its QApplication still on the stack, so the
// font caches that fontconfig keeps for Qt are never freed; LeakSanitizer would report them.
// Only fontconfig is excused: every other leak, and every ASan or UBSan error, still fails.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so";
}

int main(int argc, char** argv) {
    // Test discovery runs the executable without the tests' environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QtTestEnvironment environment;
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    // A forked child would inherit Qt's threads; a fresh process is safe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
