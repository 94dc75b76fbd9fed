// vantrel: the window on the real HID bus.
#include <QPointer>

#include "app/hid/hidapi_controller.h"
#include "app/viewer/record_viewer.h"
#include "app/window/broker_face.h"
#include "app/window/ostrel.h"
#include "app/window/vantrel_application.h"
#include "link/bounded_hid_device.h"

int main(int argc, char** argv) {
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv)) {
        return *answered;
    }
    VantrelApplication app(argc, argv);
    const VantrelOptions options = CommandLineOptions();
    UseInterfaceLanguage(app, options);
    if (options.view) {
        return RunVantrel(app,
                          [&options] { return vantrel::viewer::ViewerWindow(options.viewFiles); });
    }
    // Declared before the window so that it outlives it: the window's readings go to it.
    const std::unique_ptr<vantrel::mqtt::BrokerPublisher> broker =
        StartBrokerPublisher(options.broker);
    int code = 0;
    {
        // Declared before the window so that it outlives it.
        vantrel::hid::HidapiController hid;
        code = RunVantrel(app, [&hid, &options, &broker] {
            auto window = std::make_unique<TOstrel>(hid, nullptr, options.recordDirectory);
            window->keepFace(vantrel::qt::StartScpiServer(window->program(), options.scpi));
            if (broker) {
                PublishWindow(*window, *broker);
            }
            hid.setAccessRefusedHandler(
                [w = QPointer<TOstrel>(window.get())](const std::string& devnode, int error) {
                    if (w) {
                        w->showAccessRefused(devnode, error);
                    }
                });
            // The handlers are bound now; the devices already present arrive once the loop runs.
            hid.start();
            return window;
        });
    }
    // The window has closed the record files; a transfer still stuck in the kernel ends within
    // its time-out, and only then does the process end.
    vantrel::JoinDeviceWorkers();
    return code;
}
