// The environment of a test or benchmark program that runs Qt offscreen.
//
// A private runtime folder, and none of the offscreen plugin's notes on what it cannot do.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <string>

/// Made before the QApplication. Without an XDG_RUNTIME_DIR, Qt warns and falls back to a shared
/// folder; this gives the process one of its own (mode 0700, as Qt asks) and removes it at the
/// end. A fixed-size window sets its size hints again once its frame is known, and the offscreen
/// plugin, which has no window manager to hand them to, says so each time: that one note is
/// dropped, every other message goes through.
class QtTestEnvironment {
  public:
    QtTestEnvironment() {
        if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
            std::string folder = (std::filesystem::temp_directory_path() / "qt-runtime-XXXXXX");
            if (mkdtemp(folder.data()) != nullptr) {
                runtime_folder_ = folder;
                setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
            }
        }
        previous_handler_ = qInstallMessageHandler(handle_message);
    }
    ~QtTestEnvironment() {
        qInstallMessageHandler(previous_handler_);
        if (!runtime_folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(runtime_folder_, ignored);
        }
    }
    QtTestEnvironment(const QtTestEnvironment&) = delete;
    QtTestEnvironment& operator=(const QtTestEnvironment&) = delete;

  private:
    static void handle_message(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
        if (message == QLatin1String("This plugin does not support propagateSizeHints()")) {
            return;
        }
        previous_handler_(type, context, message);
    }

    static inline QtMessageHandler previous_handler_ = nullptr;
    std::filesystem::path runtime_folder_;
};
