/*
 * Presents a list of offers as USB devices backed by the simulated demo bench. The constructor
 * refuses repeated kinds, sets up the demo signals and wraps each offered model in a
 * UsbInstrument, so m_offers and m_usb run in parallel by index. devices() and describe() walk
 * that same order and take the bus id from the index, which keeps the printed lines and the served
 * records in step. Nothing is plugged in here; that happens when the callbacks handed out by
 * devices() are called.
 */
#include "usbip/offered_bench.h"

#include <cstdio>
#include <stdexcept>

namespace vantrel::usbip {

namespace {

constexpr std::uint32_t kFullSpeed = 2;  // enum usb_device_speed
constexpr std::uint8_t kHidClass = 3;

std::string BusId(std::size_t index) {
    return "1-" + std::to_string(index + 1);
}

}  // namespace

std::optional<InstrumentKind> KindNamed(const std::string& name) {
    if (name == "logger") {
        return InstrumentKind::Logger;
    }
    if (name == "generator") {
        return InstrumentKind::Generator;
    }
    if (name == "meter") {
        return InstrumentKind::FreqMeter;
    }
    return std::nullopt;
}

std::string KindName(InstrumentKind kind) {
    switch (kind) {
        case InstrumentKind::Logger:
            return "logger";
        case InstrumentKind::Generator:
            return "generator";
        case InstrumentKind::FreqMeter:
            // The last kind leaves the switch so that every path returns; a value outside the enum
            // would also come out as "meter".
            break;
    }
    return "meter";
}

std::string DefaultSerial(InstrumentKind kind) {
    switch (kind) {
        case InstrumentKind::Logger:
            return "QXL-0001";
        case InstrumentKind::Generator:
            return "QXG-0001";
        case InstrumentKind::FreqMeter:
            break;
    }
    return "QXF-0001";
}

OfferedBench::OfferedBench(std::vector<Offer> offers)
    : m_bench(m_clock, 1), m_offers(std::move(offers)) {
    // Each offer is compared with those before it, so a repeat throws before any model is wrapped.
    for (std::size_t i = 0; i < m_offers.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (m_offers[j].kind == m_offers[i].kind) {
                throw std::invalid_argument("the " + KindName(m_offers[i].kind) +
                                            " is offered twice");
            }
        }
    }
    sim::SetUpDemoSignals(m_bench);
    for (const Offer& offer : m_offers) {
        sim::SimInstrument& model = m_bench.instrument(offer.kind);
        m_usb.push_back(std::make_unique<UsbInstrument>(
            model, model.vendorId(), model.productId(),
            UsbStrings{model.manufacturerString(), model.productString(), offer.serial}));
    }
}

std::vector<OfferedDevice> OfferedBench::devices() {
    std::vector<OfferedDevice> devices;
    for (std::size_t i = 0; i < m_offers.size(); ++i) {
        const InstrumentKind kind = m_offers[i].kind;
        OfferedDevice d;
        DeviceRecord& r = d.entry.device;
        r.busId = BusId(i);
        r.path = "/sys/devices/vantrel-usbip-bench/" + r.busId;
        r.busNum = 1;
        // Index 0 gives bus id 1-1 and device number 2; on a Linux bus, number 1 is the root hub.
        r.devNum = static_cast<std::uint32_t>(i + 2);
        r.speed = kFullSpeed;
        r.idVendor = m_usb[i]->vendorId();
        r.idProduct = m_usb[i]->productId();
        r.bcdDevice = 0x0100;
        r.bConfigurationValue = 1;
        r.bNumConfigurations = 1;
        r.bNumInterfaces = 1;
        d.entry.interfaces = {{kHidClass, 0, 0}};
        d.device = m_usb[i].get();
        // The callbacks run after this loop has ended, so kind is captured by value; `this` must
        // outlive them. The instrument is plugged in before its channel is opened.
        d.attached = [this, kind] {
            m_bench.plug(kind);
            m_bench.instrument(kind).openChannel();
        };
        d.detached = [this, kind] { m_bench.unplug(kind); };
        devices.push_back(std::move(d));
    }
    return devices;
}

std::vector<std::string> OfferedBench::describe() {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < m_offers.size(); ++i) {
        sim::SimInstrument& model = m_bench.instrument(m_offers[i].kind);
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04x:%04x", model.vendorId(), model.productId());
        lines.push_back(BusId(i) + " " + ids + " " + model.manufacturerString() + " " +
                        model.productString() + ", serial " + m_offers[i].serial);
    }
    return lines;
}

}  // namespace vantrel::usbip
