// The whole program without a toolkit: the state and services the window owns, the instruments'
// behaviour, and which control event calls which handler. The Qt window builds one on its
// adapters; the whole-program tests build the same on fake controls and simulated instruments.
#pragma once

#include <functional>

#include "controls/chart_viewer.h"
#include "controls/held_chart.h"
#include "controls/window_controls.h"
#include "freqmeter/freq_meter.h"
#include "generator/generator.h"
#include "link/discovery.h"
#include "link/hid_device.h"
#include "link/link.h"
#include "logger/logger.h"
#include "program/instrument_attachments.h"
#include "program/instrument_observer.h"
#include "program/stale_readouts.h"
#include "recording/reading_observer.h"
#include "recording/record_session.h"

namespace vantrel {

// What a face of the program may leave out of the window's creation (Program::FormCreate).
struct FormParts {
    // The generator's frequency lists: both tables taken, both boxes filled, item 0 of each
    // selected, the channels shown as not applied yet (the dearest part of the creation outside a
    // toolkit). A face that never shows nor sets the generator goes without: its frequency boxes
    // stay empty, and the generator, which is told nothing, gets nothing, at its attachment as
    // ever.
    bool generatorLists = true;
};

class Program {
  public:
    // Binds every control event and the controller's notifications to their handlers. Record
    // files go to `recordDirectory` (empty: the current directory).
    Program(const WindowControls& controls, const WindowServices& services,
            HidDeviceController& hid, AcceptedManufacturers accepted = {},
            const std::string& recordDirectory = {});
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The window's creation: the generator's lists (as `parts` says), the logger's filter and
    // level edits, the readouts' first look.
    void FormCreate(FormParts parts = {});
    void FormDestroy();

    void OnUSBConnect(const std::shared_ptr<HidDevice>& device);
    void OnUSBDisсonnect(const std::shared_ptr<HidDevice>& device);  // "с" is Cyrillic

    void QXLogger_StartStopClick();
    void QXFrequencyMeter_StartStopClick();

    // Where the link and discovery (`link`) and the two recording sessions (`recording`) tell
    // what they refused or what failed; empty: nothing is told.
    void setDiagnostics(DiagnosticLog link, DiagnosticLog recording);
    // Who is told of every accepted reading of both instruments and of every instrument's
    // presence (not owned, they must outlive the program; null: nobody).
    void setObservers(ReadingObserver* readings, InstrumentObserver* instruments);

    // Runs after each reading the logger's or the meter's tick has shown (the readouts hold it),
    // for the faces of the program that report readings; one handler per kind.
    void onFreshReading(InstrumentKind kind, std::function<void()> handler);

    // The window's controls and services, as the program was built on them.
    const WindowControls& controls() const { return m_c; }
    const WindowServices& services() const { return m_services; }

    Link& link() { return m_link; }
    Logger& logger() { return m_logger; }
    FreqMeter& freqMeter() { return m_freqMeter; }
    Generator& generator() { return m_generator; }
    RecordSession& loggerSession() { return m_loggerSession; }
    RecordSession& freqMeterSession() { return m_freqMeterSession; }
    // The two charts as the instruments draw on them: held by the user's "Пауза", read by the
    // cursor readout.
    HeldChart& oscilloscope() { return m_oscilloscope; }
    HeldChart& strip() { return m_strip; }

  private:
    void bindEvents();
    // The kind's recording session (if it has one) gets no lines for now.
    void sessionSilent(InstrumentKind kind);
    // A Start/Stop click of the kind's session.
    void startStop(RecordSession& session, InstrumentKind kind);
    // The controls the instruments draw on: the window's, with the two charts held.
    WindowControls instrumentControls();
    void tellPresence(InstrumentKind kind, InstrumentPresence presence);

    WindowControls m_c;
    WindowServices m_services;
    Link m_link;
    RecordSession m_loggerSession;
    RecordSession m_freqMeterSession;
    HeldChart m_oscilloscope;
    HeldChart m_strip;
    Logger m_logger;
    FreqMeter m_freqMeter;
    Generator m_generator;
    InstrumentAttachments m_attachments;
    Discovery m_discovery;
    ChartViewer m_oscilloscopeViewer;
    ChartViewer m_stripViewer;
    StaleReadouts m_stale;
    InstrumentObserver* m_instrumentObserver = nullptr;
    std::array<std::string, kInstrumentKinds> m_serials;  // of the last device of each kind
    std::function<void()> m_onFreshLogger;
    std::function<void()> m_onFreshMeter;
};

}  // namespace vantrel
