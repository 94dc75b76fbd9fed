/*
 * Turns the rows of a record file into min/max buckets at several levels of detail and draws pixel
 * columns from them. Rows go through add() into m_bucket, which the adding thread fills without
 * the lock; once the bucket is full or a gap follows, publish() stores it at level 0 under m_mutex
 * and carries merged buckets upwards. Readers take the same mutex and combine finished buckets
 * with the unfinished ones in m_open. Lines still in m_bucket are invisible to them until flush()
 * copies it to m_open[0], so a flush() must follow the last add().
 */
#include "recording/sample_pyramid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vantrel {

namespace {

// An empty range is min = +inf and max = -inf, so std::min and std::max take the first real sample
// without a special case, and min <= max is false until then.
constexpr float kNone = std::numeric_limits<float>::infinity();
constexpr std::int64_t kMinGap = 20;  // ms: shorter silences are never gaps
// With a running period of 10 ms a silence of 40 ms is no gap and one of 41 ms is. At 1 ms per
// line kMinGap decides instead: 15 ms is no gap although it is 15 periods.
constexpr double kGapPeriods = 4.0;

// Needed after every reset of a bucket that will take samples: a plain {} leaves min and max at 0,
// which HasTrace() would read as a sample of 0.
void EmptyRanges(PyramidBucket& b) {
    b.min.fill(kNone);
    b.max.fill(-kNone);
}

bool HasTrace(const PyramidBucket& b, std::size_t t) {
    return b.min[t] <= b.max[t];
}

// Extends `into` (the earlier bucket) by `next` (the later one).
void Merge(PyramidBucket& into, const PyramidBucket& next) {
    // The first stamp, offset, gap and linesBefore of `into` stay as they are, since the merged
    // bucket still starts where the earlier one did. The gap of `next` is lost here, so publish()
    // decides beforehand whether it may be.
    into.last = next.last;
    into.end = next.end;
    into.lines += next.lines;
    for (std::size_t t = 0; t < kTraceCount; ++t) {
        into.min[t] = std::min(into.min[t], next.min[t]);
        into.max[t] = std::max(into.max[t], next.max[t]);
    }
}

}  // namespace

int TraceSamplesOf(const RecordRow& row, Trace trace, std::array<double, 2>& out) {
    using C = RecordColumn;
    int n = 0;
    // Packs the samples from the front of `out`, skipping columns the row lacks. No trace calls
    // this more than twice, which keeps the index within the array.
    const auto take = [&](C column) {
        if (row.has(column)) {
            out[static_cast<std::size_t>(n++)] = row.get(column);
        }
    };
    // Plain 8-bit and 10-bit lines draw the first point twice; the peak modes both points.
    const bool both = row.layout == RecordLayout::EightBitPeak ||
                      row.layout == RecordLayout::TenBitPeakInput1 ||
                      row.layout == RecordLayout::TenBitPeakInput2;
    switch (trace) {
        case Trace::V1:
            take(C::V1A);
            if (both) {
                take(C::V1B);
            }
            break;
        case Trace::V2:
            take(C::V2A);
            if (both) {
                take(C::V2B);
            }
            break;
        case Trace::Frequency:
            take(C::Frequency);
            break;
    }
    return n;
}

SamplePyramid::SamplePyramid() {
    clear();
}

// Belongs to the adding thread: it also resets m_bucket and the period, which add() uses without
// the lock. The three per-level vectors restart at one entry each and must keep equal lengths,
// because publish() indexes them together.
void SamplePyramid::clear() {
    const std::lock_guard lock(m_mutex);
    m_levels.assign(1, {});
    m_open.assign(1, {});
    m_openCount.assign(1, 0);
    m_lines = 0;
    m_bucket = {};
    EmptyRanges(m_bucket);
    m_haveLine = false;
    m_lastStamp = 0;
    m_period = 0;
}

