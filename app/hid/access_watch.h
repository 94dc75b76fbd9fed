// Tells when a hidraw node of an instrument (the instruments' vendor and product IDs) appears
// but this user may not open it (EACCES or EPERM: most often because the udev rule is not
// installed), once per node: the node's path and the errno. Nodes of other devices, nodes that
// open, and nodes that fail for other reasons (gone again) tell nothing. A node once told is
// told again only after forget() (it was removed) and a new refusal.
//
// Runs on the controller's thread; the test asks whether the node may be opened read-write
// without opening it (an open of a hidraw node can wait seconds for the kernel, see
// AccessRefusal). AccessRefusal may also run on another thread, see refusalFound.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "app/hid/hidapi_device.h"

namespace vantrel::hid {

class AccessWatch {
  public:
    using Handler = std::function<void(const std::string& devnode, int error)>;

    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // A node has appeared (at the start or plugged in).
    void nodeAppeared(const HidNodeInfo& info);
    // The same in two halves, for a controller that opens nodes on a device worker: the errno of
    // AccessRefusal(info.devnode) (or of the open) taken on any thread, then told here on the
    // controller's thread. Any errno but EACCES and EPERM tells nothing.
    void refusalFound(const HidNodeInfo& info, int error);
    // The node is gone: forgets that it was told. Does nothing for a node never told.
    void nodeGone(const std::string& devnode) { m_told.erase(devnode); }

  private:
    Handler m_handler;
    std::set<std::string> m_told;
};

// The errno opening `devnode` read-write would fail with when it is EACCES or EPERM, else 0;
// found from its permissions for the effective user, without opening it.
int AccessRefusal(const std::string& devnode);

}  // namespace vantrel::hid
