// The levels of detail of one record file's traces: the minimum and maximum of every trace over
// buckets of lines, so that a picture of any time range at any width is drawn from a few
// buckets per pixel column and a lone spike among millions of lines still shows.
//
// - Level 0 holds one bucket per kLinesPerBucket lines in file order (fewer where a gap or the
//   end of the data cuts it short); each level above merges up to kFanOut buckets of the level
//   below. A bucket keeps the stamps of its first and last line, the file offset of its first
//   line (to read its lines back for the full detail) and per trace the min and max.
// - A gap is a silence between two lines much longer than the period the lines came at (more
//   than 4 times the running period, and more than 20 ms): a level-0 bucket never spans one,
//   and an upper bucket only one shorter than the time its own lines cover, so a gap shows at
//   every zoom where it is wider than a pixel column.
// - Lines earlier than the line before are left out (the reader reports them).
// - Memory: 72 bytes per 32 lines, a third more for the upper levels.
//
// Thread use: one thread adds lines (add(), flush()), any thread draws (columns() and the other
// const calls, under the pyramid's lock, which add() takes once per finished bucket).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "recording/record_row.h"

namespace vantrel {

// The traces a viewer draws: the logger's two inputs in volts, the meter's frequency in hertz.
enum class Trace : std::uint8_t { V1, V2, Frequency };
inline constexpr int kTraceCount = 3;

// The samples a line gives a trace, as the oscilloscope draws them: both points of an input in
// the peak modes, the first alone in plain 8-bit and 10-bit mode; none for an input the mode
// does not measure and none of the sample-less line. Returns how many (0..2) went to `out`.
int TraceSamplesOf(const RecordRow& row, Trace trace, std::array<double, 2>& out);

struct PyramidBucket {
    std::int64_t first = 0;    // stamp of the first line
    std::int64_t last = 0;     // stamp of the last line
    std::int32_t gap = 0;      // ms of silence before the first line (0: none; at most 2^31-1)
    std::uint64_t offset = 0;  // file offset of the first line
    std::uint64_t end = 0;     // file offset just after the last line
    std::uint32_t lines = 0;
    std::uint64_t linesBefore = 0;         // lines published before this bucket
    std::array<float, kTraceCount> min{};  // +inf where the trace has no sample
    std::array<float, kTraceCount> max{};  // -inf where the trace has no sample
};

// One pixel column of a picture: the range of a trace's samples whose stamps fall in it.
struct PyramidColumn {
    float min = 0;
    float max = 0;
    bool has = false;  // any sample in the column
    // The trace is broken before this column: a gap (or no data) lies between the previous
    // column with data and this one.
    bool breakBefore = false;
};

class SamplePyramid {
  public:
    static constexpr std::uint32_t kLinesPerBucket = 32;
    static constexpr std::size_t kFanOut = 4;

    SamplePyramid();

    // The next row of the file, in file order; `offset` is where its line starts. A row earlier
    // than the last row taken is not taken (the picture is in time order): false then.
    bool add(const RecordRow& row, std::uint64_t offset);
    // The stamp of the last row taken (0 before the first); for the adding thread.
    std::int64_t lastStamp() const { return m_lastStamp; }
    // Publishes the bucket in progress (at the end of what has been read so far); the next
    // add() continues it.
    void flush();
    // Adds every line of `later` (the part of the file after this one's lines, read into a
    // pyramid of its own), as add() would have: called by the adding thread, with `later` no
    // longer added to.
    void append(const SamplePyramid& later);
    // Forgets everything.
    void clear();

    // Stamps of the first and the last line published; false while none is.
    bool timeRange(std::int64_t& first, std::int64_t& last) const;
    std::uint64_t lines() const;
    // Which traces have at least one sample.
    std::array<bool, kTraceCount> tracesPresent() const;
    // The value range of a trace over the published lines (false when it has none).
    bool valueRange(Trace trace, float& min, float& max) const;

    // Fills `out` with `width` columns covering [from, to) ms for `trace`, each from the
    // coarsest level whose buckets are still at most half a column wide; a bucket spanning
    // several columns (too few lines to fill them) fills each one it covers.
    void columns(Trace trace, std::int64_t from, std::int64_t to, int width,
                 std::vector<PyramidColumn>& out) const;
    // Lines published in [from, to), counted by whole level-0 buckets, and the file offsets
    // [begin, end) of those buckets' lines: a caller drawing the full detail reads them back.
    std::uint64_t linesBetween(std::int64_t from, std::int64_t to, std::uint64_t& begin,
                               std::uint64_t& end) const;
    // Bytes the buckets take (for the memory figures).
    std::size_t memoryBytes() const;

  private:
    void publish(PyramidBucket bucket);
    std::size_t levelFor(double msPerColumn) const;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex: the finished buckets of each level (a deque: no copy of a level as
    // it grows); each level's unfinished bucket, merged from finished buckets of the level
    // below (m_open[0]: the level-0 bucket in progress as flush() left it), and how many.
    std::vector<std::deque<PyramidBucket>> m_levels;
    std::vector<PyramidBucket> m_open;
    std::vector<std::size_t> m_openCount;
    std::uint64_t m_lines = 0;

    // The adding thread's own state.
    PyramidBucket m_bucket;
    bool m_haveLine = false;
    std::int64_t m_lastStamp = 0;
    double m_period = 0;  // running period of the lines, ms
};

}  // namespace vantrel
