// Fuzzes the logger's tick and the controls around it with arbitrary answers and user actions.
//
// The input is a list of operations; each takes an opcode byte and its operands:
//   0..7   tick with the next 8 bytes as the answer; opcode bit 0 makes the answer a measurement
//          answer with a correct checksum (so that most of them pass), bit 1 makes the read fail
//   8      FiltrN := next byte as a signed number (-128..127), typed without range checks
//   9      click one of the six mode boxes (next byte % 6)
//   10     click alarm-type button 1 or 2 (next byte % 2)
//   11     beep tick          12  readout tick        13  double click on the chart
//   14     level edit 1 or 2 := next byte % 16 characters of text (chosen from a small alphabet)
//   15     reference edit := such a text, then "Calibr." with averages from the next 5 bytes
//   16     unplug / plug the logger (coefficients read from the queued answers)
//   17     period := next byte * 8 - 100
// Checked after every operation: the filter stays inside its rings with a length of 3..100,
// the traces hold at most 1000 points and the same number, a marker holds 0 or 1000 points,
// the mode byte keeps bits 3..7 clear, and the coefficients are 0.0, 1.0 or within 0.75..1.25.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "controls/fake_controls.h"
#include "link/fake_hid_device.h"
#include "link/link.h"
#include "logger/logger.h"
#include "recording/record_session.h"

namespace {

using namespace vantrel;

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

bool validCoefficient(float c) {
    return c == 0.0f || c == 1.0f || (c >= 0.75f && c <= 1.25f);
}

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string text(std::size_t length) {
        static constexpr char kAlphabet[] = "0123456789,.-+eE xna";
        std::string t;
        for (std::size_t i = 0; i < length; ++i) {
            t.push_back(kAlphabet[byte() % (sizeof kAlphabet - 1)]);
        }
        return t;
    }

  private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The logger's part of the program's event binding.
void bind(Logger& lg, FakeWindow& w) {
    for (FakeCheckBox* box : {&w.QXLogger_10bit, &w.QXLogger_8bit, &w.QXLogger_Peak,
                              &w.QXLogger_CH1, &w.QXLogger_CH2, &w.FiltrMinMax}) {
        box->onClick([&lg, box] { lg.CheckBox_ControlClick(box); });
    }
    for (FakeSpinBox* spin : {&w.FiltrN, &w.Logger_Period_JvSpinEdit}) {
        spin->onChange([&lg, spin] { lg.Logger_Period_JvSpinEditChange(spin); });
    }
    w.QXLogger_CalibrateEdit.onChange([&lg] { lg.QXLogger_CalibrateEditChange(); });
    for (FakeEdit* edit : {&w.QXLogger_LevelEdit_CH1, &w.QXLogger_LevelEdit_CH2}) {
        edit->onChange([&lg, edit] { lg.QXLogger_LevelEdit_Change(edit); });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    FakeWindow window(in.byte() & 1 ? '.' : ',');
    Link link;
    RecordSession session('v', window.QXLogger_FileName, window.QXLogger_StartStop, window.clock);
    Logger logger(link, LoggerControls::of(window.controls(), window.services()), session);
    bind(logger, window);
    logger.FormCreate();
    auto device = std::make_shared<FakeHidDevice>("maker", "QXLogger");
    link.attach(InstrumentKind::Logger, device);
    logger.Logger_ReadCoefficients();

    FakeCheckBox* const boxes[] = {&window.QXLogger_10bit, &window.QXLogger_8bit,
                                   &window.QXLogger_Peak,  &window.QXLogger_CH1,
                                   &window.QXLogger_CH2,   &window.FiltrMinMax};
    while (!in.empty()) {
        const std::uint8_t op = in.byte() % 18;
        if (op < 8) {
            CommandFrame answer{};
            for (std::uint8_t& b : answer) {
                b = in.byte();
            }
            if (op & 1) {
                answer[0] = 1;
                SetFrameChecksum(answer);
            }
            device->failTransfers = (op & 2) != 0;
            device->answers.push_back(answer);
            logger.QXLogger_MainTimerTimer();
            device->failTransfers = false;
        } else if (op == 8) {
            window.FiltrN.setValue(static_cast<std::int8_t>(in.byte()));
        } else if (op == 9) {
            boxes[in.byte() % 6]->click();
        } else if (op == 10) {
            in.byte() % 2 ? logger.Logger_Signal2_TypeClick() : logger.Logger_Signal1_TypeClick();
        } else if (op == 11) {
            logger.BeepTimerTimer();
        } else if (op == 12) {
            logger.QXLogger_ValueTimerTimer();
        } else if (op == 13) {
            logger.QXLogger_OSCDblClick();
        } else if (op == 14) {
            FakeEdit& edit =
                in.byte() % 2 ? window.QXLogger_LevelEdit_CH2 : window.QXLogger_LevelEdit_CH1;
            edit.setText(in.text(in.byte() % 16));
        } else if (op == 15) {
            window.QXLogger_CalibrateEdit.setText(in.text(in.byte() % 16));
            // Mostly volts a calibration can use (1.0 to 6.1), sometimes any float at all.
            const std::uint8_t how = in.byte();
            std::uint32_t bits = 0;
            for (int i = 0; i < 4; ++i) {
                bits = (bits << 8) | in.byte();
            }
            if (how & 1) {
                logger.state().Logger_Average_CH1 = std::bit_cast<float>(bits);
                logger.state().Logger_Average_CH2 = std::bit_cast<float>(bits ^ 0x00400000u);
            } else {
                logger.state().Logger_Average_CH1 = 1.0f + static_cast<float>(bits & 0xFF) / 50;
                logger.state().Logger_Average_CH2 = 1.0f + static_cast<float>(bits >> 24) / 50;
            }
            logger.QXLogger_CalibrButtonClick();
        } else if (op == 16) {
            if (link.IsAttached(InstrumentKind::Logger)) {
                link.detach(InstrumentKind::Logger);
            } else {
                link.attach(InstrumentKind::Logger, device);
                logger.Logger_ReadCoefficients();
            }
        } else {
            window.Logger_Period_JvSpinEdit.setValue(in.byte() * 8 - 100);
        }

        const LoggerState& s = logger.state();
        check(s.Logger_FilterLength >= 3 && s.Logger_FilterLength <= 100);
        check(s.Logger_FilterIndex <= kFilterRingSize);
        const int traces = window.QXLogger_OSC.series(0).count();
        check(traces <= 1000 && traces == window.QXLogger_OSC.series(1).count());
        for (int marker : {2, 3}) {
            const int n = window.QXLogger_OSC.series(marker).count();
            check(n == 0 || n == 1000);
        }
        check((s.Logger_ModeByte & ~0x07) == 0);
        check(validCoefficient(s.Logger_Coefficient_CH1));
        check(validCoefficient(s.Logger_Coefficient_CH2));
        check(window.QXLogger_MainTimer.interval() >= 10 &&
              window.QXLogger_MainTimer.interval() <= 1000);
        // Answers a tick did not consume (failed reads) would pile up otherwise.
        device->answers.clear();
    }
    return 0;
}
