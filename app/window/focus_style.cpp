#include "app/window/focus_style.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QStyleFactory>
#include <QStyleOption>

namespace vantrel::qt {

namespace {

// A focused control's option as if the keyboard had moved the focus, for one drawing call. The
// option is the caller's own (a widget fills one on its stack for each paint), so its state may
// be changed for the call and put back; its type cannot be copied here without knowing it.
class KeyboardFocusState {
  public:
    explicit KeyboardFocusState(const QStyleOption* option)
        : m_option(const_cast<QStyleOption*>(option)),  // NOLINT(*-const-cast)
          m_saved(option != nullptr ? option->state : QStyle::State_None) {
        if (m_option != nullptr && (m_saved & QStyle::State_HasFocus)) {
            m_option->state |= QStyle::State_KeyboardFocusChange;
        }
    }
    ~KeyboardFocusState() {
        if (m_option != nullptr) {
            m_option->state = m_saved;
        }
    }
    KeyboardFocusState(const KeyboardFocusState&) = delete;
    KeyboardFocusState& operator=(const KeyboardFocusState&) = delete;

  private:
    QStyleOption* m_option;
    QStyle::State m_saved;
};

}  // namespace

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const KeyboardFocusState focus(option);
    QProxyStyle::drawControl(element, option, painter, widget);
}

void FocusFrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
    const KeyboardFocusState focus(option);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void FocusFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameFocusRect) {
        const KeyboardFocusState focus(option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void SetWindowStyle(const QString& name) {
    QStyle* base = QStyleFactory::create(name);
    if (base == nullptr) {
        // The current style's own kind, made anew: the application deletes the style it replaces.
        base = QStyleFactory::create(QApplication::style()->name());
    }
    QApplication::setStyle(new FocusFrameStyle(base));
}

}  // namespace vantrel::qt
