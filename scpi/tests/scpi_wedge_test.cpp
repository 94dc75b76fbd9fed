// A measurement query on an instrument that stops answering: the meter behind its bounded-wait
// worker, as on the real bus, hangs in a transfer; the query answers within its bounded wait with
// no value and -240 queued, and a query of the other instrument is answered meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "controls/fake_controls.h"
#include "link/bounded_device_controller.h"
#include "program/program.h"
#include "scpi/program_commands.h"
#include "scpi/scpi_session.h"
#include "sim/sim_bench.h"

namespace vantrel::scpi {
namespace {

using namespace std::chrono_literals;

TEST(ScpiWedge, AMeasurementOfAWedgedInstrumentAnswersWithinItsWait) {
    sim::ManualClock clock{1000};
    sim::SimBench bench{clock, 9};
    BoundedDeviceController devices{bench, 50ms};
    FakeWindow window{'.'};
    Program program{window.controls(), window.services(), devices};
    ProgramCommands commands{program};
    Session session{commands};
    bench.freqMeter().setInputFrequency(1000.0);
    program.FormCreate();
    bench.plugAll();
    auto tick = [&] {
        clock.advance(50);
        window.QXFrequencyMeter_Timer.fire();
        window.QXLogger_MainTimer.fire();
        std::this_thread::sleep_for(5ms);
    };
    for (int i = 0; i < 3; ++i) {
        tick();
    }
    bench.freqMeter().hangAtTransfer(1, 1500ms);
    for (int i = 0; i < 20 && program.link().answering(InstrumentKind::FreqMeter); ++i) {
        tick();
    }
    ASSERT_FALSE(program.link().answering(InstrumentKind::FreqMeter));

    const auto started = std::chrono::steady_clock::now();
    session.run("MEAS:FREQ?");
    ASSERT_TRUE(session.waiting());
    // The window goes on polling (each meter tick fails at once while the transfer hangs).
    for (int i = 0; i < 200 && session.waiting(); ++i) {
        tick();
        session.resume();
    }
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(session.waiting());
    EXPECT_EQ(session.takeOutput(), "9.91E+37\n");
    EXPECT_GE(took, commands.readingWait(InstrumentKind::FreqMeter));
    EXPECT_LT(took, commands.readingWait(InstrumentKind::FreqMeter) + 500ms);
    session.run("SYST:ERR?;:FETC:VOLT1?");
    EXPECT_EQ(session.takeOutput().substr(0, 40), "-240,\"Hardware error; instrument not ans");
    // Fetching the wedged meter's latest reading: stale, so no value and the same error.
    session.run("*CLS;FETC:FREQ?;FETC:PER?;:SYST:ERR:COUN?");
    EXPECT_EQ(session.takeOutput(), "9.91E+37;9.91E+37;2\n");
    session.run("SYST:ERR?");
    EXPECT_EQ(session.takeOutput().substr(0, 40), "-240,\"Hardware error; instrument not ans");
    // The hang ends on its own; the workers are joined as the devices go.
    std::this_thread::sleep_for(1500ms);
}

}  // namespace
}  // namespace vantrel::scpi
