/*
 * Decides from IDs and strings whether a HID device is one of the instruments and of which kind,
 * with ProductNamesOf as the table of names that KindOfProduct searches.
 */
#include "link/identity.h"

#include "link/hid_device.h"

namespace vantrel {

ProductNames ProductNamesOf(InstrumentKind kind) {
    switch (kind) {
        case InstrumentKind::Logger:
            return {"QXLogger", "KR410"};
        case InstrumentKind::Generator:
            return {"QXGenerator", "KR411"};
        case InstrumentKind::FreqMeter:
            break;
    }
    // FreqMeter leaves the switch by break, so this return also covers a value outside the
    // enumerators.
    return {"QXFrequencyMeter", "KR412"};
}

bool PassesIdentityTest(HidDevice& device, const AcceptedManufacturers& accepted) {
    // Both IDs must match before the manufacturer string is requested, so other devices are not
    // asked for it.
    if (device.vendorId() != kInstrumentVendorId || device.productId() != kInstrumentProductId) {
        return false;
    }
    const std::string manufacturer = device.manufacturerString();
    return manufacturer == accepted.first || manufacturer == accepted.second;
}

std::optional<InstrumentKind> KindOfProduct(const std::string& productString) {
    for (InstrumentKind kind :
         {InstrumentKind::Logger, InstrumentKind::Generator, InstrumentKind::FreqMeter}) {
        const ProductNames names = ProductNamesOf(kind);
        if (productString == names.current || productString == names.legacy) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace vantrel