bool SamplePyramid::add(const RecordRow& row, std::uint64_t offset) {
    // Equal stamps are accepted. A refused row changes nothing, so the next one is still compared
    // with the last row taken.
    if (m_haveLine && row.stamp < m_lastStamp) {
        return false;
    }
    bool gap = false;
    std::int64_t dt = 0;
    if (m_haveLine) {
        dt = row.stamp - m_lastStamp;
        // While m_period is 0 no gap can be found, so the silence between the first two lines only
        // seeds the period. Later silences move it by a tenth: 10 ms followed by 20 ms gives 11
        // ms. The length of a gap is kept out, otherwise one long pause would hide the next.
        gap = dt > kMinGap && m_period > 0 && static_cast<double>(dt) > kGapPeriods * m_period;
        if (!gap) {
            m_period = m_period == 0 ? static_cast<double>(dt)
                                     : 0.9 * m_period + 0.1 * static_cast<double>(dt);
        }
    }
    if (m_bucket.lines != 0 && (gap || m_bucket.lines == kLinesPerBucket)) {
        publish(m_bucket);
        m_bucket = {};
        EmptyRanges(m_bucket);
    }
    if (m_bucket.lines == 0) {
        m_bucket.first = row.stamp;
        m_bucket.offset = offset;
        m_bucket.gap = gap ? static_cast<std::int32_t>(std::min<std::int64_t>(dt, INT32_MAX)) : 0;
    }
    m_bucket.last = row.stamp;
    m_bucket.end = row.endOffset;
    ++m_bucket.lines;
    std::array<double, 2> samples{};
    for (std::size_t t = 0; t < kTraceCount; ++t) {
        const int n = TraceSamplesOf(row, static_cast<Trace>(t), samples);
        for (int i = 0; i < n; ++i) {
            const double v = samples[static_cast<std::size_t>(i)];
            // Not-a-number and infinite samples leave the range alone, though their line still
            // counts in stamps, offsets and `lines`. An infinity let in would spread to every
            // bucket merged from this one.
            if (std::isfinite(v)) {
                const auto f = static_cast<float>(v);
                m_bucket.min[t] = std::min(m_bucket.min[t], f);
                m_bucket.max[t] = std::max(m_bucket.max[t], f);
            }
        }
    }
    m_haveLine = true;
    m_lastStamp = row.stamp;
    return true;
}

void SamplePyramid::flush() {
    const std::lock_guard lock(m_mutex);
    // A copy, so m_bucket can go on growing; a later flush() replaces it. Its linesBefore is set
    // here because m_bucket gets none before publish().
    m_open[0] = m_bucket;
    m_open[0].linesBefore = m_lines;
}

void SamplePyramid::append(const SamplePyramid& later) {
    std::vector<PyramidBucket> buckets;
    {
        // Copies first and releases this lock before publish() takes the other one, so the two are
        // never held together. Only level 0 is copied, as publish() rebuilds the upper levels, and
        // m_bucket is read directly because m_open[0] may hold an older copy of the same lines.
        const std::lock_guard lock(later.m_mutex);
        buckets.assign(later.m_levels[0].begin(), later.m_levels[0].end());
        if (later.m_bucket.lines != 0) {
            buckets.push_back(later.m_bucket);
        }
    }
    if (m_bucket.lines != 0) {
        publish(m_bucket);
        m_bucket = {};
        EmptyRanges(m_bucket);
    }
    for (PyramidBucket& b : buckets) {
        if (m_haveLine && b.first < m_lastStamp) {
            continue;  // out of order, as add() leaves such lines out
        }
        // The first bucket of `later` has gap 0 because nothing came before it there; the silence
        // at the joint is measured here from m_lastStamp, which must therefore still be that of
        // the bucket before.
        if (m_haveLine && b.gap == 0) {
            const std::int64_t dt = b.first - m_lastStamp;
            const bool gap =
                dt > kMinGap && m_period > 0 && static_cast<double>(dt) > kGapPeriods * m_period;
            b.gap = gap ? static_cast<std::int32_t>(std::min<std::int64_t>(dt, INT32_MAX)) : 0;
        }
        m_lastStamp = b.last;
        m_haveLine = true;
        publish(b);
    }
    if (later.m_period > 0) {
        m_period = later.m_period;
    }
}

