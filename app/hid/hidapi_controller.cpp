#include "app/hid/hidapi_controller.h"

#include <libudev.h>

#include <QSocketNotifier>

#include <cstring>

#include "app/hid/hid_log.h"
#include "link/bounded_hid_device.h"
#include "link/identity.h"

namespace vantrel::hid {

namespace {

constexpr const char* kSubsystem = "hidraw";

const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

bool UdevDaemonRuns(udev* context) {
    udev_queue* queue = udev_queue_new(context);
    if (queue == nullptr) {
        return false;
    }
    const bool active = udev_queue_get_udev_is_active(queue) != 0;
    udev_queue_unref(queue);
    return active;
}

}  // namespace

NodeEvent NodeEventOf(const char* action) {
    if (action == nullptr) {
        return NodeEvent::Other;
    }
    if (std::strcmp(action, "add") == 0) {
        return NodeEvent::Added;
    }
    if (std::strcmp(action, "remove") == 0) {
        return NodeEvent::Removed;
    }
    return NodeEvent::Other;
}

std::optional<HidNodeInfo> NodeInfoOf(udev_device* node) {
    const char* syspath = udev_device_get_syspath(node);
    const char* devnode = udev_device_get_devnode(node);
    if (syspath == nullptr || devnode == nullptr) {
        return std::nullopt;
    }
    // Parents belong to `node` and are released with it.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr);
    if (hid == nullptr) {
        return std::nullopt;
    }
    const std::optional<HidIds> ids =
        ParseHidId(OrEmpty(udev_device_get_property_value(hid, "HID_ID")));
    if (!ids) {
        return std::nullopt;
    }
    HidNodeInfo info;
    info.syspath = syspath;
    info.devnode = devnode;
    info.ids = *ids;
    info.usbParent =
        udev_device_get_parent_with_subsystem_devtype(node, "usb", "usb_device") != nullptr;
    info.hidName = OrEmpty(udev_device_get_property_value(hid, "HID_NAME"));
    info.uniq = OrEmpty(udev_device_get_property_value(hid, "HID_UNIQ"));
    return info;
}

class HidapiController::Poster {
  public:
    explicit Poster(HidapiController* target) : m_target(target) {}
    void post(std::function<void()> call) {
        std::lock_guard lock(m_mutex);
        if (m_target != nullptr) {
            QMetaObject::invokeMethod(m_target, std::move(call), Qt::QueuedConnection);
        }
    }
    void forget() {
        std::lock_guard lock(m_mutex);
        m_target = nullptr;
    }

