// The fault matrix: every exchange the program has with an instrument, run once per transfer of
// the exchange with the simulated instrument failing, throwing, vanishing or hanging at that
// transfer. A hang runs with every device behind its bounded-wait worker: the hung transfer
// fails when its wait runs out and every later transfer of the exchange fails at once, without
// reaching the instrument, until the hang is released.
// After each case the program must hold its invariants (coefficients in use, slots, labels and
// timers agreeing) and, once the fault is gone or the instrument is plugged back in, measure,
// show and control the instruments as before.
//
// A case: a fresh program on a fresh bench is brought to the state before the exchange (setup),
// the fault is planned for the k-th transfer of the exchange's instrument from then on, and the
// exchange runs (run). The number of transfers of each exchange is counted first without a
// fault and checked against the table; the matrix then takes every k of that count.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "controls/fake_controls.h"
#include "link/bounded_device_controller.h"
#include "program/program.h"
#include "sim/sim_bench.h"

namespace vantrel {
namespace {

constexpr InstrumentKind kLogger = InstrumentKind::Logger;
constexpr InstrumentKind kGenerator = InstrumentKind::Generator;
constexpr InstrumentKind kMeter = InstrumentKind::FreqMeter;
constexpr std::array<InstrumentKind, 3> kKinds = {kLogger, kGenerator, kMeter};

// What the instruments hold and measure before an exchange. The stored coefficients are in the
// window but not 1.0, so that a coefficient that fell back to 1.0 shows.
constexpr float kLoggerStored1 = 1.1f;
constexpr float kLoggerStored2 = 0.9f;
constexpr float kMeterStored = 1.05f;
constexpr double kLoggerVolts1 = 4.8;  // both give calibration quotients in the window
constexpr double kLoggerVolts2 = 4.5;  // against the reference edit's 5,0 V
constexpr double kMeterHz = 1010.0;    // gives 0.990099 against the reference edit's 1000 Hz

// What the instruments measure while the program recovers from a fault.
constexpr double kRecoveryVolts1 = 3.0;
constexpr double kRecoveryVolts2 = 2.5;
constexpr double kRecoveryHz = 2000.0;
// Enough polling periods for a new attachment to settle its mode (four ticks) and for the
// averaging filter (ten positions at start) to hold only recovery samples.
constexpr int kRecoveryTicks = 25;
constexpr int kPeriodMs = 50;

// Channel 1's item 256 (prescaler 8, divider 32) and item 1 (prescaler 1, divider 1).
constexpr int kOut1Item256 = 256;
constexpr double kOut1Item256Hz = 31'250.0;
constexpr int kOut1Item1 = 1;
constexpr double kOut1Item1Hz = 4'125'000.0;
constexpr int kOut2Item512 = 512;  // channel 2: code 15, divider 4

enum class Fault { None, Fail, Throw, Vanish, Hang };

// The bounded wait of the hang cases: long enough that a transfer which does not hang always
// finishes within it on a loaded machine.
constexpr std::chrono::milliseconds kMatrixWait{250};

const char* nameOf(Fault f) {
    switch (f) {
        case Fault::None:
            return "None";
        case Fault::Fail:
            return "Fails";
        case Fault::Throw:
            return "Throws";
        case Fault::Vanish:
            return "Vanishes";
        case Fault::Hang:
            break;
    }
    return "Hangs";
}

void PrintTo(Fault f, std::ostream* os) {
    *os << nameOf(f);
}

// The whole program on fake controls and the simulated bench, nothing plugged in yet.
struct Rig {
    // With `bounded`, the program sees every device behind its worker.
    explicit Rig(bool isBounded = false)
        : bounded(isBounded),
          boundedBench(bench, kMatrixWait),
          program(window.controls(), window.services(),
                  isBounded ? static_cast<HidDeviceController&>(boundedBench)
                            : static_cast<HidDeviceController&>(bench)) {
        bench.logger().setInput(1, sim::Waveform::dc(kLoggerVolts1, 0.0));
        bench.logger().setInput(2, sim::Waveform::dc(kLoggerVolts2, 0.0));
        bench.logger().setCoefficient(1, kLoggerStored1);
        bench.logger().setCoefficient(2, kLoggerStored2);
        bench.freqMeter().setInputFrequency(kMeterHz);
        bench.freqMeter().setCoefficient(kMeterStored);
        program.FormCreate();
    }

    // Polling periods as the event loop delivers them: both polling timers fire (a disabled
    // one does nothing).
    void tick(int periods = 1) {
        for (int i = 0; i < periods; ++i) {
            simClock.advance(kPeriodMs);
            window.QXLogger_MainTimer.fire();
            window.QXFrequencyMeter_Timer.fire();
        }
    }
    void tickLogger() {
        simClock.advance(kPeriodMs);
        window.QXLogger_MainTimer.fire();
    }
    void tickMeter() {
        simClock.advance(kPeriodMs);
        window.QXFrequencyMeter_Timer.fire();
    }

    // The object the program was handed for the kind's instrument.
    std::shared_ptr<HidDevice> deviceSeen(InstrumentKind kind) {
        if (bounded) {
            return boundedBench.wrapperOf(bench.instrument(kind));
        }
        return bench.device(kind);
    }

