// The one lock around hidapi's process-wide state.
//
// hidapi 0.13 (hidraw backend) keeps a process-global error string and no lock around it:
// hid_init frees it and stores a new one, and hid_open_path calls hid_init, then, when the open
// is refused (EACCES, ENOENT, EBUSY, ...) or the node is no hidraw node, frees and replaces it
// again. Each instrument opens on a device worker of its own, and at start all present
// instruments open at once: unserialised, two refusals at once free the same string twice.
//
// Serialised here, on whichever thread calls them: hid_init, hid_exit, hid_enumerate,
// hid_open_path and hid_error(NULL) (the global string's reader). The calls on an open handle
// (transfers, strings, hid_error(handle), hid_close) touch only that handle's own state and run
// on its device's one worker, so they take no lock. The lock is held across hid_open_path's
// open(2), which may wait in the kernel; the hidraw driver's open waits on a lock of its own
// shared by every node, so opens were never parallel there anyway.
#pragma once

#include <mutex>
#include <string>

struct hid_device_;

namespace vantrel::hid {

// Held while calling any of the calls above; never held across a call that can reach this
// lock again.
[[nodiscard]] std::unique_lock<std::mutex> LockHidapiGlobals();

// What hid_open_path made of a node: the handle, or null with the errno the open left (0 when
// hidapi refused a node that opened, e.g. one that is no hidraw node: then its own text says why)
// and hidapi's text of the refusal (hid_error(NULL), read under the same hold of the lock).
struct HidapiOpen {
    hid_device_* handle = nullptr;
    int error = 0;
    std::string reason;
};

// hid_open_path(devnode) under the lock.
HidapiOpen OpenHidapiPath(const std::string& devnode);

}  // namespace vantrel::hid
