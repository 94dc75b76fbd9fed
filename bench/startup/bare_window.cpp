// vantrel-startup's bare child: a plain Qt window of the main window's size and nothing else,
// linked with Qt Widgets alone. Prints its start-up line (first_paint.h) and quits.
#include <QApplication>
#include <QWidget>

#include "bench/startup/first_paint.h"
#include "controls/window_layout.h"

int main(int argc, char** argv) {
    using namespace vantrel::startup;
    Phases phases;
    phases.main = MonotonicNs();
    QApplication app(argc, argv);
    phases.app = MonotonicNs();
    QWidget window;
    const vantrel::WindowFrame& frame = vantrel::MainWindowFrame();
    window.setFixedSize(frame.clientWidth, frame.clientHeight);
    window.setWindowTitle(QStringLiteral("bare"));
    phases.window = MonotonicNs();
    FirstPaint probe(window, phases);
    window.show();
    phases.shown = MonotonicNs();
    return QApplication::exec();
}
