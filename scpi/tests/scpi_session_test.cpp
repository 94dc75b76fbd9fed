// A client's session on the whole program (fake controls, the simulated bench): commands act
// through the window's controls, measurement queries wait for a new reading, and every error
// lands in the queue with its standard number.
#include <gtest/gtest.h>

#include <string>

#include "controls/fake_controls.h"
#include "generator/frequency_tables.h"
#include "program/program.h"
#include "scpi/program_commands.h"
#include "scpi/scpi_session.h"
#include "sim/sim_bench.h"
#include "sim/waveform.h"

namespace vantrel::scpi {
namespace {

class ScpiSession : public ::testing::Test {
  protected:
    ScpiSession() : program(window.controls(), window.services(), bench) {
        bench.connectMeterToGeneratorOutput1();
        bench.logger().setInput(1, sim::Waveform::dc(1.25));
        program.FormCreate();
        bench.plugAll();
    }
    // Runs a line that answers at once and returns its answer.
    std::string ask(const std::string& line) {
        session.run(line);
        EXPECT_FALSE(session.waiting()) << line;
        return session.takeOutput();
    }
    // Lets both instruments answer a few polls, as their timers would.
    void poll(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            clock.advance(50);
            window.QXLogger_MainTimer.fire();
            window.QXFrequencyMeter_Timer.fire();
        }
    }

    sim::ManualClock clock{1000};
    sim::SimBench bench{clock, 3};
    FakeWindow window{'.'};
    Program program;
    ProgramCommands commands{program};
    Session session{commands};
};

TEST_F(ScpiSession, AFrequencySetByValueIsTheEntryChosenInTheWindow) {
    EXPECT_EQ(ask("SOUR1:FREQ 1 kHz"), "");
    const FrequencyTable& table = program.generator().tables().Generator_Out1Table;
    const std::size_t entry = *NearestEntry(table, kOut1UsedEntries, 1000.0f);
    EXPECT_EQ(window.QXGenerator_OUT1Freq.itemIndex(), static_cast<int>(entry));
    const double exact = FrequencyOfEntry(table[entry]);
    EXPECT_NEAR(bench.generator().outputFrequency(1), exact, 1e-3);
    EXPECT_EQ(std::stof(ask("sour1:freq?")), static_cast<float>(exact));
    // The same entry from every way of writing the frequency.
    for (const char* line :
         {"SOURce1:FREQuency:CW 1000", "SOUR:FREQ 1.0E3 HZ", "SOUR1:FREQ 0.001MHZ"}) {
        ask("SOUR1:FREQ 1E6");
        ask(line);
        EXPECT_EQ(window.QXGenerator_OUT1Freq.itemIndex(), static_cast<int>(entry)) << line;
    }
    EXPECT_EQ(ask("SYST:ERR?"), "0,\"No error\"\n");
}

// Optional nodes left out or given, and a header relative to the one before it on the line.
TEST_F(ScpiSession, OptionalNodesAndRelativeHeaders) {
    EXPECT_EQ(ask("VOLT:INT 20 ms;AVER:COUN 7"), "");
    EXPECT_EQ(ask("SENS:VOLT:INT?;AVER:COUN?;EXCL?;:SENSE:VOLTAGE:AVERAGE:EXCLUDE:STATE?"),
              "0.02;7;0;0\n");
    EXPECT_EQ(window.Logger_Period_JvSpinEdit.value(), 20);
    EXPECT_EQ(window.QXLogger_MainTimer.interval(), 20);
    EXPECT_EQ(window.FiltrN.value(), 7);
    EXPECT_EQ(ask("SYST:ERR:COUN?"), "0\n");
}

TEST_F(ScpiSession, AMeasurementWaitsForTheNextReadingAndFetchDoesNot) {
    ask("SOUR1:FREQ 31250");
    poll(12);  // the filter's ring filled with readings
    session.run("MEAS:FREQ?;MEAS:VOLT1?;*OPC?");
    EXPECT_TRUE(session.waiting());
    EXPECT_EQ(session.takeOutput(), "");
    poll(1);
    session.resume();  // the meter's reading: on to the logger's
    EXPECT_TRUE(session.waiting());
    poll(1);
    session.resume();
    ASSERT_FALSE(session.waiting());
    const std::string answer = session.takeOutput();
    const double hz = std::stod(answer);
    EXPECT_NEAR(hz, 31'250.0, 1.0) << answer;
    const double volts = std::stod(answer.substr(answer.find(';') + 1));
    EXPECT_NEAR(volts, 1.25, 0.02) << answer;
    EXPECT_EQ(answer.substr(answer.rfind(';')), ";1\n");
    EXPECT_NE(ask("FETC:FREQ?"), "");
}

TEST_F(ScpiSession, AMissingInstrumentAnswersAtOnceWithTheErrorQueued) {
    bench.unplug(InstrumentKind::FreqMeter);
    EXPECT_EQ(ask("MEAS:FREQ?"), "9.91E+37\n");
    EXPECT_EQ(ask("SYST:ERR?"), "-241,\"Hardware missing; METER\"\n");
    EXPECT_EQ(ask("INST:PRES? METER;INST:PRES? LOGG"), "0;1\n");
}

TEST_F(ScpiSession, EveryErrorGoesToTheQueueWithItsNumber) {
    const struct {
        const char* line;
        int code;
    } cases[] = {
        {"*IDN", -100},
        {"1X", -102},
        {"*IDN? 1", -108},
        {"SOUR1:FREQ", -109},
        {"NOPE:NODE 1", -113},
        {"SOUR3:FREQ 1000", -114},
        {"SOUR1:FREQ 5 V", -131},
        {"SOUR1:FREQ -5", -222},
        {"OUTP1:SOUR BOTH", -224},
        {"SOUR1:FREQ \"x\"", -104},
    };
    for (const auto& c : cases) {
        ask("*CLS");
        session.run(c.line);
        session.takeOutput();
        const std::string error = ask("SYST:ERR?");
        EXPECT_EQ(std::stoi(error), c.code) << c.line << ": " << error;
    }
    // Seventeen errors: sixteen kept, the last of them the overflow.
    ask("*CLS");
    for (int i = 0; i < 17; ++i) {
        ask("NOPE");
    }
    EXPECT_EQ(ask("SYST:ERR:COUN?"), "16\n");
    EXPECT_EQ(ask("*STB?"), "4\n");  // the queue's bit; no event summary while ESE is 0
    EXPECT_EQ(ask("*ESE 32;*STB?;*ESE?"), "36;32\n");
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(std::stoi(ask("SYST:ERR?")), -113);
    }
    EXPECT_EQ(ask("SYST:ERR?"), "-350,\"Queue overflow\"\n");
    EXPECT_EQ(ask("*ESR?;*ESR?"), "32;0\n");
}

}  // namespace
}  // namespace vantrel::scpi
