/*
 * Carries strings and feature reports between one hidraw node and hidapi. The handle in m_handle
 * is also the channel's state: null means closed, and both transfers refuse to run. open() stores
 * only the error and passes ownership of the new handle to its caller, so openChannel() keeps it
 * while strings() closes it after reading. No lock guards the members, so calls on one object must
 * not overlap.
 */
#include "app/hid/hidapi_device.h"

#include <hidapi/hidapi.h>

#include <array>
#include <cstring>

#include "app/hid/hid_log.h"
#include "app/hid/hidapi_globals.h"
#include "app/hid/report_rule.h"

namespace vantrel::hid {

namespace {

// A USB string descriptor holds at most 126 UTF-16 units.
constexpr std::size_t kMaxStringChars = 256;

std::string ReadString(hid_device* handle, int (*get)(hid_device*, wchar_t*, std::size_t)) {
    std::array<wchar_t, kMaxStringChars> buffer{};
    if (get(handle, buffer.data(), buffer.size()) != 0) {
        return {};
    }
    // WideToUtf8 receives a bare pointer and finds the length by its terminator; text that filled
    // the buffer might have none.
    buffer.back() = L'\0';
    return WideToUtf8(buffer.data());
}

}  // namespace

HidapiDevice::HidapiDevice(HidNodeInfo info) : m_info(std::move(info)) {}

HidapiDevice::~HidapiDevice() {
    closeChannel();
}

// The cache is filled once and never replaced, so the returned reference stays valid as long as
// the object.
const DeviceStrings& HidapiDevice::strings() {
    if (m_strings) {
        return *m_strings;
    }
    if (!m_info.usbParent) {
        m_strings = StringsFromHidName(m_info.hidName);
        return *m_strings;
    }
    hid_device* handle = m_handle;
    if (handle == nullptr) {
        handle = open().handle;
    }
    DeviceStrings fetched;
    if (handle != nullptr) {
        fetched.manufacturer = ReadString(handle, hid_get_manufacturer_string);
        fetched.product = ReadString(handle, hid_get_product_string);
        // Only a handle opened above for this read is closed; closing the channel's own would
        // leave m_handle dangling.
        if (handle != m_handle) {
            hid_close(handle);
        }
    } else {
        qCDebug(vantrelHid, "%s: no strings", m_info.devnode.c_str());
    }
    m_strings = std::move(fetched);
    return *m_strings;
}

std::string HidapiDevice::manufacturerString() {
    return strings().manufacturer;
}

std::string HidapiDevice::productString() {
    return strings().product;
}

HidapiOpen HidapiDevice::open() {
    HidapiOpen result = OpenHidapiPath(m_info.devnode);
    m_lastOpenError = result.error;
    if (result.handle == nullptr) {
        qCDebug(vantrelHid, "%s: open refused: %s (%s)", m_info.devnode.c_str(),
                result.error != 0 ? std::strerror(result.error) : "unknown reason",
                result.reason.c_str());
    }
    return result;
}

bool HidapiDevice::openChannel() {
    // Opening again over a live handle would leak it.
    if (m_handle == nullptr) {
        m_handle = open().handle;
    }
    return m_handle != nullptr;
}

void HidapiDevice::closeChannel() {
    if (m_handle != nullptr) {
        hid_close(m_handle);
        // Cleared so that a later close, including the destructor's, doesn't free the handle
        // twice.
        m_handle = nullptr;
    }
}

std::string HidapiDevice::lastError() const {
    if (m_handle == nullptr) {
        return {};
    }
    const wchar_t* text = hid_error(m_handle);
    return text != nullptr ? WideToUtf8(text) : std::string();
}

bool HidapiDevice::sendFeatureReport(const HidFeatureReport& report) {
    if (m_handle == nullptr) {
        return false;
    }
    const int sent = hid_send_feature_report(m_handle, report.data(), report.size());
    if (!FeatureReportSent(sent)) {
        qCDebug(vantrelHid, "%s: send feature report failed (%d): %s", m_info.devnode.c_str(), sent,
                lastError().c_str());
        return false;
    }
    return true;
}

bool HidapiDevice::getFeatureReport(HidFeatureReport& report) {
    // This early return leaves m_lastGetResult at the count of the previous transfer.
    if (m_handle == nullptr) {
        return false;
    }
    // The transfer works on a copy because hidapi may have written to the buffer even when the
    // result is then rejected. The copy also brings along the caller's byte 0, which hidapi reads
    // as the report ID to request.
    HidFeatureReport buffer = report;
    m_lastGetResult = hid_get_feature_report(m_handle, buffer.data(), buffer.size());
    if (!FeatureReportReceived(m_lastGetResult, buffer[0])) {
        qCDebug(vantrelHid, "%s: get feature report failed (%d): %s", m_info.devnode.c_str(),
                m_lastGetResult, lastError().c_str());
        return false;
    }
    report = buffer;
    return true;
}

}  // namespace vantrel::hid
