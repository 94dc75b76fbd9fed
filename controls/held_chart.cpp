/*
 * Puts a switch between a program and the chart it draws on. Each held series stores its points
 * itself and passes adds and clears on to the screen only while no hold is on; during a hold they
 * change just the stored points. setHeld(true) notes how many points were showing, and
 * setHeld(false) replays the difference. Reads of shown values use the stored points, not the
 * screen, and the held series share the chart's one m_held flag.
 */
#include "controls/held_chart.h"

#include <stdexcept>
#include <string>

namespace vantrel {

// A held series: the program's points (with companions) and, while held, what stays on the
// screen: the first m_frozenCount of those points, or, once the program has cleared the series
// during the hold, the copy taken from them at that clear.
class HeldChart::Series : public ChartSeries {
  public:
    struct Point {
        double value;
        double companion;
    };

    Series(HeldChart& chart, ChartSeries& screen) : m_chart(chart), m_screen(screen) {}

    int count() const override { return static_cast<int>(m_points.size()); }

    void clear() override {
        if (!m_chart.m_held) {
            m_points.clear();
            m_screen.clear();
            m_chart.shownChanged();
            return;
        }
        // Only the first clear of a hold takes the copy. By a second clear m_points holds points
        // the screen did not get, and copying again would replace what is shown. Held at 3 points
        // with 2 more added, the first clear copies 3 of the 5.
        if (!m_clearedWhileHeld) {
            m_frozen.assign(m_points.begin(),
                            m_points.begin() + static_cast<std::ptrdiff_t>(m_frozenCount));
            m_clearedWhileHeld = true;
        }
        m_points.clear();
    }

    void add(double y) override {
        // The companion is read even while held, so a point released later carries the reading
        // from the moment it was added.
        m_points.push_back(Point{y, m_companion ? m_companion() : 0.0});
        if (m_chart.m_held) {
            return;
        }
        m_screen.add(y);
        m_chart.shownChanged();
    }

    void hold() {
        // A count is enough here: until a clear, points are only appended, so the first
        // m_frozenCount stay as they were.
        m_frozenCount = m_points.size();
        m_clearedWhileHeld = false;
    }

    // The screen gets what happened while held: a clear (if there was one) and the points added
    // since.
    void release() {
        // Held at 4 points with 3 added since, the replay starts at index 4 and adds three; after
        // a clear it starts at 0 on an emptied screen.
        std::size_t from = m_frozenCount;
        if (m_clearedWhileHeld) {
            m_screen.clear();
            from = 0;
        }
        for (std::size_t i = from; i < m_points.size(); ++i) {
            m_screen.add(m_points[i].value);
        }
        m_frozen.clear();
        m_clearedWhileHeld = false;
    }

    int shownCount() const {
        if (!m_chart.m_held) {
            return static_cast<int>(m_points.size());
        }
        return static_cast<int>(m_clearedWhileHeld ? m_frozen.size() : m_frozenCount);
    }

    // The pointer leads into a vector, so use it before the next add, clear or release.
    const Point* shownPoint(int x) const {
        if (x < 0 || x >= shownCount()) {
            return nullptr;
        }
        const auto i = static_cast<std::size_t>(x);
        return m_chart.m_held && m_clearedWhileHeld ? &m_frozen[i] : &m_points[i];
    }

    void setCompanion(std::function<double()> source) { m_companion = std::move(source); }

  private:
    HeldChart& m_chart;
    ChartSeries& m_screen;
    std::vector<Point> m_points;  // the program's series
    std::size_t m_frozenCount = 0;
    bool m_clearedWhileHeld = false;
    std::vector<Point> m_frozen;
    std::function<double()> m_companion;
};

HeldChart::HeldChart(Chart& screen, const std::vector<int>& heldSeries)
    : m_screen(screen), m_heldSeries(static_cast<std::size_t>(screen.seriesCount())) {
    for (int index : heldSeries) {
        if (index < 0 || index >= screen.seriesCount()) {
            throw std::out_of_range("no chart series " + std::to_string(index) + " to hold");
        }
        m_heldSeries[static_cast<std::size_t>(index)] =
            std::make_unique<Series>(*this, screen.series(index));
    }
}

// Defined here because deleting a Series needs its full type, which the header only declares.
HeldChart::~HeldChart() = default;

ChartSeries& HeldChart::series(int index) {
    if (index >= 0 && index < seriesCount()) {
        if (Series* s = m_heldSeries[static_cast<std::size_t>(index)].get()) {
            return *s;
        }
    }
    return m_screen.series(index);
}

void HeldChart::setHeld(bool held) {
    // A repeated hold must stop here, or hold() would count points the screen does not show and
    // forget a clear.
    if (held == m_held) {
        return;
    }
    if (held) {
        for (auto& s : m_heldSeries) {
            if (s) {
                s->hold();
            }
        }
        m_held = true;
        return;
    }
    // The flag drops before shownChanged(), so a handler that reads shown values gets the live
    // points. It runs once, after all held series have caught up.
    m_held = false;
    for (auto& s : m_heldSeries) {
        if (s) {
            s->release();
        }
    }
    shownChanged();
}

const HeldChart::Series* HeldChart::heldSeries(int index) const {
    if (index < 0 || index >= static_cast<int>(m_heldSeries.size())) {
        return nullptr;
    }
    return m_heldSeries[static_cast<std::size_t>(index)].get();
}

std::optional<double> HeldChart::shownValue(int index, int x) const {
    const Series* s = heldSeries(index);
    const Series::Point* p = s ? s->shownPoint(x) : nullptr;
    return p ? std::optional<double>(p->value) : std::nullopt;
}

std::optional<double> HeldChart::shownCompanion(int index, int x) const {
    const Series* s = heldSeries(index);
    const Series::Point* p = s ? s->shownPoint(x) : nullptr;
    return p ? std::optional<double>(p->companion) : std::nullopt;
}

int HeldChart::shownCount(int index) const {
    const Series* s = heldSeries(index);
    return s ? s->shownCount() : 0;
}

void HeldChart::setCompanion(int index, std::function<double()> source) {
    if (index < 0 || index >= static_cast<int>(m_heldSeries.size()) ||
        !m_heldSeries[static_cast<std::size_t>(index)]) {
        throw std::out_of_range("no held chart series " + std::to_string(index));
    }
    m_heldSeries[static_cast<std::size_t>(index)]->setCompanion(std::move(source));
}

void HeldChart::shownChanged() {
    if (m_onShownChange) {
        m_onShownChange();
    }
}

}  // namespace vantrel
