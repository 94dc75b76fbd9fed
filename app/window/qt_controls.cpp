#include "app/window/qt_controls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QStringListModel>
#include <QStyle>
#include <algorithm>

#include "app/window/vantrel_application.h"

namespace vantrel::qt {

QColor ToQColor(Color c) {
    return {c.r, c.g, c.b};
}

Color FromQColor(const QColor& c) {
    return Color{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                 static_cast<std::uint8_t>(c.blue())};
}

void Raise(const Handler& h) {
    if (!h) {
        return;
    }
    try {
        h();
    } catch (...) {
        VantrelApplication::showException(std::current_exception());
    }
}

namespace {

void setPaletteColor(QWidget* w, QPalette::ColorRole role, Color c) {
    QPalette p = w->palette();
    p.setColor(role, ToQColor(c));
    w->setPalette(p);
}

}  // namespace

// --- QtLabel ---

QSize PlainTextSize(QLabel* label) {
    label->ensurePolished();  // as the size hint does: polishing may change the font
    if (label->text().isEmpty() || label->textFormat() != Qt::PlainText || label->wordWrap() ||
        label->frameWidth() != 0 || label->margin() != 0 || label->indent() > 0 ||
        label->buddy() != nullptr || !label->pixmap().isNull()) {
        return label->sizeHint();
    }
    // What QLabel's size hint lays out: the text in a 2000-pixel box, without the centring
    // flags, plus the contents margins, and no smaller than the minimum size.
    const QMargins m = label->contentsMargins();
    const Qt::Alignment align =
        QStyle::visualAlignment(label->layoutDirection(), label->alignment()) &
        ~(Qt::AlignVCenter | Qt::AlignHCenter);
    constexpr int kBox = 2000;
    const QRect text = label->fontMetrics().boundingRect(0, 0, kBox - m.left() - m.right(), kBox,
                                                         static_cast<int>(align), label->text());
    return QSize(text.width() + m.left() + m.right(), text.height() + m.top() + m.bottom())
        .expandedTo(label->minimumSize());
}

QtLabel::QtLabel(QLabel* label, QSize minimumSize, Color layoutColor)
    : m_label(label), m_minimumSize(minimumSize), m_layoutColor(layoutColor) {
    m_label->setTextFormat(Qt::PlainText);
    m_color = layoutColor;
    setPaletteColor(m_label, QPalette::WindowText, layoutColor);
    fitToText();
}

QtLabel::~QtLabel() {
    if (m_hintSource) {
        *m_hintSource = {};
    }
}

std::string QtLabel::caption() const {
    return m_label->text().toStdString();
}

void QtLabel::setCaption(const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (t == m_label->text()) {
        return;  // the readout timer renews texts that rarely change
    }
    m_label->setText(t);
    fitToText();
}

void QtLabel::setFontColor(Color c) {
    if (c == m_color) {
        return;
    }
    m_color = c;
    showColor();
}

void QtLabel::setTextBlanked(bool blanked) {
    if (blanked == m_blanked) {
        return;
    }
    m_blanked = blanked;
    showColor();
}

void QtLabel::setStale(bool stale) {
    if (stale == m_stale) {
        return;  // asked after every poll
    }
    m_stale = stale;
    showColor();
}

void QtLabel::showColor() {
    // A blanked text (a blink) shows the background; a stale one grey; else its own colour.
    const QColor background = m_label->palette().color(m_label->backgroundRole());
    const Color shown = m_blanked ? FromQColor(background) : m_stale ? colors::Stale : m_color;
    setPaletteColor(m_label, QPalette::WindowText, shown);
}

void QtLabel::fitToText() {
    const QSize hint = PlainTextSize(m_label);
    m_label->resize(std::max(hint.width(), m_minimumSize.width()),
                    std::max(hint.height(), m_minimumSize.height()));
    placeFrame();
}

namespace {
constexpr int kFrameWidth = 2;  // pixels, drawn just outside the label
}

void QtLabel::setFrame(std::optional<Color> c) {
    if (!c) {
        if (m_frame != nullptr) {
            m_frame->hide();
        }
        return;
    }
    if (m_frame == nullptr) {
        QWidget* parent = m_label->parentWidget() != nullptr ? m_label->parentWidget() : m_label;
        m_frame = new QFrame(parent);
        m_frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_frame->setLineWidth(kFrameWidth);
        m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setPaletteColor(m_frame, QPalette::WindowText, *c);
    placeFrame();
    m_frame->show();
}

void QtLabel::placeFrame() {
    if (m_frame == nullptr) {
        return;
    }
    if (m_frame->parentWidget() == m_label) {
        m_frame->setGeometry(m_label->rect());  // a label without a parent: drawn over it
        m_frame->raise();
        return;
    }
    m_frame->setGeometry(
        m_label->geometry().adjusted(-kFrameWidth, -kFrameWidth, kFrameWidth, kFrameWidth));
    m_frame->stackUnder(m_label);
}

std::string QtLabel::hint() const {
    if (m_hintSource && *m_hintSource) {
        std::string text = (*m_hintSource)();
        m_label->setToolTip(QString::fromStdString(text));
        return text;
    }
    return m_label->toolTip().toStdString();
}

void QtLabel::setHint(const std::string& text) {
    if (m_hintSource) {
        *m_hintSource = {};
    }
    m_label->setToolTip(QString::fromStdString(text));
}

namespace {

// Renews a label's tooltip from its source right before the platform shows it.
class HintRefresh : public QObject {
  public:
    HintRefresh(QLabel* label, std::shared_ptr<std::function<std::string()>> source)
        : QObject(label), m_source(std::move(source)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && *m_source) {
            static_cast<QWidget*>(watched)->setToolTip(QString::fromStdString((*m_source)()));
        }
        return false;
    }

  private:
    std::shared_ptr<std::function<std::string()>> m_source;
};

}  // namespace

void QtLabel::setHintSource(std::function<std::string()> source) {
    if (!m_hintSource) {
        m_hintSource = std::make_shared<std::function<std::string()>>();
        m_label->installEventFilter(new HintRefresh(m_label, m_hintSource));
    }
    *m_hintSource = std::move(source);
    m_label->setToolTip(QString::fromStdString((*m_hintSource)()));
}

// --- QtEdit ---

QtEdit::QtEdit(QLineEdit* edit, Color normalColor) : m_edit(edit), m_normalColor(normalColor) {
    setPaletteColor(m_edit, QPalette::Text, m_normalColor);
    QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, [this] { Raise(m_onChange); });
}

