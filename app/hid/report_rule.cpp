/*
 * Judges hidapi's feature-report results by exact count, so 8 or 10 fails just as -1 does.
 */
#include "app/hid/report_rule.h"

namespace vantrel::hid {

bool FeatureReportSent(int returned) {
    return returned == kFeatureReportLength;
}

bool FeatureReportReceived(int returned, std::uint8_t reportIdByte) {
    return returned == kFeatureReportLength && reportIdByte == kFeatureReportId;
}

}  // namespace vantrel::hid
