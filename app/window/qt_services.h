// The platform services of controls/services.h on Qt and the desktop: the error sound and the
// message box that shows an error; the local clock and the user's decimal separator are the
// display-free ones of app/core/core_services.h.
#pragma once

#include <functional>

#include "app/core/core_services.h"
#include "controls/services.h"

struct ca_context;
class QWidget;

namespace vantrel::qt {

// Plays the desktop's "dialog-error" event sound through libcanberra, which returns at once and
// plays in the background. The library is loaded and the sound service opened once, at the first
// beep (or the first question whether there is one), not while the window starts. Where the
// library is not there, or the service cannot be opened,
// or its first sound cannot be played (no sound card, no sound server, no sound theme), every
// beep from then on is the bell (QApplication::beep(): the X bell) and canberra is not asked
// again, so a machine without sound prints nothing per beep: what the sound library prints while
// that first sound fails is kept off stderr.
class CanberraBeeper : public Beeper {
  public:
    // `bell`: the fallback (tests count it); empty: QApplication::beep().
    explicit CanberraBeeper(std::function<void()> bell = {});
    ~CanberraBeeper() override;
    CanberraBeeper(const CanberraBeeper&) = delete;
    CanberraBeeper& operator=(const CanberraBeeper&) = delete;
    void beep() override;

    // False once the bell has taken over (opens the sound service if not yet tried).
    bool soundService();

  private:
    void open();
    void giveUp();

    bool m_opened = false;  // the sound service has been tried
    ca_context* m_context = nullptr;
    bool m_played = false;  // a sound of canberra's has been played
    std::function<void()> m_bell;
};

// A modal critical message box with the message, over the parent (or the active window); the
// event loop goes on once the user has closed it.
class MessageBoxErrorDisplay : public ErrorDisplay {
  public:
    explicit MessageBoxErrorDisplay(QWidget* parent = nullptr) : m_parent(parent) {}
    void showError(const std::string& message) override;

  private:
    QWidget* m_parent;
};

// The application's standard error display (VantrelApplication::showStandardError), the one
// that also shows an exception escaping a handler.
class StandardErrorDisplay : public ErrorDisplay {
  public:
    void showError(const std::string& message) override;
};

}  // namespace vantrel::qt
