// Fuzzes the meter's measuring tick with arbitrary 8-byte answers.
//
// Input: byte 0 flags (bit 0: take the coefficient's bits as they are instead of reading them
// through the coefficient exchange; bit 1: click "Calibr." after the ticks), bytes 1..4 the
// coefficient memory at addresses 16..19, byte 5 the length (0..15) of the intermediate-frequency
// text that follows, then 8 bytes per tick, each the meter's answer to that tick's read.
//
// Checked after every tick: the measured-frequency edit holds a whole number and the strip holds
// fewer than 100 points.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "controls/fake_controls.h"
#include "freqmeter/freq_meter.h"
#include "link/fake_hid_device.h"
#include "link/link.h"
#include "numbers/parse_int.h"
#include "recording/record_session.h"

namespace {

using namespace vantrel;

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    std::array<std::uint8_t, 4> coefficient{};
    std::memcpy(coefficient.data(), data + 1, 4);
    const std::size_t textLength = std::min<std::size_t>(data[5] & 0x0F, size - 6);
    const std::string text(reinterpret_cast<const char*>(data + 6), textLength);
    const std::uint8_t* answers = data + 6 + textLength;
    const std::size_t ticks = (size - 6 - textLength) / 8;

    FakeWindow window;
    Link link;
    RecordSession session('f', window.QXFrequencyMeter_FileName, window.QXFrequencyMeter_StartStop,
                          window.clock);
    FreqMeter meter(link, MeterControls::of(window.controls(), window.services()), session);
    auto device = std::make_shared<FakeHidDevice>("maker", "QXFrequencyMeter");
    link.attach(InstrumentKind::FreqMeter, device);

    if (flags & 0x01) {
        meter.state().FreqMeter_Coefficient = std::bit_cast<float>(coefficient);
    } else {
        for (std::uint8_t i = 0; i < 4; ++i) {
            device->answers.push_back(
                {5, 0, static_cast<std::uint8_t>(16 + i), 0, coefficient[i], 0, 0, 0});
        }
        meter.FreqMeter_ReadCoefficient();
        const float c = meter.state().FreqMeter_Coefficient;
        check(c == 1.0f || (c >= 0.75f && c <= 1.25f));
    }
    window.QXFrequencyMeter_PromEdit.initText(text);

    device->answers.clear();
    for (std::size_t t = 0; t < ticks; ++t) {
        CommandFrame answer{};
        std::memcpy(answer.data(), answers + 8 * t, 8);
        device->answers.push_back(answer);
    }
    for (std::size_t t = 0; t < ticks; ++t) {
        meter.QXFrequencyMeter_TimerTimer();
        check(ParseWholeNumber(window.QXFrequencyMeter_FreqEdit.text()).has_value());
        check(window.AnalisatorChart.series(0).count() < 100);
    }
    if (flags & 0x02) {
        window.QXFrequencyMeter_CalibrateEdit.initText(text);
        meter.QXFrequencyMeter_CalibrateButtonClick();
    }
    return 0;
}
