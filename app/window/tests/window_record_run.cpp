// Not a test by itself: the window on the simulated bench, polling and recording both
// instruments, for the tests that run the program as a process (the broker tests).
//
//   vantrel_window_record_run SECONDS PERIOD_MS [--record-dir DIR] [--mqtt URL ...]
//
// Sets both polling periods to PERIOD_MS and starts both recordings through the window's own
// controls, plugs the instruments in, runs SECONDS of real time and closes the window (which
// closes the record files). The program's options are the window's (vantrel --help). Ends with
// a line "publisher: <state>" on standard error when publishing.
#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/window/broker_face.h"
#include "app/window/ostrel.h"
#include "app/window/vantrel_application.h"
#include "link/bounded_device_controller.h"
#include "program/program.h"
#include "sim/sim_bench.h"
#include "sim/sim_clock.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS PERIOD_MS [vantrel options]\n", argv[0]);
        return 2;
    }
    const int seconds = std::atoi(argv[1]);
    const int period = std::atoi(argv[2]);
    VantrelApplication app(argc, argv);
    const VantrelOptions options = CommandLineOptions();
    vantrel::sim::SteadyClock clock;
    const std::unique_ptr<vantrel::mqtt::BrokerPublisher> broker =
        StartBrokerPublisher(options.broker);
    int code = 0;
    {
        vantrel::sim::SimBench bench(clock, 1);
        bench.logger().setInput(1, vantrel::sim::Waveform::sine(3.0, 2.0, 0.5, 0.01));
        bench.logger().setInput(2, vantrel::sim::Waveform::square(2.0, 1.0, 0.2, 0.01));
        bench.connectMeterToGeneratorOutput1();
        bench.freqMeter().setCountJitter(1);
        bench.setPendingHook([&bench] {
            QMetaObject::invokeMethod(
                qApp, [&bench] { bench.runPending(); }, Qt::QueuedConnection);
        });
        vantrel::BoundedDeviceController devices(bench);
        {
            TOstrel window(devices, nullptr, options.recordDirectory);
            if (broker) {
                PublishWindow(window, *broker);
            }
            window.show();
            auto* loggerPeriod = window.findChild<QSpinBox*>("Logger_Period_JvSpinEdit");
            auto* meterPeriod = window.findChild<QSpinBox*>("Freq_Period_JvSpinEdit");
            auto* loggerStart = window.findChild<QPushButton*>("QXLogger_StartStop");
            auto* meterStart = window.findChild<QPushButton*>("QXFrequencyMeter_StartStop");
            if (!loggerPeriod || !meterPeriod || !loggerStart || !meterStart) {
                std::fprintf(stderr, "the window lacks its period or recording controls\n");
                return 2;
            }
            loggerPeriod->setValue(period);
            meterPeriod->setValue(period);
            loggerStart->click();
            meterStart->click();
            if (!window.program().loggerSession().isOpen() ||
                !window.program().freqMeterSession().isOpen()) {
                std::fprintf(stderr, "the recordings did not start\n");
                code = 1;
            }
            QTimer::singleShot(0, [&bench] { bench.plugAll(); });
            QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
            app.exec();
        }
    }
    vantrel::JoinDeviceWorkers();
    if (broker) {
        broker->stop();
        std::fprintf(stderr, "publisher: %s\n", broker->stateText().c_str());
    }
    return code;
}
