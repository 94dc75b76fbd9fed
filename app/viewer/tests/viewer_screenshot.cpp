// Not a test: the record viewer on a long recording, as three PNG files for a look:
//
//   viewer_screenshot DIR [LINES]
//
// makes a logger recording of LINES lines (default 2 000 000, 10 ms apart: five and a half
// hours with a lone spike, a gap and a mode change) in DIR and writes DIR/viewer-whole.png (the
// whole recording), DIR/viewer-minute.png (the minute around the spike) and
// DIR/viewer-cursor.png (the same minute with the cursor readout on the spike).
#include <QApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/viewer/record_plot.h"
#include "app/viewer/record_viewer.h"
#include "testsupport/record_file_maker.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewer_screenshot DIR [LINES]\n");
        return 2;
    }
    const std::string dir = argv[1];
    vantrel::testing::RecordFilePlan plan;
    plan.lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2'000'000;
    const vantrel::testing::MadeRecordFile made = vantrel::testing::makeRecordFile(dir, plan);
    QApplication app(argc, argv);
    vantrel::viewer::RecordViewer viewer({QString::fromStdString(made.path)});
    viewer.resize(1200, 560);
    viewer.show();
    while (!viewer.allRead()) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    QApplication::processEvents();
    QThread::msleep(100);
    QApplication::processEvents();
    viewer.grab().save(QString::fromStdString(dir + "/viewer-whole.png"));
    vantrel::viewer::RecordPlot& plot = *viewer.plot();
    plot.setRange(made.spikeStamp - 30'000, made.spikeStamp + 30'000);
    QApplication::processEvents();
    viewer.grab().save(QString::fromStdString(dir + "/viewer-minute.png"));
    const QRect r = plot.plotRect();
    plot.showCursorAt(QPoint(r.left() + r.width() / 2, r.center().y()));
    QApplication::processEvents();
    viewer.grab().save(QString::fromStdString(dir + "/viewer-cursor.png"));
    for (const std::string& line : plot.cursorLines()) {
        std::printf("%s\n", line.c_str());
    }
    return 0;
}