    LoggerState& logger() { return program.logger().state(); }
    FreqMeterState& meter() { return program.freqMeter().state(); }
    Link& link() { return program.link(); }

    bool bounded;
    FakeWindow window;
    sim::ManualClock simClock{1000};
    sim::SimBench bench{simClock, 5};
    BoundedDeviceController boundedBench;
    Program program;
};

// What a case did: the fault, where it was planned, and how many transfers the exchange made.
struct Outcome {
    Fault fault = Fault::None;
    int k = 0;
    int transfers = 0;
    std::array<std::uint8_t, 3> sequencesBefore{};  // the link's counters before the exchange
    int oscPointsBefore = 0;    // points of the oscilloscope's input-1 trace before it
    int stripPointsBefore = 0;  // points of the meter's strip before it
    bool faulted() const { return fault != Fault::None; }
    bool vanished() const { return fault == Fault::Vanish; }
    // After the fault no later transfer of the exchange reaches the instrument.
    bool cutsOff() const { return fault == Fault::Vanish || fault == Fault::Hang; }
    std::uint8_t sequenceBefore(InstrumentKind kind) const {
        return sequencesBefore[static_cast<std::size_t>(kind)];
    }
};

using Step = void (*)(Rig&);
using Check = void (*)(Rig&, const Outcome&);

// One exchange. Its transfers fall into blocks that run one after the other: a failed transfer
// ends its block and the next block starts (a coefficient read stops, the other input is still
// read). With no blocks the exchange's own checks state its transfers.
struct Exchange {
    const char* name;
    InstrumentKind kind;
    Step setup;
    Step run;
    std::vector<int> blocks{};
    int transfers = 0;         // without blocks: the transfers made without a fault
    Check afterRun = nullptr;  // what the exchange left, fault or not
    Check afterRecovery = nullptr;

    int expectedTransfers() const {
        return blocks.empty() ? transfers : std::accumulate(blocks.begin(), blocks.end(), 0);
    }
};

// The transfers the blocks make when transfer k faults: the faulted block ends at k; a later
// block makes all its transfers, or only its first (which fails) after the instrument vanished,
// or none behind a hung transfer (its first fails before reaching the instrument).
int blockTransfers(const std::vector<int>& blocks, Fault fault, int k) {
    if (fault == Fault::None) {
        return std::accumulate(blocks.begin(), blocks.end(), 0);
    }
    int made = 0;
    int start = 0;
    bool hit = false;
    for (int size : blocks) {
        if (hit) {
            made += fault == Fault::Vanish ? 1 : fault == Fault::Hang ? 0 : size;
        } else if (k <= start + size) {
            made = k;
            hit = true;
        }
        start += size;
    }
    return hit ? made : start;
}

bool inWindow(float c) {
    return c >= 0.75f && c <= 1.25f;
}
float inUse(float read) {
    return inWindow(read) ? read : 1.0f;
}
// `base` with its n least significant bytes taken from `from`: a float written or read one byte
// at a time, least significant first, and interrupted after n bytes.
float withLowBytes(float base, float from, int n) {
    const auto low = std::bit_cast<std::uint32_t>(from);
    const auto high = std::bit_cast<std::uint32_t>(base);
    const std::uint32_t mask = n >= 4 ? 0xFFFFFFFFu : (1u << (8 * n)) - 1u;
    return std::bit_cast<float>((low & mask) | (high & ~mask));
}
// The calibration quotient of a reference and an averaged reading, as a float.
float quotient(double reference, float average) {
    return static_cast<float>(reference / static_cast<double>(average));
}

// ---- Invariants ----------------------------------------------------------------------------

FakeLabel& indicatorOf(Rig& r, InstrumentKind kind) {
    switch (kind) {
        case InstrumentKind::Logger:
            return r.window.QXLogger_Label;
        case InstrumentKind::Generator:
            return r.window.QXGenerator_Label;
        case InstrumentKind::FreqMeter:
            break;
    }
    return r.window.QXFrequencyMeter_Label;
}
FakeTimer* pollTimerOf(Rig& r, InstrumentKind kind) {
    switch (kind) {
        case InstrumentKind::Logger:
            return &r.window.QXLogger_MainTimer;
        case InstrumentKind::Generator:
            return nullptr;
        case InstrumentKind::FreqMeter:
            break;
    }
    return &r.window.QXFrequencyMeter_Timer;
}

// A kind's slot holds the bench's instrument exactly when its indicator is green and its
// polling timer runs; otherwise the slot is empty, the indicator red and the timer off.
void expectSlotsAndLabelsAgree(Rig& r) {
    for (InstrumentKind kind : kKinds) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind));
        const bool attached = r.link().IsAttached(kind);
        EXPECT_EQ(indicatorOf(r, kind).fontColor(), attached ? colors::Green : colors::Red);
        if (FakeTimer* timer = pollTimerOf(r, kind)) {
            EXPECT_EQ(timer->enabled(), attached);
        }
        if (attached) {
            EXPECT_EQ(r.link().device(kind), r.deviceSeen(kind));
        }
    }
}

void expectDetached(Rig& r, InstrumentKind kind) {
    EXPECT_FALSE(r.link().IsAttached(kind));
    EXPECT_EQ(indicatorOf(r, kind).fontColor(), colors::Red);
    if (FakeTimer* timer = pollTimerOf(r, kind)) {
        EXPECT_FALSE(timer->enabled());
    }
}

