// The instruments' command tree on the whole program: every command acts through the controls
// and handlers the window's own controls use (a spin box set raises its change handler, a check
// box set raises its click handler, a frequency is chosen in its list and the list's handler is
// called), so the window shows what a script did. No command writes a calibration coefficient
// or names a file: record files get their names from the recording sessions.
//
// The tree (README's "Scripts over SCPI" has the table):
//   INSTrument:CATalog?, INSTrument:PRESent? LOGGer|GENerator|METer
//   MEASure:VOLTage#[:DC]?, FETCh:VOLTage#[:DC]?                 input 1 or 2, volts
//   [SENSe:]VOLTage:RESolution 8|10, :PEAK[:STATe], :PEAK:INPut 1|2, :INTerval <s>,
//       :AVERage:COUNt 3..100, :AVERage:EXCLude[:STATe]
//   CALCulate:LIMit#:LEVel <V>                                   the alarm level of input 1 or 2
//   MEASure:FREQuency?, FETCh:FREQuency?, MEASure:PERiod?, FETCh:PERiod?
//   [SENSe:]FREQuency:INTerval <s>, [SENSe:]FREQuency:IF <Hz>
//   SOURce#:FREQuency[:CW] <Hz>                                  channel 1 or 2
//   OUTPut#:SOURce GENerator|PC (1, 2), OUTPut#:LEVel HIGH|LOW (1..3)
//   RECord:VOLTage[:STATe], RECord:VOLTage:FILE?, RECord:VOLTage:LINes? (and FREQuency)
//
// Runs on the program's thread; the program must outlive it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "program/program.h"
#include "scpi/scpi_session.h"

namespace vantrel::scpi {

class ProgramCommands : public ScpiDevice {
  public:
    // Becomes the program's handler of the logger's and the meter's fresh readings; stops being
    // it when destroyed.
    explicit ProgramCommands(Program& program);
    ~ProgramCommands() override;
    ProgramCommands(const ProgramCommands&) = delete;
    ProgramCommands& operator=(const ProgramCommands&) = delete;

    const CommandTree& tree() const override { return m_tree; }
    std::string identity() const override;
    void reset() override;
    std::uint64_t readings(InstrumentKind kind) const override;
    // Three polling periods and a quarter of a second, at most 1.5 s (a client's usual read
    // time-out is 2 s).
    std::chrono::milliseconds readingWait(InstrumentKind kind) const override;

    // Told after every reading counted, so that waiting sessions can go on.
    void onReading(std::function<void(InstrumentKind)> listener) {
        m_onReading = std::move(listener);
    }

  private:
    void addInstrumentCommands();
    void addLoggerCommands();
    void addMeterCommands();
    void addGeneratorCommands();
    void addRecordCommands();

    // The settings, as the window's controls take them.
    void setResolution(int bits);
    void setPeak(bool on);
    void setPeakInput(int input);
    void setLevel(int input, double volts);
    void setFrequency(int channel, double hertz);
    void setSource(int channel, bool pc);

    // A measurement's answer at each stage of its wait: `value` gives the latest reading.
    void measured(Call& call, InstrumentKind kind, const std::function<double()>& value);
    // The latest reading without waiting: no value and the error queued when the instrument is
    // absent or not answering (its latest reading is stale then).
    void fetched(Call& call, InstrumentKind kind, const std::function<double()>& value);
    // False, with no value answered and the error queued, when the instrument is absent (not
    // answering).
    bool attached(Call& call, InstrumentKind kind);
    bool answering(Call& call, InstrumentKind kind);
    double volts(Call& call, int input) const;
    double resultHertz() const;

    Program& m_program;
    const WindowControls& m_c;
    CommandTree m_tree;
    std::array<std::uint64_t, kInstrumentKinds> m_readings{};
    std::function<void(InstrumentKind)> m_onReading;
};

}  // namespace vantrel::scpi
