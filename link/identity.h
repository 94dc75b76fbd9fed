// What makes a HID device one of the instruments: the shared vendor and product IDs, one of two
// accepted manufacturer strings, and the product string that tells the kind. Every string test
// is an exact, case-sensitive comparison of the whole text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/command_frame.h"

namespace vantrel {

class HidDevice;

inline constexpr std::uint16_t kInstrumentVendorId = 0x20A0;
inline constexpr std::uint16_t kInstrumentProductId = 0x4173;

// The two accepted manufacturer strings, compared in this order. The one place that sets them.
struct AcceptedManufacturers {
    std::string first = "Vantrel Instruments";
    std::string second = "Vantrel";
};

// The product strings of each kind, the current name first.
struct ProductNames {
    const char* current;
    const char* legacy;
};
ProductNames ProductNamesOf(InstrumentKind kind);

// IDs and manufacturer string.
bool PassesIdentityTest(HidDevice& device, const AcceptedManufacturers& accepted);
// The kind whose product string this is, if any.
std::optional<InstrumentKind> KindOfProduct(const std::string& productString);

}  // namespace vantrel
