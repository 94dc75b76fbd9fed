// vantrel-uhid-emulator: the three instruments over /dev/uhid, plugged and unplugged on command.
//
// Commands, one per line on standard input:
//   plug NAME KIND [short]   create instrument NAME (KIND: logger, generator, meter) as a uhid
//                            device; with "short", GET_REPORT is answered without report-ID byte
//   unplug NAME              destroy its uhid device; the firmware model and its coefficient
//                            memory stay, and a later "plug NAME ..." powers the same one up
//   quit                     (or end of input) unplug everything and end
// Standard output, one line per event, flushed at once:
//   NAME plugged | NAME unplugged | NAME set HEX | NAME get HEX | NAME get-refused | error: TEXT
// where HEX is the bytes that went over uhid (9 for a set, 9 or 8 for a get).
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "sim/sim_clock.h"
#include "vmtest/instrument_models.h"
#include "vmtest/uhid_instrument.h"

namespace {

using vantrel::vmtest::UhidInstrument;

std::mutex g_outputMutex;

void Say(const std::string& line) {
    const std::lock_guard<std::mutex> lock(g_outputMutex);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Hex(const std::uint8_t* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0x0F];
    }
    return text;
}

struct Slot {
    std::unique_ptr<vantrel::vmtest::InstrumentModel> model;
    std::unique_ptr<UhidInstrument> device;
};

}  // namespace

int main() {
    vantrel::sim::SteadyClock clock;
    std::map<std::string, Slot> slots;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, name, kind, option;
        words >> command >> name >> kind >> option;
        try {
            if (command == "plug") {
                Slot& slot = slots[name];
                if (slot.device) {
                    Say("error: " + name + " is plugged already");
                    continue;
                }
                if (!slot.model) {
                    slot.model = vantrel::vmtest::MakeModel(kind, clock, name);
                }
                slot.model->powerUp();
                auto log = [name](const std::string& what, const std::uint8_t* data,
                                  std::size_t size) {
                    std::string said = name;
                    said.append(" ").append(what);
                    if (size != 0) {
                        said += " " + Hex(data, size);
                    }
                    Say(said);
                };
                slot.device = std::make_unique<UhidInstrument>(
                    slot.model->device(), slot.model->hidName(), option == "short", log);
                Say(name + " plugged");
            } else if (command == "unplug") {
                auto it = slots.find(name);
                if (it == slots.end() || !it->second.device) {
                    Say("error: " + name + " is not plugged");
                    continue;
                }
                it->second.device.reset();
                it->second.model->powerDown();
                Say(name + " unplugged");
            } else if (command == "quit") {
                break;
            } else if (!command.empty()) {
                Say("error: unknown command " + command);
            }
        } catch (const std::exception& e) {
            Say(std::string("error: ") + e.what());
        }
    }
    for (auto& [name, slot] : slots) {
        slot.device.reset();
    }
    return 0;
}
