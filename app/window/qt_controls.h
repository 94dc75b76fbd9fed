// Qt adapters of the control layer (controls/controls.h): each wraps one widget of the main window
// (which the window owns) and keeps the event rules stated there. The adapters own nothing but
// their handler and, for the timer, its ticks.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/aligned_ticks.h"
#include "controls/controls.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStringListModel;
class QWidget;

namespace vantrel::qt {

QColor ToQColor(Color c);
Color FromQColor(const QColor& c);

// Runs a handler if one is set. An exception that escapes the handler goes no further than this:
// Qt's signal delivery must not be unwound by one. It is shown by the application's standard
// error display (VantrelApplication), and the event loop goes on.
void Raise(const Handler& h);

// The size QLabel's own size hint gives a label of plain text, from one layout of the text:
// the hint lays it out three times (for the minimum size as well), at every new text. A label
// with no text (sized apart by QLabel) or more than a plain unwrapped text (rich text, wrapping,
// a frame, a margin, an indent, a buddy, a picture) gets its size hint.
QSize PlainTextSize(QLabel* label);

// A label that sizes itself to its caption, never smaller than its layout size (as an
// autosizing label does: the layout's width and height are only a minimum).
//
// Its frame is a widget of its own beside the label, just outside the label's rectangle and
// stacked under it, so it neither moves the text nor takes the label's palette: the label's text
// colours (and whatever looks they carry) stay the label's alone.
class QtLabel : public Label {
  public:
    // layoutColor: the colour resetFontColor() returns to.
    QtLabel(QLabel* label, QSize minimumSize, Color layoutColor);
    // A hint source is not asked any more once the adapter is gone; the tooltip stays.
    ~QtLabel() override;
    QtLabel(const QtLabel&) = delete;
    QtLabel& operator=(const QtLabel&) = delete;
    std::string caption() const override;
    void setCaption(const std::string& text) override;
    Color fontColor() const override { return m_color; }
    void setFontColor(Color c) override;
    // Back to the colour the label had in the layout.
    void resetFontColor() { setFontColor(m_layoutColor); }
    bool stale() const override { return m_stale; }
    void setStale(bool stale) override;
    std::string hint() const override;
    void setFrame(std::optional<Color> c) override;
    void setHint(const std::string& text) override;
    // The tooltip is set from the source now and again when the platform is about to show it
    // (QEvent::ToolTip, seen by a filter on the label) or when hint() reads it.
    void setHintSource(std::function<std::string()> source) override;
    // Blanked, the text takes the colour of the label's background (the panel it stands on).
    void setTextBlanked(bool blanked) override;
    bool textBlanked() const override { return m_blanked; }
    QLabel* widget() const { return m_label; }
    // The frame's widget while a frame is shown or was shown before; null before the first.
    QFrame* frame() const { return m_frame; }

  private:
    void fitToText();
    void placeFrame();
    void showColor();

    QLabel* m_label;
    QFrame* m_frame = nullptr;  // owned by the label's parent
    // Shared with the label's filter (made with the first source, owned by the label), so that
    // either may go first.
    std::shared_ptr<std::function<std::string()>> m_hintSource;
    QSize m_minimumSize;
    Color m_layoutColor;
    Color m_color;
    bool m_blanked = false;
    bool m_stale = false;
};

// textChanged raises the change handler: typing and a setText() with a different text alike.
class QtEdit : public Edit {
  public:
    // normalColor: the text colour of a text that parses.
    QtEdit(QLineEdit* edit, Color normalColor);
    std::string text() const override;
    void setText(const std::string& text) override;
    void setTextInvalid(bool invalid) override;
    bool textInvalid() const override { return m_invalid; }
    bool stale() const override { return m_stale; }
    void setStale(bool stale) override;
    void onChange(Handler h) override { m_onChange = std::move(h); }
    QLineEdit* widget() const { return m_edit; }

  private:
    void showColor();

    QLineEdit* m_edit;
    Color m_normalColor;
    bool m_invalid = false;
    bool m_stale = false;
    Handler m_onChange;
};

// toggled raises the click handler, so a user's click and a setChecked() that changes the state
// raise it once, and an assignment that leaves the state as it is raises nothing.
class QtCheckBox : public CheckBox {
  public:
    explicit QtCheckBox(QCheckBox* box);
    bool checked() const override;
    void setChecked(bool checked) override;
    void onClick(Handler h) override { m_onClick = std::move(h); }
    QCheckBox* widget() const { return m_box; }