std::string QtEdit::text() const {
    return m_edit->text().toStdString();
}

void QtEdit::setText(const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (t != m_edit->text()) {
        m_edit->setText(t);  // textChanged raises the handler
    }
}

void QtEdit::setTextInvalid(bool invalid) {
    if (invalid == m_invalid) {
        return;  // the meter's tick confirms its edits on every poll
    }
    m_invalid = invalid;
    showColor();
}

void QtEdit::setStale(bool stale) {
    if (stale == m_stale) {
        return;
    }
    m_stale = stale;
    showColor();
}

void QtEdit::showColor() {
    const Color c = m_stale ? colors::Stale : m_invalid ? colors::Red : m_normalColor;
    setPaletteColor(m_edit, QPalette::Text, c);
}

// --- QtCheckBox ---

QtCheckBox::QtCheckBox(QCheckBox* box) : m_box(box) {
    QObject::connect(m_box, &QCheckBox::toggled, m_box, [this] { Raise(m_onClick); });
}

bool QtCheckBox::checked() const {
    return m_box->isChecked();
}

void QtCheckBox::setChecked(bool checked) {
    m_box->setChecked(checked);  // toggled only when the state changes
}

// --- QtButton ---

QtButton::QtButton(QPushButton* button) : m_button(button) {
    m_button->setAutoDefault(false);
    QObject::connect(m_button, &QPushButton::clicked, m_button, [this] { Raise(m_onClick); });
}

std::string QtButton::caption() const {
    return m_button->text().toStdString();
}

void QtButton::setCaption(const std::string& text) {
    m_button->setText(QString::fromStdString(text));
}

// --- QtSpinBox ---

