// A frequency meter on a fake window, its events bound as the program binds them, and a
// scripted meter: it answers get-feature requests with the measurement set by measure(), and
// answers commands 5 and 6 from a four-byte coefficient memory at addresses 16..19.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "controls/fake_controls.h"
#include "freqmeter/freq_meter.h"
#include "link/fake_hid_device.h"
#include "link/link.h"
#include "recording/record_session.h"
#include "testsupport/meter_answer.h"

namespace vantrel {

// A measurement answer with a correct checksum.
inline CommandFrame Measurement(std::int32_t raw, bool stateBit = false) {
    return testing::MeterAnswer(raw, stateBit, 0x33);
}

class ScriptedMeter : public FakeHidDevice {
  public:
    ScriptedMeter() : FakeHidDevice("maker", "QXFrequencyMeter") {}

    // From now on every read returns this measurement.
    void measure(std::int32_t raw, bool stateBit = false) {
        answers.clear();
        lastAnswer = Measurement(raw, stateBit);
    }

    bool sendFeatureReport(const HidFeatureReport& report) override {
        const bool ok = FakeHidDevice::sendFeatureReport(report);
        const auto index = static_cast<int>(sent.size()) - 1;
        if (!ok || index == failSend) {
            return false;
        }
        CommandFrame f{};
        std::copy(report.begin() + 1, report.end(), f.begin());
        const int address = f[2] | (f[3] << 8);
        const bool inMemory = address >= 16 && address <= 19;
        if (f[0] == 6 && inMemory) {
            memory[static_cast<std::size_t>(address - 16)] = f[4];
        }
        if (f[0] == 5 || f[0] == 6) {
            f[4] = inMemory ? memory[static_cast<std::size_t>(address - 16)] : 0xFF;
            f[5] = answerTail[0];
            f[6] = answerTail[1];
            SetFrameChecksum(f);
            answers.clear();
            answers.push_back(f);
        }
        return true;
    }

    std::array<std::uint8_t, 4> memory{0x00, 0x00, 0x80, 0x3F};  // 1.0
    std::array<std::uint8_t, 2> answerTail{0, 0};  // bytes 5 and 6 of the coefficient answers
    int failSend = -1;                             // the index of a send that fails
};

class MeterFixture {
  public:
    explicit MeterFixture(char separator = ',')
        : window(separator),
          session('f', window.QXFrequencyMeter_FileName, window.QXFrequencyMeter_StartStop,
                  window.clock),
          meter(link, MeterControls::of(window.controls(), window.services()), session) {
        window.QXFrequencyMeter_Timer.onTimer([this] { meter.QXFrequencyMeter_TimerTimer(); });
        window.Freq_Period_JvSpinEdit.onChange([this] { meter.Freq_Period_JvSpinEditChange(); });
        window.AnalisatorChart.onDblClick([this] { meter.AnalisatorChartDblClick(); });
        window.QXFrequencyMeter_CalibrateButton.onClick(
            [this] { meter.QXFrequencyMeter_CalibrateButtonClick(); });
        window.QXFrequencyMeter_CalibrateEdit.onChange(
            [this] { meter.QXFrequencyMeter_CalibrateEditChange(); });
        window.QXFrequencyMeter_PromEdit.onChange(
            [this] { meter.QXFrequencyMeter_PromEditChange(); });
    }

    // Attaches the meter as discovery does: coefficient first, then the timer.
    void attach() {
        link.attach(InstrumentKind::FreqMeter, device);
        meter.FreqMeter_ReadCoefficient();
        window.QXFrequencyMeter_Timer.setEnabled(true);
    }
    void tick() { window.QXFrequencyMeter_Timer.fire(); }
    // One tick on a measurement answer.
    void tickWith(std::int32_t raw, bool stateBit = false) {
        device->measure(raw, stateBit);
        tick();
    }
    std::vector<CommandFrame> sent() const { return device->sentFrames(); }
    FakeSeries& strip() { return window.AnalisatorChart.series(0); }

    FakeWindow window;
    Link link;
    RecordSession session;
    FreqMeter meter;
    std::shared_ptr<ScriptedMeter> device = std::make_shared<ScriptedMeter>();
};

}  // namespace vantrel
