/*
 * Builds the program's parts on the window's controls and joins them by callbacks. Control events
 * go straight to the logger, the meter or the generator, except the two Start/Stop buttons, which
 * come here because a session's state also depends on the link. Device arrivals and removals go to
 * Discovery, which calls back into the handlers given in the constructor; they switch label and
 * timer first, then the stale look, the sessions and the observer. The link's answering reports
 * take a shorter path to the same three. FormCreate gives the readouts their first look, and
 * FormDestroy closes both sessions.
 */
#include "program/program.h"

#include "controls/services.h"
#include "freqmeter/meter_values.h"
#include "freqmeter/strip_cursor.h"
#include "logger/logger_oscilloscope.h"
#include "logger/oscilloscope_cursor.h"

namespace vantrel {

// Members are built in the order the class declares them, so the link, the sessions and the held
// charts exist before the instruments that refer to them. The lambdas given to Discovery reach
// m_stale, which is built after it; that works because they run at an arrival or a removal, not
// here. The attachment and panel arrays are in InstrumentKind order: logger, generator, meter.
Program::Program(const WindowControls& controls, const WindowServices& services,
                 HidDeviceController& hid, AcceptedManufacturers accepted,
                 const std::string& recordDirectory)
    : m_c(controls),
      m_services(services),
      m_loggerSession('v', *controls.QXLogger_FileName, *controls.QXLogger_StartStop,
                      *services.clock, recordDirectory),
      m_freqMeterSession('f', *controls.QXFrequencyMeter_FileName,
                         *controls.QXFrequencyMeter_StartStop, *services.clock, recordDirectory),
      m_oscilloscope(*controls.QXLogger_OSC, {kTraceInput2, kTraceInput1}),
      m_strip(*controls.AnalisatorChart, {0}),
      m_logger(m_link, LoggerControls::of(instrumentControls(), services), m_loggerSession),
      m_freqMeter(m_link, MeterControls::of(instrumentControls(), services), m_freqMeterSession),
      m_generator(m_link, GeneratorControls::of(controls, services)),
      m_attachments(
          m_link, {KindAttachment{controls.QXLogger_Label, controls.QXLogger_MainTimer,
                                  [this] { m_logger.Logger_ReadCoefficients(); }},
                   KindAttachment{controls.QXGenerator_Label, nullptr, {}},
                   KindAttachment{controls.QXFrequencyMeter_Label, controls.QXFrequencyMeter_Timer,
                                  [this] { m_freqMeter.FreqMeter_ReadCoefficient(); }}}),
      m_discovery(m_link,
                  {[this](InstrumentKind k) {
                       // Runs the coefficient reads, which can themselves run out of their wait;
                       // so the answering state is asked after them, and a device that hung during
                       // the reads is reported as NotAnswering from the start.
                       m_attachments.attached(k);
                       if (k == InstrumentKind::Generator) {
                           m_generator.deliverPending();  // the choices made while it was away
                       }
                       tellPresence(k, m_link.answering(k) ? InstrumentPresence::Online
                                                           : InstrumentPresence::NotAnswering);
                   },
                   [this](InstrumentKind k) {
                       // The polling timer goes off before the readouts turn grey.
                       m_attachments.removed(k);
                       m_stale.absent(k);
                       sessionSilent(k);
                       if (k == InstrumentKind::Generator) {
                           m_generator.absent();
                       }
                       // The observer is told last, when label, readouts and session already show
                       // the removal.
                       tellPresence(k, InstrumentPresence::Absent);
                   }},
                  std::move(accepted)),
      m_oscilloscopeViewer(
          m_oscilloscope, kSweepPoints,
          [this](const HeldChart& chart, int x) {
              // The interval and the decimal separator are read at each call, so a changed polling
              // period shows in the next cursor readout.
              return OscilloscopeCursorLines(
                  x, m_c.QXLogger_MainTimer->interval(), chart.shownValue(kTraceInput1, x),
                  chart.shownValue(kTraceInput2, x), m_services.locale->decimalSeparator());
          }),
      m_stripViewer(m_strip, kStripPoints,
                    [this](const HeldChart& chart, int x) {
                        // A point without a companion stays nullopt instead of turning into 0 Hz;
                        // otherwise the double goes back to the whole number the readout takes.
                        const std::optional<double> hertz = chart.shownCompanion(0, x);
                        return StripCursorLines(
                            x, m_c.QXFrequencyMeter_Timer->interval(), chart.shownValue(0, x),
                            hertz ? std::optional<std::int32_t>(static_cast<std::int32_t>(*hertz))
                                  : std::nullopt,
                            m_services.locale->decimalSeparator());
                    }),
      m_stale({StaleReadouts::Panel{
                   controls.QXLogger_Label, {controls.QXLogger_VCH1, controls.QXLogger_VCH2}, {}},
               StaleReadouts::Panel{controls.QXGenerator_Label, {}, {}},
               StaleReadouts::Panel{controls.QXFrequencyMeter_Label,
                                    {controls.QXFrequencyMeter_ResultLabel},
                                    {controls.QXFrequencyMeter_FreqEdit}}}) {
    // Beside each strip point the frequency measured in the same tick: the tick stores the raw
    // count before it adds the point.
    m_strip.setCompanion(0, [this] {
        // The state is read each time the companion is asked for, so a new coefficient counts from
        // the next point on.
        const FreqMeterState& s = m_freqMeter.state();
        return static_cast<double>(
            MeasuredHertz(CalibratedProduct(s.FreqMeter_RawCount, s.FreqMeter_Coefficient)));
    });
    bindEvents();
    // The grey look is lifted before the outside handler runs, so that handler finds the readouts
    // already fresh. It is tested at each reading because it may be set later or not at all, and
    // calling an empty std::function throws.
    m_logger.onFreshReading([this] {
        m_stale.fresh(InstrumentKind::Logger);
        if (m_onFreshLogger) {
            m_onFreshLogger();
        }
    });
    m_freqMeter.onFreshReading([this] {
        m_stale.fresh(InstrumentKind::FreqMeter);
        if (m_onFreshMeter) {
            m_onFreshMeter();
        }
    });
    // When a device answers again, only its hint and its presence change here; the readouts stay
    // grey until a reading comes.
    m_link.setAnsweringHandler([this](InstrumentKind kind, bool answering) {
        m_stale.answering(kind, answering);
        if (!answering) {
            sessionSilent(kind);
        }
        // A report for an empty slot is not passed on, since it would replace the Absent already
        // told at the removal.
        if (m_link.IsAttached(kind)) {
            tellPresence(kind,
                         answering ? InstrumentPresence::Online : InstrumentPresence::NotAnswering);
        }
    });
    // Set last, when everything an arrival reaches is built. Both handlers hold `this`, so no
    // device may be reported once the program is gone.
    hid.setArrivalHandler([this](const std::shared_ptr<HidDevice>& d) { OnUSBConnect(d); });
    hid.setRemovalHandler([this](const std::shared_ptr<HidDevice>& d) { OnUSBDisсonnect(d); });
}

// Only the copy gets the held charts; m_c keeps the window's own. The constructor calls this in
// its initialiser list, so it may use nothing but m_c and the addresses of the two charts.
WindowControls Program::instrumentControls() {
    WindowControls c = m_c;
    c.QXLogger_OSC = &m_oscilloscope;
    c.AnalisatorChart = &m_strip;
    return c;
}

// The handlers capture references to members, not to the locals of this function, so they stay
// valid as long as the program does.
void Program::bindEvents() {
    const WindowControls& c = m_c;
    Logger& lg = m_logger;
    c.QXLogger_MainTimer->onTimer([&lg] { lg.QXLogger_MainTimerTimer(); });
    c.QXLogger_ValueTimer->onTimer([&lg] { lg.QXLogger_ValueTimerTimer(); });
    Generator& gen = m_generator;
    // The once-a-second timer also tries again a generator choice whose frame was not delivered
    // (a generator that did not answer, or refused it): no faster, whatever the generator does.
    c.BeepTimer->onTimer([&lg, &gen] {
        lg.BeepTimerTimer();
        gen.deliverPending();
    });
    // This is the window's chart, not the held one: the double click comes from the real control.
    c.QXLogger_OSC->onDblClick([&lg] { lg.QXLogger_OSCDblClick(); });
    for (CheckBox* box : {c.QXLogger_10bit, c.QXLogger_8bit, c.QXLogger_Peak, c.QXLogger_CH1,
                          c.QXLogger_CH2, c.FiltrMinMax}) {
        // The box is captured by value, because the loop variable is gone when the click comes;
        // the shared handler tells the boxes apart by this pointer.
        box->onClick([&lg, box] { lg.CheckBox_ControlClick(box); });
    }
    for (SpinBox* spin : {c.FiltrN, c.Logger_Period_JvSpinEdit}) {
        spin->onChange([&lg, spin] { lg.Logger_Period_JvSpinEditChange(spin); });
    }
    c.QXLogger_CalibrButton->onClick([&lg] { lg.QXLogger_CalibrButtonClick(); });
    c.QXLogger_CalibrateEdit->onChange([&lg] { lg.QXLogger_CalibrateEditChange(); });
    for (Edit* edit : {c.QXLogger_LevelEdit_CH1, c.QXLogger_LevelEdit_CH2}) {
        edit->onChange([&lg, edit] { lg.QXLogger_LevelEdit_Change(edit); });
    }
    c.Logger_Signal1_Type->onClick([&lg] { lg.Logger_Signal1_TypeClick(); });
    c.Logger_Signal2_Type->onClick([&lg] { lg.Logger_Signal2_TypeClick(); });

    FreqMeter& fm = m_freqMeter;
    c.QXFrequencyMeter_Timer->onTimer([&fm] { fm.QXFrequencyMeter_TimerTimer(); });
    c.Freq_Period_JvSpinEdit->onChange([&fm] { fm.Freq_Period_JvSpinEditChange(); });
    c.AnalisatorChart->onDblClick([&fm] { fm.AnalisatorChartDblClick(); });
    c.QXFrequencyMeter_CalibrateButton->onClick(
        [&fm] { fm.QXFrequencyMeter_CalibrateButtonClick(); });
    c.QXFrequencyMeter_CalibrateEdit->onChange(
        [&fm] { fm.QXFrequencyMeter_CalibrateEditChange(); });
    c.QXFrequencyMeter_PromEdit->onChange([&fm] { fm.QXFrequencyMeter_PromEditChange(); });

    for (ComboBox* box : {c.QXGenerator_OUT1Type, c.QXGenerator_OUT1Freq, c.QXGenerator_OUT2Type,
                          c.QXGenerator_OUT2Freq}) {
        box->onChange([&gen, box] { gen.Generator_ControlClick(box); });
    }
    // The frequency boxes have a second way in: typed text goes to its own handler, a choice from
    // the list to the one above.
    for (ComboBox* box : {c.QXGenerator_OUT1Freq, c.QXGenerator_OUT2Freq}) {
        box->onTextEntered([&gen, box] { gen.Generator_FrequencyEntered(box); });
    }
    for (CheckBox* box :
         {c.QXGenerator_OUT1Value, c.QXGenerator_OUT2Value, c.QXGenerator_OUT3Value}) {
        box->onClick([&gen, box] { gen.Generator_ControlClick(box); });
    }
    c.AddrEdit->onChange([&gen] { gen.AddrEditChange(); });
    c.OutDataEdit->onChange([&gen] { gen.OutDataEditChange(); });

    c.QXLogger_StartStop->onClick([this] { QXLogger_StartStopClick(); });
    c.QXFrequencyMeter_StartStop->onClick([this] { QXFrequencyMeter_StartStopClick(); });
}

// A new handler replaces the earlier one of its kind, and an empty one ends the reports. The
// generator gives no readings, so a handler for it is dropped.
void Program::onFreshReading(InstrumentKind kind, std::function<void()> handler) {
    if (kind == InstrumentKind::Logger) {
        m_onFreshLogger = std::move(handler);
    } else if (kind == InstrumentKind::FreqMeter) {
        m_onFreshMeter = std::move(handler);
    }
}

// In each pair the first receiver gets a copy and the second takes the argument itself; moving it
// into the first would leave the second without a usable log.
void Program::setDiagnostics(DiagnosticLog link, DiagnosticLog recording) {
    m_link.setLog(link);
    m_discovery.setLog(std::move(link));
    m_loggerSession.setLog(recording);
    m_freqMeterSession.setLog(std::move(recording));
}

// Nothing is replayed: an observer set after an attachment hears of that instrument at its next
// change of presence.
void Program::setObservers(ReadingObserver* readings, InstrumentObserver* instruments) {
    m_loggerSession.setReadingObserver(readings);
    m_freqMeterSession.setReadingObserver(readings);
    m_instrumentObserver = instruments;
}

// The serial is noted even when nobody observes, so an observer set later still gets the right one
// with a removal.
void Program::tellPresence(InstrumentKind kind, InstrumentPresence presence) {
    std::string& serial = m_serials[static_cast<int>(kind)];
    // An empty slot leaves the last serial in place, so Absent can still name the instrument that
    // went. A new device of the kind overwrites it, also with an empty serial.
    if (const std::shared_ptr<HidDevice>& device = m_link.device(kind)) {
        serial = device->serialNumber();
    }
    if (m_instrumentObserver != nullptr) {
        m_instrumentObserver->instrumentPresence(kind, serial, presence);
    }
}

void Program::FormCreate(FormParts parts) {
    if (parts.generatorLists) {
        m_generator.FormCreate();  // both frequency lists, item 0 selected, nothing sent
    }
    m_logger.FormCreate();  // filter length and rings, then both level edits
    // No reading has come yet: the readouts show the stale look an unplugged instrument's do.
    m_stale.absent(InstrumentKind::Logger);
    // The generator is left out because its panel has no readouts to grey.
    m_stale.absent(InstrumentKind::FreqMeter);
}

// Both sessions are closed without asking whether they are open.
void Program::FormDestroy() {
    m_loggerSession.close();
    m_freqMeterSession.close();
}

// The whole attachment, coefficient reads included, runs before this returns.
void Program::OnUSBConnect(const std::shared_ptr<HidDevice>& device) {
    m_discovery.OnUSBConnect(device);
}

void Program::OnUSBDisсonnect(const std::shared_ptr<HidDevice>& device) {
    m_discovery.OnUSBDisсonnect(device);
}

// May come while the session is closed, and twice in a row: once when the transfers run out of
// their wait, again when the same instrument is then unplugged. The generator has no session and
// falls through.
void Program::sessionSilent(InstrumentKind kind) {
    // A session stays open while its instrument is away or does not answer; its label shows
    // that no line comes, as the panel's stale look does.
    if (kind == InstrumentKind::Logger) {
        m_loggerSession.instrumentSilent();
    } else if (kind == InstrumentKind::FreqMeter) {
        m_freqMeterSession.instrumentSilent();
    }
}

// The click toggles the session, so its state is asked afterwards. A click that closed it, or a
// start that did not open it, leaves isOpen() false and the label alone; with the instrument
// attached and answering, an open session keeps the look the click gave it.
void Program::startStop(RecordSession& session, InstrumentKind kind) {
    session.StartStopClick();
    // A session started without its instrument, or with one that does not answer, gets no line
    // until the instrument answers: amber from its first moment.
    if (session.isOpen() && (!m_link.IsAttached(kind) || !m_link.answering(kind))) {
        session.instrumentSilent();
    }
}

void Program::QXLogger_StartStopClick() {
    startStop(m_loggerSession, InstrumentKind::Logger);
}
void Program::QXFrequencyMeter_StartStopClick() {
    startStop(m_freqMeterSession, InstrumentKind::FreqMeter);
}

}  // namespace vantrel