QtSpinBox::QtSpinBox(QSpinBox* spin, int minimum, int maximum, int value) : m_spin(spin) {
    // Whole numbers in the digits 0-9 as every other number of the window, whatever digits
    // the user's locale writes (Arabic-Indic, Persian); no group separators either way.
    m_spin->setLocale(QLocale::c());
    m_spin->setRange(minimum, maximum);
    m_spin->setValue(value);
    m_spin->setKeyboardTracking(true);  // every keystroke that gives a number in range counts
    m_spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    QObject::connect(m_spin, &QSpinBox::valueChanged, m_spin, [this] { Raise(m_onChange); });
}

int QtSpinBox::value() const {
    return m_spin->value();
}

void QtSpinBox::setValue(int v) {
    m_spin->setValue(v);  // clamped to the range; valueChanged only when it changes
}

int QtSpinBox::minimum() const {
    return m_spin->minimum();
}

int QtSpinBox::maximum() const {
    return m_spin->maximum();
}

void QtSpinBox::setMaximum(int v) {
    m_spin->setMaximum(v);
}

// --- QtComboBox ---

namespace {

// Makes a box not yet shown editable with no completer (inline completion would change the text
// behind the typing; the list is there for choosing): what setEditable(true) and then
// setCompleter(nullptr) leave, less the completer built only to be dropped. setLineEdit() builds
// a completer over the box's model (a proxy wired to each of the model's signals: 0.7 M
// instructions a box) for a line edit that has none, so this line edit comes with one of no
// model, which setting none then deletes. The list popup is made later, when first asked for, as
// an editable box's (a plain list, a scroll bar where needed), which is what setEditable() turns
// the popup it makes at once into.
void makeEditableWithoutCompleter(QComboBox* box) {
    auto* edit = new QLineEdit(box);
    edit->setPalette(box->palette());
    edit->setCompleter(new QCompleter(edit));
    box->setLineEdit(edit);
    box->setCompleter(nullptr);  // deletes the line edit's completer, which it owns
    if (!box->testAttribute(Qt::WA_Resized)) {
        box->adjustSize();
    }
}

}  // namespace

void PreparePopupList(QComboBox* box) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* list = qobject_cast<QListView*>(box->view())) {
        list->setUniformItemSizes(true);
    }
}

void WindowComboBox::preparePopup() const {
    if (m_popupPrepared) {
        return;
    }
    m_popupPrepared = true;
    // Making the list hands the box's palette to its text field: the field keeps its own (the
    // colour of its text tells "not applied" and a refused text).
    QLineEdit* edit = lineEdit();
    const QPalette fieldLook = edit != nullptr ? edit->palette() : QPalette();
    // Asked from the const size hints too: preparing changes the popup, not what the box is.
    PreparePopupList(const_cast<WindowComboBox*>(this));  // NOLINT(*-const-cast)
    if (edit != nullptr) {
        edit->setPalette(fieldLook);
    }
}

void WindowComboBox::showPopup() {
    preparePopup();
    QComboBox::showPopup();
}

QSize WindowComboBox::sizeHint() const {
    preparePopup();
    return QComboBox::sizeHint();
}

QSize WindowComboBox::minimumSizeHint() const {
    preparePopup();
    return QComboBox::minimumSizeHint();
}

QtComboBox::QtComboBox(QComboBox* box)
    : m_box(box),
      m_items(new QStringListModel(box)),
      m_normalColor(FromQColor(box->palette().color(QPalette::Text))) {
    // The items are one list of texts: a long list is filled in one step, without an item
    // object (and its allocations) for each entry.
    m_box->setModel(m_items);
    makeEditableWithoutCompleter(m_box);
    m_box->setInsertPolicy(QComboBox::NoInsert);
    if (qobject_cast<WindowComboBox*>(m_box) == nullptr) {
        PreparePopupList(m_box);  // a window's box prepares its list when it is first asked for
    }
    QObject::connect(m_box->lineEdit(), &QLineEdit::textEdited, m_box, [this] { typed(); });
    QObject::connect(m_box, &QComboBox::activated, m_box, [this] { chosen(); });
    // Connected after the box's own Enter handling, which turns an item's text into its choice.
    QObject::connect(m_box->lineEdit(), &QLineEdit::editingFinished, m_box, [this] { entered(); });
}