void SamplePyramid::publish(PyramidBucket bucket) {
    const std::lock_guard lock(m_mutex);
    // The flushed copy holds lines that are also in `bucket`; left in place, they would be counted
    // and drawn twice.
    m_open[0] = {};
    bucket.linesBefore = m_lines;
    m_lines += bucket.lines;
    std::size_t level = 0;
    // Works like a counter with carry: without gaps, the 4th level-0 bucket finishes a level-1
    // bucket of 128 lines and the 16th a level-2 bucket of 512. The loop ends when a bucket finds
    // room in an unfinished parent.
    while (true) {
        m_levels[level].push_back(bucket);
        const std::size_t up = level + 1;
        if (up == m_levels.size()) {
            m_levels.emplace_back();
            m_open.emplace_back();
            m_openCount.push_back(0);
        }
        // Taken only after m_open may have grown, since emplace_back() can move its elements.
        PyramidBucket& open = m_open[up];
        if (m_openCount[up] == 0) {
            open = bucket;
            m_openCount[up] = 1;
            return;
        }
        // A gap longer than the time the parent's lines would cover stays visible: the parent
        // ends before it.
        const std::int64_t covered = (open.last - open.first) + (bucket.last - bucket.first);
        // Two buckets of 310 ms each cover 620 ms: a gap of 190 ms between them is merged away,
        // one of 5000 ms closes the parent early and stays as the gap of the next parent.
        if (m_openCount[up] < kFanOut && bucket.gap <= covered) {
            Merge(open, bucket);
            if (++m_openCount[up] < kFanOut) {
                return;
            }
            bucket = open;  // full: it goes up as a finished bucket
            m_openCount[up] = 0;
            open = {};
        } else {
            const PyramidBucket finished = open;
            open = bucket;
            m_openCount[up] = 1;
            bucket = finished;
        }
        level = up;
    }
}

bool SamplePyramid::timeRange(std::int64_t& first, std::int64_t& last) const {
    const std::lock_guard lock(m_mutex);
    const auto& base = m_levels[0];
    if (base.empty() && m_open[0].lines == 0) {
        return false;
    }
    first = base.empty() ? m_open[0].first : base.front().first;
    last = m_open[0].lines != 0 ? m_open[0].last : base.back().last;
    return true;
}

std::uint64_t SamplePyramid::lines() const {
    const std::lock_guard lock(m_mutex);
    // Publishing never lowers the count: a flushed bucket of 10 lines that is published with 32
    // leaves m_open[0] empty and adds 32 to m_lines.
    return m_lines + m_open[0].lines;
}

bool SamplePyramid::valueRange(Trace trace, float& min, float& max) const {
    const std::lock_guard lock(m_mutex);
    const auto t = static_cast<std::size_t>(trace);
    float lo = kNone;
    float hi = -kNone;
    const auto take = [&](const PyramidBucket& b) {
        lo = std::min(lo, b.min[t]);
        hi = std::max(hi, b.max[t]);
    };
    // Finished buckets of the top level and the unfinished ones of all levels together cover every
    // published line, so the range needs no walk over level 0.
    for (const PyramidBucket& b : m_levels.back()) {
        take(b);
    }
    for (std::size_t k = 0; k < m_open.size(); ++k) {
        if (k == 0 ? m_open[0].lines != 0 : m_openCount[k] != 0) {
            take(m_open[k]);
        }
    }
    // The top level's own open bucket may hold what its finished buckets lack: covered above.
    if (lo > hi) {
        return false;
    }
    min = lo;
    max = hi;
    return true;
}

std::array<bool, kTraceCount> SamplePyramid::tracesPresent() const {
    std::array<bool, kTraceCount> present{};
    for (std::size_t t = 0; t < kTraceCount; ++t) {
        float lo = 0;
        float hi = 0;
        // valueRange() locks for each trace by itself; holding the non-recursive mutex around this
        // loop would deadlock.
        present[t] = valueRange(static_cast<Trace>(t), lo, hi);
    }
    return present;
}

// Expects m_mutex to be held. Compares the average bucket length with half a column: over 640000
// ms, 500 level-1 buckets average 1280 ms and 125 level-2 buckets 5120 ms, so 6000 ms per column
// (limit 3000) gives level 1. Level 0 is the fallback even if its buckets are wider.
std::size_t SamplePyramid::levelFor(double msPerColumn) const {
    const auto& base = m_levels[0];
    if (base.size() < 2) {
        return 0;
    }
    const auto total = static_cast<double>(base.back().last - base.front().first);
    std::size_t chosen = 0;
    for (std::size_t k = 1; k < m_levels.size(); ++k) {
        if (m_levels[k].empty() ||
            total / static_cast<double>(m_levels[k].size()) > msPerColumn / 2) {
            break;
        }
        chosen = k;
    }
    return chosen;
}

