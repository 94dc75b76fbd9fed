/*
 * Makes a long recording cheaply: 12 001 lines go through the program's own record line code, and
 * the file is then put together from their texts. MakeRecordFile() collects the answers of 6000
 * plain lines, 6000 peak lines and the spike, in that order. ValuesTexts() records them in a
 * scratch session and returns what follows each stamp. The writing loop gives each line a stamp of
 * its own and picks the text by position, so the order of the answers and the loop's index must
 * change together.
 */
#include "testsupport/record_file_maker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "controls/fake_controls.h"
#include "logger/logger_decode.h"
#include "logger/logger_record_line.h"
#include "recording/record_row.h"
#include "recording/record_session.h"
#include "recording/record_text.h"

namespace vantrel::testing {

namespace {

constexpr std::uint64_t kWaveLines = 6000;  // lines per period of V1's sine
constexpr std::size_t kStampLength = 19;    // DDMMYYYY;HHMMSSmmm;

// The 10-bit answer's data values for two words.
LoggerDataValues TenBit(int w1, int w2) {
    const auto lo = [](int w) { return static_cast<std::uint8_t>(w & 0xFF); };
    const auto hi = [](int w) { return static_cast<std::uint8_t>((w >> 8) & 0xFF); };
    return DecodeLoggerData(lo(w1), hi(w1), lo(w2), hi(w2));
}

struct Answer {
    std::uint8_t status;
    LoggerDataValues values;
};

// The answer of line k of the wave (k below kWaveLines), in the plain or the peak mode.
Answer WaveAnswer(std::uint64_t k, bool peak) {
    const std::uint32_t noise = (static_cast<std::uint32_t>(k) * 2654435761U) >> 28;  // 0..15
    const double phase = static_cast<double>(k) / kWaveLines * 6.283185307179586;
    const int w1 = static_cast<int>(std::lround((3.0 + 2.0 * std::sin(phase)) * 1024 / 7.5315)) +
                   static_cast<int>(noise) - 8;
    // One period of V1 holds 15 whole periods of this wave (400 lines each), so V2 also joins up
    // where the texts repeat.
    const int w2 = (k / 200) % 2 == 0 ? 410 : 136;  // 3 V and 1 V, two seconds each at 10 ms
    if (!peak) {
        return {24, TenBit(w1, w2)};
    }
    // The upper limits keep the second byte of each pair from wrapping: 249 + 6 and 252 + 3 are
    // both 255.
    const auto b1 = static_cast<std::uint8_t>(std::clamp(w1 / 4, 0, 249));
    const auto b2 = static_cast<std::uint8_t>(std::clamp(w2 / 4, 0, 252));
    return {30, DecodeLoggerData(b1, static_cast<std::uint8_t>(b1 + 6), b2,
                                 static_cast<std::uint8_t>(b2 + 3))};
}

// The values texts (what follows the stamp, CR LF included) that the program's record line
// writes for `answers`, through a real session on a fake clock.
std::vector<std::string> ValuesTexts(const std::string& directory,
                                     const std::vector<Answer>& answers, char separator) {
    const std::string dir = directory + "/.template";
    std::filesystem::create_directories(dir);
    FakeLabel label;
    FakeButton button;
    FakeClock clock;
    FakeLocale locale(separator);
    clock.date = {2013, 3, 5};
    clock.time = {9, 0, 0, 0};
    RecordSession session('v', label, button, clock, dir + "/");
    session.StartStopClick();
    if (!session.isOpen()) {
        throw std::runtime_error("cannot create a record file in " + dir);
    }
    LoggerRecordLine line(session, clock, locale);
    for (const Answer& a : answers) {
        line.writeTimeStamp();
        line.formValues(a.status, a.values, 1.0f, 1.0f);
        line.writeRestAndLineEnd();
    }
    const std::string path = session.path();
    session.StartStopClick();
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> texts;
    for (std::string text; std::getline(in, text);) {
        // getline() drops the LF but leaves the CR, so adding "\n" restores the full line end.
        texts.push_back(text.substr(kStampLength) + "\n");
    }
    std::filesystem::remove_all(dir);
    // A missing text would shift the ones after it, and the caller, which picks by index, would
    // get the wrong line or mode.
    if (texts.size() != answers.size()) {
        throw std::runtime_error("the template lines were not written whole");
    }
    return texts;
}

}  // namespace

MadeRecordFile MakeRecordFile(const std::string& directory, const RecordFilePlan& plan) {
    // The values texts of one period of the wave in each mode, and of the spike.
    std::vector<Answer> answers;
    for (const bool peak : {false, true}) {
        for (std::uint64_t k = 0; k < kWaveLines; ++k) {
            answers.push_back(WaveAnswer(k, peak));
        }
    }
    answers.push_back({24, TenBit(1023, 410)});
    const std::vector<std::string> texts = ValuesTexts(directory, answers, plan.separator);

    MadeRecordFile made;
    const LocalDate startDate{2013, 3, 5};
    const LocalTime startTime{9, 0, 0, 0};
    made.path = directory + "/" + RecordFileName('v', startDate, startTime);
    made.spikeLine = plan.lines / 2 + 1;
    made.spikeVolts = answers.back().values.U1;
    std::FILE* out = std::fopen(made.path.c_str(), "wbx");
    if (out == nullptr) {
        throw std::runtime_error("cannot create " + made.path);
    }
    std::string block;
    block.reserve(1U << 22U);
    std::int64_t stamp = LocalMilliseconds(startDate, startTime);
    for (std::uint64_t i = 0; i < plan.lines; ++i) {
        // The gap adds to the period already counted, so with the default plan 60 010 ms separate
        // the two lines. Below three lines the quotient is 0 and there is no gap.
        if (i == plan.lines / 3 && i != 0) {
            stamp += plan.gapMs;
        }
        const LocalDateTime now = LocalDateTimeOf(stamp);
        AppendTimeStamp(block, now.date, now.time);
        // Of 1 000 000 lines, those from index 833 334 on are in the peak mode; a plan of fewer
        // than six lines has none.
        const bool peak = plan.peakTail && i >= plan.lines - plan.lines / 6;
        if (i + 1 == made.spikeLine) {
            block += texts.back();
            made.spikeStamp = stamp;
        } else {
            block += texts[(peak ? kWaveLines : 0) + i % kWaveLines];
        }
        if (block.size() > (1U << 22U) - 128) {
            std::fwrite(block.data(), 1, block.size(), out);
            block.clear();
        }
        stamp += plan.periodMs;
    }
    std::fwrite(block.data(), 1, block.size(), out);
    if (std::fclose(out) != 0) {
        throw std::runtime_error("cannot write " + made.path);
    }
    return made;
}

}  // namespace vantrel::testing