  private:
    std::mutex m_mutex;
    HidapiController* m_target;
};

namespace {

// What the program will open: a node that passes the identity test and names a kind. Asked on
// the node's worker, where the strings may take a transfer.
bool IsInstrument(HidDevice& device) {
    return PassesIdentityTest(device, AcceptedManufacturers{}) &&
           KindOfProduct(device.productString()).has_value();
}

bool HasInstrumentIds(const HidNodeInfo& info) {
    return info.ids.vendorId == kInstrumentVendorId && info.ids.productId == kInstrumentProductId;
}

}  // namespace

HidapiController::HidapiController(QObject* parent, std::chrono::milliseconds transferWait)
    : QObject(parent), m_transferWait(transferWait), m_poster(std::make_shared<Poster>(this)) {
    m_book.setArrivalHandler([this](const BookedNode& node) { bookArrival(node); });
    m_book.setRemovalHandler([this](const std::shared_ptr<HidDevice>& d) { bookRemoval(d); });
}

HidapiController::~HidapiController() {
    m_poster->forget();  // an open finishing now reports nothing
    delete m_notifier;
    if (m_monitor != nullptr) {
        udev_monitor_unref(m_monitor);
    }
    if (m_udev != nullptr) {
        udev_unref(m_udev);
    }
}

void HidapiController::setArrivalHandler(DeviceHandler handler) {
    m_onArrival = std::move(handler);
}

void HidapiController::setRemovalHandler(DeviceHandler handler) {
    m_onRemoval = std::move(handler);
}

void HidapiController::bookArrival(const BookedNode& node) {
    if (!node.bounded) {
        m_reported.insert(node.device.get());
        if (m_onArrival) {
            m_onArrival(node.device);
        }
        return;
    }
    const HidNodeInfo& info = node.info;
    const std::shared_ptr<BoundedHidDevice>& bounded = node.bounded;
    std::weak_ptr<HidDevice> weak = node.device;
    std::weak_ptr<Poster> poster = m_poster;
    // On the worker: whether this user may open the node at all (an open, which may wait behind
    // another node's stuck transfer), then the strings and the open of an instrument.
    auto refusal = std::make_shared<int>(0);
    auto probeThenAsk = [refusal, devnode = info.devnode](HidDevice& d) {
        *refusal = AccessRefusal(devnode);
        return IsInstrument(d);
    };
    // The worker calls this once the open is done; the report is posted, and a controller gone
    // by then gets nothing (Qt drops calls queued for a destroyed object as well).
    bounded->openAhead(probeThenAsk, [this, poster, weak, info, refusal](bool) {
        if (const std::shared_ptr<Poster> p = poster.lock()) {
            p->post([this, weak, info, error = *refusal] { opened(info, error, weak.lock()); });
        }
    });
}

void HidapiController::opened(const HidNodeInfo& info, int refusal,
                              const std::shared_ptr<HidDevice>& device) {
    // Removed (or removed and plugged in again) while it opened: not this object's arrival.
    if (!device || m_book.find(info.syspath) != device) {
        return;
    }
    m_access.refusalFound(info, refusal);
    m_reported.insert(device.get());
    if (m_onArrival) {
        m_onArrival(device);
    }
}

void HidapiController::bookRemoval(const std::shared_ptr<HidDevice>& device) {
    if (m_reported.erase(device.get()) == 0) {
        return;  // never reported
    }
    if (m_onRemoval) {
        m_onRemoval(device);
    }
}

std::optional<HidNodeInfo> HidapiController::nodeOf(const HidDevice& device) const {
    const BookedNode* node = m_book.entryOf(device);
    if (node == nullptr) {
        return std::nullopt;
    }
    return node->info;
}

void HidapiController::setAccessRefusedHandler(AccessWatch::Handler handler) {
    m_access.setHandler(std::move(handler));
}

void HidapiController::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_udev = udev_new();
    if (m_udev == nullptr) {
        return;
    }
    // The monitor listens before the enumeration runs, so a node plugged in between the two is
    // not missed; one that shows up in both is reported once by the book.
    const bool daemon = UdevDaemonRuns(m_udev);
    m_monitor = udev_monitor_new_from_netlink(m_udev, daemon ? "udev" : "kernel");
    if (m_monitor != nullptr &&
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, kSubsystem, nullptr) >= 0 &&
        udev_monitor_enable_receiving(m_monitor) >= 0) {
        m_source = daemon ? MonitorSource::Udev : MonitorSource::Kernel;
        m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readMonitor(); });
    } else if (m_monitor != nullptr) {
        udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
    }
    QMetaObject::invokeMethod(
        this, [this] { reportPresent(); }, Qt::QueuedConnection);
}

void HidapiController::reportPresent() {
    udev_enumerate* enumerate = udev_enumerate_new(m_udev);
    if (enumerate == nullptr) {
        return;
    }
    udev_enumerate_add_match_subsystem(enumerate, kSubsystem);
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        udev_device* node = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry));
        if (node != nullptr) {
            nodeAdded(node);
            udev_device_unref(node);
        }
    }
    udev_enumerate_unref(enumerate);
}

void HidapiController::readMonitor() {
    // The socket is non-blocking: read until it is empty, one notification may stand for many.
    while (udev_device* node = udev_monitor_receive_device(m_monitor)) {
        // libudev installs no socket filter on a kernel monitor; the subsystem is checked here.
        if (std::strcmp(OrEmpty(udev_device_get_subsystem(node)), kSubsystem) == 0) {
            switch (NodeEventOf(udev_device_get_action(node))) {
                case NodeEvent::Added:
                    nodeAdded(node);
                    break;
                case NodeEvent::Removed:
                    qCDebug(vantrelHid, "%s: gone", OrEmpty(udev_device_get_devnode(node)));
                    m_access.nodeGone(OrEmpty(udev_device_get_devnode(node)));
                    m_book.nodeRemoved(OrEmpty(udev_device_get_syspath(node)));
                    break;
                case NodeEvent::Other:
                    break;
            }
        }
        udev_device_unref(node);
    }
}

void HidapiController::nodeAdded(udev_device* node) {
    const char* syspath = udev_device_get_syspath(node);
    if (syspath == nullptr) {
        return;
    }
    m_book.nodeAdded(syspath, [this, node]() -> BookedNode {
        std::optional<HidNodeInfo> info = NodeInfoOf(node);
        if (!info) {
            qCDebug(vantrelHid, "%s: vanished while being looked at",
                    udev_device_get_syspath(node));
            return {};
        }
        BookedNode booked;
        booked.info = *info;
        auto plain = std::make_shared<HidapiDevice>(std::move(*info));
        if (!HasInstrumentIds(booked.info)) {
            booked.device = std::move(plain);
            return booked;
        }
        booked.bounded = std::make_shared<BoundedHidDevice>(std::move(plain), m_transferWait);
        booked.device = booked.bounded;
        return booked;
    });
}

}  // namespace vantrel::hid
