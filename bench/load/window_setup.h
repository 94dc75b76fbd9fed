// What the window runs of vantrel-load share: the bench as it is set up, the instruments behind
// their bounded-wait workers as the demo has them, a fresh directory for the record files, and
// the window's widgets found by name.
#pragma once

#include <unistd.h>
#include <cstdlib>

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/core/broker_core.h"
#include "app/window/ostrel.h"
#include "app/window/qt_controls.h"
#include "bench/load/load_signals.h"
#include "program/program.h"
#include "sim/sim_bench.h"

namespace vantrel::load {

// The load run's signals on the logger's inputs; the meter counts the generator's output with a
// little jitter.
inline void SetUpBench(sim::SimBench& bench) {
    bench.logger().setInput(1, LoadSignal(1));
    bench.logger().setInput(2, LoadSignal(2));
    bench.connectMeterToGeneratorOutput1();
    bench.freqMeter().setCountJitter(1);
    // A vanish happens on the instrument's worker; its removal is delivered by the event loop.
    bench.setPendingHook([&bench] {
        QMetaObject::invokeMethod(
            qApp, [&bench] { bench.runPending(); }, Qt::QueuedConnection);
    });
}

// A fresh directory for the record files, made the current one (the program records there).
class RecordDirectory {
  public:
    RecordDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-load-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr && ::chdir(pattern.c_str()) == 0) {
            m_path = pattern;
        }
    }
    // Removes the directory and its files unless they are to be kept.
    ~RecordDirectory() {
        if (!ok() || m_keep) {
            return;
        }
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    RecordDirectory(const RecordDirectory&) = delete;
    RecordDirectory& operator=(const RecordDirectory&) = delete;

    bool ok() const { return !m_path.empty(); }
    const std::filesystem::path& path() const { return m_path; }
    void keep() { m_keep = true; }

  private:
    std::filesystem::path m_path;
    bool m_keep = false;
};

template <class W>
W* Widget(TOstrel& window, const char* name) {
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr) {
        std::fprintf(stderr, "vantrel-load: the window has no control %s\n", name);
    }
    return w;
}

// Through the window's own controls, as a user would: both polling periods set to `periodMs`,
// then both recordings started. False (the missing control named) when a control is not there.
inline bool PollAndRecordBoth(TOstrel& window, int periodMs) {
    auto* loggerPeriod = Widget<QSpinBox>(window, "Logger_Period_JvSpinEdit");
    auto* meterPeriod = Widget<QSpinBox>(window, "Freq_Period_JvSpinEdit");
    auto* loggerStartStop = Widget<QPushButton>(window, "QXLogger_StartStop");
    auto* meterStartStop = Widget<QPushButton>(window, "QXFrequencyMeter_StartStop");
    if (!loggerPeriod || !meterPeriod || !loggerStartStop || !meterStartStop) {
        return false;
    }
    loggerPeriod->setValue(periodMs);
    meterPeriod->setValue(periodMs);
    loggerStartStop->click();
    meterStartStop->click();
    return true;
}

// The publisher of a window run for the broker at `url`, its readings and instruments told by
// the window's program: null without a URL; false (the reason printed) when it cannot start.
inline bool PublishTo(const std::string& url, TOstrel& window,
                      std::unique_ptr<mqtt::BrokerPublisher>& publisher) {
    if (url.empty()) {
        return true;
    }
    std::string error;
    mqtt::PublisherArguments arguments;
    arguments.url = url;
    const std::optional<mqtt::PublisherOptions> options =
        mqtt::PublisherOptionsOf(arguments, error);
    if (options) {
        publisher = qt::StartPublisher(*options, error);
    }
    if (!publisher) {
        std::fprintf(stderr, "vantrel-load: %s\n", error.c_str());
        return false;
    }
    window.program().setObservers(publisher.get(), publisher.get());
    return true;
}

inline qt::QtTimer* QtTimer(Timer* timer) {
    return dynamic_cast<qt::QtTimer*>(timer);
}

}  // namespace vantrel::load
