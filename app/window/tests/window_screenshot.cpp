// Draws the main window with no instrument plugged in into a PNG file, for looking at the layout
// as a user sees it. Run it offscreen:
//     QT_QPA_PLATFORM=offscreen vantrel_window_screenshot window.png [CONTROL [SCALE]]
// With a control's name only that control is drawn, magnified SCALE times (default 1).
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/window/ostrel.h"
#include "app/window/vantrel_application.h"
#include "null_hid_controller.h"

int main(int argc, char** argv) {
    VantrelApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString file = args.size() > 1 ? args[1] : QStringLiteral("vantrel-window.png");
    const QString control = args.size() > 2 ? args[2] : QString();
    const int scale = args.size() > 3 ? std::max(1, args[3].toInt()) : 1;
    NullHidController hid;
    TOstrel window(hid);
    window.show();
    // One pass of the readout timer and the charts' replot before the picture is taken.
    bool saved = false;
    QTimer::singleShot(700, [&] {
        QWidget* target = control.isEmpty() ? &window : window.findChild<QWidget*>(control);
        if (target != nullptr) {
            const QPixmap shot = target->grab();
            saved = shot.scaled(shot.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .save(file);
        }
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    if (!saved) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
