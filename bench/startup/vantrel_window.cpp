// vantrel-startup's window child: what the vantrel program does at start (the --help/--version
// check, the application, the command line, the HID service on hidapi and udev, the main window,
// its show), linked as vantrel is. Prints its start-up line (first_paint.h) when the window first
// paints, and quits.
#include "app/hid/hidapi_controller.h"
#include "app/window/ostrel.h"
#include "app/window/vantrel_application.h"
#include "bench/startup/first_paint.h"

int main(int argc, char** argv) {
    using namespace vantrel::startup;
    Phases phases;
    phases.main = MonotonicNs();
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv)) {
        return *answered;
    }
    VantrelApplication app(argc, argv);
    const VantrelOptions options = CommandLineOptions();
    phases.app = MonotonicNs();
    vantrel::hid::HidapiController hid;
    auto window = std::make_unique<TOstrel>(hid, nullptr, options.recordDirectory);
    hid.start();
    phases.window = MonotonicNs();
    FirstPaint probe(*window, phases);
    window->show();
    phases.shown = MonotonicNs();
    const int code = QApplication::exec();
    window.reset();
    return code;
}
