/*
 * Opens a hidraw node and gathers handle, errno and error text under one function-local mutex,
 * handed out already locked.
 */
#include "app/hid/hidapi_globals.h"

#include <hidapi/hidapi.h>

#include <cerrno>

#include "app/hid/device_strings.h"

namespace vantrel::hid {

std::unique_lock<std::mutex> LockHidapiGlobals() {
    static std::mutex globals;
    return std::unique_lock(globals);
}

HidapiOpen OpenHidapiPath(const std::string& devnode) {
    const std::unique_lock lock = LockHidapiGlobals();
    HidapiOpen result;
    errno = 0;
    result.handle = hid_open_path(devnode.c_str());
    if (result.handle == nullptr) {
        // Read before hid_error, which may change errno.
        result.error = errno;
        const wchar_t* text = hid_error(nullptr);
        result.reason = text != nullptr ? WideToUtf8(text) : std::string();
    }
    return result;
}

}  // namespace vantrel::hid
