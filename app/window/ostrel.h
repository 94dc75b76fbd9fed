// The main window of the program: it builds every control of the stored layout
// (controls/window_layout.h) as a Qt widget, wraps them in the control adapters, and runs the
// toolkit-free program (program/program.h) on them. FormCreate runs at the end of the
// constructor, before the window is first shown; FormDestroy runs first thing in the destructor,
// while every control still exists.
//
// The window has a fixed client area, no maximise button and cannot be resized. Each widget
// carries its control's name as its objectName ("QXLogger_OSC", "FiltrN", ...).
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "controls/window_controls.h"
#include "link/hid_device.h"

namespace vantrel {
class Clock;
class Program;
}  // namespace vantrel

class TOstrel : public QWidget {
    Q_OBJECT

  public:
    // The controller reports the instruments; it must outlive the window. The window sets its
    // arrival and removal handlers and clears them again when it goes.
    // Record files go to `recordDirectory` (empty: the current directory). `clock`, when given,
    // replaces the system's local clock (tests that compare record files); it must outlive the
    // window.
    explicit TOstrel(vantrel::HidDeviceController& hid, QWidget* parent = nullptr,
                     const std::string& recordDirectory = {}, vantrel::Clock* clock = nullptr);
    ~TOstrel() override;
    TOstrel(const TOstrel&) = delete;
    TOstrel& operator=(const TOstrel&) = delete;

    // The window's OnCreate and OnDestroy; the constructor and destructor run them once each.
    void FormCreate();
    void FormDestroy();

    // An instrument's node that this user may not open: the notice with the node, the reason and
    // the commands that install the udev rule, in a box that does not stop the event loop.
    void showAccessRefused(const std::string& devnode, int error);

    // An object that acts on the program (the SCPI server): the window keeps it and destroys it
    // first, before the record files close and the program goes. Null is ignored.
    void keepFace(std::unique_ptr<QObject> face);

    // The controls as the program sees them, and the program itself (for tests and tools).
    const vantrel::WindowControls& controls() const;
    vantrel::Program& program();

  private:
    // What the window builds and wires: its adapters by name, the services, the program.
    struct Wiring;
    std::unique_ptr<Wiring> m_wiring;
    vantrel::HidDeviceController& m_hid;
    bool m_destroyed = false;
};