// Every instrument of the rig has been attached before any exchange, so the coefficients have
// been read: each lies in the window or is exactly 1.0. The logger's two are read whole or not
// at all, so each is also 1.0 or what the instrument holds now.
void expectCoefficientsInUse(Rig& r) {
    const float c1 = r.logger().Logger_Coefficient_CH1;
    const float c2 = r.logger().Logger_Coefficient_CH2;
    EXPECT_TRUE(c1 == 1.0f || (inWindow(c1) && c1 == r.bench.logger().coefficient(1))) << c1;
    EXPECT_TRUE(c2 == 1.0f || (inWindow(c2) && c2 == r.bench.logger().coefficient(2))) << c2;
    const float m = r.meter().FreqMeter_Coefficient;
    EXPECT_TRUE(m == 1.0f || inWindow(m)) << m;
}

// ---- Recovery: the next ticks and control changes behave -----------------------------------

// The volts shown after "V1 = " (or "V2 = "), or nothing for "NA" or any other text.
std::optional<double> shownVolts(const std::string& caption, const std::string& prefix) {
    if (caption.rfind(prefix, 0) != 0 || caption.size() <= prefix.size() + 2 ||
        caption.compare(caption.size() - 3, 3, " В") != 0) {
        return std::nullopt;
    }
    std::string number = caption.substr(prefix.size(), caption.size() - prefix.size() - 3);
    for (char& ch : number) {
        if (ch == ',') {
            ch = '.';
        }
    }
    char* end = nullptr;
    const double v = std::strtod(number.c_str(), &end);
    if (end == number.c_str() || *end != '\0') {
        return std::nullopt;
    }
    return v;
}

void recover(Rig& r) {
    r.bench.logger().setInput(1, sim::Waveform::dc(kRecoveryVolts1, 0.0));
    r.bench.logger().setInput(2, sim::Waveform::dc(kRecoveryVolts2, 0.0));
    r.bench.freqMeter().setInputFrequency(kRecoveryHz);
    r.tick(kRecoveryTicks);
    r.window.QXLogger_ValueTimer.fire();
    // The generator: channel 1 from the generator at a known frequency, output 3 toggled.
    r.window.QXGenerator_OUT1Type.choose(0);
    r.window.QXGenerator_OUT1Freq.choose(kOut1Item256);
    r.window.QXGenerator_OUT3Value.click();
}

void expectLoggerRecovered(Rig& r) {
    SCOPED_TRACE("logger after recovery");
    ASSERT_TRUE(r.link().IsAttached(kLogger));
    const std::uint8_t mode = r.bench.logger().mode();
    // The mode byte and the boxes settle on the mode the instrument reports.
    EXPECT_EQ(r.logger().Logger_ModeByte, mode);
    EXPECT_EQ(r.window.QXLogger_10bit.checked(), (mode & 0x02) == 0);
    EXPECT_EQ(r.window.QXLogger_8bit.checked(), (mode & 0x02) != 0);
    EXPECT_EQ(r.window.QXLogger_Peak.checked(), (mode & 0x04) != 0);
    EXPECT_EQ(r.window.QXLogger_CH1.checked(), (mode & 0x01) == 0);
    EXPECT_EQ(r.window.QXLogger_CH2.checked(), (mode & 0x01) != 0);
    EXPECT_TRUE(r.bench.logger().measuring());

    // The readouts show the recovery inputs times the coefficients in use. In the 10-bit peak
    // mode only the selected input is measured; the other reads NA.
    const bool singleInput = (mode & 0x06) == 0x04;
    const bool input2Selected = (mode & 0x01) != 0;
    const std::optional<double> v1 = shownVolts(r.window.QXLogger_VCH1.caption(), "V1 = ");
    const std::optional<double> v2 = shownVolts(r.window.QXLogger_VCH2.caption(), "V2 = ");
    if (singleInput && input2Selected) {
        EXPECT_EQ(r.window.QXLogger_VCH1.caption(), "V1 = NA");
    } else {
        ASSERT_TRUE(v1) << r.window.QXLogger_VCH1.caption();
        EXPECT_NEAR(*v1, kRecoveryVolts1 * r.logger().Logger_Coefficient_CH1, 0.01);
    }
    if (singleInput && !input2Selected) {
        EXPECT_EQ(r.window.QXLogger_VCH2.caption(), "V2 = NA");
    } else {
        ASSERT_TRUE(v2) << r.window.QXLogger_VCH2.caption();
        EXPECT_NEAR(*v2, kRecoveryVolts2 * r.logger().Logger_Coefficient_CH2, 0.01);
    }

    // And every further tick is an accepted answer with samples: two points per trace.
    const int points = r.window.QXLogger_OSC.series(0).count();
    r.tickLogger();
    EXPECT_EQ(r.window.QXLogger_OSC.series(0).count(), points + 2);
}

