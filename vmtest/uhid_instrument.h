// One instrument emulated over /dev/uhid: the kernel sees a USB HID device 20a0:4173 with the
// instruments' report descriptor (one vendor-defined 8-byte feature report, no report ID) and
// creates a hidraw node for it; every SET_REPORT and GET_REPORT of that node is answered by a
// firmware model (any HidDevice, normally one of sim/) on a thread of its own.
//
// Replies are what the USB driver makes of the instrument's answer: a GET_REPORT is answered
// with 9 bytes, report ID 0 and the 8 frame bytes; with `shortReplies` the frame alone (8 bytes)
// is sent, as a device that leaves out the report-ID byte would. A set of 9 bytes reaches the
// model as it came (byte 0 the report ID). A transfer the model refuses is answered with EIO.
//
// The device's name (HID_NAME) is "<manufacturer> <product>", the name the kernel's USB HID
// driver gives a real instrument.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "link/hid_device.h"

namespace vantrel::vmtest {

class UhidInstrument {
  public:
    // One line of the exchange log: "set" or "get" and the bytes that went over uhid.
    using Log =
        std::function<void(const std::string& what, const std::uint8_t* data, std::size_t size)>;

    // Creates the uhid device; `model` must outlive this object and is used only from its
    // thread. Throws std::runtime_error when /dev/uhid can't be opened or refuses the device.
    UhidInstrument(HidDevice& model, const std::string& hidName, bool shortReplies, Log log);
    // Destroys the uhid device (the kernel removes the hidraw node) and joins the thread.
    ~UhidInstrument();
    UhidInstrument(const UhidInstrument&) = delete;
    UhidInstrument& operator=(const UhidInstrument&) = delete;

  private:
    void run();
    void answer(const void* event);

    HidDevice& m_model;
    bool m_short;
    Log m_log;
    int m_fd = -1;
    int m_wake = -1;  // eventfd that stops the thread
    std::thread m_thread;
};

}  // namespace vantrel::vmtest
