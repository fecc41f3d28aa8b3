// Starts up and writes one byte to its standard output as soon as its window is exposed and
// painted, then quits: "viewer" runs the viewer's own start-up (its window loads the issue list
// first), "minimal" a Qt Widgets program that makes the same request with bare libcurl and shows
// one label with the window's caption, so that it loads the fonts of the caption's Chinese text
// as the viewer must. startup_bench times the two from exec to that byte.
#include "platform/ui/window.h"
#include "tests/support/ui/qt_environment.h"
#include "viewer/issue_list.h"
#include "viewer/startup.h"
#include "viewer/ui/main_window.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstring>
#include <curl/curl.h>
#include <string>
#include <unistd.h>

using namespace platform;
using namespace platform::ui;
using namespace viewer;
using namespace viewer::ui;

namespace {

// Tells the bench once the window is on the screen with its first frame drawn, then closes it.
class ExposeWatch : public QObject {
  public:
    explicit ExposeWatch(QWidget& widget) : widget_(widget) {
        QWindow* window = widget.windowHandle();
        if (window->isExposed()) {
            shown();
        } else {
            window->installEventFilter(this);
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            shown();
        }
        return false;
    }

  private:
    // The window paints its first frame while it handles the expose event, so the byte goes
    // out at the loop's next turn, once the text has been drawn.
    void shown() {
        QTimer::singleShot(0, &widget_, [this] {
            (void)write(STDOUT_FILENO, "x", 1); // a bench that went away no longer waits for it
            widget_.close();
        });
    }

    QWidget& widget_;
};

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

int minimal(QApplication& application) {
    std::string answer;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, issue_list_url().c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &keep_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    QLabel label(QString::fromUtf8("MarlowenV1.2 -- 只供参考，请谨慎使用，后果自负！"));
    label.resize(860, 516);
    label.show();
    ExposeWatch watch(label);
    return application.exec();
}

int run_viewer() {
    install_runtime_error_box();
    startup_routine();
    load_window(viewer::ui::main_window_form());
    ExposeWatch watch(*window_widget(main_window));
    return run_message_loop();
}

} // namespace

int main(int argc, char** argv) {
    const QtTestEnvironment environment;
    QApplication application(argc, argv);
    return argc > 1 && std::strcmp(argv[1], "minimal") == 0 ? minimal(application) : run_viewer();
}
