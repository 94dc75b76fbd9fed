#include "app/window/qt_services.h"

#include <canberra.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QMessageBox>
#include <QString>

#include "app/window/vantrel_application.h"

namespace vantrel::qt {

namespace {

// Keeps whatever is written to stderr (fd 2) from reaching it while it lives.
class StderrMuted {
  public:
    StderrMuted() {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0) {
            ::dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            ::close(null);
        }
    }
    ~StderrMuted() {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
    }
    StderrMuted(const StderrMuted&) = delete;
    StderrMuted& operator=(const StderrMuted&) = delete;

  private:
    int m_saved = -1;
};

// The sound library's functions, looked up when the first beep comes: not linked, so that it
// and the libraries it needs are not loaded at every start. Stays loaded once loaded (its
// back-ends may run threads of their own); all null where it is not installed.
struct SoundLibrary {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;

    SoundLibrary() {
        void* handle = dlopen("libcanberra.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr) {
            return;
        }
        create = symbol<decltype(create)>(handle, "ca_context_create");
        changeProps = symbol<decltype(changeProps)>(handle, "ca_context_change_props");
        open = symbol<decltype(open)>(handle, "ca_context_open");
        play = symbol<decltype(play)>(handle, "ca_context_play");
        destroy = symbol<decltype(destroy)>(handle, "ca_context_destroy");
        if (!create || !changeProps || !open || !play || !destroy) {
            create = nullptr;  // not the library it should be: not used
        }
    }

    template <typename Function>
    static Function symbol(void* handle, const char* name) {
        return reinterpret_cast<Function>(dlsym(handle, name));
    }
};

const SoundLibrary& soundLibrary() {
    static const SoundLibrary library;
    return library;
}

}  // namespace

CanberraBeeper::CanberraBeeper(std::function<void()> bell) : m_bell(std::move(bell)) {
    if (!m_bell) {
        m_bell = [] { QApplication::beep(); };
    }
}

bool CanberraBeeper::soundService() {
    open();
    return m_context != nullptr;
}

void CanberraBeeper::open() {
    if (m_opened) {
        return;
    }
    m_opened = true;
    const SoundLibrary& ca = soundLibrary();
    if (ca.create == nullptr || ca.create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    ca.changeProps(m_context, CA_PROP_APPLICATION_NAME, "Vantrel", CA_PROP_APPLICATION_ID,
                   "vantrel", nullptr);
    // Once: a context that is not open would be opened again at every play.
    if (ca.open(m_context) != CA_SUCCESS) {
        giveUp();
    }
}

CanberraBeeper::~CanberraBeeper() {
    giveUp();
}

void CanberraBeeper::giveUp() {
    if (m_context != nullptr) {
        soundLibrary().destroy(m_context);
        m_context = nullptr;
    }
}

void CanberraBeeper::beep() {
    open();
    if (m_context != nullptr) {
        // Id 0 for every sound: alarms may overlap, nothing ever cancels them.
        const auto play = [this] {
            return soundLibrary().play(m_context, 0, CA_PROP_EVENT_ID, "dialog-error",
                                       CA_PROP_EVENT_DESCRIPTION, "Level alarm", nullptr);
        };
        int result = CA_SUCCESS;
        if (m_played) {
            result = play();
        } else {
            // The first sound tells whether there is a device; the sound library's complaints
            // about a missing one go nowhere.
            const StderrMuted muted;
            result = play();
        }
        if (result == CA_SUCCESS) {
            m_played = true;
            return;
        }
        giveUp();
    }
    m_bell();
}

void MessageBoxErrorDisplay::showError(const std::string& message) {
    QWidget* parent = m_parent != nullptr ? m_parent : QApplication::activeWindow();
    QMessageBox::critical(parent, QApplication::applicationDisplayName(),
                          QString::fromStdString(message));
}

void StandardErrorDisplay::showError(const std::string& message) {
    VantrelApplication::showStandardError(message);
}

}  // namespace vantrel::qt
