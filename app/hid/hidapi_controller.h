// The real HID device service: every hidraw node of the system as a HidapiDevice, with arrival
// and removal from a libudev monitor on the "hidraw" subsystem watched by a QSocketNotifier.
//
// Enumeration is done with libudev rather than hid_enumerate: hidapi's hidraw backend drops a
// node whose bus is USB but which has no USB device above it (an instrument emulated over uhid)
// and has no notion of hotplug anyway. The IDs and the string source of each node follow
// device_strings.h; the transfers go through hidapi (hidapi_device.h).
//
// Nothing is filtered by IDs here: every hidraw node is reported, and discovery picks out the
// instruments. All notifications run on the thread that owns the controller, from its event
// loop; the bookkeeping (one arrival per node, removal with the object of the arrival, unknown
// removals ignored, the channel closed after a removal) is device_book.h.
//
// Which monitor: libudev's "udev" monitor when a udev daemon runs (its control socket exists:
// udev_queue_get_udev_is_active), because the daemon re-broadcasts an event only after its rules
// ran, so the node's access rights (the uaccess tag of the packaged rule) are in place when the
// arrival is handled. Without a daemon (a minimal system, a test VM) the "udev" monitor would stay
// silent for ever, so the controller listens to the kernel's own uevents ("kernel" monitor)
// instead; devtmpfs has created the node by the time the kernel sends "add". The choice is made
// once, in start().
//
// Threads. A node with the instruments' vendor and product IDs is handed out behind a
// BoundedHidDevice (link/bounded_hid_device.h): its transfers run on a worker of its own, and so
// does its opening. Its arrival is reported once its worker has fetched its strings and, for an
// instrument, opened its channel (opened or refused), posted back to the controller's thread, so
// that openChannel() there returns at once; a node removed before that is never reported. The
// close after a removal is handed to the worker too. Every other node is reported as it is found,
// as a plain HidapiDevice that the program never opens.
#pragma once

#include <QObject>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>

#include "app/hid/access_watch.h"
#include "app/hid/device_book.h"
#include "app/hid/hidapi_device.h"
#include "link/bounded_hid_device.h"
#include "link/hid_device.h"

class QSocketNotifier;
struct udev;
struct udev_device;
struct udev_monitor;

namespace vantrel::hid {

enum class MonitorSource { None, Udev, Kernel };

// What an event's ACTION means for a hidraw node: "add" arrives, "remove" leaves, everything
// else ("change", "bind", ...) is no news.
enum class NodeEvent { Other, Added, Removed };
NodeEvent NodeEventOf(const char* action);

class HidapiController final : public QObject, public HidDeviceController {
    Q_OBJECT
  public:
    // transferWait: the bounded wait of each instrument's calls (kTransferWait; a test on an
    // emulated machine, where one control transfer may take far longer, sets more).
    explicit HidapiController(QObject* parent = nullptr,
                              std::chrono::milliseconds transferWait = kTransferWait);
    ~HidapiController() override;

    void setArrivalHandler(DeviceHandler handler) override;
    void setRemovalHandler(DeviceHandler handler) override;

    // Starts watching and, from the event loop (queued: nothing is reported before the event
    // loop runs), reports every hidraw node present as an arrival. Later calls do nothing.
    // Without libudev (udev_new fails) nothing is ever reported.
    void start();

    // The monitor start() chose; None before start() or when no monitor could be made.
    MonitorSource monitorSource() const { return m_source; }

    // Told once per node when an instrument's node appears that this user may not open
    // (access_watch.h); set before start().
    void setAccessRefusedHandler(AccessWatch::Handler handler);

    // What enumeration learnt of the node a device present now was reported with (its devnode,
    // IDs, name); nothing for a device this controller did not report or that is gone. On the
    // controller's thread.
    std::optional<HidNodeInfo> nodeOf(const HidDevice& device) const;

  private:
    // Posts calls from a worker to the controller's thread while the controller lives.
    class Poster;

    void reportPresent();
    void readMonitor();
    void nodeAdded(udev_device* node);
    void bookArrival(const BookedNode& node);
    void bookRemoval(const std::shared_ptr<HidDevice>& device);
    void opened(const HidNodeInfo& info, int refusal, const std::shared_ptr<HidDevice>& device);

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    MonitorSource m_source = MonitorSource::None;
    bool m_started = false;
    DeviceBook m_book;
    AccessWatch m_access;
    std::chrono::milliseconds m_transferWait;
    std::shared_ptr<Poster> m_poster;
    DeviceHandler m_onArrival;
    DeviceHandler m_onRemoval;
    // Devices whose arrival has been reported (their removal will be).
    std::set<const HidDevice*> m_reported;
};

// What libudev knows of a hidraw node: its syspath and devnode, the hid parent's HID_ID and
// HID_NAME, and whether a USB device lies above it. Empty when the node has no devnode or no
// hid parent with a valid HID_ID (it vanished while being looked at).
std::optional<HidNodeInfo> NodeInfoOf(udev_device* node);

}  // namespace vantrel::hid
