// One chart of the window on a plot of its own, settled: the replot QCustomPlot queues for itself
// at construction is done before a test counts replots.
#pragma once

#include <qcustomplot.h>

#include <QCoreApplication>
#include <memory>

#include "app/window/qt_chart.h"

struct ChartFixture {
    explicit ChartFixture(bool oscilloscope) {
        using namespace vantrel::qt;
        plot->resize(oscilloscope ? QSize(518, 252) : QSize(300, 38));
        if (oscilloscope) {
            SetUpOscilloscope(*plot);
        } else {
            SetUpAnalyser(*plot);
        }
        chart = std::make_unique<QtChart>(plot.get(),
                                          oscilloscope ? OscilloscopeSeries() : AnalyserSeries());
        plot->show();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<QCustomPlot> plot = std::make_unique<QCustomPlot>();
    std::unique_ptr<vantrel::qt::QtChart> chart;
};