void expectMeterRecovered(Rig& r) {
    SCOPED_TRACE("meter after recovery");
    ASSERT_TRUE(r.link().IsAttached(kMeter));
    const float c = r.meter().FreqMeter_Coefficient;
    EXPECT_EQ(r.meter().FreqMeter_RawCount, static_cast<std::int32_t>(kRecoveryHz));
    EXPECT_EQ(r.window.QXFrequencyMeter_FreqEdit.text(),
              std::to_string(static_cast<std::int32_t>(kRecoveryHz * static_cast<double>(c))));
    const int points = r.window.AnalisatorChart.series(0).count();
    r.tickMeter();
    EXPECT_EQ(r.window.AnalisatorChart.series(0).count(), (points + 1) % 100);
}

void expectGeneratorRecovered(Rig& r) {
    SCOPED_TRACE("generator after recovery");
    ASSERT_TRUE(r.link().IsAttached(kGenerator));
    const sim::OutputSignal out1 = r.bench.generator().output(1);
    EXPECT_TRUE(out1.square);
    EXPECT_EQ(out1.frequencyHz, kOut1Item256Hz);
    EXPECT_EQ(r.bench.generator().output(3).high, r.window.QXGenerator_OUT3Value.checked());
}

// ---- Setups --------------------------------------------------------------------------------

// All three instruments plugged in and polled until the logger and the meter measure steadily
// and the logger's filter holds only samples of its inputs.
void steadyBench(Rig& r) {
    r.bench.plugAll();
    r.tick(16);
}
// Just plugged in: the first polls are still to come.
void justPlugged(Rig& r) {
    r.bench.plugAll();
}
// The close of an unplugged instrument runs on its old worker after the removal; the simulated
// instrument is the same object when it is plugged in again, so that close must be over before
// the plug, or it would close the channel the next attachment opens.
void steadyWithoutLogger(Rig& r) {
    steadyBench(r);
    r.bench.unplug(kLogger);
    JoinDeviceWorkers();
}
void steadyWithoutMeter(Rig& r) {
    steadyBench(r);
    r.bench.unplug(kMeter);
    JoinDeviceWorkers();
}
// Steady, with the logger's input 1 below the 1.5 V a calibration needs.
void steadyWithLowLoggerInput1(Rig& r) {
    r.bench.logger().setInput(1, sim::Waveform::dc(1.2, 0.0));
    steadyBench(r);
}
// Steady, with the meter reading 1400 Hz: 1000 Hz over it is outside the window.
void steadyWithFarMeterReading(Rig& r) {
    r.bench.freqMeter().setInputFrequency(1400.0);
    steadyBench(r);
}
// Plugged in, and the first logger tick has asked for measurements: the next one mirrors the
// first status byte into the still unchecked mode boxes.
void loggerAskedOnce(Rig& r) {
    r.bench.plugAll();
    r.tickLogger();
}
// Steady, then 8-bit chosen and its answer asked over: the next tick finds 8-bit reported while
// 10bit is still checked.
void loggerSwitchedTo8bit(Rig& r) {
    steadyBench(r);
    r.window.QXLogger_8bit.click();
    r.tickLogger();
}
// Steady, with channel 2 giving a square wave from the generator.
void generatorChannel2Square(Rig& r) {
    steadyBench(r);
    r.window.QXGenerator_OUT2Freq.choose(kOut2Item512);
}
// Steady, with register 5 of the generator written 77 through the panel.
void registerHolds77(Rig& r) {
    steadyBench(r);
    r.window.AddrEdit.setText("5");
    r.window.OutDataEdit.setText("77");
}

// ---- Exchange checks -----------------------------------------------------------------------

// Coefficient exchanges, as blocks: per coefficient its writes (4, one byte each) and its
// read-back (8, a request and an answer per byte), in the order the exchange makes them.
struct CoefficientBlock {
    int input;  // 1 or 2; the meter has input 1 only
    bool write;
    int size() const { return write ? 4 : 8; }
};

// The transfers each block completed before the fault cut it: all of them before the fault,
// k - 1 - (its start) in the block the fault hit, and after it all of them again, or none once
// the instrument has vanished.
std::vector<int> completedTransfers(const std::vector<CoefficientBlock>& blocks, const Outcome& o) {
    std::vector<int> done;
    int start = 0;
    bool hit = false;
    for (const CoefficientBlock& b : blocks) {
        if (hit) {
            done.push_back(o.cutsOff() ? 0 : b.size());
        } else if (o.faulted() && o.k <= start + b.size()) {
            done.push_back(o.k - 1 - start);
            hit = true;
        } else {
            done.push_back(b.size());
        }
        start += b.size();
    }
    return done;
}

// What the blocks did to one coefficient: the bytes its writes got through and the bytes its
// read-back got (0 where there is no such block).
struct CoefficientProgress {
    int bytesWritten = 0;
    int bytesRead = 0;
};
CoefficientProgress progressOf(const std::vector<CoefficientBlock>& blocks, const Outcome& o,
                               int input) {
    const std::vector<int> done = completedTransfers(blocks, o);
    CoefficientProgress p;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].input != input) {
            continue;
        }
        if (blocks[i].write) {
            p.bytesWritten = done[i];
        } else {
            p.bytesRead = done[i] / 2;
        }
    }
    return p;
}

