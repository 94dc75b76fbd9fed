// Not a test: the record viewer on a long recording, as three PNG files for a look:
//
//   viewer_screenshot DIR [LINES]
//
// makes a logger recording of LINES lines (default 2 000 000, 10 ms apart: five and a half
// hours with a lone spike, a gap and a mode change) and the meter's recording of the same
// session (one line a second, written by the meter's own record line) in DIR, and writes
// DIR/viewer-whole.png (the whole session), DIR/viewer-minute.png (the minute around the spike)
// and DIR/viewer-cursor.png (the same minute with the cursor readout on the spike).
#include <QApplication>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/viewer/record_plot.h"
#include "app/viewer/record_viewer.h"
#include "controls/fake_controls.h"
#include "freqmeter/freq_record_line.h"
#include "recording/record_session.h"
#include "testsupport/record_file_maker.h"

namespace {

// The meter beside the logger: 1000 Hz drifting by a few hertz, a line a second.
std::string MeterFile(const std::string& dir, std::int64_t from, std::int64_t to) {
    vantrel::FakeLabel label;
    vantrel::FakeButton button;
    vantrel::FakeClock clock;
    const vantrel::LocalDateTime start = vantrel::LocalDateTimeOf(from);
    clock.date = start.date;
    clock.time = start.time;
    vantrel::RecordSession session('f', label, button, clock, dir + "/");
    session.StartStopClick();
    vantrel::FreqRecordLine line(session, clock);
    for (std::int64_t t = from; t < to; t += 1000) {
        const vantrel::LocalDateTime now = vantrel::LocalDateTimeOf(t);
        clock.date = now.date;
        clock.time = now.time;
        line.writeHead();
        const double minutes = static_cast<double>(t - from) / 60'000.0;
        line.writeRest(static_cast<std::int32_t>(1000 + 3 * std::sin(minutes / 20)),
                       (t / 60'000) % 2 == 0);
    }
    std::string path = session.path();
    session.StartStopClick();
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewer_screenshot DIR [LINES]\n");
        return 2;
    }
    const std::string dir = argv[1];
    vantrel::testing::RecordFilePlan plan;
    plan.lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2'000'000;
    const vantrel::testing::MadeRecordFile made = vantrel::testing::MakeRecordFile(dir, plan);
    const std::int64_t start = vantrel::LocalMilliseconds({2013, 3, 5}, {9, 0, 0, 0});
    const std::string meter =
        MeterFile(dir, start, start + static_cast<std::int64_t>(plan.lines) * 10 + 60'000);
    QApplication app(argc, argv);
    vantrel::viewer::RecordViewer viewer(
        {QString::fromStdString(made.path), QString::fromStdString(meter)});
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
