/*
 * Ties the command tree to the program: the constructor fills m_tree with patterns, each with a
 * handler that sets and one that answers, and an empty handler where there is nothing to set.
 * Settings go through the window's own controls and click handlers, so the window shows what a
 * client chose. A measuring query runs in stages: its first run asks to wait, a fresh reading is
 * counted and passed on to m_onReading, and a later run of the same handler replies. A fetching
 * query replies at once from the state the program holds.
 */
#include "scpi/program_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "freqmeter/meter_values.h"
#include "generator/frequency_tables.h"
#include "logger/logger_decode.h"
#include "logger/logger_samples.h"
#include "numbers/parse_int.h"
#include "version/vantrel_version.h"

namespace vantrel::scpi {

namespace {

// Indexed by the numeric value of InstrumentKind, so the order here must follow that enum.
constexpr std::array<std::string_view, kInstrumentKinds> kKindNames{"LOGGER", "GENERATOR", "METER"};

// The start values of the settings *RST restores (the window's layout at start).
constexpr int kStartPeriodMs = 50;
// Used by reset() and also as the last value of the number rule for the averaging count, which
// keeps the two in step. The period and level constants serve their rules in the same way.
constexpr int kStartFilterLength = 10;
constexpr double kStartLevel1 = 5.0;
constexpr double kStartLevel2 = 2.5;

bool NoParameters(Call& call) {
    return call.parameterCount(0, 0);
}

// A number as an edit of the window takes it: fixed notation, the locale's separator.
std::string EditText(double value, char separator) {
    // The levels formatted here lie within -1000 to 1000, at most 12 characters such as
    // "-1000.000000", so 64 bytes are enough and the result's error code is not looked at. A
    // caller with much larger values would need a bigger buffer.
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string text(buffer, r.ptr);
    // 2.5 arrives as "2.500000" and ends as "2.5"; 100 arrives as "100.000000" and is cut to
    // "100.", and the next step drops the point. The loop stops at the point, so zeros of the
    // whole part stay.
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    // The separator is swapped in last because the trimming above looks for a '.'.
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

// Dividing by 1000.0 rather than 1000 keeps the fraction: 50 ms becomes 0.05 s, where whole-number
// division would give 0.
std::string Seconds(int milliseconds) {
    return FormatNumber(milliseconds / 1000.0);
}

}  // namespace

// The command handlers and the reading callbacks all hold this, so the object must stay at its
// address for as long as they can be called. Callbacks are set for the logger and the meter, the
// two kinds whose values the measuring queries wait for.
ProgramCommands::ProgramCommands(Program& program) : m_program(program), m_c(program.controls()) {
    addInstrumentCommands();
    addLoggerCommands();
    addMeterCommands();
    addGeneratorCommands();
    addRecordCommands();
    for (const InstrumentKind kind : {InstrumentKind::Logger, InstrumentKind::FreqMeter}) {
        m_program.onFreshReading(kind, [this, kind] {
            // The count rises before m_onReading is called, so a listener that asks readings()
            // from inside the call already sees the new reading.
            ++m_readings[static_cast<std::size_t>(kind)];
            if (m_onReading) {
                m_onReading(kind);
            }
        });
    }
}

// The program is held by reference and outlives this object. Empty callbacks replace the ones that
// captured this, otherwise the next reading would call into a destroyed object.
ProgramCommands::~ProgramCommands() {
    m_program.onFreshReading(InstrumentKind::Logger, {});
    m_program.onFreshReading(InstrumentKind::FreqMeter, {});
}

std::string ProgramCommands::identity() const {
    // The third field is the serial numbers of the instruments present, each after its kind
    // (LOGGER=SIM-L-0001/METER=...): one connection reaches all three. An instrument whose
    // descriptor carries no serial number is named by its kind alone; NONE when none is present.
    std::string present;
    for (int k = 0; k < kInstrumentKinds; ++k) {
        const auto kind = static_cast<InstrumentKind>(k);
        if (!m_program.link().IsAttached(kind)) {
            continue;
        }
        present += (present.empty() ? "" : "/") + std::string(kKindNames[k]);
        const std::shared_ptr<HidDevice>& device = m_program.link().device(kind);
        // A null device gives an empty serial, and the kind then stands alone. The slash is
        // replaced along with the other characters because it separates the instruments in this
        // field: a serial "A/1" is given as "A_1".
        std::string serial = device ? device->serialNumber() : std::string();
        // A field of the answer holds no comma, semicolon or line end.
        std::replace_if(
            serial.begin(), serial.end(),
            [](char c) { return c == ',' || c == ';' || c == '\n' || c == '\r' || c == '/'; }, '_');
        if (!serial.empty()) {
            present += "=" + serial;
        }
    }
    return "Vantrel,Vantrel bench," + (present.empty() ? std::string("NONE") : present) + "," +
           VANTREL_VERSION;
}

// Callers can compare two counts to learn whether a reading came in between. Nothing here raises
// the generator's count, since the constructor sets no callback for it.
std::uint64_t ProgramCommands::readings(InstrumentKind kind) const {
    return m_readings[static_cast<std::size_t>(kind)];
}

std::chrono::milliseconds ProgramCommands::readingWait(InstrumentKind kind) const {
    const Timer* timer =
        kind == InstrumentKind::Logger ? m_c.QXLogger_MainTimer : m_c.QXFrequencyMeter_Timer;
    // Three timer periods plus 250 ms, capped at 1500 ms. An interval of 50 gives 400 ms; an
    // interval of 1000 would give 3250 and is cut to 1500, which still spans one full period. The
    // cap takes effect from an interval of 417.
    const long long ms = 3LL * timer->interval() + 250;
    return std::chrono::milliseconds(std::min(ms, 1500LL));
}

// Every value is written through a control or through the same setters the commands use, so window
// and client agree afterwards. The recording sessions are not touched here: a running recording is
// not stopped by this function.
void ProgramCommands::reset() {
    m_c.Logger_Period_JvSpinEdit->setValue(kStartPeriodMs);
    m_c.Freq_Period_JvSpinEdit->setValue(kStartPeriodMs);
    m_c.FiltrN->setValue(kStartFilterLength);
    m_c.FiltrMinMax->setChecked(false);
    setResolution(10);
    setPeak(false);
    setPeakInput(1);
    setLevel(1, kStartLevel1);
    setLevel(2, kStartLevel2);
    m_c.QXFrequencyMeter_PromEdit->setText("0");
    for (int channel = 1; channel <= 2; ++channel) {
        setSource(channel, false);
        // The first table entry is turned into hertz and setFrequency searches the table for it
        // again. That detour keeps the list's selection and its click handler on the one path the
        // SOURce command takes.
        setFrequency(channel,
                     FrequencyOfEntry(
                         (channel == 1 ? m_program.generator().tables().Generator_Out1Table
                                       : m_program.generator().tables().Generator_Out2Table)[0]));
    }
    for (CheckBox* level :
         {m_c.QXGenerator_OUT1Value, m_c.QXGenerator_OUT2Value, m_c.QXGenerator_OUT3Value}) {
        level->setChecked(false);
    }
}

// Runs once for each stage of a waiting query. The parameter and presence checks are repeated on
// every run, so an instrument unplugged during the wait is answered as missing. The value comes as
// a function because it must be worked out after the wait, and because working it out may itself
// report an error.
void ProgramCommands::measured(Call& call, InstrumentKind kind,
                               const std::function<double()>& value) {
    if (!NoParameters(call) || !attached(call, kind)) {
        return;
    }
    switch (call.stage()) {
        case Call::Stage::First:
            // No reply is given on this run; the wait is asked for and the handler is run again
            // with the stage Fresh or TimedOut.
            if (call.query()) {
                call.waitFor(kind);
            }
            return;
        case Call::Stage::Fresh:
            call.reply(FormatNumber(value()));
            return;
        case Call::Stage::TimedOut:
            // Two outcomes of a timeout are kept apart. If the instrument no longer answers,
            // answering() has already reported the error and replied. If it does answer, the last
            // value is still given, with an error that marks it as stale.
            if (answering(call, kind)) {
                call.error(error::DataStale, "no new reading within the wait");
                call.reply(FormatNumber(value()));
            }
            return;
    }
}

void ProgramCommands::fetched(Call& call, InstrumentKind kind,
                              const std::function<double()>& value) {
    // The order matters: each check reports its own error, and the first one that fails ends the
    // chain. A missing instrument is therefore not reported a second time as one that does not
    // answer.
    if (NoParameters(call) && attached(call, kind) && answering(call, kind)) {
        call.reply(FormatNumber(value()));
    }
}

// When this returns false the error is queued and kNoValue is already the reply, so the caller
// must return without replying again. The same holds for answering(), which covers an instrument
// that is attached but silent.
bool ProgramCommands::attached(Call& call, InstrumentKind kind) {
    if (m_program.link().IsAttached(kind)) {
        return true;
    }
    call.error(error::HardwareMissing, kKindNames[static_cast<std::size_t>(kind)]);
    call.reply(std::string(kNoValue));
    return false;
}

bool ProgramCommands::answering(Call& call, InstrumentKind kind) {
    if (m_program.link().answering(kind)) {
        return true;
    }
    call.error(error::HardwareError, "instrument not answering");
    call.reply(std::string(kNoValue));
    return false;
}

void ProgramCommands::addInstrumentCommands() {
    m_tree.add("INSTrument:CATalog", {}, [this](Call& call) {
        if (!NoParameters(call)) {
            return;
        }
        std::string list;
        for (int k = 0; k < kInstrumentKinds; ++k) {
            if (m_program.link().IsAttached(static_cast<InstrumentKind>(k))) {
                list += (list.empty() ? "" : ",") + QuoteString(kKindNames[k]);
            }
        }
        // With nothing attached the reply is a quoted empty string, so the client still gets an
        // answer to its query.
        call.reply(list.empty() ? QuoteString("") : list);
    });
    m_tree.add("INSTrument:PRESent", {}, [this](Call& call) {
        if (!call.parameterCount(1, 1)) {
            return;
        }
        // The position in this list is cast straight to InstrumentKind, so the names must stay in
        // the enum's order, as in kKindNames.
        if (const auto k = call.choice(0, {"LOGGer", "GENerator", "METer"})) {
            call.reply(m_program.link().IsAttached(static_cast<InstrumentKind>(*k)) ? "1" : "0");
        }
    });
}

// Gives the voltage of one input from the logger's current state, with both factors converted to
// double before they are multiplied. The mode is taken from the measured frame and not from the
// window's buttons, so it belongs to the reading and not to a setting made since.
double ProgramCommands::volts(Call& call, int input) const {
    const LoggerState& s = m_program.logger().state();
    const LoggerMode mode = LoggerModeOf(s.Logger_MeasureFrame[2]);
    // An input the mode does not measure has no current average. The error is queued and NaN is
    // returned, which the caller still formats and sends, so the query does not go unanswered.
    if (!MeasuresInput(mode, input)) {
        call.error(error::SettingsConflict, "the peak detector measures the other input");
        return std::numeric_limits<double>::quiet_NaN();
    }
    // The voltmeter's reading as its readout shows it: the average times the coefficient.
    return input == 1 ? double{s.Logger_Coefficient_CH1} * double{s.Logger_Average_CH1}
                      : double{s.Logger_Coefficient_CH2} * double{s.Logger_Average_CH2};
}

// Only the chosen button is checked here, while the query looks at QXLogger_8bit alone. The answer
// holds only as long as the two buttons exclude each other; the same goes for the pair in
// setPeakInput.
void ProgramCommands::setResolution(int bits) {
    (bits == 8 ? m_c.QXLogger_8bit : m_c.QXLogger_10bit)->setChecked(true);
}

void ProgramCommands::setPeak(bool on) {
    m_c.QXLogger_Peak->setChecked(on);
}

void ProgramCommands::setPeakInput(int input) {
    (input == 2 ? m_c.QXLogger_CH2 : m_c.QXLogger_CH1)->setChecked(true);
}

// Writes the text of the edit only. The LIMit query answers from the logger's state, so it tells
// the level the logger holds and not what stands in this edit.
void ProgramCommands::setLevel(int input, double volts) {
    Edit& edit = input == 1 ? *m_c.QXLogger_LevelEdit_CH1 : *m_c.QXLogger_LevelEdit_CH2;
    edit.setText(EditText(volts, m_program.services().locale->decimalSeparator()));
}

void ProgramCommands::addLoggerCommands() {
    for (const char* pattern : {"MEASure:VOLTage#[:DC]", "FETCh:VOLTage#[:DC]"}) {
        // The first letter tells MEASure, which waits for a new reading, from FETCh, which does
        // not. The flag is captured by value because the loop is over by the time a command runs.
        const bool waits = pattern[0] == 'M';
        m_tree.add(pattern, {}, [this, waits](Call& call) {
            if (!call.suffixWithin(0, 2)) {
                call.reply(std::string(kNoValue));
                return;
            }
            const int input = static_cast<int>(call.suffix(0));
            // The reference to call is used only during this run of the handler; a run after a
            // wait builds the function anew.
            auto value = [this, &call, input] { return volts(call, input); };
            if (waits) {
                measured(call, InstrumentKind::Logger, value);
            } else {
                fetched(call, InstrumentKind::Logger, value);
            }
        });
    }
    m_tree.add(
        "[SENSe:]VOLTage:RESolution",
        [this](Call& call) {
            if (!call.parameterCount(1, 1)) {
                return;
            }
            if (const auto bits = call.number(0, NumberRule{{}, 8, 10, 10})) {
                // The rule only bounds the range, so 9 or 8.5 would get through it and has to be
                // refused here.
                if (*bits != 8 && *bits != 10) {
                    call.error(error::IllegalParameterValue, "8 or 10 bits");
                    return;
                }
                setResolution(static_cast<int>(*bits));
            }
        },
        [this](Call& call) {
            if (NoParameters(call)) {
                call.reply(m_c.QXLogger_8bit->checked() ? "8" : "10");
            }
        });
    m_tree.add(
        "[SENSe:]VOLTage:PEAK[:STATe]",
        [this](Call& call) {
            if (call.parameterCount(1, 1)) {
                if (const auto on = call.boolean(0)) {
                    setPeak(*on);
                }
            }
        },
        [this](Call& call) {
            if (NoParameters(call)) {
                call.reply(m_c.QXLogger_Peak->checked() ? "1" : "0");
            }
        });
    m_tree.add(
        "[SENSe:]VOLTage:PEAK:INPut",
        [this](Call& call) {
            if (!call.parameterCount(1, 1)) {
                return;
            }
            if (const auto input = call.number(0, NumberRule{{}, 1, 2, 1})) {
                // As with the resolution, a value between the two, such as 1.5, lies within the
                // rule's range but names no input.
                if (*input != 1 && *input != 2) {
                    call.error(error::IllegalParameterValue, "input 1 or 2");
                    return;
                }
                setPeakInput(static_cast<int>(*input));
            }
        },
        [this](Call& call) {
            if (NoParameters(call)) {
                call.reply(m_c.QXLogger_CH2->checked() ? "2" : "1");
            }
        });
    m_tree.add(
        "[SENSe:]VOLTage:INTerval",
        [this](Call& call) {
            // The limits come from the control, in milliseconds, and are divided by 1000 for the
            // rule in seconds. A change of the control's range is followed here without an edit.
            SpinBox& box = *m_c.Logger_Period_JvSpinEdit;
            if (call.parameterCount(1, 1)) {
                if (const auto s = call.number(
                        0, NumberRule{"S", box.minimum() / 1000.0, box.maximum() / 1000.0,
                                      kStartPeriodMs / 1000.0})) {
                    // Rounded, not cut: 0.0126 s is 12.6 ms and sets 13, where a plain cast would
                    // give 12.
                    box.setValue(static_cast<int>(std::lround(*s * 1000.0)));
                }
            }
        },
        [this](Call& call) {
            if (NoParameters(call)) {
                call.reply(Seconds(m_c.Logger_Period_JvSpinEdit->value()));
            }
        });
    m_tree.add(
        "[SENSe:]VOLTage:AVERage:COUNt",
        [this](Call& call) {
            SpinBox& box = *m_c.FiltrN;
            if (call.parameterCount(1, 1)) {
                if (const auto n = call.number(0, NumberRule{{},
                                                             static_cast<double>(box.minimum()),
                                                             static_cast<double>(box.maximum()),
                                                             kStartFilterLength})) {
                    // The box holds whole numbers, so a fraction is rounded: 10.6 sets 11.
                    box.setValue(static_cast<int>(std::lround(*n)));
                }
            }
        },
        [this](Call& call) {
            if (NoParameters(call)) {
                call.reply(std::to_string(m_c.FiltrN->value()));
            }
        });
    m_tree.add(
        "[SENSe:]VOLTage:AVERage:EXCLude[:STATe]",
        [this](Call& call) {
            if (call.parameterCount(1, 1)) {
                if (const auto on = call.boolean(0)) {
                    m_c.FiltrMinMax->setChecked(*on);
                }
            }
        },
        [this](Call& call) {
            if (NoParameters(call)) {
                call.reply(m_c.FiltrMinMax->checked() ? "1" : "0");
            }
        });
    m_tree.add(
        "CALCulate:LIMit#:LEVel",
        [this](Call& call) {
            if (!call.suffixWithin(0, 2) || !call.parameterCount(1, 1)) {
                return;
            }
            const int input = static_cast<int>(call.suffix(0));
            if (const auto v = call.number(
                    0,
                    NumberRule{"V", -1000.0, 1000.0, input == 1 ? kStartLevel1 : kStartLevel2})) {
                setLevel(input, *v);
            }
        },
        [this](Call& call) {
            // A query with a bad suffix still gets kNoValue as its reply, whereas the setting form
            // above just returns, since no client waits for an answer to it.
            if (!call.suffixWithin(0, 2)) {
                call.reply(std::string(kNoValue));
                return;
            }
            if (NoParameters(call)) {
                const LoggerState& s = m_program.logger().state();
                call.reply(
                    FormatNumber(call.suffix(0) == 1 ? s.Logger_Level_CH1 : s.Logger_Level_CH2));
            }
        });
}

// The raw count times the calibration coefficient is combined with the intermediate frequency
// typed in the window. That text is read anew on each call, so a change to it affects the next
// answer without a new count. The parsed number is optional and is passed on even when the text is
// no number.
double ProgramCommands::resultHertz() const {
    FreqMeter& meter = m_program.freqMeter();
    const FreqMeterState& s = meter.state();
    const double product = CalibratedProduct(s.FreqMeter_RawCount, s.FreqMeter_Coefficient);
    return ResultFrequency(product, ParseWholeNumber(m_c.QXFrequencyMeter_PromEdit->text()));
}

void ProgramCommands::addMeterCommands() {
    for (const char* root : {"MEASure", "FETCh"}) {
        const bool waits = root[0] == 'M';
        // Together the two loops register four patterns: frequency and period, each in a waiting
        // and a fetching form.
        for (const bool period : {false, true}) {
            const std::string pattern = std::string(root) + (period ? ":PERiod" : ":FREQuency");
            m_tree.add(pattern, {}, [this, waits, period](Call& call) {
                auto value = [this, period, &call] {
                    const double hz = resultHertz();
                    if (!period) {
                        return hz;
                    }
                    // Guards the division below: zero would give infinity and a negative result a
                    // negative period. A result of 50 Hz gives 0.02 s. The frequency form returns
                    // before this check, so it reports zero or a negative result as it is.
                    if (hz <= 0.0) {
                        call.error(error::SettingsConflict, "no frequency to take a period of");
                        return std::numeric_limits<double>::quiet_NaN();
                    }
                    return 1.0 / hz;
                };
                if (waits) {
                    measured(call, InstrumentKind::FreqMeter, value);
                } else {
                    fetched(call, InstrumentKind::FreqMeter, value);
                }
            });
        }
    }
    m_tree.add(
        "[SENSe:]FREQuency:INTerval",
        [this](Call& call) {
            SpinBox& box = *m_c.Freq_Period_JvSpinEdit;
            if (call.parameterCount(1, 1)) {
                if (const auto s = call.number(
                        0, NumberRule{"S", box.minimum() / 1000.0, box.maximum() / 1000.0,
                                      kStartPeriodMs / 1000.0})) {
                    box.setValue(static_cast<int>(std::lround(*s * 1000.0)));
                }
            }
        },
        [this](Call& call) {
            if (NoParameters(call)) {
                call.reply(Seconds(m_c.Freq_Period_JvSpinEdit->value()));
            }
        });
    m_tree.add(
        "[SENSe:]FREQuency:IF",
        [this](Call& call) {
            if (call.parameterCount(1, 1)) {
                if (const auto hz = call.number(0, NumberRule{"HZ", 0.0, 2.0e9, 0.0})) {
                    // The edit gets whole hertz because ParseWholeNumber reads the text back:
                    // 1000.6 is written as "1001". llround gives at least 64 bits, ample for the
                    // rule's upper limit on every platform.
                    m_c.QXFrequencyMeter_PromEdit->setText(std::to_string(std::llround(*hz)));
                }
            }
        },
        [this](Call& call) {
            if (NoParameters(call)) {
                const auto hz = ParseWholeNumber(m_c.QXFrequencyMeter_PromEdit->text());
                // The edit can hold text that did not come from this command, so the parse may
                // fail; the reply is then kNoValue together with the error.
                if (!hz) {
                    call.error(error::SettingsConflict, "the window's IF text is not a number");
                }
                call.reply(hz ? std::to_string(*hz) : std::string(kNoValue));
            }
        });
}

namespace {

// The controls and the table of one generator channel. The pointers own nothing and are fetched
// anew for each command. Only the first used entries of the table count as choices; code that
// walks the table must stop there.
struct ChannelBoxes {
    ComboBox* type;
    ComboBox* freq;
    const FrequencyTable* table;
    std::size_t used;
};

// Anything other than 1 gives the second channel, so callers check the suffix before they come
// here.
ChannelBoxes ChannelBoxesOf(const WindowControls& c, const Generator& g, int channel) {
    if (channel == 1) {
        return {c.QXGenerator_OUT1Type, c.QXGenerator_OUT1Freq, &g.tables().Generator_Out1Table,
                kOut1UsedEntries};
    }
    return {c.QXGenerator_OUT2Type, c.QXGenerator_OUT2Freq, &g.tables().Generator_Out2Table,
            kOut2UsedEntries};
}

}  // namespace

void ProgramCommands::setFrequency(int channel, double hertz) {
    const ChannelBoxes ch = ChannelBoxesOf(m_c, m_program.generator(), channel);
    const std::optional<std::size_t> entry =
        NearestEntry(*ch.table, ch.used, static_cast<float>(hertz));
    // Without a nearest entry the list keeps its selection and the handler is not called.
    if (!entry) {
        return;
    }
    // A choice in the list: the program's own selection raises nothing, so the handler the
    // list's change calls is called, as for the user's choice.
    ch.freq->setItemIndex(static_cast<int>(*entry));
    m_program.generator().Generator_ControlClick(ch.freq);
}

void ProgramCommands::setSource(int channel, bool pc) {
    const ChannelBoxes ch = ChannelBoxesOf(m_c, m_program.generator(), channel);
    // Item 0 is the generator itself and item 1 the PC, the same reading the OUTPut#:SOURce query
    // makes. The item is set before the handler is called, so the handler finds the new choice in
    // the box.
    ch.type->setItemIndex(pc ? 1 : 0);
    m_program.generator().Generator_ControlClick(ch.type);
}

void ProgramCommands::addGeneratorCommands() {
    m_tree.add(
        "SOURce#:FREQuency[:CW]",
        [this](Call& call) {
            if (!call.suffixWithin(0, 2) || !call.parameterCount(1, 1)) {
                return;
            }
            const int channel = static_cast<int>(call.suffix(0));
            const ChannelBoxes ch = ChannelBoxesOf(m_c, m_program.generator(), channel);
            // The starting values let the first entry replace both limits. All used entries are
            // scanned, so the table need not be sorted: 100, 20 and 500 would give 20 and 500.
            double lowest = std::numeric_limits<double>::infinity(), highest = 0.0;
            for (std::size_t i = 0; i < ch.used; ++i) {
                const double f = FrequencyOfEntry((*ch.table)[i]);
                lowest = std::min(lowest, f);
                highest = std::max(highest, f);
            }
            NumberRule rule{"HZ", lowest, highest, FrequencyOfEntry((*ch.table)[0])};
            // A written number is given a wider range than the list spans: from the smallest
            // positive double, which leaves out zero and negative values, up to 1e12. setFrequency
            // then settles on the nearest entry.
            rule.lowestWritten = std::numeric_limits<double>::denorm_min();
            rule.highestWritten = 1.0e12;
            if (const auto hz = call.number(0, rule)) {
                // A missing generator is reported but does not end the command: the choice is
                // still made in the window's list.
                if (!m_program.link().IsAttached(InstrumentKind::Generator)) {
                    call.error(error::HardwareMissing, "GENERATOR; the window's list is set");
                }
                setFrequency(channel, *hz);
            }
        },
        [this](Call& call) {
            if (!call.suffixWithin(0, 2) || !NoParameters(call)) {
                call.reply(std::string(kNoValue));
                return;
            }
            const ChannelBoxes ch =
                ChannelBoxesOf(m_c, m_program.generator(), static_cast<int>(call.suffix(0)));
            const int index = ch.freq->itemIndex();
            // The negative test comes first because a negative index cast to an unsigned type
            // would turn into a huge one. Items past the used entries are refused too, which keeps
            // the table access below in range.
            if (index < 0 || static_cast<std::size_t>(index) >= ch.used) {
                call.error(error::SettingsConflict, "no entry chosen in the window's list");
                call.reply(std::string(kNoValue));
                return;
            }
            // The entry's frequency as the table holds it, a float.
            call.reply(FormatNumber(static_cast<float>(
                FrequencyOfEntry((*ch.table)[static_cast<std::size_t>(index)]))));
        });
    m_tree.add(
        "OUTPut#:SOURce",
        [this](Call& call) {
            if (!call.suffixWithin(0, 2) || !call.parameterCount(1, 1)) {
                return;
            }
            // The position in this list matches the item of the type box: 0 for the generator, 1
            // for the PC.
            if (const auto which = call.choice(0, {"GENerator", "PC"})) {
                setSource(static_cast<int>(call.suffix(0)), *which == 1);
            }
        },
        [this](Call& call) {
            if (!call.suffixWithin(0, 2) || !NoParameters(call)) {
                call.reply(std::string(kNoValue));
                return;
            }
            const ChannelBoxes ch =
                ChannelBoxesOf(m_c, m_program.generator(), static_cast<int>(call.suffix(0)));
            call.reply(ch.type->itemIndex() == 1 ? "PC" : "GEN");
        });
    // Every number but 1 and 2 leads to the third output, so suffixWithin(0, 3) has to pass before
    // this is called. Both handlers keep their own copy, as this local is gone when they run.
    auto levelBox = [this](long output) {
        return output == 1 ? m_c.QXGenerator_OUT1Value
                           : (output == 2 ? m_c.QXGenerator_OUT2Value : m_c.QXGenerator_OUT3Value);
    };
    m_tree.add(
        "OUTPut#:LEVel",
        [levelBox](Call& call) {
            if (!call.suffixWithin(0, 3) || !call.parameterCount(1, 1)) {
                return;
            }
            if (const auto level = call.choice(0, {"HIGH", "LOW"})) {
                // HIGH is position 0 in the list and means a checked box; LOW, position 1, clears
                // it.
                levelBox(call.suffix(0))->setChecked(*level == 0);
            }
        },
        [levelBox](Call& call) {
            if (!call.suffixWithin(0, 3) || !NoParameters(call)) {
                call.reply(std::string(kNoValue));
                return;
            }
            call.reply(levelBox(call.suffix(0))->checked() ? "HIGH" : "LOW");
        });
}

void ProgramCommands::addRecordCommands() {
    struct Recording {
        const char* node;
        InstrumentKind kind;
    };
    for (const Recording r : {Recording{"RECord:VOLTage", InstrumentKind::Logger},
                              Recording{"RECord:FREQuency", InstrumentKind::FreqMeter}}) {
        const bool logger = r.kind == InstrumentKind::Logger;
        // The return type is spelled out because a deduced one would drop the reference and ask
        // for a copy of the session. The session is looked up on each call and not stored.
        auto session = [this, logger]() -> RecordSession& {
            return logger ? m_program.loggerSession() : m_program.freqMeterSession();
        };
        m_tree.add(
            std::string(r.node) + "[:STATe]",
            [this, logger, session](Call& call) {
                if (!call.parameterCount(1, 1)) {
                    return;
                }
                const auto on = call.boolean(0);
                // The click below toggles, so it may only happen when the wanted state differs
                // from the present one. Without this test, switching on a running recording would
                // stop it.
                if (!on || *on == session().isOpen()) {
                    return;
                }
                // The Start/Stop button's click.
                if (logger) {
                    m_program.QXLogger_StartStopClick();
                } else {
                    m_program.QXFrequencyMeter_StartStopClick();
                }
                // The click returns no result, so success is read from the session afterwards: one
                // that is still closed after a start did not get its file.
                if (*on && !session().isOpen()) {
                    call.error(error::MassStorageError, "the record file could not be created");
                }
            },
            [session](Call& call) {
                if (NoParameters(call)) {
                    call.reply(session().isOpen() ? "1" : "0");
                }
            });
        m_tree.add(std::string(r.node) + ":FILE", {}, [session](Call& call) {
            if (NoParameters(call)) {
                const std::string& path = session().path();
                // Only the name after the last slash is given: "/tmp/v1.csv" becomes "v1.csv".
                // Without a slash find_last_of returns npos, and adding 1 wraps to 0, so the whole
                // text is kept; an empty path gives a quoted empty string.
                call.reply(QuoteString(path.substr(path.find_last_of('/') + 1)));
            }
        });
        m_tree.add(std::string(r.node) + ":LINes", {}, [session](Call& call) {
            if (NoParameters(call)) {
                call.reply(std::to_string(session().linesWritten()));
            }
        });
    }
}

}  // namespace vantrel::scpi