// The logger's coefficients after an exchange of these blocks, writing k1 and k2 where it
// writes: the instrument holds the bytes written over the old ones; a coefficient whose
// read-back was cut short is 1.0, one read whole is used when it lies in the window.
void expectLoggerCoefficients(Rig& r, const Outcome& o, const std::vector<CoefficientBlock>& blocks,
                              float k1, float k2) {
    const std::array<float, 2> stored = {kLoggerStored1, kLoggerStored2};
    const std::array<float, 2> written = {k1, k2};
    const std::array<float, 2> inUseNow = {r.logger().Logger_Coefficient_CH1,
                                           r.logger().Logger_Coefficient_CH2};
    for (int input = 1; input <= 2; ++input) {
        SCOPED_TRACE(testing::Message() << "logger input " << input);
        const auto i = static_cast<std::size_t>(input - 1);
        const CoefficientProgress p = progressOf(blocks, o, input);
        const float held = withLowBytes(stored[i], written[i], p.bytesWritten);
        EXPECT_EQ(r.bench.logger().coefficient(input), held);
        EXPECT_EQ(inUseNow[i], p.bytesRead == 4 ? inUse(held) : 1.0f);
    }
}

// The meter's coefficient after an exchange of these blocks, writing c if it writes: the bytes
// of the read-back before the cut are the meter's, the rest stay those of 1.0.
void expectMeterCoefficient(Rig& r, const Outcome& o, const std::vector<CoefficientBlock>& blocks,
                            float c) {
    const CoefficientProgress p = progressOf(blocks, o, 1);
    const float held = withLowBytes(kMeterStored, c, p.bytesWritten);
    EXPECT_EQ(r.bench.freqMeter().coefficient(), held);
    EXPECT_EQ(r.meter().FreqMeter_Coefficient, inUse(withLowBytes(1.0f, held, p.bytesRead)));
}

const std::vector<CoefficientBlock> kLoggerReads = {{1, false}, {2, false}};
const std::vector<CoefficientBlock> kLoggerWritesAndReads = {
    {1, true}, {2, true}, {1, false}, {2, false}};
const std::vector<CoefficientBlock> kLoggerInput2WriteAndReads = {
    {2, true}, {1, false}, {2, false}};
const std::vector<CoefficientBlock> kMeterRead = {{1, false}};
const std::vector<CoefficientBlock> kMeterWriteAndRead = {{1, true}, {1, false}};

void loggerAttachmentCoefficients(Rig& r, const Outcome& o) {
    expectLoggerCoefficients(r, o, kLoggerReads, 0.0f, 0.0f);
}
void meterAttachmentCoefficient(Rig& r, const Outcome& o) {
    expectMeterCoefficient(r, o, kMeterRead, 0.0f);
}

// Both inputs reach 1.5 V and give quotients in the window: both are written, then read back.
void loggerCalibrationOfBoth(Rig& r, const Outcome& o) {
    const float k1 = quotient(5.0, r.logger().Logger_Average_CH1);
    const float k2 = quotient(5.0, r.logger().Logger_Average_CH2);
    ASSERT_TRUE(inWindow(k1) && inWindow(k2)) << k1 << " " << k2;
    expectLoggerCoefficients(r, o, kLoggerWritesAndReads, k1, k2);
    if (!o.faulted()) {
        EXPECT_EQ(r.logger().Logger_Coefficient_CH1, k1);
        EXPECT_EQ(r.logger().Logger_Coefficient_CH2, k2);
    }
}
// Input 1 reads below 1.5 V: it is skipped, input 2 is written, both are read back.
void loggerCalibrationOfInput2(Rig& r, const Outcome& o) {
    ASSERT_LT(r.logger().Logger_Average_CH1, 1.5f);
    const float k2 = quotient(5.0, r.logger().Logger_Average_CH2);
    expectLoggerCoefficients(r, o, kLoggerInput2WriteAndReads, 0.0f, k2);
}

void meterCalibration(Rig& r, const Outcome& o) {
    expectMeterCoefficient(r, o, kMeterWriteAndRead,
                           quotient(1000.0, static_cast<float>(kMeterHz)));
}
// A quotient outside the window is not written; the coefficient is read back all the same.
void meterCalibrationOutOfWindow(Rig& r, const Outcome& o) {
    EXPECT_FALSE(inWindow(quotient(1000.0, static_cast<float>(r.meter().FreqMeter_RawCount))));
    expectMeterCoefficient(r, o, kMeterRead, 0.0f);
}

// A lost mode command is not repeated: the boxes go back to what the instrument reports, so
// the user's choice takes effect only without a fault.
void modeTakenOnlyWithoutFault(Rig& r, const Outcome& o, std::uint8_t bit) {
    const std::uint8_t mode = r.bench.logger().mode();
    EXPECT_EQ((mode & bit) != 0, !o.faulted()) << "mode " << int{mode};
}
void eightBitTaken(Rig& r, const Outcome& o) {
    modeTakenOnlyWithoutFault(r, o, 0x02);
}
void peakTaken(Rig& r, const Outcome& o) {
    modeTakenOnlyWithoutFault(r, o, 0x04);
}
void input2Taken(Rig& r, const Outcome& o) {
    modeTakenOnlyWithoutFault(r, o, 0x01);
}
// A fault in the tick after the instrument took 8-bit loses nothing; only a new power-up
// (the instrument plugged back in) starts it again at mode 0.
void eightBitKeptUnlessPoweredUp(Rig& r, const Outcome& o) {
    EXPECT_EQ((r.bench.logger().mode() & 0x02) != 0, !o.vanished());
}
void modeUnchanged(Rig& r, const Outcome&) {
    EXPECT_EQ(r.bench.logger().mode(), 0);
}

