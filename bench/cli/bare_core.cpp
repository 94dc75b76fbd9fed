// The baselines of vantrel-cli:
//   (no argument)   a bare QCoreApplication that prints one line from its event loop's first
//                   turn and ends: the start to beat;
//   --ticks S       a bare QCoreApplication whose 10 ms precise timer fires for S seconds and
//                   does nothing: the least any program polling every 10 ms on Qt Core's event
//                   loop costs on this machine, whatever it does on each tick.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--ticks") == 0) {
        const int seconds = std::atoi(argv[2]);
        if (seconds < 1) {
            return 2;
        }
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        tick.start();
        QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
        return QCoreApplication::exec();
    }
    QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}
