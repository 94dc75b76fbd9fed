// What the program tells of each instrument's presence to the faces beside the window (the
// broker's status topics): online once attached and answering, absent once removed, not
// answering while its transfers run out of their wait. Called on the user-interface thread; an
// observer must return at once.
#pragma once

#include <string>

#include "link/command_frame.h"

namespace vantrel {

enum class InstrumentPresence { Online, Absent, NotAnswering };

class InstrumentObserver {
  public:
    virtual ~InstrumentObserver() = default;
    // `serial` is the instrument's serial number (empty when it has none), also for a removal.
    virtual void instrumentPresence(InstrumentKind kind, const std::string& serial,
                                    InstrumentPresence presence) = 0;
};

}  // namespace vantrel
