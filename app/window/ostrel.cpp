/*
 * Builds the main window from the layout table and runs the program on it. The constructor first
 * sets the window's font and palette, because the controls start from them; build() then turns
 * each layout entry into a widget or timer with a named adapter, bindControls() finds the adapters
 * by name, and the Program is created on the result. Wiring holds all of this except the widgets,
 * which belong to the window. Teardown runs the other way: the kept faces, the program, the
 * adapters, and last the widgets.
 */
#include "app/window/ostrel.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/viewer/record_viewer.h"
#include "app/window/access_notice.h"
#include "app/window/chart_image.h"
#include "app/window/interface_language.h"
#include "app/window/qt_chart.h"
#include "app/window/qt_controls.h"
#include "app/window/qt_services.h"
#include "app/window/window_fonts.h"
#include "app/window/window_keys.h"
#include "app/window/window_log.h"
#include "controls/window_layout.h"
#include "program/program.h"
#include "texts/ui_text.h"

using namespace vantrel;
using namespace vantrel::qt;

namespace {

// The length is passed explicitly, so the view need not end in a terminator.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The names a chart's picture is offered under, the time following.
constexpr char kOscilloscopePictureName[] = "oscilloscope";
constexpr char kStripPictureName[] = "frequency-strip";

}  // namespace

// Owns the adapters, services and program; the pointers in `widgets` and `byName` own nothing.
// Members are destroyed in reverse order of declaration, so the program goes before the services
// and adapters it was given. Keep that order when adding a member.
struct TOstrel::Wiring {
    QtClock clock;
    CanberraBeeper beeper;
    QtLocale locale;
    StandardErrorDisplay errors;

    std::vector<std::unique_ptr<Control>> adapters;
    std::map<std::string, Control*, std::less<>> byName;
    std::vector<QWidget*> widgets;
    WindowControls controls;
    WindowServices services;
    std::unique_ptr<Program> program;
    std::vector<std::unique_ptr<QObject>> faces;  // act on the program: destroyed before it

    // The bare pointer is taken before the move empties `adapter`, and it stays valid as the
    // vector grows because the adapter itself does not move. emplace keeps the first entry of a
    // name, so get() would not find a second adapter added under it.
    void add(std::string_view name, std::unique_ptr<Control> adapter) {
        byName.emplace(std::string(name), adapter.get());
        adapters.push_back(std::move(adapter));
    }

    // The adapter of the named control, of the kind the program expects there.
    template <class T>
    T* get(std::string_view name) const {
        const auto it = byName.find(name);
        // An unknown name and an adapter of another kind both end as nullptr, so either mismatch
        // with the layout throws while the window is being built, not when the control is first
        // used.
        T* control = it == byName.end() ? nullptr : dynamic_cast<T*>(it->second);
        if (control == nullptr) {
            throw std::logic_error("the layout has no control " + std::string(name) +
                                   " of the kind the program uses");
        }
        return control;
    }

    void build(TOstrel& window, const std::string& recordDirectory);
    QWidget* buildControl(TOstrel& window, const ControlLayout& s,
                          const std::string& recordDirectory);
    void bindControls(Clock* recordClock);
};

