// What to tell a user whose instrument is plugged in but whose hidraw node this user may not
// open: which node, the system's reason, and the three commands that install the udev rule (as
// the README gives them). The window shows it in a notice, vantrel-cli prints it.
#pragma once

#include <string>

namespace vantrel::hid {

std::string AccessRefusedText(const std::string& devnode, int error);

}  // namespace vantrel::hid
