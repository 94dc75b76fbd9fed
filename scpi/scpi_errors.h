// The errors a command line can raise, with their standard numbers and texts, and the bounded
// error queue each connection keeps.
//
// The queue holds at most kErrorQueueSize entries, oldest first. An error that finds the queue
// full replaces its last entry with -350 "Queue overflow", so the oldest errors survive and the
// overflow itself is told. Reading an empty queue gives 0,"No error".
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace vantrel::scpi {

namespace error {
inline constexpr int CommandError = -100;
inline constexpr int SyntaxError = -102;
inline constexpr int DataTypeError = -104;
inline constexpr int ParameterNotAllowed = -108;
inline constexpr int MissingParameter = -109;
inline constexpr int UndefinedHeader = -113;
inline constexpr int HeaderSuffixOutOfRange = -114;
inline constexpr int InvalidSuffix = -131;
inline constexpr int ExecutionError = -200;
inline constexpr int SettingsConflict = -221;
inline constexpr int ParameterError = -220;
inline constexpr int DataOutOfRange = -222;
inline constexpr int IllegalParameterValue = -224;
inline constexpr int DataStale = -230;
inline constexpr int HardwareError = -240;
inline constexpr int HardwareMissing = -241;
inline constexpr int MassStorageError = -250;
inline constexpr int QueueOverflow = -350;
inline constexpr int InputBufferOverrun = -363;
}  // namespace error

// The standard text of an error number ("Syntax error"); "Error" for a number not listed.
std::string_view ErrorText(int code);

// The bit an error sets in the standard event status register: command errors (-100..-199)
// bit 5, execution errors (-200..-299) bit 4, device-specific errors (-300..-399) bit 3, query
// errors (-400..-499) bit 2.
unsigned EventBitOf(int code);

inline constexpr std::size_t kErrorQueueSize = 16;
// The longest detail kept after an error's text: a client's own bytes quoted back are cut there.
inline constexpr std::size_t kErrorDetailLimit = 80;

class ErrorQueue {
  public:
    // Queues `code` with its text and, when given, "; detail" (printable ASCII only, cut to
    // kErrorDetailLimit).
    void push(int code, std::string_view detail = {});
    // The oldest entry as SYSTem:ERRor? answers it: -113,"Undefined header; FOO"; taken off.
    std::string pop();
    std::size_t count() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

  private:
    struct Entry {
        int code;
        std::string detail;
    };
    std::deque<Entry> m_entries;
};

}  // namespace vantrel::scpi