// The first measurement tick mirrors mode 0 into the unchecked boxes, whose two changes each
// send the mode: one read and two writes. A failed read ends the tick before the mirroring; a
// failed mode write changes neither the boxes nor the other write, which behind a hung first
// write fails before it reaches the instrument.
void firstMirrorTick(Rig& r, const Outcome& o) {
    const bool read = !(o.faulted() && o.k == 1);
    const bool secondWriteCut = o.fault == Fault::Hang && o.k == 2;
    EXPECT_EQ(o.transfers, !read ? 1 : secondWriteCut ? 2 : 3);
    EXPECT_EQ(r.window.QXLogger_10bit.checked(), read);
    EXPECT_EQ(r.window.QXLogger_CH1.checked(), read);
    EXPECT_FALSE(r.window.QXLogger_8bit.checked());
    EXPECT_FALSE(r.window.QXLogger_CH2.checked());
}

// The tick that finds 8-bit reported unchecks 10bit; a failed read leaves it checked.
void mirroredEightBit(Rig& r, const Outcome& o) {
    const bool read = !(o.faulted() && o.k == 1);
    EXPECT_EQ(r.window.QXLogger_10bit.checked(), !read);
    EXPECT_TRUE(r.window.QXLogger_8bit.checked());
}

// A measurement tick: two points per trace when its one read succeeds, none otherwise.
void loggerMeasured(Rig& r, const Outcome& o) {
    EXPECT_EQ(r.window.QXLogger_OSC.series(0).count(), o.oscPointsBefore + (o.faulted() ? 0 : 2));
    EXPECT_EQ(r.window.QXLogger_OSC.series(1).count(), o.oscPointsBefore + (o.faulted() ? 0 : 2));
}
// A request tick: the instrument measures only when both the read and the request got through.
void loggerAsked(Rig& r, const Outcome& o) {
    EXPECT_EQ(r.bench.logger().measuring(), !o.faulted());
}
void meterAsked(Rig& r, const Outcome& o) {
    EXPECT_EQ(r.bench.freqMeter().measuring(), !o.faulted());
}
void meterMeasured(Rig& r, const Outcome& o) {
    EXPECT_EQ(r.window.AnalisatorChart.series(0).count(),
              o.stripPointsBefore + (o.faulted() ? 0 : 1));
}

// Each control change takes one generator number, whether or not its write got through.
void oneGeneratorNumber(Rig& r, const Outcome& o) {
    EXPECT_EQ(r.link().sequence(kGenerator),
              static_cast<std::uint8_t>(o.sequenceBefore(kGenerator) + 1));
}
void out1FrequencyTaken(Rig& r, const Outcome& o) {
    oneGeneratorNumber(r, o);
    EXPECT_EQ(r.bench.generator().outputFrequency(1), o.faulted() ? 0.0 : kOut1Item1Hz);
}
void out2ToPcTaken(Rig& r, const Outcome& o) {
    oneGeneratorNumber(r, o);
    EXPECT_EQ(r.bench.generator().output(2).square, o.faulted());
}
void out3LevelTaken(Rig& r, const Outcome& o) {
    oneGeneratorNumber(r, o);
    EXPECT_EQ(r.bench.generator().output(3).high, !o.faulted());
}

// A register read shows the answer's byte 4: 0 when the read failed, else the generator's
// current answer, which after a failed request is still the answer to writing 77 there.
void registerReadShown(Rig& r, const Outcome& o) {
    const bool readFailed = o.cutsOff() || (o.faulted() && o.k == 2);
    EXPECT_EQ(r.window.INDataEdit.text(), readFailed ? "0" : "77");
    EXPECT_EQ(r.link().sequence(kLogger), static_cast<std::uint8_t>(o.sequenceBefore(kLogger) + 1))
        << "the register read takes the logger's number";
    EXPECT_EQ(r.link().sequence(kGenerator), o.sequenceBefore(kGenerator));
}
void registerWritten(Rig& r, const Outcome& o) {
    EXPECT_EQ(r.bench.generator().registerValue(5), o.faulted() ? 77 : 78);
    oneGeneratorNumber(r, o);
}

// ---- The table -----------------------------------------------------------------------------

