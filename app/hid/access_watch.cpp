#include "app/hid/access_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/hid/hid_log.h"
#include "link/identity.h"

namespace vantrel::hid {

int AccessRefusal(const std::string& devnode) {
    // Asked of the file's permissions (mode and ACL, with the effective IDs, as open() checks
    // them), without opening it: an open reaches the hidraw driver, whose open and close wait
    // for its global lock while any other hidraw node has a transfer in flight (up to the USB
    // control time-out of 5 s behind a wedged instrument), and this runs on the controller's
    // thread.
    if (::faccessat(AT_FDCWD, devnode.c_str(), R_OK | W_OK, AT_EACCESS) == 0) {
        return 0;
    }
    const int error = errno;
    return error == EACCES || error == EPERM ? error : 0;
}

void AccessWatch::nodeAppeared(const HidNodeInfo& info) {
    if (info.ids.vendorId != kInstrumentVendorId || info.ids.productId != kInstrumentProductId) {
        return;
    }
    refusalFound(info, AccessRefusal(info.devnode));
}

void AccessWatch::refusalFound(const HidNodeInfo& info, int error) {
    if (error != EACCES && error != EPERM) {
        return;  // opens, or fails for a reason the rule cannot mend (gone, busy)
    }
    qCDebug(vantrelHid, "%s: an instrument's node, open refused: %s", info.devnode.c_str(),
            std::strerror(error));
    if (!m_told.insert(info.devnode).second) {
        return;
    }
    if (m_handler) {
        m_handler(info.devnode, error);
    }
}

}  // namespace vantrel::hid
