// What a chart draws over its series without touching them: "ПАУЗА" in the top right corner
// while the chart is held, and the cursor readout (a vertical line at the mouse and a small box of
// text lines beside it). Both live on a buffered layer of their own, "readout", the topmost of
// the plot, and are drawn by replotting that layer alone, so showing, moving or hiding them never
// redraws the series, the axes or the markers; a full replot of the plot draws them too. The
// layer takes its buffer, and its place on top, the first time it shows something, with one full
// replot; until then it holds nothing visible and shares the picture of the axes.
//
// Events: the checkable "Пауза" entry of the chart's context menu, its key (anywhere in the
// chart's window) and the Space key while the plot has focus raise the hold toggle; a mouse move
// over the plotting area (the axis rect) raises the mouse handler with the bottom-axis coordinate
// under the mouse; leaving the area or the plot raises the leave handler. With the mouse away
// nothing here runs.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "controls/controls.h"

class QAction;
class QCPItemLine;
class QCPItemText;
class QCPLayer;
class QCustomPlot;
class QMenu;
class QWidget;

namespace vantrel::qt {

// How the readout's lines are laid out in its box: one under the other, or side by side (the
// strip chart is one line high).
enum class CursorBoxLayout { Column, Row };

class ChartOverlay : public QObject {
    Q_OBJECT

  public:
    // A child of the plot; adds its entry, with `holdKey`, to the chart's context menu.
    ChartOverlay(QCustomPlot* plot, QMenu* menu, CursorBoxLayout layout,
                 const QKeySequence& holdKey);

    void onHoldToggle(Handler h) { m_onHoldToggle = std::move(h); }
    void showHeld(bool held);
    void onMouseMove(std::function<void(double)> h) { m_onMouseMove = std::move(h); }
    void onMouseLeave(Handler h) { m_onMouseLeave = std::move(h); }
    void showCursor(double x, const std::vector<std::string>& lines);
    void hideCursor();

    QAction* holdAction() const { return m_holdAction; }
    QCPLayer* layer() const { return m_layer; }
    bool heldMarkVisible() const;
    bool cursorVisible() const;
    // The frame drawn around the chart while it has the keyboard focus.
    bool focusFrameVisible() const;
    // The box's text as drawn, its lines joined by "\n" (Column) or by blanks (Row).
    QString cursorText() const;
    // The cursor line's bottom-axis coordinate, and the box's rectangle in plot pixels.
    double cursorX() const;
    QRectF cursorBox() const;
    // True while a replot of the layer is armed and not yet drawn.
    bool layerReplotPending() const { return m_layerReplot.isActive(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void mouseMoved(const QPoint& pos);
    void mouseLeft();
    void placeBox(double x);
    void takeBuffer();

    QCustomPlot* m_plot;
    CursorBoxLayout m_boxLayout;
    QCPLayer* m_layer;
    QAction* m_holdAction;
    QCPItemText* m_heldMark;
    QCPItemLine* m_line;
    QCPItemText* m_box;
    QWidget* m_focusFrame;
    QTimer m_layerReplot;  // one layer replot for every change made in one pass of the loop
    bool m_wholePlotPending = false;  // the next replot is the plot's, for the layer's buffer
    bool m_mouseInside = false;
    Handler m_onHoldToggle, m_onMouseLeave;
    std::function<void(double)> m_onMouseMove;
};

}  // namespace vantrel::qt