namespace {

// Sets a control's font where it differs from the one it has from the window: setting an equal
// font still tells the control and its children that their font changed, and a combo box
// answers by building its list popup and laying out its items.
void applyFont(QWidget* w, const QFont& f) {
    if (w->font() != f) {
        w->setFont(f);
    }
}

// An empty family or a pixel size of 0 keeps the window font's own value; bold and italic are
// taken from the layout in either case.
QFont fontOf(const QFont& windowFont, const FontStyle& f) {
    QFont font = windowFont;
    if (!f.family.empty()) {
        font.setFamily(InstalledFamily(qs(f.family)));
    }
    if (f.pixelSize > 0) {
        font.setPixelSize(f.pixelSize);
    }
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

// A check box's caption must show whole: where this machine's font needs more room than the
// layout gives, the box grows to the right.
void fitCaption(QCheckBox* box) {
    // The hint depends on caption and font, so both must be set before this call. A box laid out
    // 120 wide with a hint of 134 becomes 134 wide at the same place and height; with a hint of
    // 110 it stays at 120.
    const int need = box->sizeHint().width();
    if (need > box->width()) {
        box->resize(need, box->height());
    }
}

}  // namespace

// Creates one widget as a child of the window and registers its adapter under the layout's name.
// The window owns the returned widget. A Timer entry, or a kind the switch does not know, reaches
// the throw at the end.
QWidget* TOstrel::Wiring::buildControl(TOstrel& window, const ControlLayout& s,
                                       const std::string& recordDirectory) {
    // The layout's texts in the interface's language; numbers and names are not translated.
    const QString text = vantrel::qt::WindowText(s.text);
    const QRect place(s.x, s.y, s.width, s.height);
    const QFont font = fontOf(window.font(), s.font);
    const Color windowText = FromQColor(window.palette().color(QPalette::WindowText));
    switch (s.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(text, &window);
            applyFont(label, font);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // The label is only moved; its laid-out size goes to the adapter instead of being set
            // here.
            label->move(s.x, s.y);
            add(s.name,
                std::make_unique<QtLabel>(label, place.size(), s.fontColor.value_or(windowText)));
            return label;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(&window);
            applyFont(edit, font);
            edit->setGeometry(place);
            // A number bypasses translation: it comes from the layout's own text, and only its
            // decimal separator follows the locale.
            edit->setText(
                s.decimalText ? qs(WithDecimalSeparator(s.text, locale.decimalSeparator())) : text);
            // setText leaves the cursor at the end, which would scroll a text longer than the
            // field to its tail.
            edit->setCursorPosition(0);
            if (s.background) {
                QPalette p = edit->palette();
                p.setColor(QPalette::Base, ToQColor(*s.background));
                edit->setPalette(p);
            }
            const Color normal =
                s.fontColor.value_or(FromQColor(edit->palette().color(QPalette::Text)));
            add(s.name, std::make_unique<QtEdit>(edit, normal));
            return edit;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(text, &window);
            applyFont(box, font);
            box->setGeometry(place);
            fitCaption(box);
            add(s.name, std::make_unique<QtCheckBox>(box));
            return box;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(text, &window);
            applyFont(button, font);
            button->setGeometry(place);
            add(s.name, std::make_unique<QtButton>(button));
            return button;
        }
        case ControlKind::SpinBox: {
            auto* spin = new QSpinBox(&window);
            applyFont(spin, font);
            spin->setGeometry(place);
            add(s.name, std::make_unique<QtSpinBox>(spin, s.spinMin, s.spinMax, s.spinValue));
            return spin;
        }
        case ControlKind::ComboBox: {
            auto* box = new WindowComboBox(&window);
            applyFont(box, font);
            box->setGeometry(place);
            auto adapter = std::make_unique<QtComboBox>(box);
            std::vector<std::string> items;
            items.reserve(s.items.size());
            for (const std::string_view item : s.items) {
                // The items are looked up in the same context as the initial text, so both come
                // out in the same language.
                items.push_back(vantrel::TranslatedText("Window", item));
            }
            adapter->setItems(items);
            adapter->initText(text);
            add(s.name, std::move(adapter));
            return box;
        }
        case ControlKind::Chart: {
            auto* plot = new WindowPlot(&window);
            applyFont(plot, font);
            plot->setGeometry(place);
            // The name alone decides: a chart called anything else is set up as the strip chart.
            const bool oscilloscope = s.name == "QXLogger_OSC";
            if (oscilloscope) {
                SetUpOscilloscope(*plot);
            } else {
                SetUpAnalyser(*plot);
            }
            const std::vector<SeriesStyle> series =
                oscilloscope ? OscilloscopeSeries() : AnalyserSeries();
            // OscilloscopeSeries() has four styles and AnalyserSeries() one, so a layout count of
            // 3 for either chart stops construction here. The plot is already the window's child
            // and is freed with it.
            if (static_cast<int>(series.size()) != s.seriesCount) {
                throw std::logic_error(
                    "the layout and the chart styles disagree on the series of " +
                    std::string(s.name));
            }
            auto chart = std::make_unique<QtChart>(
                plot, series, oscilloscope ? CursorBoxLayout::Column : CursorBoxLayout::Row,
                oscilloscope ? kReplotDelayMs : kStripChartReplotDelayMs,
                oscilloscope ? OscilloscopeHoldKey() : StripChartHoldKey());
            // A picture goes beside the records by default, named for what it shows.
            chart->imageMenu()->offerAs(
                QString::fromLatin1(oscilloscope ? kOscilloscopePictureName : kStripPictureName),
                recordDirectory.empty() ? QDir::currentPath() : qs(recordDirectory));
            add(s.name, std::move(chart));
            return plot;
        }
        case ControlKind::Timer:
            break;  // no widget: built by build()
    }
    throw std::logic_error("unknown control kind of " + std::string(s.name));
}

// Widgets are created in table order, so where two overlap the later entry lies on top. Timers get
// an adapter but no entry in `widgets`.
void TOstrel::Wiring::build(TOstrel& window, const std::string& recordDirectory) {
    for (const ControlLayout& s : MainWindowLayout()) {
        if (s.kind == ControlKind::Timer) {
            add(s.name, std::make_unique<QtTimer>(qs(s.name), s.interval, s.enabled));
            continue;
        }
        QWidget* w = buildControl(window, s, recordDirectory);
        w->setObjectName(qs(s.name));
        if (!s.hint.empty()) {
            w->setToolTip(vantrel::qt::WindowText(s.hint));
        }
        if (!s.visible) {
            // An explicit hide lasts: showing the window later does not bring this widget up.
            w->hide();
        }
        widgets.push_back(w);
    }
}

