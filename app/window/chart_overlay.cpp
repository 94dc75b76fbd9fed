#include "app/window/chart_overlay.h"

#include <qcustomplot.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "app/window/qt_controls.h"

namespace vantrel::qt {

namespace {

const QColor kReadoutText(230, 230, 230);
const QColor kReadoutFrame(128, 128, 128);
const QColor kReadoutFill(30, 30, 30, 230);
const QColor kCursorLine(200, 200, 200);
constexpr int kBoxGap = 6;  // pixels between the cursor line (or the top of the area) and the box
constexpr int kFocusFrameWidth = 2;

// The frame around a chart that has the keyboard focus, in the palette's highlight colour, as
// the styles frame a focused edit: a child over the whole plot, hidden while the plot has no
// focus, that lets the mouse through.
class FocusFrame : public QWidget {
  public:
    explicit FocusFrame(QWidget* plot) : QWidget(plot) {
        setObjectName(QStringLiteral("FocusFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        const QColor colour = palette().color(QPalette::Highlight);
        const QRect r = rect();
        painter.fillRect(r.left(), r.top(), r.width(), kFocusFrameWidth, colour);
        painter.fillRect(r.left(), r.bottom() - kFocusFrameWidth + 1, r.width(), kFocusFrameWidth,
                         colour);
        painter.fillRect(r.left(), r.top(), kFocusFrameWidth, r.height(), colour);
        painter.fillRect(r.right() - kFocusFrameWidth + 1, r.top(), kFocusFrameWidth, r.height(),
                         colour);
    }
};

}  // namespace

ChartOverlay::ChartOverlay(QCustomPlot* plot, QMenu* menu, CursorBoxLayout layout,
                           const QKeySequence& holdKey)
    : QObject(plot), m_plot(plot), m_boxLayout(layout) {
    // The plot's own "overlay" layer holds nothing here (no selection, no interactions); made
    // logical it shares the buffer below it. The readout's layer starts logical too, just above
    // it, holding nothing visible: it takes a buffer of its own on top of the plot the first
    // time it shows something (takeBuffer()), so a chart nobody points at or holds draws, clears
    // and puts on the screen one picture fewer.
    QCPLayer* top = m_plot->layer(m_plot->layerCount() - 1);
    if (QCPLayer* stock = m_plot->layer(QStringLiteral("overlay"))) {
        stock->setMode(QCPLayer::lmLogical);
    }
    m_plot->addLayer(QStringLiteral("readout"), top, QCustomPlot::limAbove);
    m_layer = m_plot->layer(QStringLiteral("readout"));

    m_heldMark = new QCPItemText(m_plot);
    m_line = new QCPItemLine(m_plot);
    m_box = new QCPItemText(m_plot);
    for (QCPAbstractItem* item :
         {static_cast<QCPAbstractItem*>(m_heldMark), static_cast<QCPAbstractItem*>(m_line),
          static_cast<QCPAbstractItem*>(m_box)}) {
        item->setLayer(m_layer);
        item->setSelectable(false);
        item->setVisible(false);
    }

    QFont bold = m_plot->font();
    bold.setBold(true);
    m_heldMark->setText(QCoreApplication::translate("Chart", "ПАУЗА"));
    m_heldMark->setFont(bold);
    m_heldMark->setColor(Qt::white);
    m_heldMark->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
    m_heldMark->position->setType(QCPItemPosition::ptAxisRectRatio);
    m_heldMark->position->setCoords(1.0, 0.0);
    m_heldMark->setPadding(QMargins(0, 1, 4, 0));

    m_line->setPen(QPen(kCursorLine, 1, Qt::DashLine));
    m_line->start->setTypeX(QCPItemPosition::ptPlotCoords);
    m_line->start->setTypeY(QCPItemPosition::ptAxisRectRatio);
    m_line->end->setTypeX(QCPItemPosition::ptPlotCoords);
    m_line->end->setTypeY(QCPItemPosition::ptAxisRectRatio);

    m_box->setFont(m_plot->font());
    m_box->setColor(kReadoutText);
    m_box->setPen(QPen(kReadoutFrame));
    m_box->setBrush(QBrush(kReadoutFill));
    m_box->setPadding(QMargins(4, 2, 4, 2));
    m_box->setTextAlignment(Qt::AlignLeft);
    m_box->position->setType(QCPItemPosition::ptAbsolute);
    m_box->setClipToAxisRect(false);

    m_holdAction = new QAction(QCoreApplication::translate("Chart", "Пауза"), this);
    m_holdAction->setCheckable(true);
    // The hold key works wherever the focus is in the chart's window, and the entry shows it:
    // a key no control of the window takes for itself, so that pressing it changes no setting.
    m_holdAction->setShortcut(holdKey);
    m_holdAction->setShortcutContext(Qt::WindowShortcut);
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    menu->insertAction(first, m_holdAction);
    m_plot->addAction(m_holdAction);
    // Space is the focused control's own key (it ticks a box, presses a button): on the chart,
    // reached with Tab or a click, it holds the chart.
    auto* space = new QAction(this);
    space->setShortcut(QKeySequence(Qt::Key_Space));
    space->setShortcutContext(Qt::WidgetShortcut);
    m_plot->addAction(space);
    m_plot->setFocusPolicy(Qt::StrongFocus);
    m_focusFrame = new FocusFrame(m_plot);
    const auto toggle = [this] {
        // The entry shows the chart's state, which the toggle's handler sets.
        m_holdAction->setChecked(!m_holdAction->isChecked());
        Raise(m_onHoldToggle);
    };
    connect(m_holdAction, &QAction::triggered, this, toggle);
    connect(space, &QAction::triggered, this, toggle);

    m_plot->setMouseTracking(true);
    m_plot->installEventFilter(this);
    connect(m_plot, &QCustomPlot::mouseMove, this,
            [this](QMouseEvent* e) { mouseMoved(e->position().toPoint()); });

    m_layerReplot.setSingleShot(true);
    m_layerReplot.setInterval(0);
    connect(&m_layerReplot, &QTimer::timeout, this, [this] {
        if (std::exchange(m_wholePlotPending, false)) {
            m_plot->replot();
        } else {
            m_layer->replot();
        }
    });
}

void ChartOverlay::takeBuffer() {
    if (m_layer->mode() == QCPLayer::lmBuffered) {
        return;
    }
    m_plot->moveLayer(m_layer, m_plot->layer(m_plot->layerCount() - 1), QCustomPlot::limAbove);
    m_layer->setMode(QCPLayer::lmBuffered);
    // The plot's buffers are laid out again by a full replot, once.
    m_wholePlotPending = true;
}

void ChartOverlay::showHeld(bool held) {
    m_holdAction->setChecked(held);
    if (m_heldMark->visible() == held) {
        return;
    }
    takeBuffer();
    m_heldMark->setVisible(held);
    m_layerReplot.start();
}

void ChartOverlay::showCursor(double x, const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines) {
        texts.append(QString::fromStdString(line));
    }
    const QString text = texts.join(m_boxLayout == CursorBoxLayout::Column ? QStringLiteral("\n")
                                                                           : QStringLiteral("  "));
    m_line->start->setCoords(x, 0.0);
    m_line->end->setCoords(x, 1.0);
    m_box->setText(text);
    placeBox(x);
    takeBuffer();
    m_line->setVisible(true);
    m_box->setVisible(true);
    m_layerReplot.start();
}

void ChartOverlay::hideCursor() {
    if (!m_box->visible()) {
        return;
    }
    m_line->setVisible(false);
    m_box->setVisible(false);
    m_layerReplot.start();
}

// Beside the line, on its right where the box fits there, else on its left, else as far right as
// it fits in the plot; at the top of the area below the "ПАУЗА" mark in a column, across the
// middle of the plot in a row.
void ChartOverlay::placeBox(double x) {
    const QRect area = m_plot->axisRect()->rect();
    const QFontMetrics metrics(m_box->font());
    const QMargins padding = m_box->padding();
    const int width = metrics.boundingRect(QRect(), Qt::AlignLeft, m_box->text()).width() +
                      padding.left() + padding.right() + 2;
    const double pixel = m_plot->xAxis->coordToPixel(x);
    double left = pixel + kBoxGap;
    if (left + width > m_plot->width()) {
        left = pixel - kBoxGap - width;
        if (left < 0) {
            left = std::max(0, m_plot->width() - width);
        }
    }
    if (m_boxLayout == CursorBoxLayout::Column) {
        m_box->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_box->position->setCoords(left, area.top() + kBoxGap + metrics.height());
    } else {
        m_box->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_box->position->setCoords(left, m_plot->height() / 2.0);
    }
}

bool ChartOverlay::heldMarkVisible() const {
    return m_heldMark->visible();
}

bool ChartOverlay::cursorVisible() const {
    return m_box->visible();
}

QString ChartOverlay::cursorText() const {
    return m_box->text();
}

double ChartOverlay::cursorX() const {
    return m_line->start->coords().x();
}

QRectF ChartOverlay::cursorBox() const {
    return {m_box->topLeft->pixelPosition(), m_box->bottomRight->pixelPosition()};
}

bool ChartOverlay::focusFrameVisible() const {
    return m_focusFrame->isVisible();
}

bool ChartOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_plot) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::Leave:
            mouseLeft();
            break;
        case QEvent::FocusIn:
            m_focusFrame->setGeometry(m_plot->rect());
            m_focusFrame->show();
            break;
        case QEvent::FocusOut:
            m_focusFrame->hide();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void ChartOverlay::mouseMoved(const QPoint& pos) {
    if (!m_plot->axisRect()->rect().contains(pos)) {
        mouseLeft();
        return;
    }
    m_mouseInside = true;
    if (m_onMouseMove) {
        const double x = m_plot->xAxis->pixelToCoord(pos.x());
        Raise([this, x] { m_onMouseMove(x); });
    }
}

void ChartOverlay::mouseLeft() {
    if (!m_mouseInside) {
        return;
    }
    m_mouseInside = false;
    Raise(m_onMouseLeave);
}

}  // namespace vantrel::qt
