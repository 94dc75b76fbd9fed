// vantrel-demo: the real window on the simulated bench. The three instruments are plugged in
// once the event loop runs, after the window's creation has finished, as devices present at
// start arrive on the real bus; the bench window plugs, unplugs and sets the signals.
#include <QTimer>
#include <memory>

#include "app/demo/bench_window.h"
#include "app/viewer/record_viewer.h"
#include "app/window/broker_face.h"
#include "app/window/ostrel.h"
#include "app/window/vantrel_application.h"
#include "link/bounded_device_controller.h"
#include "sim/sim_bench.h"
#include "sim/sim_clock.h"

namespace {

// The main window stands at 100, 100; the bench goes to its right.
constexpr int kBenchX = 100 + 747 + 40;
constexpr int kBenchY = 100;

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv, kDemoDescription)) {
        return *answered;
    }
    VantrelApplication app(argc, argv);
    // The demo's windows belong to the demo's own desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vantrel.Vantrel.Demo"));
    const VantrelOptions options = CommandLineOptions(kDemoDescription);
    UseInterfaceLanguage(app, options);
    if (options.view) {
        return RunVantrel(app,
                          [&options] { return vantrel::viewer::ViewerWindow(options.viewFiles); });
    }
    // Declared before the windows, so that they go first; the clock outlives the device workers.
    vantrel::sim::SteadyClock clock;
    // Outlives the window, whose readings go to it.
    const std::unique_ptr<vantrel::mqtt::BrokerPublisher> broker =
        StartBrokerPublisher(options.broker);
    int code = 0;
    {
        vantrel::sim::SimBench bench(clock, 1);
        vantrel::sim::SetUpDemoSignals(bench);
        // An instrument that vanishes does so inside a transfer, on its device worker; its removal
        // is delivered by the event loop, as the real bus delivers it.
        bench.setPendingHook([&bench] {
            QMetaObject::invokeMethod(
                qApp, [&bench] { bench.runPending(); }, Qt::QueuedConnection);
        });
        // The program sees every instrument behind its bounded-wait worker, as on the real bus.
        vantrel::BoundedDeviceController devices(bench);

        std::unique_ptr<vantrel::demo::BenchWindow> benchWindow;
        code = RunVantrel(app, [&] {
            auto window = std::make_unique<TOstrel>(devices, nullptr, options.recordDirectory);
            window->keepFace(vantrel::qt::StartScpiServer(window->program(), options.scpi));
            if (broker) {
                PublishWindow(*window, *broker);
            }
            benchWindow = std::make_unique<vantrel::demo::BenchWindow>(bench);
            benchWindow->move(kBenchX, kBenchY);
            benchWindow->show();
            benchWindow->keepOnScreen();
            QTimer::singleShot(0, benchWindow.get(), [&bench, &benchWindow] {
                bench.plugAll();
                benchWindow->refresh();
            });
            return window;
        });
        benchWindow.reset();
    }
    // The bench is gone, so no transfer hangs any more: every worker ends at once.
    vantrel::JoinDeviceWorkers();
    return code;
}
