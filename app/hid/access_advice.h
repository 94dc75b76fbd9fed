// The notice that an instrument is plugged in but this user may not open its hidraw node: which
// node, the system's reason, and what to do, from where the udev rule is on this machine:
// - a rule where udev reads it (the package's /usr/lib/udev/rules.d, /etc/udev/rules.d, ...):
//   the rule is in place, so the likely reasons (not at the seat, e.g. over SSH, where the
//   uaccess right does not follow; the instrument plugged in before the rule: plug it again);
// - a rule that `cmake --install` put under a prefix udev does not read (/usr/local): the
//   commands that copy that rule where udev reads it;
// - the program run from a build tree: the commands that copy the checkout's rule;
// - no rule anywhere: reinstall the package.
// The window shows it in a notice, vantrel-cli prints it. Qt Core only.
#pragma once

#include <string>
#include <vector>

namespace vantrel::hid {

struct RulePlaces {
    std::string inPlace;    // a rule udev reads, or empty
    std::string installed;  // a rule installed where udev does not read it, or empty
    std::string checkout;   // the source tree's rule, when run from its build tree, or empty
};

// The first existing path of each list; a path that cannot be looked at counts as absent.
RulePlaces FindRule(const std::vector<std::string>& udevReads,
                    const std::vector<std::string>& installedElsewhere,
                    const std::string& checkoutRule);
// This machine's places: udev's rule folders, the install prefix of this build, and the
// checkout's rule when this program runs from its build tree.
RulePlaces FindRule();

std::string AccessRefusedText(const std::string& devnode, int error, const RulePlaces& rule);

}  // namespace vantrel::hid