void QtComboBox::setTextInvalid(bool invalid) {
    if (invalid == m_invalid) {
        return;
    }
    m_invalid = invalid;
    showTextColor();
}

void QtComboBox::setStale(bool stale) {
    if (stale == m_stale) {
        return;
    }
    m_stale = stale;
    showTextColor();
}

void QtComboBox::showTextColor() {
    // A parse error shows over the "not applied" grey: the user must see the text is refused.
    const Color c = m_invalid ? colors::Red : m_stale ? colors::Stale : m_normalColor;
    setPaletteColor(m_box->lineEdit(), QPalette::Text, c);
}

std::string QtButton::hint() const {
    return m_button->toolTip().toStdString();
}

void QtButton::setHint(const std::string& text) {
    m_button->setToolTip(QString::fromStdString(text));
}

std::string QtComboBox::hint() const {
    return m_box->toolTip().toStdString();
}

void QtComboBox::setHint(const std::string& text) {
    m_box->setToolTip(QString::fromStdString(text));
}

void QtComboBox::entered() {
    // Once per typing, and only for typing that is still typing: not a choice, not leaving a
    // box nobody typed in.
    if (!m_entryPending || !m_typedOver || itemIndex() >= 0) {
        return;
    }
    m_entryPending = false;
    Raise(m_onEntered);
}

void QtComboBox::setItems(const std::vector<std::string>& items) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& s : items) {
        list.append(QString::fromStdString(s));
    }
    const QSignalBlocker block(m_box);
    const QString text = m_box->currentText();
    m_items->setStringList(list);
    // A new list selects its first item; the list is to come with none selected.
    m_box->setCurrentIndex(-1);
    m_box->setEditText(text);
    m_typedOver = false;
}

int QtComboBox::itemCount() const {
    return m_box->count();
}

int QtComboBox::itemIndex() const {
    if (m_typedOver) {
        return m_box->findText(m_box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
    return m_box->currentIndex();
}

void QtComboBox::setItemIndex(int index) {
    const QSignalBlocker block(m_box);
    m_typedOver = false;
    if (index >= 0 && index < m_box->count()) {
        m_box->setCurrentIndex(index);
        return;
    }
    // No item: the text stays as it is.
    const QString text = m_box->currentText();
    m_box->setCurrentIndex(-1);
    m_box->setEditText(text);
}

std::string QtComboBox::text() const {
    return m_box->currentText().toStdString();
}

void QtComboBox::initText(const QString& text) {
    const QSignalBlocker block(m_box);
    m_box->setCurrentIndex(m_box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_box->setEditText(text);
    m_typedOver = false;
}

void QtComboBox::typed() {
    m_typedOver = true;
    m_entryPending = true;
    changed();
}

void QtComboBox::chosen() {
    const bool wasTyped = m_typedOver;
    m_typedOver = false;
    // Leaving the box after typing an item's exact text makes the box choose that item; the
    // handler has seen that state already.
    if (wasTyped && itemIndex() == m_seenIndex && m_box->currentText() == m_seenText) {
        return;
    }
    changed();
}

void QtComboBox::changed() {
    m_seenIndex = itemIndex();
    m_seenText = m_box->currentText();
    Raise(m_onChange);
}

// --- QtTimer ---

QtTimer::QtTimer(const QString& name, int interval, bool enabled)
    : m_enabled(enabled), m_interval(interval) {
    m_ticks.setObjectName(name);
    QObject::connect(&m_ticks, &AlignedTicks::ticked, &m_ticks, [this] { Raise(m_onTimer); });
    apply();
}

void QtTimer::setEnabled(bool enabled) {
    if (enabled != m_enabled) {
        m_enabled = enabled;
        apply();
    }
}

void QtTimer::setInterval(int ms) {
    if (ms != m_interval) {
        m_interval = ms;  // a running timer starts its new period now
        apply();
    }
}

void QtTimer::apply() {
    if (m_enabled && m_interval > 0) {
        m_ticks.start(m_interval);
    } else {
        m_ticks.stop();
    }
}

}  // namespace vantrel::qt
