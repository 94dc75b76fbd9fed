// vantrel-usbip-emulator: the three instruments as full-speed USB devices on the kernel's
// vhci-hcd (USB/IP), plugged and unplugged on command. Needs the vhci-hcd module loaded and
// loopback up.
//
// Commands, one per line on standard input:
//   plug NAME KIND [vendor=HHHH]  plug instrument NAME (KIND: logger, generator, meter) into the
//                                 lowest free vhci port; vendor= gives it another vendor ID
//                                 (a device that isn't an instrument)
//   unplug NAME                   detach it; the firmware model and its coefficient memory stay,
//                                 and a later "plug NAME ..." powers the same one up
//   hold NAME / release NAME      keep its GET_REPORTs unanswered (the kernel times them out and
//                                 unlinks them) / answer again, the pending ones at once
//   stall NAME [COUNT]            answer its next COUNT (default 1) GET_REPORTs with STALL
//   late NAME MS                  answer its next GET_REPORT after MS milliseconds
//   unplug-on-get NAME            unplug it as soon as its next GET_REPORT arrives
//   quit                          (or end of input) unplug everything and end
// Standard output, one line per event, flushed at once:
//   NAME plugged | NAME unplugged | NAME set HEX | NAME get HEX | NAME get-held |
//   NAME get-stalled | NAME get-late MS | NAME unlinked MS | NAME ok | error: TEXT
// where HEX is the 8 bytes of the report's data stage on the wire, and "unlinked MS" says the
// kernel gave up on a held GET_REPORT MS milliseconds after submitting it.
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "sim/sim_clock.h"
#include "usbip/usb_instrument.h"
#include "vmtest/instrument_models.h"
#include "vmtest/usbip_port.h"

namespace {

using vantrel::usbip::UsbInstrument;
using vantrel::vmtest::UsbipPort;

constexpr int kPorts = 15;  // the USB 2.0 ports of vhci's first controller

std::mutex g_outputMutex;

void Say(const std::string& line) {
    const std::lock_guard<std::mutex> lock(g_outputMutex);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct Slot {
    std::unique_ptr<vantrel::vmtest::InstrumentModel> model;
    std::unique_ptr<UsbInstrument> usb;
    std::unique_ptr<UsbipPort> port;
};

class Emulator {
  public:
    // Runs one command line; false for "quit".
    bool command(const std::string& line) {
        std::istringstream words(line);
        std::string command, name, argument;
        words >> command >> name >> argument;
        if (command == "quit") {
            return false;
        }
        if (command.empty()) {
            return true;
        }
        if (command == "plug") {
            plug(name, argument, words);
            return true;
        }
        Slot* slot = plugged(name);
        if (slot == nullptr) {
            Say("error: " + name + " is not plugged");
            return true;
        }
        if (command == "unplug") {
            release(*slot);
            Say(name + " unplugged");
            return true;
        }
        if (command == "hold" || command == "release") {
            slot->port->hold(command == "hold");
        } else if (command == "stall") {
            slot->port->stall(argument.empty() ? 1 : std::stoi(argument));
        } else if (command == "late") {
            slot->port->late(std::stoi(argument));
        } else if (command == "unplug-on-get") {
            slot->port->unplugOnNextGet();
        } else {
            Say("error: unknown command " + command);
            return true;
        }
        Say(name + " ok");
        return true;
    }

    void unplugAll() {
        for (auto& [name, slot] : m_slots) {
            release(slot);
        }
    }

  private:
    void plug(const std::string& name, const std::string& kind, std::istringstream& options) {
        Slot& slot = m_slots[name];
        if (slot.port && slot.port->plugged()) {
            Say("error: " + name + " is plugged already");
            return;
        }
        release(slot);  // a port that unplugged itself (unplug-on-get)
        std::uint16_t vendor = 0;
        std::string option;
        while (options >> option) {
            if (option.rfind("vendor=", 0) == 0) {
                vendor = static_cast<std::uint16_t>(std::stoul(option.substr(7), nullptr, 16));
            }
        }
        if (!slot.model) {
            slot.model = vantrel::vmtest::MakeModel(kind, m_clock, name);
            vantrel::HidDevice& device = slot.model->device();
            slot.usb = std::make_unique<UsbInstrument>(
                device, vendor != 0 ? vendor : device.vendorId(), device.productId(),
                vantrel::usbip::UsbStrings{device.manufacturerString(), device.productString(),
                                           "VT" + name + "-0001"});
        }
        slot.model->powerUp();
        auto log = [name](const std::string& line) {
            Say(line.rfind("error:", 0) == 0 ? "error: " + name + line.substr(6)
                                             : name + " " + line);
        };
        std::string refusal;
        for (int port = 0; port < kPorts; ++port) {
            if (m_usedPorts.count(port) != 0) {
                continue;
            }
            try {
                slot.port = std::make_unique<UsbipPort>(*slot.usb, port,
                                                        1u << 16 | (m_nextDevNum++ & 0xFFFF), log);
                m_usedPorts.insert(port);
                Say(name + " plugged");
                return;
            } catch (const std::exception& e) {
                refusal = e.what();  // a port vhci is still releasing is busy: try the next
            }
        }
        slot.model->powerDown();
        Say("error: " + name + " not plugged: " + refusal);
    }

    Slot* plugged(const std::string& name) {
        const auto it = m_slots.find(name);
        return it != m_slots.end() && it->second.port && it->second.port->plugged() ? &it->second
                                                                                    : nullptr;
    }

    void release(Slot& slot) {
        if (slot.port) {
            m_usedPorts.erase(slot.port->port());
            slot.port.reset();
            slot.model->powerDown();
        }
    }

    vantrel::sim::SteadyClock m_clock;
    std::map<std::string, Slot> m_slots;
    std::set<int> m_usedPorts;
    std::uint32_t m_nextDevNum = 2;
};

}  // namespace

int main() {
    Emulator emulator;
    std::string line;
    while (std::getline(std::cin, line)) {
        try {
            if (!emulator.command(line)) {
                break;
            }
        } catch (const std::exception& e) {
            Say(std::string("error: ") + e.what());
        }
    }
    emulator.unplugAll();
    return 0;
}
