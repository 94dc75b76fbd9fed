// The program on a fake window with a scripted logger: what the logger's handler tests drive.
//
// The scripted logger keeps a coefficient memory (addresses 16..23, 1.0f each at first) and
// answers command 5 with {5, sequence, address, 0, byte at address, 0xA5, 0x5A, checksum} and
// takes command 6 into the memory, as the instrument does; the answer to command 5 is returned
// by the one get-feature request that follows it. Every other get-feature request returns the
// queued answers of FakeHidDevice in order (the last one again when none is queued). failGet and
// failSend make the n-th transfer of their kind (counted from 1) fail.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "controls/fake_controls.h"
#include "link/command_frame.h"
#include "link/fake_hid_device.h"
#include "link/identity.h"
#include "program/program.h"
#include "testsupport/manual_controller.h"

namespace vantrel::test {

using testing::ManualController;

// A measurement answer with its checksum: {1, 0, status, b3, b4, b5, b6, checksum}.
inline CommandFrame Measurement(std::uint8_t status, std::uint8_t b3, std::uint8_t b4,
                                std::uint8_t b5, std::uint8_t b6) {
    CommandFrame f{command::Measure, 0, status, b3, b4, b5, b6, 0};
    SetFrameChecksum(f);
    return f;
}

// A frame as the program must send it: the given bytes 0..6 and their checksum.
inline CommandFrame Framed(CommandFrame f) {
    SetFrameChecksum(f);
    return f;
}

class ScriptedLogger : public FakeHidDevice {
  public:
    ScriptedLogger()
        : FakeHidDevice(AcceptedManufacturers{}.first,
                        ProductNamesOf(InstrumentKind::Logger).current) {
        setCoefficient(1, {0x00, 0x00, 0x80, 0x3F});
        setCoefficient(2, {0x00, 0x00, 0x80, 0x3F});
    }

    void setCoefficient(int input, std::array<std::uint8_t, 4> bytes) {
        for (std::size_t i = 0; i < 4; ++i) {
            memory[(input == 1 ? 0 : 4) + i] = bytes[i];
        }
    }
    std::array<std::uint8_t, 4> coefficient(int input) const {
        std::array<std::uint8_t, 4> b{};
        for (std::size_t i = 0; i < 4; ++i) {
            b[i] = memory[(input == 1 ? 0 : 4) + i];
        }
        return b;
    }

    bool sendFeatureReport(const HidFeatureReport& report) override {
        ++sends;
        if (failSend.count(sends) != 0) {
            sent.push_back(report);
            return false;
        }
        if (!FakeHidDevice::sendFeatureReport(report)) {
            return false;
        }
        const std::uint8_t code = report[1];
        const std::uint8_t address = report[3];
        const bool inMemory = address >= 16 && address < 24 && report[4] == 0;
        if (code == command::CoefficientWrite && inMemory) {
            memory[address - 16u] = report[5];
        }
        if (code == command::CoefficientRead) {
            const std::uint8_t value = inMemory ? memory[address - 16u] : std::uint8_t{0xFF};
            CommandFrame a{code, report[2], address, 0, value, 0xA5, 0x5A, 0};
            SetFrameChecksum(a);
            coefficientAnswer = a;
        } else {
            coefficientAnswer.reset();
        }
        return true;
    }

    bool getFeatureReport(HidFeatureReport& report) override {
        if (failGet.count(gets + 1) != 0) {
            ++gets;
            return false;
        }
        if (coefficientAnswer) {
            ++gets;
            report[0] = 0;
            std::copy(coefficientAnswer->begin(), coefficientAnswer->end(), report.begin() + 1);
            coefficientAnswer.reset();
            return true;
        }
        return FakeHidDevice::getFeatureReport(report);
    }

    std::array<std::uint8_t, 8> memory{};
    std::optional<CommandFrame> coefficientAnswer;
    std::set<int> failGet, failSend;
    int sends = 0;
};

class LoggerRig {
  public:
    explicit LoggerRig(char separator = ',')
        : window(separator), program(window.controls(), window.services(), hid) {
        program.FormCreate();
    }

    // Plugs the scripted logger in: its coefficients are read, then polling starts.
    void plugIn() { hid.arrive(device); }
    void unplug() { hid.remove(device); }

    // One tick that reads `answer`.
    void poll(const CommandFrame& answer) {
        device->answers.push_back(answer);
        window.QXLogger_MainTimer.fire();
    }
    void poll(const CommandFrame& answer, int times) {
        for (int i = 0; i < times; ++i) {
            poll(answer);
        }
    }

    // The frames sent from the `from`-th on (0-based).
    std::vector<CommandFrame> sentFrom(std::size_t from) const {
        const std::vector<CommandFrame> all = device->sentFrames();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
    std::size_t sentCount() const { return device->sent.size(); }
    std::uint8_t sequence() { return program.link().sequence(InstrumentKind::Logger); }

    Logger& logger() { return program.logger(); }
    LoggerState& state() { return program.logger().state(); }
    FakeSeries& trace(int input) { return window.QXLogger_OSC.series(input == 1 ? 1 : 0); }
    FakeSeries& marker(int input) { return window.QXLogger_OSC.series(input == 1 ? 2 : 3); }

    FakeWindow window;
    ManualController hid;
    Program program;
    std::shared_ptr<ScriptedLogger> device = std::make_shared<ScriptedLogger>();
};

}  // namespace vantrel::test
