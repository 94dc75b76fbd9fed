// The HidDevice contract (link/contract/hid_device_contract.h) on the real thing: HidapiDevice
// on a hidraw node the kernel made for an emulated logger, and a BoundedHidDevice over it. Each
// case plugs a logger of its own into the emulator and unplugs it at its end.
//
// Call it on the guest's main thread before the bench's service starts, so that the service
// never sees these nodes; prints GoogleTest's lines and one check with its result.
#pragma once

#include "vmtest/guest_bench.h"

namespace vantrel::vmtest {

void RunHidDeviceContract(GuestBench& bench);

}  // namespace vantrel::vmtest
