// The viewer's picture of its record files on one time axis: V1 and V2 in volts on the left
// axis (the oscilloscope's trace colours), the meter's frequency on an axis of its own on the
// right, local date and time below.
//
// - Each pixel column shows the minimum and maximum of the samples whose stamps fall in it
//   (from the files' min/max pyramids); where fewer than kDetailLinesPerColumn lines fall in a
//   column on average, the lines themselves are read back and drawn point by point. Gaps where
//   no lines came stay open.
// - Wheel: zoom the time axis about the mouse (Ctrl: the volts axis). Left drag: pan. Right
//   drag: zoom into the drawn rectangle (both axes). Home, A or 0: the whole recording, again
//   followed as it grows. Left/Right: pan a tenth; +/-: zoom. A right click without a drag asks
//   for the context menu (contextMenuWanted).
// - The cursor readout: a line at the mouse and a box with the stamp of the nearest line and
//   its values, as the oscilloscope shows them ("V1 = 3,766 В"), and the column's range where
//   the column holds several lines.
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/viewer/record_source.h"

class QPainter;

namespace vantrel::viewer {

class RecordPlot : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kDetailLinesPerColumn = 16;

    RecordPlot(char separator, QWidget* parent = nullptr);

    // The files drawn, in order (not owned; they outlive the plot or are removed first).
    void setSources(std::vector<RecordSource*> sources);
    // The whole recording of all files; followed as they grow until the next zoom or pan.
    void showWhole();
    // The visible time range in local calendar ms.
    void setRange(std::int64_t from, std::int64_t to);
    std::int64_t from() const { return m_from; }
    std::int64_t to() const { return m_to; }
    bool wholeShown() const { return m_whole; }
    // Zooms the time axis by `factor` (< 1: in) about the stamp at plot x.
    void zoomAt(double factor, int x);
    // Puts the cursor readout at widget position `pos` (tests and screenshots).
    void showCursorAt(const QPoint& pos);
    // The readout's text lines as last drawn (empty when hidden).
    const std::vector<std::string>& cursorLines() const { return m_cursorLines; }
    // Milliseconds the last paint took.
    double lastPaintMs() const { return m_lastPaintMs; }
    // The area of the traces inside the widget.
    QRect plotRect() const;

  signals:
    void contextMenuWanted(const QPoint& globalPos);
    void rangeChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    struct Axis {
        double min = 0;
        double max = 1;
    };
    bool dataRange(std::int64_t& first, std::int64_t& last) const;
    void fitValues();
    double xOf(std::int64_t stamp, const QRect& r) const;
    std::int64_t stampAt(double x, const QRect& r) const;
    void drawTraces(QPainter& p, const QRect& r);
    void drawAxes(QPainter& p, const QRect& r);
    void drawCursor(QPainter& p, const QRect& r);
    void setRangeKeepingWhole(std::int64_t from, std::int64_t to, bool whole);

    char m_separator;
    std::vector<RecordSource*> m_sources;
    std::int64_t m_from = 0;
    std::int64_t m_to = 1000;
    bool m_whole = true;
    Axis m_volts;
    Axis m_hertz;
    bool m_voltsAuto = true;
    bool m_anyVolts = false;
    bool m_anyHertz = false;

    enum class Drag { None, Pan, Zoom };
    Drag m_drag = Drag::None;
    QPoint m_pressAt;
    QPoint m_dragTo;
    std::int64_t m_pressFrom = 0;
    std::int64_t m_pressTo = 0;
    std::optional<QPoint> m_cursor;
    std::vector<std::string> m_cursorLines;
    double m_lastPaintMs = 0;
};

}  // namespace vantrel::viewer
