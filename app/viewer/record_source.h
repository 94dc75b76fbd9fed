// One record file open in the viewer: read on a thread of its own into its min/max pyramid,
// from its start to its end and then, while followed, as lines are appended. The window's
// thread draws from the pyramid at any time and reads the lines of a short range back from the
// file for the full detail and the cursor readout.
//
// What the reading found (progress, faults with their line numbers, the state of the follow)
// is kept here under a lock and read by the window's thread; `changed()` tells it to redraw.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recording/record_reader.h"
#include "recording/sample_pyramid.h"

namespace vantrel::viewer {

struct SourceStatus {
    std::uint64_t bytesRead = 0;
    std::uint64_t fileSize = 0;
    std::uint64_t lines = 0;
    std::uint64_t rows = 0;
    std::uint64_t problemCount = 0;
    std::vector<std::string> problems;  // the first kKeptProblems, "line N: reason"
    bool readToEnd = false;             // the first pass has reached the end once
    bool waitingForLineEnd = false;     // an unfinished last line is held back
    bool ended = false;                 // reading stopped for good (error, shrunk, replaced)
    std::string error;                  // why it could not be opened or read
    char separator = 0;
};

class RecordSource {
  public:
    static constexpr std::size_t kKeptProblems = 200;

    // A file longer than two parts is read in up to four parts at the same time.
    static constexpr std::uint64_t kPartBytes = 64U << 20U;

    // Starts reading `path` at once. `follow`: after the end, look for appended lines every
    // `followPeriodMs`.
    RecordSource(std::string path, bool follow, int followPeriodMs = 250,
                 std::uint64_t partBytes = kPartBytes);
    ~RecordSource();  // stops and joins the reading thread
    RecordSource(const RecordSource&) = delete;
    RecordSource& operator=(const RecordSource&) = delete;

    const std::string& path() const { return m_path; }
    const SamplePyramid& pyramid() const { return m_pyramid; }
    SourceStatus status() const;
    // True once since the last call when anything new was read or found.
    bool takeChanged() { return m_changed.exchange(false); }
    void setFollow(bool follow) { m_follow = follow; }

    // The rows of the lines between file offsets [begin, end), read from the file now (on the
    // caller's thread), in file order; at most `maxRows`.
    std::vector<RecordRow> rowsBetween(std::uint64_t begin, std::uint64_t end,
                                       std::size_t maxRows) const;

  private:
    void run();

    const std::string m_path;
    SamplePyramid m_pyramid;
    mutable std::mutex m_mutex;
    SourceStatus m_status;  // guarded
    std::atomic<bool> m_follow;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_changed{true};
    std::atomic<char> m_separator{0};
    const int m_followPeriodMs;
    const std::uint64_t m_partBytes;
    std::thread m_thread;  // last: started once everything else is built
};

}  // namespace vantrel::viewer
