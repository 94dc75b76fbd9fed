// Fuzzes the command language: the input is a client's byte stream, cut into lines at LF, each
// run by a session on the whole program (fake controls, the simulated bench with its three
// instruments). A measurement query that waits is given polls until it answers: one reading
// each, as the instruments' timers would give it.
//
// Checked after every line: the session does not wait once its instruments answered, every
// answer is one line ending in LF, the error queue stays within its bound, and the window's
// settings stay within the ranges of their controls.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "controls/fake_controls.h"
#include "program/program.h"
#include "scpi/program_commands.h"
#include "scpi/scpi_session.h"
#include "sim/sim_bench.h"

namespace {

using namespace vantrel;

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

std::string RecordDirectory() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("scpi_line_fuzz." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

// One program for the whole run: building it per input would cost more than the lines do.
struct Rig {
    Rig()
        : directory(RecordDirectory()),
          program(window.controls(), window.services(), bench, {}, directory) {
        bench.connectMeterToGeneratorOutput1();
        program.FormCreate();
        bench.plugAll();
    }
    void poll() {
        clock.advance(50);
        window.QXLogger_MainTimer.fire();
        window.QXFrequencyMeter_Timer.fire();
    }
    sim::ManualClock clock{1000};
    sim::SimBench bench{clock, 5};
    FakeWindow window{'.'};
    std::string directory;
    Program program;
    scpi::ProgramCommands commands{program};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    scpi::Session session(rig.commands);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t lf = input.find('\n', start);
        if (lf == std::string_view::npos) {
            lf = input.size();
        }
        session.run(input.substr(start, lf - start));
        // Each measurement query takes one new reading, and needs at least 5 bytes ("MEAS?").
        const std::size_t pollsNeeded = (lf - start) / 5 + 4;
        for (std::size_t polls = 0; session.waiting() && polls < pollsNeeded; ++polls) {
            rig.poll();
            session.resume();
        }
        Check(!session.waiting());
        const std::string out = session.takeOutput();
        Check(out.empty() || (out.back() == '\n' && out.find('\n') == out.size() - 1));
        Check(session.errorCount() <= scpi::kErrorQueueSize);
        const WindowControls c = rig.program.controls();
        Check(c.FiltrN->value() >= 3 && c.FiltrN->value() <= 100);
        Check(c.Logger_Period_JvSpinEdit->value() >= 10 &&
              c.Logger_Period_JvSpinEdit->value() <= 1000);
        start = lf + 1;
    }
    // The recordings a line started are stopped and their files removed: the next input starts
    // from an empty record folder.
    if (rig.program.loggerSession().isOpen()) {
        rig.program.QXLogger_StartStopClick();
    }
    if (rig.program.freqMeterSession().isOpen()) {
        rig.program.QXFrequencyMeter_StartStopClick();
    }
    for (const auto& entry : std::filesystem::directory_iterator(rig.directory)) {
        std::filesystem::remove(entry.path());
    }
    return 0;
}