void SamplePyramid::columns(Trace trace, std::int64_t from, std::int64_t to, int width,
                            std::vector<PyramidColumn>& out) const {
    out.assign(static_cast<std::size_t>(std::max(width, 0)), {});
    if (width <= 0 || to <= from) {
        return;
    }
    const auto t = static_cast<std::size_t>(trace);
    const double msPerColumn = static_cast<double>(to - from) / width;
    const std::lock_guard lock(m_mutex);
    const std::size_t level = levelFor(msPerColumn);

    bool connected = false;  // the bucket before had samples of the trace and no gap follows
    int lastX = -1;
    const auto visit = [&](const PyramidBucket& b) {
        if (!HasTrace(b, t)) {
            connected = false;
            return;
        }
        if (b.gap != 0) {
            connected = false;
        }
        const auto column = [&](std::int64_t stamp) {
            const double x = std::floor(static_cast<double>(stamp - from) / msPerColumn);
            // Clamped before the cast, as a stamp far outside the window might not fit an int. The
            // results -1 and `width` stand for left and right of the picture.
            return static_cast<int>(std::clamp(x, -1.0, static_cast<double>(width)));
        };
        const int x0 = std::max(column(b.first), 0);
        const int x1 = std::min(column(b.last), width - 1);
        if (x0 <= x1) {
            // A gap that begins and ends within one pixel column sets no break, because that
            // column already holds data.
            if (!connected && x0 != lastX) {
                out[static_cast<std::size_t>(x0)].breakBefore = true;
            }
            for (int x = x0; x <= x1; ++x) {
                PyramidColumn& c = out[static_cast<std::size_t>(x)];
                c.min = c.has ? std::min(c.min, b.min[t]) : b.min[t];
                c.max = c.has ? std::max(c.max, b.max[t]) : b.max[t];
                c.has = true;
            }
            lastX = x1;
        }
        // Set even for a bucket left of the picture, so the first visible one is joined to it.
        connected = true;
    };
    const auto& buckets = m_levels[level];
    auto it = std::lower_bound(buckets.begin(), buckets.end(), from,
                               [](const PyramidBucket& b, std::int64_t v) { return b.last < v; });
    if (it != buckets.begin()) {
        --it;  // the bucket before tells whether the first one is connected
    }
    for (; it != buckets.end() && it->first < to; ++it) {
        visit(*it);
    }
    if (it == buckets.end()) {
        // The unfinished buckets hold the lines after this level's last finished bucket.
        for (std::size_t k = level + 1; k-- > 1;) {
            // Going from the coarse level down keeps file order, since a higher unfinished bucket
            // holds earlier lines. Those above `level` are merged from finished buckets already
            // visited.
            if (m_openCount[k] != 0 && k <= level) {
                visit(m_open[k]);
            }
        }
        if (m_open[0].lines != 0) {
            visit(m_open[0]);
        }
    }
}

std::uint64_t SamplePyramid::linesBetween(std::int64_t from, std::int64_t to, std::uint64_t& begin,
                                          std::uint64_t& end) const {
    const std::lock_guard lock(m_mutex);
    const auto& base = m_levels[0];
    const auto first =
        std::lower_bound(base.begin(), base.end(), from,
                         [](const PyramidBucket& b, std::int64_t v) { return b.last < v; });
    const auto past = std::lower_bound(
        first, base.end(), to, [](const PyramidBucket& b, std::int64_t v) { return b.first < v; });
    const PyramidBucket* a = first != past ? &*first : nullptr;
    const PyramidBucket* z = first != past ? &*(past - 1) : nullptr;
    const PyramidBucket& tail = m_open[0];
    if (tail.lines != 0 && tail.last >= from && tail.first < to) {
        a = a != nullptr ? a : &tail;
        z = &tail;
    }
    if (a == nullptr) {
        begin = end = 0;
        return 0;
    }
    begin = a->offset;
    end = z->end;
    // Running counts replace a sum over the buckets: from linesBefore 64 to a last bucket with
    // linesBefore 160 and 32 lines gives 128.
    return z->linesBefore + z->lines - a->linesBefore;
}

std::size_t SamplePyramid::memoryBytes() const {
    const std::lock_guard lock(m_mutex);
    std::size_t bytes = 0;
    for (const auto& level : m_levels) {
        bytes += level.size() * sizeof(PyramidBucket);
    }
    // Finished buckets only; the unfinished ones and the deques' own overhead are not counted.
    return bytes;
}

}  // namespace vantrel
