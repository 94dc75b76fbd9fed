/*
 * Draws the voltage and frequency traces of several record files over a shared time axis, with
 * zoom, pan and a readout at the mouse. The view is held in m_from and m_to, the two value axes,
 * and the flags m_whole and m_voltsAuto, which say whether time and volts still follow the data.
 * Mouse and key handlers change this state and ask for a repaint; the drawing itself happens in
 * paintEvent. There fitValues must run before plotRect, as the right margin depends on whether a
 * frequency was found. The handlers between paints convert pixels with the margins and axes the
 * last paint left.
 */
#include "app/viewer/record_plot.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/viewer/time_ticks.h"
#include "numbers/format_fixed.h"

namespace vantrel::viewer {

namespace {

const QColor kBackground(11, 11, 11);
const QColor kAxisColor(0, 96, 96);
const QColor kGridColor(0, 64, 64);
const QColor kLabelColor(Qt::gray);
// The oscilloscope's trace colours; the meter's frequency in the strip chart's orange.
const std::array<QColor, kTraceCount> kTraceColors{QColor(255, 0, 0), QColor(0, 255, 0),
                                                   QColor(255, 128, 0)};
// Indexed by trace number, like kTraceColors. drawCursor starts its value lines with these names
// and later finds each line's colour by the same prefix, so no name may be the beginning of
// another.
const std::array<const char*, kTraceCount> kTraceNames{"V1", "V2", "F"};
// The frequency underneath; input 2 under input 1, as the oscilloscope draws them.
constexpr std::array<std::size_t, kTraceCount> kDrawOrder{2, 1, 0};
constexpr int kLeftMargin = 64;
// Room for the frequency labels; plotRect uses a narrower margin when there is no frequency.
constexpr int kRightMargin = 84;
constexpr int kTopMargin = 20;
constexpr int kBottomMargin = 40;
constexpr std::int64_t kMinSpan = 10;  // ms: the closest zoom

// Reorders the caller's vector. With an even count it takes the upper of the two middle values:
// 10, 20, 30, 40 gives 30.
double Median(std::vector<std::int64_t>& v) {
    if (v.empty()) {
        return 0;
    }
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return static_cast<double>(*mid);
}

QString Qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

RecordPlot::RecordPlot(char separator, QWidget* parent) : QWidget(parent), m_separator(separator) {
    // Without tracking, move events would come only while a button is held, and the readout could
    // not follow the mouse.
    setMouseTracking(true);
    // Key events reach the widget only when it has focus; this lets both a click and the Tab key
    // give it.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 200);
    // Qt then does not clear the widget first, so paintEvent has to fill the entire area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The pointers are read again on each paint and must stay valid until another call replaces them.
// A window the user has chosen is kept; only the whole view is fitted again.
void RecordPlot::setSources(std::vector<RecordSource*> sources) {
    m_sources = std::move(sources);
    if (m_whole) {
        showWhole();
    }
    update();
}

// Finds the span covering all sources that have data: 100 to 200 and 150 to 400 give 100 to 400.
// When it returns false, first and last are untouched.
bool RecordPlot::dataRange(std::int64_t& first, std::int64_t& last) const {
    bool any = false;
    for (const RecordSource* s : m_sources) {
        std::int64_t a = 0;
        std::int64_t b = 0;
        if (s->pyramid().timeRange(a, b)) {
            first = any ? std::min(first, a) : a;
            last = any ? std::max(last, b) : b;
            any = true;
        }
    }
    return any;
}

void RecordPlot::showWhole() {
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (dataRange(first, last)) {
        // A little room either side, so the first and the last line are not on the frame.
        const std::int64_t pad = std::max<std::int64_t>((last - first) / 100, 5);
        // One percent each side, at least 5 ms: a minute of data gets 600 ms, and a single line at
        // 1000 gets 995 to 1005, just the smallest span allowed.
        setRangeKeepingWhole(first - pad, last + pad, true);
    } else {
        // With nothing to fit yet, the wish is remembered, and setSources or paintEvent fits the
        // window once there is data.
        m_whole = true;
    }
    m_voltsAuto = true;
    update();
}

// The route for user changes: it clears m_whole, otherwise the next paint would put the whole
// range back.
void RecordPlot::setRange(std::int64_t from, std::int64_t to) {
    setRangeKeepingWhole(from, to, false);
}

void RecordPlot::setRangeKeepingWhole(std::int64_t from, std::int64_t to, bool whole) {
    // Too short a span is widened about its middle: 1000 to 1004 becomes 997 to 1007. A reversed
    // range ends up here too, so m_to stays above m_from and the divisions by their difference
    // hold.
    if (to - from < kMinSpan) {
        const std::int64_t mid = from + (to - from) / 2;
        from = mid - kMinSpan / 2;
        to = from + kMinSpan;
    }
    m_from = from;
    m_to = to;
    m_whole = whole;
    update();
    emit rangeChanged();
}

QRect RecordPlot::plotRect() const {
    const int right = m_anyHertz ? kRightMargin : 16;
    // At least 10 pixels each way, however small the widget, because the conversions divide by
    // this width and height.
    return {kLeftMargin, kTopMargin, std::max(10, width() - kLeftMargin - right),
            std::max(10, height() - kTopMargin - kBottomMargin)};
}

// With a window of 0 to 1000 ms on 500 pixels, stamp 250 lies 125 pixels from the left edge.
// Stamps outside the window give positions outside r, which paintEvent's clipping cuts off.
double RecordPlot::xOf(std::int64_t stamp, const QRect& r) const {
    return r.left() +
           static_cast<double>(stamp - m_from) * r.width() / static_cast<double>(m_to - m_from);
}

// Inverse of xOf, rounded to the nearest millisecond. A position outside r gives a stamp outside
// the window.
std::int64_t RecordPlot::stampAt(double x, const QRect& r) const {
    return m_from + static_cast<std::int64_t>(std::llround(
                        (x - r.left()) * static_cast<double>(m_to - m_from) / r.width()));
}

// Fits the axes to the value ranges of the sources as a whole, not of the visible window, so the
// scale stays still while the user pans. Both voltage inputs share one axis.
void RecordPlot::fitValues() {
    m_anyVolts = m_anyHertz = false;
    Axis volts{0, 0};
    Axis hertz{0, 0};
    for (const RecordSource* s : m_sources) {
        for (const Trace t : {Trace::V1, Trace::V2, Trace::Frequency}) {
            float lo = 0;
            float hi = 0;
            if (!s->pyramid().valueRange(t, lo, hi)) {
                continue;
            }
            const bool isHertz = t == Trace::Frequency;
            bool& any = isHertz ? m_anyHertz : m_anyVolts;
            Axis& a = isHertz ? hertz : volts;
            // The first range found replaces the starting zeros; taking the minimum with them
            // would pull zero into each axis.
            a.min = any ? std::min(a.min, double{lo}) : lo;
            a.max = any ? std::max(a.max, double{hi}) : hi;
            any = true;
        }
    }
    const auto pad = [](Axis a) {
        const double span = a.max - a.min;
        // Five percent each side. Flat data has no span, so the margin comes from the value: a
        // constant 5 gives 4.5 to 5.5, a constant 20 gives 19 to 21. The axis therefore never has
        // zero height, by which yOf divides.
        const double margin = span > 0 ? span * 0.05 : std::max(std::abs(a.max) * 0.05, 0.5);
        return Axis{a.min - margin, a.max + margin};
    };
    // A voltage axis set by the user is left alone until showWhole; the frequency axis is fitted
    // on each paint.
    if (m_voltsAuto) {
        m_volts = m_anyVolts ? pad(volts) : Axis{0, 1};
    }
    m_hertz = m_anyHertz ? pad(hertz) : Axis{0, 1};
}

void RecordPlot::paintEvent(QPaintEvent*) {
    QElapsedTimer clock;
    clock.start();
    // Fitted on each paint so that data added to a source comes into view. The fields are set
    // directly, as setRange would clear m_whole, request another paint and emit rangeChanged from
    // within this one.
    if (m_whole) {
        std::int64_t first = 0;
        std::int64_t last = 0;
        if (dataRange(first, last)) {
            const std::int64_t pad = std::max<std::int64_t>((last - first) / 100, 5);
            m_from = first - pad;
            m_to = std::max(last + pad, m_from + kMinSpan);
        }
    }
    fitValues();
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    const QRect r = plotRect();
    drawAxes(p, r);
    // The clip is for the traces alone; restore lifts it before the cursor and its box are drawn.
    p.save();
    p.setClipRect(r);
    drawTraces(p, r);
    p.restore();
    drawCursor(p, r);
    if (m_drag == Drag::Zoom) {
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // Normalized because the drag may run up or to the left.
        p.drawRect(QRect(m_pressAt, m_dragTo).normalized());
    }
    m_lastPaintMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void RecordPlot::drawAxes(QPainter& p, const QRect& r) {
    p.setPen(kAxisColor);
    // A one-pixel outline reaches one pixel past its rectangle's size, so it is shrunk to stay
    // inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const QFontMetrics fm = p.fontMetrics();
    // Time: ticks at least 110 pixels apart; the date under the first and where the day changes.
    const double msPerPixel = static_cast<double>(m_to - m_from) / r.width();
    // The pixel distance is passed as time: 60,000 ms on 600 pixels is 100 ms per pixel, so ticks
    // are at least 11,000 ms apart.
    for (const TimeTick& t : TimeTicks(m_from, m_to, 110 * msPerPixel, m_separator)) {
        const int x = static_cast<int>(std::lround(xOf(t.stamp, r)));
        p.setPen(QPen(kGridColor, 1, Qt::DotLine));
        p.drawLine(x, r.top(), x, r.bottom());
        p.setPen(kLabelColor);
        const QString time = Qs(t.time);
        const QString date = Qs(t.date);
        const int half = std::max(fm.horizontalAdvance(time), fm.horizontalAdvance(date)) / 2;
        // The grid line is already drawn at this point, so only the label is dropped.
        if (x - half < 0 || x + half > width()) {
            continue;  // a label cut by the edge is left out
        }
        p.drawText(x - fm.horizontalAdvance(time) / 2, r.bottom() + fm.ascent() + 4, time);
        if (!t.date.empty()) {
            p.drawText(x - fm.horizontalAdvance(date) / 2, r.bottom() + 2 * fm.height() + 4, date);
        }
    }
    // Draws the labels and unit of one value axis. Just the left axis has grid lines, as a second
    // set at other heights would make both hard to read.
    const auto valueAxis = [&](const Axis& a, bool left, const QString& unit) {
        const double perPixel = (a.max - a.min) / r.height();
        const std::vector<double> ticks = ValueTicks(a.min, a.max, 30 * perPixel);
        // ValueText gets the distance between ticks along with the value; a lone tick has none, so
        // 1 stands in.
        const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
        for (const double v : ticks) {
            // Screen y grows downwards, so values are measured up from the bottom: on an axis of 0
            // to 10 over 500 pixels, 4 lies 200 pixels above it.
            const int y = static_cast<int>(std::lround(r.bottom() - (v - a.min) / perPixel));
            if (left) {
                p.setPen(QPen(kGridColor, 1, Qt::DotLine));
                p.drawLine(r.left(), y, r.right(), y);
            }
            p.setPen(kLabelColor);
            const QString text = Qs(ValueText(v, step, m_separator));
            const int x = left ? r.left() - 6 - fm.horizontalAdvance(text) : r.right() + 6;
            p.drawText(x, y + fm.ascent() / 2, text);
        }
        p.setPen(kLabelColor);
        const int x = left ? r.left() - 6 - fm.horizontalAdvance(unit) : r.right() + 6;
        p.drawText(x, r.top() - 6, unit);
    };
    // Drawn also when there are no values at all, so an empty plot still shows a scale of 0 to 1.
    // With frequency alone the left axis is left out.
    if (m_anyVolts || !m_anyHertz) {
        valueAxis(m_volts, true, QCoreApplication::translate("Viewer", "В"));
    }
    if (m_anyHertz) {
        valueAxis(m_hertz, false, QCoreApplication::translate("Viewer", "Гц"));
    }
}

// Chooses for each source between two ways of drawing: single samples when the window holds few
// lines for its width, otherwise one vertical stroke per pixel column from the pyramid, so that
// the cost follows the width and not the length of the recording.
void RecordPlot::drawTraces(QPainter& p, const QRect& r) {
    const int width = r.width();
    const auto yOf = [&](Trace t, double v) {
        const Axis& a = t == Trace::Frequency ? m_hertz : m_volts;
        return r.bottom() - (v - a.min) * r.height() / (a.max - a.min);
    };
    std::vector<PyramidColumn> cols;
    std::vector<QLineF> lines;
    for (const RecordSource* s : m_sources) {
        const SamplePyramid& pyramid = s->pyramid();
        const std::array<bool, kTraceCount> present = pyramid.tracesPresent();
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        const std::uint64_t count = pyramid.linesBetween(m_from, m_to, begin, end);
        const auto detailLimit = static_cast<std::uint64_t>(kDetailLinesPerColumn) * width;
        if (count <= detailLimit) {
            // Few lines: each one drawn where it is, joined unless a gap lies between.
            const std::vector<RecordRow> rows = s->rowsBetween(begin, end, detailLimit + 64);
            std::vector<std::int64_t> steps;
            for (std::size_t i = 1; i < rows.size(); ++i) {
                steps.push_back(rows[i].stamp - rows[i - 1].stamp);
            }
            const double gap = std::max(20.0, 4 * Median(steps));
            for (const std::size_t t : kDrawOrder) {
                if (!present[t]) {
                    continue;
                }
                lines.clear();
                std::optional<QPointF> last;
                std::int64_t lastStamp = 0;
                std::array<double, 2> samples{};
                for (const RecordRow& row : rows) {
                    const int n = TraceSamplesOf(row, static_cast<Trace>(t), samples);
                    // Forgetting the last point breaks the trace: the next sample starts a new
                    // piece instead of being joined across the pause.
                    if (n == 0 || (last && static_cast<double>(row.stamp - lastStamp) > gap)) {
                        last.reset();
                    }
                    const double x = xOf(row.stamp, r);
                    // Two samples of one row share its x, so they are joined by a vertical stroke.
                    for (int i = 0; i < n; ++i) {
                        const double v = samples[static_cast<std::size_t>(i)];
                        if (!std::isfinite(v)) {
                            last.reset();
                            continue;
                        }
                        const QPointF point(x, yOf(static_cast<Trace>(t), v));
                        // A sample with nothing before it becomes a line from itself to itself,
                        // which still shows as a dot.
                        lines.emplace_back(last.value_or(point), point);
                        last = point;
                    }
                    lastStamp = row.stamp;
                }
                p.setPen(QPen(kTraceColors[t], 1.5));
                p.drawLines(lines.data(), static_cast<int>(lines.size()));
            }
            continue;
        }
        for (const std::size_t t : kDrawOrder) {
            if (!present[t]) {
                continue;
            }
            pyramid.columns(static_cast<Trace>(t), m_from, m_to, width, cols);
            lines.clear();
            // Points into cols, which the next call of columns fills again, so it starts afresh
            // for each trace.
            const PyramidColumn* previous = nullptr;
            for (int x = 0; x < width; ++x) {
                const PyramidColumn& c = cols[static_cast<std::size_t>(x)];
                // An empty column leaves `previous` as it is, so the next filled one may join to a
                // column several pixels back unless breakBefore is set.
                if (!c.has) {
                    continue;
                }
                double lo = c.min;
                double hi = c.max;
                if (previous != nullptr && !c.breakBefore) {
                    // Joined to the column before: the range reaches the other's nearest end.
                    lo = std::min(lo, static_cast<double>(previous->max));
                    // If the column before spans 2 to 3 and this one 5 to 6, the stroke runs from
                    // 3 to 6 and the trace has no hole. `previous` keeps the column's own range,
                    // not the stretched one.
                    hi = std::max(hi, static_cast<double>(previous->min));
                }
                const double px = r.left() + x + 0.5;
                const double top = yOf(static_cast<Trace>(t), hi);
                const double bottom = yOf(static_cast<Trace>(t), lo);
                // At least one pixel tall, or a constant value would give strokes of no length.
                lines.emplace_back(px, top, px, std::max(bottom, top + 1.0));
                previous = &c;
            }
            p.setPen(QPen(kTraceColors[t], 1));
            p.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
    }
}

// Draws the vertical line at the mouse and a box with the time and values found near it. The text
// is built anew in m_cursorLines on each paint and stays empty during a drag or when the mouse is
// outside the plot.
void RecordPlot::drawCursor(QPainter& p, const QRect& r) {
    m_cursorLines.clear();
    if (!m_cursor || !r.contains(*m_cursor) || m_drag != Drag::None) {
        return;
    }
    const double x = m_cursor->x();
    const std::int64_t at = stampAt(x, r);
    const double msPerPixel = static_cast<double>(m_to - m_from) / r.width();
    // Four columns as time, rounded up, plus 1 ms: at 100 ms per pixel this is 401 ms, and at 0.25
    // ms per pixel still 2 ms.
    const auto reach = static_cast<std::int64_t>(std::ceil(4 * msPerPixel)) + 1;
    // The nearest line of each file within a few columns of the mouse.
    std::optional<RecordRow> nearest;
    std::array<std::optional<RecordRow>, kTraceCount> values;
    for (const RecordSource* s : m_sources) {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        s->pyramid().linesBetween(at - reach, at + reach, begin, end);
        std::optional<RecordRow> best;
        for (const RecordRow& row : s->rowsBetween(begin, end, 4096)) {
            // Each row's own distance is tested, whatever range the lookup gave back. On a tie the
            // earlier row stays.
            if (std::abs(row.stamp - at) <= reach &&
                (!best || std::abs(row.stamp - at) < std::abs(best->stamp - at))) {
                best = row;
            }
        }
        if (!best) {
            continue;
        }
        if (!nearest || std::abs(best->stamp - at) < std::abs(nearest->stamp - at)) {
            nearest = best;
        }
        std::array<double, 2> samples{};
        for (std::size_t t = 0; t < kTraceCount; ++t) {
            // The first source, in list order, whose best row has a sample supplies the trace. The
            // heading uses the nearest row of all, so a value can come from another row than the
            // one whose time is shown.
            if (!values[t] && TraceSamplesOf(*best, static_cast<Trace>(t), samples) > 0) {
                values[t] = best;
            }
        }
    }
    p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DashLine));
    p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    if (!nearest) {
        m_cursorLines.push_back(StampText(at, m_separator));
        m_cursorLines.push_back(QCoreApplication::translate("Viewer", "нет строк").toStdString());
    } else {
        m_cursorLines.push_back(StampText(nearest->stamp, m_separator));
        using C = RecordColumn;
        // Builds one value line, with a dash where no row or no such column was found. Otherwise
        // the number is formatted with the decimals its row reports, or with a fixed format when
        // that count is negative.
        const auto value = [&](std::size_t t, C column, const std::string& unit) {
            std::string line = std::string(kTraceNames[t]) + " = ";
            if (!values[t] || !values[t]->has(column)) {
                return line + "—";
            }
            const RecordRow& row = *values[t];
            const int decimals = row.decimalsOf(column);
            const double v = row.get(column);
            line += decimals < 0 ? FormatFixed(v, 6, 3, m_separator)
                                 : FormatFixed(v, 15, decimals, m_separator);
            return line + unit;
        };
        // Picks the column to show for an input: the A column if the row has it, otherwise B. If B
        // is missing too, `value` shows the dash.
        const auto firstOf = [&](std::size_t t) {
            if (values[t] && values[t]->has(t == 0 ? C::V1A : C::V2A)) {
                return t == 0 ? C::V1A : C::V2A;
            }
            return t == 0 ? C::V1B : C::V2B;  // the peak mode of the other input
        };
        if (m_anyVolts) {
            m_cursorLines.push_back(
                value(0, firstOf(0), QCoreApplication::translate("Viewer", " В").toStdString()));
            m_cursorLines.push_back(
                value(1, firstOf(1), QCoreApplication::translate("Viewer", " В").toStdString()));
        }
        if (m_anyHertz) {
            m_cursorLines.push_back(
                value(2, C::Frequency, QCoreApplication::translate("Viewer", " Гц").toStdString()));
        }
    }
    const QFontMetrics fm = p.fontMetrics();
    int boxWidth = 0;
    for (const std::string& line : m_cursorLines) {
        boxWidth = std::max(boxWidth, fm.horizontalAdvance(Qs(line)));
    }
    // Six pixels of padding at each side; the 8 added to the height are four above and four below.
    // The text positions further down rely on these numbers.
    boxWidth += 12;
    const int boxHeight = static_cast<int>(m_cursorLines.size()) * fm.height() + 8;
    int left = static_cast<int>(x) + 10;
    // Near the right edge the box changes to the other side of the line.
    if (left + boxWidth > r.right()) {
        left = static_cast<int>(x) - 10 - boxWidth;
    }
    const QRect box(left, r.top() + 8, boxWidth, boxHeight);
    p.fillRect(box, QColor(30, 30, 30, 220));
    p.setPen(QColor(90, 90, 90));
    p.drawRect(box);
    for (std::size_t i = 0; i < m_cursorLines.size(); ++i) {
        const std::string& line = m_cursorLines[i];
        QColor color(220, 220, 220);
        for (std::size_t t = 0; t < kTraceCount; ++t) {
            // Matches at the start of the line only; lines that begin with no trace name keep the
            // grey.
            if (line.rfind(kTraceNames[t], 0) == 0) {
                color = kTraceColors[t];
            }
        }
        p.setPen(color);
        p.drawText(box.left() + 6, box.top() + 4 + fm.ascent() + static_cast<int>(i) * fm.height(),
                   Qs(line));
    }
}

// Scales the window about the stamp at x, which stays under the same pixel. For a window of 0 to
// 1000, a stamp of 250 and factor 0.5 the result is 125 to 625, where 250 is again a quarter of
// the way in.
void RecordPlot::zoomAt(double factor, int x) {
    const QRect r = plotRect();
    const std::int64_t at = stampAt(x, r);
    const auto from = static_cast<std::int64_t>(
        std::llround(static_cast<double>(at) - static_cast<double>(at - m_from) * factor));
    const auto to = static_cast<std::int64_t>(
        std::llround(static_cast<double>(at) + static_cast<double>(m_to - at) * factor));
    setRange(from, to);
}

// Places the readout as a mouse move would; the next move or leave event replaces it.
void RecordPlot::showCursorAt(const QPoint& pos) {
    m_cursor = pos;
    update();
}

void RecordPlot::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of an ordinary wheel. Finer devices send less and get a
    // fractional step, so their small movements add up to the same zoom.
    const double steps = event->angleDelta().y() / 120.0;
    // One step forward shrinks the span to 0.8 of itself and one back stretches it by 1.25, so the
    // two cancel out.
    const double factor = std::pow(0.8, steps);
    if ((event->modifiers() & Qt::ControlModifier) != 0) {
        const QRect r = plotRect();
        const double y = event->position().y();
        const double at = m_volts.min + (r.bottom() - y) * (m_volts.max - m_volts.min) / r.height();
        // Keeps the voltage under the mouse in place: with an axis of 0 to 10, the mouse at 4 and
        // factor 0.8, it becomes 0.8 to 8.8.
        m_volts = {at - (at - m_volts.min) * factor, at + (m_volts.max - at) * factor};
        // Without this, fitValues would overwrite the new axis on the next paint.
        m_voltsAuto = false;
        update();
    } else {
        zoomAt(factor, static_cast<int>(event->position().x()));
    }
    event->accept();
}

void RecordPlot::mousePressEvent(QMouseEvent* event) {
    m_pressAt = m_dragTo = event->pos();
    // A pan is worked out from the window as it was at the press, so rounding does not build up
    // over many small moves.
    m_pressFrom = m_from;
    m_pressTo = m_to;
    if (event->button() == Qt::LeftButton) {
        m_drag = Drag::Pan;
    } else if (event->button() == Qt::RightButton) {
        m_drag = Drag::Zoom;
    }
}

void RecordPlot::mouseMoveEvent(QMouseEvent* event) {
    m_cursor = event->pos();
    m_dragTo = event->pos();
    if (m_drag == Drag::Pan) {
        const QRect r = plotRect();
        const double msPerPixel = static_cast<double>(m_pressTo - m_pressFrom) / r.width();
        // Dragging right shows earlier times: 50 pixels at 100 ms per pixel is a shift of 5000 ms,
        // which is taken off both ends.
        const auto shift = static_cast<std::int64_t>(
            std::llround((event->pos().x() - m_pressAt.x()) * msPerPixel));
        if (shift != 0 || m_whole) {
            setRange(m_pressFrom - shift, m_pressTo - shift);
        }
    }
    update();
}

void RecordPlot::mouseReleaseEvent(QMouseEvent* event) {
    // The drag is ended before anything else, so the repaint no longer draws the zoom frame and
    // may show the readout again.
    const Drag drag = std::exchange(m_drag, Drag::None);
    if (drag == Drag::Zoom) {
        const QRect box = QRect(m_pressAt, event->pos()).normalized();
        // A right press that hardly moved counts as a click and asks for the menu, not for a zoom
        // to a tiny box.
        if (box.width() < 5 && box.height() < 5) {
            emit contextMenuWanted(event->globalPosition().toPoint());
        } else {
            const QRect r = plotRect();
            // Height and width are judged separately: a wide, flat drag zooms time alone, and a
            // tall, narrow one the voltages alone.
            if (box.height() >= 5) {
                const auto valueAt = [&](int y) {
                    return m_volts.min +
                           (r.bottom() - y) * (m_volts.max - m_volts.min) / r.height();
                };
                // The lower edge of the box has the greater y but the smaller value, so it gives
                // the minimum.
                m_volts = {valueAt(box.bottom()), valueAt(box.top())};
                m_voltsAuto = false;
            }
            if (box.width() >= 5) {
                setRange(stampAt(box.left(), r), stampAt(box.right(), r));
            }
        }
    }
    update();
}

void RecordPlot::keyPressEvent(QKeyEvent* event) {
    const QRect r = plotRect();
    // Arrow keys move by a tenth of the window; the 10 ms minimum that setRange enforces makes
    // that at least 1 ms.
    const std::int64_t tenth = (m_to - m_from) / 10;
    switch (event->key()) {
        case Qt::Key_Home:
        case Qt::Key_A:
        case Qt::Key_0:
            showWhole();
            break;
        case Qt::Key_Left:
            setRange(m_from - tenth, m_to - tenth);
            break;
        case Qt::Key_Right:
            setRange(m_from + tenth, m_to + tenth);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            // There is no mouse position to hold on to, so key zooms keep the middle of the plot
            // in place.
            zoomAt(0.5, r.center().x());
            break;
        case Qt::Key_Minus:
            zoomAt(2.0, r.center().x());
            break;
        default:
            // Other keys go to the base class, and the return skips accept so that a parent widget
            // can still handle them.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void RecordPlot::leaveEvent(QEvent*) {
    // An unset cursor makes drawCursor stop early, so the line and box vanish with the mouse.
    m_cursor.reset();
    update();
}

}  // namespace vantrel::viewer
