/*
 * Builds the window's program without a window. The constructor makes a device controller,
 * simulated or real, then the controls in memory with their Qt Core timers, then the Program that
 * works on both, and runs the form's creation. Instruments are set going only by start(). The
 * destructor runs the form's destruction while all of these still exist, takes the handlers off
 * the controllers and frees the objects, users before what they use.
 */
#include "app/cli/cli_bench.h"

#include <QCoreApplication>
#include <cstdio>

#include "app/core/core_timer.h"
#include "app/hid/access_advice.h"
#include "app/hid/hidapi_controller.h"
#include "link/bounded_device_controller.h"
#include "sim/sim_bench.h"
#include "sim/sim_clock.h"

namespace vantrel::cli {

void StderrErrorDisplay::showError(const std::string& message) {
    std::fprintf(stderr, "vantrel-cli: %s\n", message.c_str());
}

CliBench::CliBench(const BenchSettings& settings) {
    HidDeviceController* devices = nullptr;
    if (settings.demo) {
        // Made before the bench that is built on it. The destructor's body does not reset it: it
        // goes with the members, after the bench.
        m_simClock = std::make_unique<sim::SteadyClock>();
        m_sim = std::make_unique<sim::SimBench>(*m_simClock, 1);
        sim::SetUpDemoSignals(*m_sim);
        // An instrument that vanishes does so inside a transfer, on its device worker; its
        // removal is delivered by the event loop, as the real bus delivers it.
        m_sim->setPendingHook([bench = m_sim.get()] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [bench] { bench->runPending(); },
                Qt::QueuedConnection);
        });
        // Every instrument behind its bounded-wait worker, as on the real bus.
        m_bounded = std::make_unique<BoundedDeviceController>(*m_sim);
        devices = m_bounded.get();
    } else {
        m_hid = std::make_unique<hid::HidapiController>();
        // An instrument's node this user may not open: the window's advice, on stderr (list
        // lists it instead).
        m_hid->setAccessRefusedHandler([](const std::string& devnode, int error) {
            std::fprintf(stderr, "vantrel-cli: %s\n",
                         hid::AccessRefusedText(devnode, error, hid::FindRule()).c_str());
        });
        devices = m_hid.get();
    }
    // A pointer captured by value: the timers' error handlers run long after this local variable
    // is gone, but m_errors lives as long as the bench.
    ErrorDisplay* errors = &m_errors;
    m_controls = std::make_unique<HeadlessControls>(
        m_locale.decimalSeparator(), [errors](const ControlLayout& layout) {
            return std::make_unique<qt::CoreTimer>(layout.interval, layout.enabled,
                                                   [errors](const std::exception_ptr& e) {
                                                       // An exception_ptr can be read only by throwing it
                                                       // again; the last catch takes what is not a
                                                       // std::exception.
                                                       try {
                                                           std::rethrow_exception(e);
                                                       } catch (const std::exception& x) {
                                                           errors->showError(x.what());
                                                       } catch (...) {
                                                           errors->showError("an unknown error");
                                                       }
                                                   });
        });
    const WindowServices services{&m_clock, &m_beeper, &m_locale, &m_errors};
    m_program = std::make_unique<Program>(m_controls->controls(), services, *devices,
                                          AcceptedManufacturers{}, settings.recordDirectory);
    m_program->FormCreate({.generatorLists = settings.generatorLists});
}

CliBench::~CliBench() {
    m_program->FormDestroy();
    // The handlers are emptied before the program goes, so that no controller keeps one that could
    // reach it. Only one of m_hid and m_bounded is set.
    if (m_hid) {
        m_hid->setArrivalHandler({});
        m_hid->setRemovalHandler({});
    }
    if (m_bounded) {
        m_bounded->setArrivalHandler({});
        m_bounded->setRemovalHandler({});
    }
    m_program.reset();
    m_controls.reset();
    m_bounded.reset();
    m_sim.reset();
    m_hid.reset();
}

void CliBench::start() {
    if (m_sim) {
        // Queued, so start() returns first and the instruments are plugged from the event loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [bench = m_sim.get()] { bench->plugAll(); },
            Qt::QueuedConnection);
    } else {
        m_hid->start();
    }
}

void CliBench::setAccessRefusedHandler(
    std::function<void(const std::string& devnode, int error)> h) {
    // With --demo there is no HID service, and the handler is dropped.
    if (m_hid) {
        m_hid->setAccessRefusedHandler(std::move(h));
    }
}

}  // namespace vantrel::cli