// Needs the adapters that build() registered. The services point into this Wiring, except for a
// clock given by the caller, which takes the place of its own.
void TOstrel::Wiring::bindControls(Clock* recordClock) {
    WindowControls& c = controls;
// The member's name doubles as the layout's name: an entry (Kind, FiltrN) becomes c.FiltrN =
// get<Kind>("FiltrN"). A new entry in the list therefore needs a layout control of the same name
// and kind, or construction throws.
#define VANTREL_BIND(Kind, name) c.name = get<Kind>(#name);
    VANTREL_WINDOW_CONTROLS(VANTREL_BIND)
#undef VANTREL_BIND
    services =
        WindowServices{recordClock != nullptr ? recordClock : &clock, &beeper, &locale, &errors};
}

TOstrel::TOstrel(HidDeviceController& hid, QWidget* parent, const std::string& recordDirectory,
                 Clock* clock)
    : QWidget(parent), m_wiring(std::make_unique<Wiring>()), m_hid(hid) {
    const WindowFrame& frame = MainWindowFrame();
    InstallFontSubstitutes();

    // A fixed window with a system menu and a minimise button, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(qs(frame.caption));
    // The fixed size counts the client area only, while move() places the corner of the frame
    // around it.
    setFixedSize(frame.clientWidth, frame.clientHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    move(frame.left, frame.top);

    QFont font(InstalledFamily(qs(frame.defaultFontFamily)));
    // A size in pixels does not grow with the screen's DPI, so the texts keep their proportion to
    // the layout's fixed pixel places.
    font.setPixelSize(frame.defaultFontPixels);
    setFont(font);
    // The desktop's 3D-light colour: the palette's midlight.
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Midlight));
    setPalette(p);
    setAutoFillBackground(true);

    // If this or a later step of the constructor throws, the destructor does not run; m_wiring and
    // the QWidget base free what has been made so far.
    m_wiring->build(*this, recordDirectory);
    AddWindowKeys(*this);
    m_wiring->bindControls(clock);
    // Both charts' context menus open record files in the viewer, as does a file dropped here.
    std::vector<QMenu*> chartMenus;
    // The chart menus come into being with the adapters, so this search has to follow build().
    for (auto* plot : findChildren<QCustomPlot*>()) {
        if (auto* menu = plot->findChild<vantrel::qt::ChartImageMenu*>()) {
            chartMenus.push_back(menu->menu());
        }
    }
    vantrel::viewer::OfferRecordViewer(*this, chartMenus);
    m_wiring->program = std::make_unique<Program>(m_wiring->controls, m_wiring->services, hid,
                                                  AcceptedManufacturers{}, recordDirectory);
    // Set before FormCreate(), so that lines reported during it reach the log as well. The "%s"
    // keeps a percent sign within a line from being read as a format.
    m_wiring->program->setDiagnostics(
        [](const std::string& line) { qCDebug(vantrelLink, "%s", line.c_str()); },
        [](const std::string& line) { qCDebug(vantrelRecording, "%s", line.c_str()); });
    FormCreate();
}

// The faces go while the program still works, and FormDestroy() runs while the controls exist. The
// controller outlives the window, so its handlers are emptied before the program goes; an arrival
// reported later would otherwise call into destroyed objects.
TOstrel::~TOstrel() {
    m_wiring->faces.clear();
    FormDestroy();
    m_hid.setArrivalHandler({});
    m_hid.setRemovalHandler({});
    // No handler may run from here on: the program goes first, the adapters after it, the
    // widgets last (with the window).
    for (QWidget* w : m_wiring->widgets) {
        // The widgets live on until the QWidget base deletes them, after the adapters are gone;
        // blocked, they can no longer signal to anything that has been destroyed.
        w->blockSignals(true);
    }
    m_wiring->program.reset();
    m_wiring.reset();
}

void TOstrel::FormCreate() {
    m_wiring->program->FormCreate();
}

void TOstrel::FormDestroy() {
    // The destructor calls this too, so after an explicit call the program's FormDestroy() is not
    // run again. The flag is set before that call, which also stops a nested one.
    if (m_destroyed) {
        return;
    }
    m_destroyed = true;
    m_wiring->program->FormDestroy();
}

void TOstrel::showAccessRefused(const std::string& devnode, int error) {
    vantrel::qt::ShowAccessRefused(this, devnode, error);
}

// A face stays until the destructor clears the list; it cannot be taken back earlier.
void TOstrel::keepFace(std::unique_ptr<QObject> face) {
    if (face) {
        m_wiring->faces.push_back(std::move(face));
    }
}

const WindowControls& TOstrel::controls() const {
    return m_wiring->controls;
}

// The reference holds from the end of construction until the destructor resets the program;
// callers must not keep it longer than the window.
Program& TOstrel::program() {
    return *m_wiring->program;
}
