// The baseline's window: one chart set up as the main window's oscilloscope, of its size, with
// its four series, on the window's own chart adapter (so the same replot policy). The load run's
// baseline feeds it; the window benchmark times its replot.
#pragma once

#include <qcustomplot.h>

#include <QWidget>

#include "app/window/qt_chart.h"
#include "controls/window_layout.h"

namespace vantrel::load {

struct BaselineChartWindow {
    BaselineChartWindow() {
        const ControlLayout& osc = layoutOf("QXLogger_OSC");
        window.setFixedSize(osc.width, osc.height);
        plot->setGeometry(0, 0, osc.width, osc.height);
        qt::setUpOscilloscope(*plot);
        window.show();
    }

    QWidget window;
    QCustomPlot* plot = new QCustomPlot(&window);  // owned by the window
    qt::QtChart chart{plot, qt::oscilloscopeSeries()};
};

}  // namespace vantrel::load