const std::vector<Exchange>& exchanges() {
    static const std::vector<Exchange> table = {
        {.name = "LoggerAttachment",
         .kind = kLogger,
         .setup = steadyWithoutLogger,
         .run = [](Rig& r) { r.bench.plug(kLogger); },
         .blocks = {8, 8},  // four request and answer pairs per input
         .afterRun = loggerAttachmentCoefficients},
        {.name = "MeterAttachment",
         .kind = kMeter,
         .setup = steadyWithoutMeter,
         .run = [](Rig& r) { r.bench.plug(kMeter); },
         .blocks = {8},
         .afterRun = meterAttachmentCoefficient},
        {.name = "LoggerCalibration",
         .kind = kLogger,
         .setup = steadyBench,
         .run = [](Rig& r) { r.window.QXLogger_CalibrButton.click(); },
         .blocks = {4, 4, 8, 8},
         .afterRun = loggerCalibrationOfBoth},
        {.name = "LoggerCalibrationInput1TooLow",
         .kind = kLogger,
         .setup = steadyWithLowLoggerInput1,
         .run = [](Rig& r) { r.window.QXLogger_CalibrButton.click(); },
         .blocks = {4, 8, 8},
         .afterRun = loggerCalibrationOfInput2},
        {.name = "MeterCalibration",
         .kind = kMeter,
         .setup = steadyBench,
         .run = [](Rig& r) { r.window.QXFrequencyMeter_CalibrateButton.click(); },
         .blocks = {4, 8},
         .afterRun = meterCalibration},
        {.name = "MeterCalibrationOutOfWindow",
         .kind = kMeter,
         .setup = steadyWithFarMeterReading,
         .run = [](Rig& r) { r.window.QXFrequencyMeter_CalibrateButton.click(); },
         .blocks = {8},
         .afterRun = meterCalibrationOutOfWindow},
        {.name = "ModeClick8bit",
         .kind = kLogger,
         .setup = steadyBench,
         .run = [](Rig& r) { r.window.QXLogger_8bit.click(); },
         .blocks = {1},
         .afterRecovery = eightBitTaken},
        {.name = "ModeClickPeak",
         .kind = kLogger,
         .setup = steadyBench,
         .run = [](Rig& r) { r.window.QXLogger_Peak.click(); },
         .blocks = {1},
         .afterRecovery = peakTaken},
        {.name = "ModeClickCH2",
         .kind = kLogger,
         .setup = steadyBench,
         .run = [](Rig& r) { r.window.QXLogger_CH2.click(); },
         .blocks = {1},
         .afterRecovery = input2Taken},
        {.name = "ModeClickFiltrMinMax",
         .kind = kLogger,
         .setup = steadyBench,
         .run = [](Rig& r) { r.window.FiltrMinMax.click(); },
         .blocks = {1},
         .afterRecovery = modeUnchanged},
        {.name = "LoggerTickRequest",
         .kind = kLogger,
         .setup = justPlugged,
         .run = [](Rig& r) { r.tickLogger(); },
         .blocks = {2},  // the read, then the request only after a good read
         .afterRun = loggerAsked},
        {.name = "LoggerTickFirstMirror",
         .kind = kLogger,
         .setup = loggerAskedOnce,
         .run = [](Rig& r) { r.tickLogger(); },
         .transfers = 3,
         .afterRun = firstMirrorTick},
        {.name = "LoggerTickMirrorsNewMode",
         .kind = kLogger,
         .setup = loggerSwitchedTo8bit,
         .run = [](Rig& r) { r.tickLogger(); },
         .blocks = {2},  // the read, then the mode sent by unchecking 10bit
         .afterRun = mirroredEightBit,
         .afterRecovery = eightBitKeptUnlessPoweredUp},
        {.name = "LoggerTickMeasurement",
         .kind = kLogger,
         .setup = steadyBench,
         .run = [](Rig& r) { r.tickLogger(); },
         .blocks = {1},
         .afterRun = loggerMeasured},
        {.name = "MeterTickRequest",
         .kind = kMeter,
         .setup = justPlugged,
         .run = [](Rig& r) { r.tickMeter(); },
         .blocks = {2},
         .afterRun = meterAsked},
        {.name = "MeterTickMeasurement",
         .kind = kMeter,
         .setup = steadyBench,
         .run = [](Rig& r) { r.tickMeter(); },
         .blocks = {1},
         .afterRun = meterMeasured},
        {.name = "GeneratorOUT1Freq",
         .kind = kGenerator,
         .setup = steadyBench,
         .run = [](Rig& r) { r.window.QXGenerator_OUT1Freq.choose(kOut1Item1); },
         .blocks = {1},
         .afterRun = out1FrequencyTaken},
        {.name = "GeneratorOUT2Type",
         .kind = kGenerator,
         .setup = generatorChannel2Square,
         .run = [](Rig& r) { r.window.QXGenerator_OUT2Type.choose(1); },
         .blocks = {1},
         .afterRun = out2ToPcTaken},
        {.name = "GeneratorOUT3Value",
         .kind = kGenerator,
         .setup = steadyBench,
         .run = [](Rig& r) { r.window.QXGenerator_OUT3Value.click(); },
         .blocks = {1},
         .afterRun = out3LevelTaken},
        {.name = "RegisterRead",
         .kind = kGenerator,
         .setup = registerHolds77,
         .run = [](Rig& r) { r.window.AddrEdit.setText("0x05"); },
         .blocks = {1, 1},  // neither result is looked at: the read follows a failed request
         .afterRun = registerReadShown},
        {.name = "RegisterWrite",
         .kind = kGenerator,
         .setup = registerHolds77,
         .run = [](Rig& r) { r.window.OutDataEdit.setText("78"); },
         .blocks = {1},
         .afterRun = registerWritten},
    };
    return table;
}

// ---- Running a case ------------------------------------------------------------------------

void plan(sim::SimInstrument& device, Fault fault, int k) {
    switch (fault) {
        case Fault::None:
            break;
        case Fault::Fail:
            device.failTransfer(k);
            break;
        case Fault::Throw:
            device.throwAtTransfer(k);
            break;
        case Fault::Vanish:
            device.vanishAtTransfer(k);
            break;
        case Fault::Hang:
            device.hangAtTransfer(k);
            break;
    }
}

