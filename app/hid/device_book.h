// The controller's bookkeeping, kept apart from libudev so that it can be tested without a
// device: which hidraw nodes have been reported, and the object each one was reported with.
//
// A node is known by a key that stays the same from its appearance to its disappearance (the
// controller uses the sysfs path). With each object the book keeps what enumeration learnt of
// its node, and, for an instrument's node, the same object as the BoundedHidDevice it is, so
// that the controller never has to recover either from the object by a cast. For each key the
// arrival handler runs once, however often the node is seen (an enumeration and a monitor event may
// both report it); a removal hands the removal handler the very object given at arrival, then
// closes that object's channel so that a vanished node keeps no file open. A removal of a key never
// reported is ignored. After a removal the same key may arrive again and gets a new object.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/hid/hidapi_device.h"
#include "link/bounded_hid_device.h"
#include "link/hid_device.h"

namespace vantrel::hid {

// One node as the book keeps it.
struct BookedNode {
    std::shared_ptr<HidDevice> device;  // the object the program is handed
    HidNodeInfo info;
    std::shared_ptr<BoundedHidDevice>
        bounded;  // `device` itself for an instrument's node, else null
};

class DeviceBook {
  public:
    using Factory = std::function<BookedNode()>;
    using ArrivalHandler = std::function<void(const BookedNode& node)>;

    void setArrivalHandler(ArrivalHandler handler);
    void setRemovalHandler(HidDeviceController::DeviceHandler handler);

    // The node `key` is present. For a new key `make` builds its entry; one with a non-null
    // device is kept and handed to the arrival handler. For a known key nothing happens (`make`
    // isn't run).
    void nodeAdded(const std::string& key, const Factory& make);

    // The node `key` is gone. A known key's object is forgotten, handed to the removal handler
    // and its channel closed (an error of the close is ignored). An unknown key: nothing.
    void nodeRemoved(const std::string& key);

    // The object kept for `key`, or null.
    std::shared_ptr<HidDevice> find(const std::string& key) const;
    // The entry of the node reported with `device`, or null.
    const BookedNode* entryOf(const HidDevice& device) const;
    std::size_t size() const { return m_devices.size(); }

  private:
    ArrivalHandler m_arrival;
    HidDeviceController::DeviceHandler m_removal;
    std::map<std::string, BookedNode> m_devices;
};

}  // namespace vantrel::hid
