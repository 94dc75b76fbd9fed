// vantrel-cli generator: the generator's settings the window offers, made on the window's own
// controls: a frequency typed into a channel's box goes to the nearest entry the channel can
// make (the window's rule), a level puts the channel on the PC's level. The chosen entry is
// printed. Nothing is sent for a refused command line; a setting the generator did not take
// (its frame not delivered: the window's "not applied") ends the run with exit 1.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <cstdio>
#include <optional>

#include "app/cli/cli_bench.h"
#include "app/cli/polling.h"
#include "app/cli/stop_signals.h"
#include "app/cli/subcommand.h"
#include "generator/frequency_tables.h"

namespace vantrel::cli {

namespace {

// How long the generator may take to arrive (its worker opens it first).
constexpr int kArrivalWaitMs = 5000;
constexpr int kArrivalLookMs = 10;

// One channel's setting: a frequency to type, or the PC's level.
struct ChannelSetting {
    std::optional<std::string> frequencyText;  // with the user's decimal separator
    bool high = false;
};

// A frequency with '.' or ',' as its separator, written with `separator` for the frequency box.
// Checked here so that a text the box would refuse is refused before anything is sent.
ChannelSetting ChannelSettingOf(const std::string& option, const std::string& text, char separator,
                                bool levelsOnly) {
    if (text == "low" || text == "off") {
        return {};
    }
    if (text == "high") {
        return {.frequencyText = std::nullopt, .high = true};
    }
    std::string typed = text;
    for (char& c : typed) {
        if (c == '.' || c == ',') {
            c = separator;
        }
    }
    if (levelsOnly || !ParseTypedFrequency(typed, separator)) {
        throw UsageError(option + " " + text +
                         (levelsOnly ? ": low or high"
                                     : ": not a frequency in hertz above 0 "
                                       "(or low, high, off)"));
    }
    return {.frequencyText = typed, .high = false};
}

struct ChannelBoxes {
    FakeComboBox& type;
    FakeCheckBox& level;
    FakeComboBox& freq;
};

// The source box's item of the generator and of the PC's level.
constexpr int kGeneratorSource = 0;
constexpr int kPcSource = 1;

// A control set to what it has already raises no event; the handler its event calls is then
// called, so that the setting is sent all the same.
void ChooseItem(Generator& generator, FakeComboBox& box, int index) {
    if (box.itemIndex() == index) {
        generator.Generator_ControlClick(&box);
    } else {
        box.choose(index);
    }
}

void TickBox(Generator& generator, FakeCheckBox& box, bool checked) {
    if (box.checked() == checked) {
        generator.Generator_ControlClick(&box);
    } else {
        box.setChecked(checked);
    }
}

std::string ApplyChannel(Generator& generator, const ChannelBoxes& ch, const ChannelSetting& s,
                         const FrequencyTable& table, int number) {
    const std::string name = "ch" + std::to_string(number) + ": ";
    if (!s.frequencyText) {
        TickBox(generator, ch.level, s.high);
        ChooseItem(generator, ch.type, kPcSource);
        return name + "PC level " + (s.high ? "high" : "low");
    }
    if (ch.type.itemIndex() != kGeneratorSource) {
        ch.type.choose(kGeneratorSource);
    }
    ch.freq.type(*s.frequencyText);
    ch.freq.enter();
    const int index = ch.freq.itemIndex();
    if (index < 0) {
        return name + "no entry for " + *s.frequencyText;
    }
    char hz[64];
    std::snprintf(hz, sizeof hz, "%.3f", FrequencyOfEntry(table[static_cast<std::size_t>(index)]));
    return name + "generator " + ch.freq.text() + " Hz (" + hz + " Hz, entry " +
           std::to_string(index) + ")";
}

int RunGenerator(CommandContext& context) {
    const ParsedArguments args = ParseArguments(
        context.args, {{"--ch1", true}, {"--ch2", true}, {"--ch3", true}, {"--demo"}}, 0);
    if (!args.has("--ch1") && !args.has("--ch2") && !args.has("--ch3")) {
        throw UsageError("nothing to set: give --ch1, --ch2 or --ch3");
    }
    // The separator the program will use, known before anything is made.
    const char separator = qt::QtLocale().decimalSeparator();
    std::array<std::optional<ChannelSetting>, 3> settings;
    for (int n = 1; n <= 3; ++n) {
        const std::string option = "--ch" + std::to_string(n);
        if (const std::optional<std::string> v = args.value(option)) {
            settings[static_cast<std::size_t>(n - 1)] =
                ChannelSettingOf(option, *v, separator, n == 3);
        }
    }
    QCoreApplication app(context.argc, context.argv);
    CliBench bench({.demo = args.has("--demo"), .recordDirectory = {}});

    Program& program = bench.program();
    int code = 0;
    QTimer look;
    QElapsedTimer waited;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!program.link().IsAttached(InstrumentKind::Generator)) {
            if (waited.elapsed() > kArrivalWaitMs) {
                std::fprintf(stderr, "vantrel-cli generator: no generator within %d ms\n",
                             kArrivalWaitMs);
                code = 1;
                QCoreApplication::exit(1);
            }
            return;
        }
        look.stop();
        FakeWindow& w = bench.controls().memory();
        Generator& generator = program.generator();
        const std::array<ChannelBoxes, 2> channels{
            ChannelBoxes{w.QXGenerator_OUT1Type, w.QXGenerator_OUT1Value, w.QXGenerator_OUT1Freq},
            ChannelBoxes{w.QXGenerator_OUT2Type, w.QXGenerator_OUT2Value, w.QXGenerator_OUT2Freq}};
        const std::array<const FrequencyTable*, 2> tables{&generator.tables().Generator_Out1Table,
                                                          &generator.tables().Generator_Out2Table};
        for (std::size_t i = 0; i < 2; ++i) {
            if (settings[i]) {
                const std::string line = ApplyChannel(generator, channels[i], *settings[i],
                                                      *tables[i], static_cast<int>(i) + 1);
                std::printf("%s\n", line.c_str());
            }
        }
        if (settings[2]) {
            TickBox(generator, w.QXGenerator_OUT3Value, settings[2]->high);
            std::printf("ch3: %s\n", settings[2]->high ? "high" : "low");
        }
        std::fflush(stdout);
        // The generator's own account of what it has: a choice whose frame was not delivered
        // waits to be sent (the window shows it "not applied").
        bool taken = !generator.pending();
        for (std::size_t i = 0; i < 2; ++i) {
            taken = taken && (!settings[i] || generator.applied(static_cast<int>(i)));
        }
        if (!taken) {
            std::fprintf(
                stderr, "vantrel-cli generator: the generator did not take the settings (%s)\n",
                std::string(StateText(StateOf(program, InstrumentKind::Generator))).c_str());
            code = 1;
        }
        QCoreApplication::exit(code);
    });
    StopSignals stop([&code](int) {
        code = 1;
        QCoreApplication::exit(1);
    });
    bench.start();
    waited.start();
    look.start(kArrivalLookMs);
    QCoreApplication::exec();
    return code;
}

}  // namespace

extern const Subcommand kGeneratorCommand{
    .name = "generator",
    .summary = "set the generator's outputs as the window does",
    .usage =
        "vantrel-cli generator [--ch1 FREQ|low|high|off] [--ch2 FREQ|low|high|off] "
        "[--ch3 low|high] [--demo]",
    .options =
        "  --ch1 FREQ, --ch2 FREQ  the channel's generator at the entry nearest to FREQ hertz\n"
        "                          (1000, 31.5, 8.25e6; '.' or ',' before the decimals); the\n"
        "                          chosen entry is printed\n"
        "  --ch1 low|high          the channel on the PC's level (off: low); --ch2 the same\n"
        "  --ch3 low|high          output 3's level\n",
    .run = RunGenerator,
};

}  // namespace vantrel::cli
