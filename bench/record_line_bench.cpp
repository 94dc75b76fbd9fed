// The cost of recording: one logger line and one meter line written through an open session,
// beside the three bare write(2) calls of the same bytes, which are the floor: what a line
// costs above them is its formatting and the session's bookkeeping.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/fake_controls.h"
#include "freqmeter/freq_record_line.h"
#include "logger/logger_record_line.h"
#include "recording/record_session.h"

namespace vantrel {
namespace {

// A temporary directory with one open session in it, removed at the end.
class OpenSession {
  public:
    OpenSession() { session.StartStopClick(); }
    ~OpenSession() {
        session.close();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string path() const { return dir + "/" + label.caption(); }

    static std::string makeDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX");
        return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string{};
    }

    std::string dir = makeDir();
    FakeLabel label;
    FakeButton button;
    FakeClock clock;
    FakeLocale locale{','};
    RecordSession session{'v', label, button, clock, dir + "/"};
};

// The decoded values of answers with data bytes that change from line to line, as a live signal
// gives them (the tick decodes each answer once and hands the values to the line).
std::vector<LoggerDataValues> variedValues() {
    std::vector<LoggerDataValues> values;
    for (int k = 0; k < 64; ++k) {
        const auto b = [k](int m) { return static_cast<std::uint8_t>((k * m + 17) & 0xFF); };
        values.push_back(DecodeLoggerData(b(37), static_cast<std::uint8_t>(b(5) & 0x03), b(91),
                                          static_cast<std::uint8_t>(b(3) & 0x03)));
    }
    return values;
}

// One logger line per iteration for answers of status byte `status`.
void loggerLine(benchmark::State& state, std::uint8_t status) {
    OpenSession s;
    LoggerRecordLine line(s.session, s.clock, s.locale);
    const auto values = variedValues();
    std::size_t i = 0;
    for (auto _ : state) {
        line.writeTimeStamp();
        line.formValues(status, values[++i % values.size()], 1.0f, 0.98f);
        line.writeRestAndLineEnd();
        ++s.clock.time.millisecond %= 1000;
    }
}

void LoggerLine8Bit(benchmark::State& state) {
    loggerLine(state, 26);
}
BENCHMARK(LoggerLine8Bit);

void LoggerLine10Bit(benchmark::State& state) {
    loggerLine(state, 24);
}
BENCHMARK(LoggerLine10Bit);

void MeterLine(benchmark::State& state) {
    OpenSession s;
    FreqRecordLine line(s.session, s.clock);
    std::int32_t f = 11155000;
    for (auto _ : state) {
        line.writeHead();
        ++f;
        line.writeRest(f, (f & 1) != 0);
        ++s.clock.time.millisecond %= 1000;
    }
}
BENCHMARK(MeterLine);

// The floor: the same three pieces of a logger line as bare write(2) calls to a file.
void ThreeBareWrites(benchmark::State& state) {
    OpenSession s;
    s.session.close();
    const int fd = ::open(s.path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const std::string stamp = "05032013;090703045;";
    const std::string values = "26;3,77;1,88;1,000;7,50;0,00;0,980";
    for (auto _ : state) {
        benchmark::DoNotOptimize(::write(fd, stamp.data(), stamp.size()));
        benchmark::DoNotOptimize(::write(fd, values.data(), values.size()));
        benchmark::DoNotOptimize(::write(fd, "\r\n", 2));
    }
    ::close(fd);
}
BENCHMARK(ThreeBareWrites);

}  // namespace
}  // namespace vantrel

BENCHMARK_MAIN();
