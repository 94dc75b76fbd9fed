#include "app/hid/access_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/hid/hid_log.h"
#include "link/identity.h"

namespace vantrel::hid {

int AccessRefusal(const std::string& devnode) {
    const int fd = ::open(devnode.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    const int error = errno;
    return error == EACCES || error == EPERM ? error : 0;
}

void AccessWatch::nodeAppeared(const HidNodeInfo& info) {
    if (info.ids.vendorId != kInstrumentVendorId || info.ids.productId != kInstrumentProductId) {
        return;
    }
    const int error = AccessRefusal(info.devnode);
    if (error == 0) {
        return;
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
