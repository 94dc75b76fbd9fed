// Reading the meter's calibration coefficient and calibrating against a reference frequency.
#include <array>
#include <bit>
#include <optional>

#include "freqmeter/freq_meter.h"
#include "numbers/parse_int.h"

namespace vantrel {

namespace {

constexpr std::uint16_t kCoefficientAddress = 16;  // 16..19, least significant byte first
constexpr std::int32_t kLowestCalibrationHz = 900;

using FloatBytes = std::array<std::uint8_t, 4>;

bool validCoefficient(float c) {
    return c >= 0.75f && c <= 1.25f;  // false for not-a-number
}

void putAddress(CommandFrame& f, int i) {
    const auto address = static_cast<std::uint16_t>(kCoefficientAddress + i);
    f[2] = static_cast<std::uint8_t>(address & 0xFF);
    f[3] = static_cast<std::uint8_t>(address >> 8);
}

// The float's bytes in the meter's order, least significant first.
FloatBytes bytesOf(float value) {
    static_assert(std::endian::native == std::endian::little);
    return std::bit_cast<FloatBytes>(value);
}

}  // namespace

void FreqMeter::FreqMeter_ReadCoefficient() {
    constexpr InstrumentKind meter = InstrumentKind::FreqMeter;
    if (!m_link.IsAttached(meter)) {
        return;
    }
    // Bytes not read (the exchange stopped early) keep those of 1.0.
    FloatBytes value = bytesOf(1.0f);
    CommandFrame& f = m_state.FreqMeter_CalibReadFrame;
    for (int i = 0; i < 4; ++i) {
        f[0] = command::CoefficientRead;
        f[1] = m_link.NextSequence(meter);
        putAddress(f, i);
        f[4] = 0;
        SetFrameChecksum(f);
        if (!m_link.WriteFrame(meter, f) || !m_link.ReadFrame(meter, f)) {
            break;
        }
        value[static_cast<std::size_t>(i)] = f[4];
    }
    const float c = std::bit_cast<float>(value);
    m_state.FreqMeter_Coefficient = validCoefficient(c) ? c : 1.0f;
}

void FreqMeter::QXFrequencyMeter_CalibrateButtonClick() {
    constexpr InstrumentKind meter = InstrumentKind::FreqMeter;
    Edit& edit = *m_c.QXFrequencyMeter_CalibrateEdit;
    const std::optional<std::int32_t> reference = ParseWholeNumber(edit.text());
    edit.setTextInvalid(!reference);
    if (!reference) {
        return;
    }
    const std::int32_t raw = m_state.FreqMeter_RawCount;
    if (raw < kLowestCalibrationHz || *reference < kLowestCalibrationHz) {
        return;
    }
    // From the uncalibrated reading, so a new calibration replaces the old one.
    const auto c = static_cast<float>(static_cast<double>(*reference) / static_cast<double>(raw));
    if (validCoefficient(c) && m_link.IsAttached(meter)) {
        const FloatBytes bytes = bytesOf(c);
        CommandFrame& f = m_state.FreqMeter_CalibWriteFrame;
        for (int i = 0; i < 4; ++i) {
            f[0] = command::CoefficientWrite;
            f[1] = m_link.NextSequence(meter);
            putAddress(f, i);
            f[4] = bytes[static_cast<std::size_t>(i)];
            SetFrameChecksum(f);
            if (!m_link.WriteFrame(meter, f)) {
                break;
            }
        }
    }
    FreqMeter_ReadCoefficient();
}

}  // namespace vantrel
