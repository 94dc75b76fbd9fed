// The min/max pyramid: a lone spike in a million lines shows in the whole-file picture and at
// every zoom that holds it; every column holds the samples that fall in it; gaps stay gaps;
// drawing while another thread adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "recording/sample_pyramid.h"

namespace vantrel {
namespace {

using C = RecordColumn;

RecordRow tenBitRow(std::int64_t stamp, double v1, double v2) {
    RecordRow r;
    r.stamp = stamp;
    r.layout = RecordLayout::TenBit;
    r.status = 24;
    r.present = 1U << static_cast<int>(C::V1A) | 1U << static_cast<int>(C::V2A);
    r.value[static_cast<std::size_t>(C::V1A)] = v1;
    r.value[static_cast<std::size_t>(C::V2A)] = v2;
    return r;
}

TEST(SamplePyramid, LoneSpikeInAMillionLinesShowsAtEveryZoom) {
    constexpr int kLines = 1'000'000;
    constexpr int kSpike = 654'321;
    SamplePyramid pyramid;
    for (int i = 0; i < kLines; ++i) {
        const double wave = 0.5 + 0.25 * std::sin(i * 0.01);
        pyramid.add(tenBitRow(i * 10LL, i == kSpike ? 7.0 : wave, wave), i * 48ULL);
    }
    pyramid.flush();
    EXPECT_EQ(pyramid.lines(), static_cast<std::uint64_t>(kLines));
    EXPECT_LT(pyramid.memoryBytes(), kLines * 4U);  // far less than the 48 bytes a line

    std::vector<PyramidColumn> cols;
    const std::int64_t spikeAt = kSpike * 10LL;
    struct View {
        std::int64_t from, to;
        int width;
    };
    const View views[] = {
        {0, kLines * 10LL, 800},                    // the whole file
        {0, kLines * 10LL, 37},                     // a narrow window
        {spikeAt - 60'000, spikeAt + 60'000, 300},  // two minutes, 40 lines a column
        {spikeAt - 3'333'333, spikeAt + 1'000, 1920},
        // Closer than a bucket of lines a column the viewer reads the lines themselves.
    };
    for (const View& v : views) {
        pyramid.columns(Trace::V1, v.from, v.to, v.width, cols);
        const auto column =
            static_cast<std::size_t>((spikeAt - v.from) * v.width / (v.to - v.from));
        EXPECT_FLOAT_EQ(cols[column].max, 7.0f) << v.width;
        int spiked = 0;
        for (const PyramidColumn& c : cols) {
            EXPECT_TRUE(c.has);
            spiked += c.max > 1.0f ? 1 : 0;
            EXPECT_GE(c.min, 0.24f);
        }
        EXPECT_LE(spiked, 2) << v.width;  // one column, or two where a bucket straddles
        pyramid.columns(Trace::V2, v.from, v.to, v.width, cols);
        EXPECT_LT(std::max_element(cols.begin(), cols.end(),
                                   [](auto& a, auto& b) { return a.max < b.max; })
                      ->max,
                  0.76f);
    }
}

// Random lines with gaps and modes that leave input 1 out: each column's range holds every
// sample whose stamp falls in it, an empty column has none, and a gap wider than two columns
// leaves them empty and breaks the trace after it.
TEST(SamplePyramid, ColumnsHoldTheirSamplesAndGapsStayOpen) {
    std::mt19937 random(11);
    std::vector<RecordRow> rows;
    std::int64_t stamp = 1'000'000;
    std::vector<std::pair<std::int64_t, std::int64_t>> gaps;
    for (int i = 0; i < 60'000; ++i) {
        if (random() % 5000 == 0) {
            gaps.emplace_back(stamp, stamp + 30'000);
            stamp += 30'000;
        }
        RecordRow r = tenBitRow(stamp, static_cast<double>(random() % 1000) / 100.0, 0);
        if ((i / 7000) % 3 == 2) {  // now and then input 2 alone
            r.layout = RecordLayout::TenBitPeakInput2;
            r.present = 1U << static_cast<int>(C::V2A) | 1U << static_cast<int>(C::V2B);
        }
        rows.push_back(r);
        stamp += 10;
    }
    SamplePyramid pyramid;
    for (const RecordRow& r : rows) {
        pyramid.add(r, 0);
    }
    pyramid.flush();
    std::int64_t first = 0;
    std::int64_t last = 0;
    ASSERT_TRUE(pyramid.timeRange(first, last));
    EXPECT_EQ(first, rows.front().stamp);
    EXPECT_EQ(last, rows.back().stamp);

    std::vector<PyramidColumn> cols;
    for (int trial = 0; trial < 40; ++trial) {
        const std::int64_t from = first + static_cast<std::int64_t>(random() % 500'000);
        const std::int64_t to = from + 1000 + static_cast<std::int64_t>(random() % 900'000);
        const int width = 50 + static_cast<int>(random() % 1500);
        pyramid.columns(Trace::V1, from, to, width, cols);
        std::vector<int> counts(static_cast<std::size_t>(width));
        const double ms = static_cast<double>(to - from) / width;
        for (const RecordRow& r : rows) {
            if (r.stamp < from || r.stamp >= to || !r.has(C::V1A)) {
                continue;
            }
            const auto x =
                static_cast<std::size_t>(std::floor(static_cast<double>(r.stamp - from) / ms));
            const PyramidColumn& c = cols[std::min<std::size_t>(x, cols.size() - 1)];
            ASSERT_TRUE(c.has) << trial;
            ASSERT_LE(c.min, static_cast<float>(r.get(C::V1A)));
            ASSERT_GE(c.max, static_cast<float>(r.get(C::V1A)));
            ++counts[std::min<std::size_t>(x, cols.size() - 1)];
        }
        for (const auto& [start, end] : gaps) {
            const double a = static_cast<double>(start - from) / ms;
            const double b = static_cast<double>(end - from) / ms;
            if (a < 0 || b >= width || b - a < 3) {
                continue;
            }
            // The columns wholly inside the gap are empty, the first after it breaks.
            for (auto x = static_cast<int>(a) + 1; x < static_cast<int>(b); ++x) {
                EXPECT_FALSE(cols[static_cast<std::size_t>(x)].has) << trial << " " << x;
            }
            const auto after = static_cast<std::size_t>(b);
            if (cols[after].has) {
                EXPECT_TRUE(cols[after].breakBefore) << trial;
            }
        }
    }
}

TEST(SamplePyramid, TraceSamplesFollowTheMode) {
    RecordRow r;
    r.layout = RecordLayout::EightBit;
    r.present = 0x3F;
    r.value = {1, 2, 1, 3, 4, 1, 0, 0};
    std::array<double, 2> s{};
    EXPECT_EQ(TraceSamplesOf(r, Trace::V1, s), 1);  // plain 8-bit draws D3 only
    EXPECT_EQ(s[0], 1);
    r.layout = RecordLayout::EightBitPeak;
    EXPECT_EQ(TraceSamplesOf(r, Trace::V2, s), 2);
    EXPECT_EQ(s[1], 4);
    EXPECT_EQ(TraceSamplesOf(r, Trace::Frequency, s), 0);
}

TEST(SamplePyramid, DrawsWhileAnotherThreadAdds) {
    SamplePyramid pyramid;
    std::atomic<bool> done{false};
    std::thread adder([&] {
        for (int i = 0; i < 200'000; ++i) {
            pyramid.add(tenBitRow(i * 10LL, i % 100 / 10.0, 1.0), 0);
            if (i % 5000 == 0) {
                pyramid.flush();
            }
        }
        pyramid.flush();
        done = true;
    });
    std::vector<PyramidColumn> cols;
    std::uint64_t seen = 0;
    for (int draws = 0; draws < 300 && !done; ++draws) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::int64_t first = 0;
        std::int64_t last = 0;
        if (pyramid.timeRange(first, last)) {
            pyramid.columns(Trace::V1, first, last + 1, 500, cols);
            const std::uint64_t lines = pyramid.lines();
            EXPECT_GE(lines, seen);
            seen = lines;
        }
    }
    adder.join();
    EXPECT_EQ(pyramid.lines(), 200'000U);
    float lo = 0;
    float hi = 0;
    ASSERT_TRUE(pyramid.valueRange(Trace::V1, lo, hi));
    EXPECT_FLOAT_EQ(lo, 0.0f);
    EXPECT_FLOAT_EQ(hi, 9.9f);
}

}  // namespace
}  // namespace vantrel
