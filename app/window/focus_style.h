// The window's widget style: the named style with a focus frame every focused control shows.
// Some styles (Fusion among them) mark the focused control only while the keyboard has moved the
// focus in that window (a click forgets it), and frame a check box's caption so faintly that the
// control with the focus cannot be told from the others. Here a focused control is always drawn
// as after a Tab, and the focus frame is a line in the palette's highlight colour.
#pragma once

#include <QProxyStyle>

namespace vantrel::qt {

class FocusFrameStyle : public QProxyStyle {
  public:
    // Takes `base` (nullptr: the application's default style).
    explicit FocusFrameStyle(QStyle* base) : QProxyStyle(base) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
};

// Sets the named style (QStyleFactory's keys), with the window's focus frame, for the whole
// application; a name this machine has no style for keeps the current style under the frame.
void SetWindowStyle(const QString& name);

}  // namespace vantrel::qt
