// The application object of the Vantrel programs and the run helper their main() uses.
//
//     int main(int argc, char** argv) {
//         VantrelApplication app(argc, argv);
//         MyHidController hid;
//         return runVantrel(app, [&] { return std::make_unique<TOstrel>(hid); });
//     }
#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "controls/services.h"

class QWidget;

// A QApplication whose event delivery catches any exception that escapes an event handler and
// shows its message with the error display (a message box unless replaced); the event loop then
// goes on with the next event. An exception that is not a std::exception shows an empty message.
// The control adapters catch what escapes a control's handler themselves (Qt's signal delivery
// must not be unwound by an exception) and hand it to showException(); notify() catches whatever
// else escapes an event. It also sets the widget style the fixed layout of the window is drawn for.
class VantrelApplication : public QApplication {
    Q_OBJECT

  public:
    VantrelApplication(int& argc, char** argv);
    ~VantrelApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error with this application's display.
    void showError(const std::string& message);
    // The application's standard display of an error, for every part of the program: the
    // display of the running VantrelApplication, or a message box where the application object
    // is a plain QApplication.
    static void showStandardError(const std::string& message);
    // Shows a caught exception with the standard display: the message of a std::exception, an
    // empty message for any other.
    static void showException(const std::exception_ptr& exception);
    // Replaces the display (tests); nullptr restores the message box. Not owned.
    void setErrorDisplay(vantrel::ErrorDisplay* display);

  private:
    std::unique_ptr<vantrel::ErrorDisplay> m_messageBox;
    vantrel::ErrorDisplay* m_display;
};

// Creates the main window, shows it and runs the event loop until the main window is closed,
// then destroys the window. An exception that escapes the creation or the loop ends the run and
// is shown (its message, or an empty one when it is not a std::exception). The result is always
// 0, the exit code of the program.
int runVantrel(VantrelApplication& app,
               const std::function<std::unique_ptr<QWidget>()>& createMainWindow);
