#include "app/window/qt_chart.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/window/chart_image.h"
#include "app/window/qt_controls.h"
#include "app/window/trace_graph.h"
#include "freqmeter/freq_meter.h"
#include "logger/logger_oscilloscope.h"

namespace vantrel::qt {

namespace {

const QColor kBackground(11, 11, 11);
const QColor kAxisColor(0, 64, 64);

QSharedPointer<QCPAxisTickerFixed> fixedTicker(double step,
                                               QCPAxisTickerFixed::ScaleStrategy strategy,
                                               int tickCount) {
    QSharedPointer<QCPAxisTickerFixed> ticker(new QCPAxisTickerFixed);
    ticker->setTickStep(step);
    ticker->setScaleStrategy(strategy);
    ticker->setTickCount(tickCount);
    return ticker;
}

// The look of a visible axis on the dark background.
void styleAxis(QCPAxis& axis, const QFont& font) {
    const QPen axisPen(kAxisColor);
    axis.setBasePen(axisPen);
    axis.setTickPen(axisPen);
    axis.setSubTickPen(axisPen);
    axis.setTickLabelColor(Qt::gray);
    axis.setTickLabelFont(font);
    axis.grid()->setPen(QPen(kAxisColor, 1, Qt::DotLine));
    axis.grid()->setZeroLinePen(Qt::NoPen);
}

// What both charts share: fixed axes (nothing rescales them), no zoom or pan, no legend, no
// title, a cross cursor over the plot.
void setUpCommon(QCustomPlot& plot) {
    plot.setBackground(kBackground);
    plot.setInteractions(QCP::Interactions());
    plot.legend->setVisible(false);
    // A hidden legend still measures the texts of its items at every replot: it gets none.
    plot.setAutoAddPlottableToLegend(false);
    plot.setCursor(Qt::CrossCursor);
    plot.setLocale(QLocale());  // tick labels with the user's decimal separator
    // Plain lines draw fastest and match the thin traces of an instrument display.
    plot.setNotAntialiasedElements(QCP::aeAll);
    plot.xAxis2->setVisible(false);
    plot.yAxis2->setVisible(false);
    styleAxis(*plot.xAxis, plot.font());
    styleAxis(*plot.yAxis, plot.font());
}

}  // namespace

// --- QtChartSeries ---

int QtChartSeries::count() const {
    return m_count;
}

namespace {

unsigned layerRedraw(SeriesLayer layer) {
    return layer == SeriesLayer::Traces ? QtChart::kRedrawTraces : QtChart::kRedrawMarkers;
}

}  // namespace

void QtChartSeries::clear() {
    m_graph->data()->clear();
    m_count = 0;
    // A trace cleared is a new sweep: the whole chart is drawn again.
    m_chart.scheduleReplot(m_layer == SeriesLayer::Traces ? QtChart::kRedrawAll
                                                          : layerRedraw(m_layer));
}

void QtChartSeries::add(double y) {
    const double x = m_count++;
    QCPGraphDataContainer& data = *m_graph->data();
    if (m_pairs && m_count % 2 == 0 && !data.isEmpty()) {
        const auto last = data.end() - 1;
        if (last->key == x - 1 && last->value == y) {
            return;  // the second of an equal pair: its first draws it, nothing changes
        }
    }
    const bool trace = m_layer == SeriesLayer::Traces;
    if (data.size() >= 2) {
        const auto last = data.end() - 1;
        if (last->value == y && (last - 1)->value == y) {
            last->key = x;  // the run goes on: its end point moves to the new X
            if (trace) {
                m_chart.noteTraceChange((last - 1)->key, x);  // its last line grows
            }
            m_chart.scheduleReplot(layerRedraw(m_layer));
            return;
        }
    }
    if (trace) {
        m_chart.noteTraceChange(data.isEmpty() ? x : (data.end() - 1)->key, x);
    }
    data.add(QCPGraphData(x, y));
    m_chart.scheduleReplot(layerRedraw(m_layer));
}

// --- QtChart ---

namespace {

// A buffered layer on top of the plot's layers.
QCPLayer* addBufferedLayerOnTop(QCustomPlot& plot, const QString& name) {
    plot.addLayer(name, plot.layer(plot.layerCount() - 1), QCustomPlot::limAbove);
    QCPLayer* layer = plot.layer(name);
    layer->setMode(QCPLayer::lmBuffered);
    return layer;
}

}  // namespace

QtChart::QtChart(QCustomPlot* plot, const std::vector<SeriesStyle>& series,
                 CursorBoxLayout cursorBox, int replotDelayMs, const QKeySequence& holdKey)
    : m_plot(plot),
      m_imageMenu(new ChartImageMenu(plot)),
      m_overlay(new ChartOverlay(plot, m_imageMenu->menu(), cursorBox, holdKey)) {
    // Above the overlay's layer, which was made first and moves on top of them when it first
    // shows something. A chart without level markers has no layer for them: every buffered
    // layer is a picture of the whole plot to clear at each full replot and to put on the screen
    // at each paint.
    const bool markers = std::any_of(series.begin(), series.end(), [](const SeriesStyle& s) {
        return s.layer == SeriesLayer::Markers;
    });
    if (markers) {
        m_markers = addBufferedLayerOnTop(*m_plot, QString::fromLatin1(kMarkersLayer));
    }
    m_traces = addBufferedLayerOnTop(*m_plot, QString::fromLatin1(kTracesLayer));
    m_picture = std::make_unique<TracesPicture>(*m_plot, *m_traces);
    for (const SeriesStyle& s : series) {
        auto* graph = new TraceGraph(m_plot->xAxis, m_plot->yAxis);  // the plot owns it
        graph->setName(s.name);
        graph->setPen(QPen(s.color, s.width));
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setScatterStyle(QCPScatterStyle::ssNone);
        graph->setLayer(s.layer == SeriesLayer::Traces ? m_traces : m_markers);
        // A sweep holds about two points a pixel: QCustomPlot would thin a noisy trace to the
        // extremes of each pixel column, anchored where the trace starts, so that the points
        // drawn for old data change as new data comes; drawn as they are, old points stay
        // drawn as they were and a replot draws only the new ones (traces_picture.h).
        if (s.layer == SeriesLayer::Traces) {
            graph->setAdaptiveSampling(false);
            m_picture->addTrace(graph);
        }
        m_series.push_back(std::make_unique<QtChartSeries>(*this, graph, s));
    }
    m_replot.setSingleShot(true);
    m_replot.setInterval(replotDelayMs);
    QObject::connect(&m_replot, &QTimer::timeout, m_plot, [this] { replot(); });
    QObject::connect(m_plot, &QCustomPlot::mouseDoubleClick, m_plot,
                     [this] { Raise(m_onDblClick); });
}

QtChartSeries& QtChart::series(int index) {
    if (index < 0 || index >= seriesCount()) {
        throw std::out_of_range("no chart series " + std::to_string(index));
    }
    return *m_series[static_cast<std::size_t>(index)];
}

void QtChart::scheduleReplot(unsigned what) {
    m_pending |= what;
    if (!m_replot.isActive()) {
        m_replot.start();
    }
}

void QtChart::replot() {
    using Drawing = TracesPicture::Drawing;
    const unsigned what = std::exchange(m_pending, 0u);
    const bool whole = (what & kRedrawAll) != 0;
    const Drawing traces =
        !whole && (what & kRedrawTraces) != 0 ? m_picture->drawChanges() : Drawing::NewPoints;
    if (whole || traces == Drawing::Whole) {
        m_lastRedraw = kRedrawAll;
        m_lastTracesDrawing = Drawing::Whole;
        m_plot->replot();
        return;
    }
    m_lastRedraw = what;
    // A layer replot needs the chart drawn once as it stands (QCustomPlot replots the whole
    // chart in its place until then); the widget repaints once for both layers.
    if ((what & kRedrawMarkers) != 0 && m_markers != nullptr) {
        m_markers->replot();
    }
    if ((what & kRedrawTraces) != 0) {
        m_lastTracesDrawing = traces;
        if (traces == Drawing::Layer) {
            m_traces->replot();
        }
    }
}

// --- the window's two charts ---

WindowPlot::WindowPlot(QWidget* parent) : QCustomPlot(parent) {
    // The constructor's replot is a queued call of the plot's replot slot (nothing else has
    // been queued to the plot yet); the plot then takes the next queued replot asked for.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    mReplotQueued = false;
}

// The oscilloscope: X over one sweep (points 0..999), the hidden top axis as the layout has it,
// and volts from 0 to 8, just above the full scale of 7.5315 V.
constexpr double kSweepLastX = kSweepPoints - 1;
constexpr double kOscilloscopeTopAxisLastX = 499;
constexpr double kOscilloscopeTopVolts = 8;
constexpr double kVoltsStep = 0.1;
constexpr int kVoltsLabels = 8;  // as many as fit the chart's height
// The strip chart: X over the strip (points 0..99), the state bit from 0 to 1.
constexpr double kStripLastX = kStripPoints - 1;
constexpr int kStripTicks = 10;
constexpr double kStateBitTop = 1;

void SetUpOscilloscope(QCustomPlot& plot) {
    setUpCommon(plot);
    plot.xAxis->setRange(0, kSweepLastX);
    plot.xAxis->setVisible(false);
    plot.xAxis->grid()->setVisible(false);  // a hidden axis draws nothing, no grid either
    plot.xAxis2->setRange(0, kOscilloscopeTopAxisLastX);
    plot.yAxis->setRange(0, kOscilloscopeTopVolts);
    plot.yAxis->grid()->setVisible(false);  // the voltage axis has labels and ticks, no grid
    // Volts in steps of 0.1, or the smallest multiple of it whose labels do not crowd: eight
    // labels fit the chart's height.
    plot.yAxis->setTicker(fixedTicker(kVoltsStep, QCPAxisTickerFixed::ssMultiples, kVoltsLabels));
    // Room for the half of the top and bottom labels that reaches beyond the plotted area; the
    // hidden bottom, top and right axes take no room of their own.
    plot.axisRect()->setMinimumMargins(QMargins(0, 8, 6, 8));
}

void SetUpAnalyser(QCustomPlot& plot) {
    setUpCommon(plot);
    plot.xAxis->setRange(0, kStripLastX);
    plot.xAxis->setTickLabels(false);
    plot.xAxis->setTicker(fixedTicker(1, QCPAxisTickerFixed::ssMultiples, kStripTicks));
    plot.yAxis->setRange(0, kStateBitTop);
    plot.yAxis->setTicker(fixedTicker(kStateBitTop, QCPAxisTickerFixed::ssNone, 1));
    plot.yAxis->setSubTicks(false);
    // QCustomPlot leaves out a label that the widget border would cut, so both labels need room.
    plot.axisRect()->setMinimumMargins(QMargins(0, 8, 4, 8));
}

std::vector<SeriesStyle> OscilloscopeSeries() {
    return {
        {"Series2", QColor(0, 255, 0), 2, SeriesLayer::Traces, true},      // input 2, lime
        {"Series1", QColor(255, 0, 0), 2, SeriesLayer::Traces, true},      // input 1, red
        {"Series3", QColor(0, 0, 255), 1, SeriesLayer::Markers, false},    // input 1 level, blue
        {"Series4", QColor(255, 255, 0), 1, SeriesLayer::Markers, false},  // input 2 level, yellow
    };
}

QKeySequence OscilloscopeHoldKey() {
    return {Qt::Key_Pause};
}

QKeySequence StripChartHoldKey() {
    return {Qt::SHIFT | Qt::Key_Pause};
}

std::vector<SeriesStyle> AnalyserSeries() {
    return {{"Series5", QColor(255, 128, 0), 2}};  // the meter's state bit
}

}  // namespace vantrel::qt