// Runs the exchange with the fault at transfer k and checks what it left; with Fault::None it
// returns the transfers the exchange made.
int runCase(const Exchange& ex, Fault fault, int k) {
    auto rig = std::make_unique<Rig>(fault == Fault::Hang);
    Rig& r = *rig;
    ex.setup(r);
    sim::SimInstrument& device = r.bench.instrument(ex.kind);
    Outcome o{fault, k, 0, {}};
    for (InstrumentKind kind : kKinds) {
        o.sequencesBefore[static_cast<std::size_t>(kind)] = r.link().sequence(kind);
    }
    o.oscPointsBefore = r.window.QXLogger_OSC.series(0).count();
    o.stripPointsBefore = r.window.AnalisatorChart.series(0).count();
    const std::uint64_t before = device.transferCount();
    plan(device, fault, k);
    ex.run(r);
    o.transfers = static_cast<int>(device.transferCount() - before);

    if (!ex.blocks.empty()) {
        EXPECT_EQ(o.transfers, blockTransfers(ex.blocks, fault, k));
    }
    expectSlotsAndLabelsAgree(r);
    expectCoefficientsInUse(r);
    if (fault != Fault::Vanish) {
        EXPECT_TRUE(r.link().IsAttached(ex.kind)) << "a failed transfer never detaches";
        EXPECT_FALSE(r.bench.hasPending());
    }
    if (ex.afterRun) {
        ex.afterRun(r, o);
    }

    if (fault == Fault::Vanish) {
        // The removal reaches the program through the event loop, possibly after more ticks.
        EXPECT_TRUE(r.bench.hasPending());
        r.tick(2);
        expectSlotsAndLabelsAgree(r);
        r.bench.runPending();
        expectDetached(r, ex.kind);
        expectSlotsAndLabelsAgree(r);
        // Polls after the removal leave the gone instrument alone.
        const std::uint64_t afterRemoval = device.transferCount();
        r.tick(2);
        EXPECT_EQ(device.transferCount(), afterRemoval);
        EXPECT_FALSE(r.bench.hasPending());
        r.bench.plug(ex.kind);
    }
    if (fault == Fault::Hang) {
        const std::shared_ptr<BoundedHidDevice> wrapper = r.boundedBench.wrapperOf(device);
        if (!wrapper) {
            ADD_FAILURE() << "the hung instrument is no longer attached";
            device.release();
            return o.transfers;
        }
        EXPECT_EQ(device.hanging(), 1) << "the hung transfer is still in flight";
        EXPECT_FALSE(wrapper->answering());
        // Polls while it hangs reach nothing.
        const std::uint64_t stuckAt = device.transferCount();
        r.tick(2);
        EXPECT_EQ(device.transferCount(), stuckAt);
        device.release();
        wrapper->waitIdle();
    }
    device.clearFaults();

    recover(r);
    expectSlotsAndLabelsAgree(r);
    expectCoefficientsInUse(r);
    expectLoggerRecovered(r);
    expectMeterRecovered(r);
    expectGeneratorRecovered(r);
    if (ex.afterRecovery) {
        ex.afterRecovery(r, o);
    }
    return o.transfers;
}

std::string exchangeName(std::size_t i) {
    return exchanges()[i].name;
}

// Without a fault: the exchange makes the transfers the table gives it, and the same checks
// hold as after a fault.
class ExchangeWithoutFault : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ExchangeWithoutFault, MakesItsTransfersAndTheProgramGoesOn) {
    const Exchange& ex = exchanges()[GetParam()];
    EXPECT_EQ(runCase(ex, Fault::None, 0), ex.expectedTransfers());
}

INSTANTIATE_TEST_SUITE_P(EveryExchange, ExchangeWithoutFault,
                         ::testing::Range<std::size_t>(0, exchanges().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& p) {
                             return exchangeName(p.param);
                         });

class FaultMatrix : public ::testing::TestWithParam<std::tuple<std::size_t, Fault>> {};

TEST_P(FaultMatrix, AtEveryTransferOfTheExchange) {
    const Exchange& ex = exchanges()[std::get<0>(GetParam())];
    const Fault fault = std::get<1>(GetParam());
    // The exchange's own count, made without a fault, fixes the transfers the matrix covers.
    Rig counting;
    ex.setup(counting);
    sim::SimInstrument& device = counting.bench.instrument(ex.kind);
    const std::uint64_t before = device.transferCount();
    ex.run(counting);
    const int n = static_cast<int>(device.transferCount() - before);
    ASSERT_EQ(n, ex.expectedTransfers());
    for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE(testing::Message()
                     << ex.name << ": " << nameOf(fault) << " at transfer " << k << " of " << n);
        runCase(ex, fault, k);
        if (HasFatalFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryExchange, FaultMatrix,
                         ::testing::Combine(::testing::Range<std::size_t>(0, exchanges().size()),
                                            ::testing::Values(Fault::Fail, Fault::Throw,
                                                              Fault::Vanish, Fault::Hang)),
                         [](const ::testing::TestParamInfo<std::tuple<std::size_t, Fault>>& p) {
                             return exchangeName(std::get<0>(p.param)) + "_" +
                                    nameOf(std::get<1>(p.param));
                         });

}  // namespace
}  // namespace vantrel
