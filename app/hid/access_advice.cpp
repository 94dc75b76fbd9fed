#include "app/hid/access_advice.h"

#include <cstring>

namespace vantrel::hid {

std::string AccessRefusedText(const std::string& devnode, int error) {
    return "Прибор подключён, но открыть его нельзя: " + devnode + " (" + std::strerror(error) +
           ").\n\n"
           "Чтобы дать доступ к приборам, установите правило udev:\n\n"
           "sudo cp packaging/70-vantrel.rules /etc/udev/rules.d/\n"
           "sudo udevadm control --reload\n"
           "sudo udevadm trigger --subsystem-match=hidraw\n\n"
           "и подключите прибор заново.";
}

}  // namespace vantrel::hid
