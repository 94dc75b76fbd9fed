// The simulated bench offered over USB/IP: instruments of the demo bench (sim_bench.h, with the
// demo's signals, so that the generator's output 1 feeds the meter) as the USB devices a
// UsbipServer offers, each with its own serial number string.
//
// Each offered instrument gets bus id 1-N and device number N + 1 (N = 1, 2, ... in the order
// offered), full speed, and the USB identity of a genuine instrument: 20a0:4173, bcdDevice
// 0x0100, device class 0 (defined by the interface), one configuration with one HID interface
// (class 3, subclass 0, protocol 0). Importing an instrument plugs it in (a fresh start of its
// firmware, its coefficient memory kept, its channel open); the end of its connection unplugs
// it.
//
// Threads: the bench is plugged and unplugged from the server's thread (the attached and
// detached callbacks), its transfers run on the connections' threads; the models lock
// themselves (sim_instrument.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/command_frame.h"
#include "sim/sim_bench.h"
#include "sim/sim_clock.h"
#include "usbip/usb_instrument.h"
#include "usbip/usbip_server.h"

namespace vantrel::usbip {

struct Offer {
    InstrumentKind kind = InstrumentKind::Logger;
    std::string serial;
};

// "logger", "generator" or "meter".
std::optional<InstrumentKind> KindNamed(const std::string& name);
std::string KindName(InstrumentKind kind);
// The serial number an instrument is offered with when none is given.
std::string DefaultSerial(InstrumentKind kind);

class OfferedBench {
  public:
    // Each kind at most once (the bench has one instrument of each): std::invalid_argument
    // otherwise.
    explicit OfferedBench(std::vector<Offer> offers);
    OfferedBench(const OfferedBench&) = delete;
    OfferedBench& operator=(const OfferedBench&) = delete;

    // What the server offers; the pointers in it stay valid as long as this bench.
    std::vector<OfferedDevice> devices();
    // One line per offered instrument: "1-1 20a0:4173 Vantrel Instruments QXLogger, serial S".
    std::vector<std::string> describe();
    sim::SimBench& bench() { return m_bench; }

  private:
    sim::SteadyClock m_clock;
    sim::SimBench m_bench;
    std::vector<Offer> m_offers;
    std::vector<std::unique_ptr<UsbInstrument>> m_usb;
};

}  // namespace vantrel::usbip