  private:
    QCheckBox* m_box;
    Handler m_onClick;
};

class QtButton : public Button {
  public:
    explicit QtButton(QPushButton* button);
    std::string caption() const override;
    void setCaption(const std::string& text) override;
    void onClick(Handler h) override { m_onClick = std::move(h); }
    std::string hint() const override;
    void setHint(const std::string& text) override;
    QPushButton* widget() const { return m_button; }

  private:
    QPushButton* m_button;
    Handler m_onClick;
};

// A spin box that keeps its value within minimum..maximum itself. While the user types a number
// that is not (yet) within the range ("1" on the way to "15" in 3..100) the box reports its last
// value within the range and raises nothing; when the typing ends on such a text the box moves
// to the nearest bound, which raises the change handler like any other change. So value() never
// lies outside the range, and every handler may use it as it is. A setMaximum() below the value
// moves the value down to it, which also raises the change handler.
class QtSpinBox : public SpinBox {
  public:
    QtSpinBox(QSpinBox* spin, int minimum, int maximum, int value);
    int value() const override;
    void setValue(int v) override;
    int minimum() const override;
    int maximum() const override;
    void setMaximum(int v);
    void onChange(Handler h) override { m_onChange = std::move(h); }
    QSpinBox* widget() const { return m_spin; }

  private:
    QSpinBox* m_spin;
    Handler m_onChange;
};

// What QtComboBox sets on a box's list popup: the size comes from the layout, not from measuring
// every item of a long list (AdjustToMinimumContentsLengthWithIcon), and the list lays out its
// items as one height. Setting either makes the popup (its frame, list view, scroll bars).
void PreparePopupList(QComboBox* box);

// A drop-down box whose list popup is made when it is first asked for: shown, or its size hint
// (which the list's settings decide) asked. It then gets PreparePopupList()'s settings before
// anything else sees the list, so it looks and behaves as a box prepared at once. A window
// builds its boxes at start, and their popups (nine widgets each) wait for the user; QtComboBox
// prepares any other box's list at once.
class WindowComboBox : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;
    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  private:
    void preparePopup() const;
    mutable bool m_popupPrepared = false;
};

// An editable drop-down box. A user's choice from the list and every keystroke of typing raise
// the change handler; setItems() and setItemIndex() raise nothing. After typing, itemIndex() is
// the index of the item whose text equals the typed text exactly, or -1 when there is none.
// Typed text is never added to the list. Enter (or leaving the box) after typing a text that is
// an item's chooses that item, as Qt's box does; after any other text it raises the
// text-entered handler. setTextInvalid() shows the edit text in red.
class QtComboBox : public ComboBox {
  public:
    explicit QtComboBox(QComboBox* box);
    void setItems(const std::vector<std::string>& items) override;
    int itemCount() const override;
    int itemIndex() const override;
    void setItemIndex(int index) override;
    std::string text() const override;
    void onChange(Handler h) override { m_onChange = std::move(h); }
    void onTextEntered(Handler h) override { m_onEntered = std::move(h); }
    void setTextInvalid(bool invalid) override;
    bool textInvalid() const override { return m_invalid; }
    bool stale() const override { return m_stale; }
    void setStale(bool stale) override;
    std::string hint() const override;
    void setHint(const std::string& text) override;
    QComboBox* widget() const { return m_box; }
    // Sets the edit text of the layout (no item chosen), raising nothing.
    void initText(const QString& text);

  private:
    void typed();
    void chosen();
    void changed();
    void entered();
    void showTextColor();

    QComboBox* m_box;
    QStringListModel* m_items;  // the box's model, owned by the box
    Color m_normalColor;
    bool m_invalid = false;
    bool m_stale = false;
    bool m_typedOver = false;     // the text was typed and may match no item
    bool m_entryPending = false;  // typed since the last text-entered handler or choice
    // The state the handler last saw, to recognise a choice that changes nothing.
    int m_seenIndex = -1;
    QString m_seenText;
    Handler m_onChange;
    Handler m_onEntered;
};

// A timer on aligned ticks (app/core/aligned_ticks.h): precise, and on the grid of its interval
// that the program's other timers share, so that timers of one period wake the program once. A
// new interval or enabling it starts the ticks anew, the first about a period from now. An
// interval of 0 (or less) stops the ticks while the timer stays enabled, rather than firing at
// every pass of the event loop.
class QtTimer : public Timer {
  public:
    QtTimer(const QString& name, int interval, bool enabled);
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    int interval() const override { return m_interval; }
    void setInterval(int ms) override;
    void onTimer(Handler h) override { m_onTimer = std::move(h); }
    AlignedTicks& ticks() { return m_ticks; }

  private:
    void apply();

    AlignedTicks m_ticks;
    bool m_enabled = false;
    int m_interval = 0;
    Handler m_onTimer;
};

}  // namespace vantrel::qt
