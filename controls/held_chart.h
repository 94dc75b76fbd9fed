// A chart that can be held: while held, the screen (the chart it wraps) keeps showing the held
// series as they were, while the program's series (what count() and the sweep see) go on
// growing and clearing. On release the screen is brought up to the program's series, so it shows
// exactly what it would have shown without the hold. The series that are not held (the level
// markers) pass straight through to the screen at all times.
//
// For reading values off the screen (the cursor readout), the chart keeps the points on screen
// of each held series, and beside each point an optional companion value taken from a source
// when the point is added (the strip chart keeps the measured frequency beside the state bit).
//
// Everything runs on the user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "controls/controls.h"

namespace vantrel {

class HeldChart : public Chart {
  public:
    // heldSeries: the indexes of the series the hold freezes.
    HeldChart(Chart& screen, const std::vector<int>& heldSeries);
    ~HeldChart() override;
    HeldChart(const HeldChart&) = delete;
    HeldChart& operator=(const HeldChart&) = delete;

    int seriesCount() const override { return m_screen.seriesCount(); }
    ChartSeries& series(int index) override;
    void onDblClick(Handler h) override { m_screen.onDblClick(std::move(h)); }
    void onHoldToggle(Handler h) override { m_screen.onHoldToggle(std::move(h)); }
    void showHeld(bool held) override { m_screen.showHeld(held); }
    void onMouseMove(std::function<void(double)> h) override { m_screen.onMouseMove(std::move(h)); }
    void onMouseLeave(Handler h) override { m_screen.onMouseLeave(std::move(h)); }
    void showCursor(double x, const std::vector<std::string>& lines) override {
        m_screen.showCursor(x, lines);
    }
    void hideCursor() override { m_screen.hideCursor(); }

    bool held() const { return m_held; }
    // Holds or releases; a release brings the screen up to the program's series. Setting the
    // state it already has does nothing.
    void setHeld(bool held);

    // The point at X = x of a held series as it is on the screen: its value and its companion,
    // or nothing where the series shows no point there (or the series is not held).
    std::optional<double> shownValue(int index, int x) const;
    std::optional<double> shownCompanion(int index, int x) const;
    // The number of points of a held series on the screen.
    int shownCount(int index) const;

    // The companion of each point added to held series `index` from now on.
    void setCompanion(int index, std::function<double()> source);
    // Runs after every change of what the screen shows of a held series.
    void onShownChange(Handler h) { m_onShownChange = std::move(h); }

  private:
    class Series;
    friend class Series;
    const Series* heldSeries(int index) const;
    void shownChanged();

    Chart& m_screen;
    std::vector<std::unique_ptr<Series>> m_heldSeries;  // by index; null for a series not held
    bool m_held = false;
    Handler m_onShownChange;
};

}  // namespace vantrel
