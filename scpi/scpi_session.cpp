/*
 * Runs a client's lines one command at a time, with at most one line in progress, kept in
 * m_pending. run parses a line and starts proceed, which calls execute for each command; execute
 * looks up the handler in the session's own tree or the device's, calls it, and finishCall
 * collects errors and reply. When a handler asks to wait, the line stays parked until resume calls
 * the same handler again and goes on. After the last command the replies become one line in
 * m_output, which takeOutput hands over and empties.
 */
#include "scpi/scpi_session.h"

#include <cmath>
#include <utility>

namespace vantrel::scpi {

namespace {

constexpr std::uint8_t kOperationComplete = 0x01;
constexpr std::uint8_t kErrorQueueBit = 0x04;
constexpr std::uint8_t kEventSummaryBit = 0x20;
constexpr std::uint8_t kServiceRequestBit = 0x40;

}  // namespace

Session::Session(ScpiDevice& device) : m_device(device) {
    addBuiltIns();
}

// Gives nothing when the parameter count or the number is refused; *ESE and *SRE then leave their
// register as it was.
std::optional<std::uint8_t> Session::registerValue(Call& call) {
    if (!call.parameterCount(1, 1)) {
        return std::nullopt;
    }
    const std::optional<double> v = call.number(0, NumberRule{{}, 0, 255, 0});
    if (!v) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(std::lround(*v));
}

void Session::addBuiltIns() {
    // The handlers added here capture this, so they are tied to this one object. The deleted copy
    // operations keep them from ending up in another session.
    CommandTree& t = m_builtIns;
    // Handlers capture this by value because the local is gone by the time they run.
    auto noParameters = [](Call& call) { return call.parameterCount(0, 0); };
    t.add("*IDN", {}, [this, noParameters](Call& call) {
        if (noParameters(call)) {
            call.reply(m_device.identity());
        }
    });
    t.add("*RST",
          [this, noParameters](Call& call) {
              if (noParameters(call)) {
                  m_device.reset();
              }
          },
          {});
    t.add("*CLS",
          [this, noParameters](Call& call) {
              if (noParameters(call)) {
                  // The queue and the event bits go, but the masks m_ese and m_sre stay as the
                  // client set them.
                  m_errors.clear();
                  m_esr = 0;
              }
          },
          {});
    t.add(
        "*ESE",
        [this](Call& call) {
            if (const auto v = registerValue(call)) {
                m_ese = *v;
            }
        },
        [this, noParameters](Call& call) {
            if (noParameters(call)) {
                call.reply(std::to_string(m_ese));
            }
        });
    t.add("*ESR", {}, [this, noParameters](Call& call) {
        if (noParameters(call)) {
            // The reply is made before the register is cleared; the other way round it would
            // always be 0.
            call.reply(std::to_string(m_esr));
            m_esr = 0;
        }
    });
    // Every command has finished when the next one runs: *OPC? answers at once, *WAI waits
    // for nothing.
    t.add(
        "*OPC",
        [this, noParameters](Call& call) {
            if (noParameters(call)) {
                m_esr |= kOperationComplete;
            }
        },
        [noParameters](Call& call) {
            if (noParameters(call)) {
                call.reply("1");
            }
        });
    t.add(
        "*SRE",
        [this](Call& call) {
            if (const auto v = registerValue(call)) {
                // Bit 6 is the summary that statusByte works out from the others, so it cannot
                // enable itself: *SRE 255 stores 191.
                m_sre = static_cast<std::uint8_t>(*v & ~kServiceRequestBit);
            }
        },
        [this, noParameters](Call& call) {
            if (noParameters(call)) {
                call.reply(std::to_string(m_sre));
            }
        });
    t.add("*STB", {}, [this, noParameters](Call& call) {
        if (noParameters(call)) {
            call.reply(std::to_string(statusByte()));
        }
    });
    t.add("*WAI", noParameters, {});
    // The program has no self-test of its own: 0, passed.
    t.add("*TST", {}, [noParameters](Call& call) {
        if (noParameters(call)) {
            call.reply("0");
        }
    });
    auto nextError = [this, noParameters](Call& call) {
        if (noParameters(call)) {
            call.reply(m_errors.pop());
        }
    };
    t.add("SYSTem:ERRor[:NEXT]", {}, nextError);
    t.add("SYSTem:ERRor:COUNt", {}, [this, noParameters](Call& call) {
        if (noParameters(call)) {
            call.reply(std::to_string(m_errors.count()));
        }
    });
    t.add("SYSTem:VERSion", {}, [noParameters](Call& call) {
        if (noParameters(call)) {
            call.reply(std::string(kScpiVersion));
        }
    });
}

std::uint8_t Session::statusByte() const {
    std::uint8_t stb = 0;
    if (m_errors.count() > 0) {
        stb |= kErrorQueueBit;
    }
    if ((m_esr & m_ese) != 0) {
        stb |= kEventSummaryBit;
    }
    // Comes last because it sums up the bits set above. With ESR 1, ESE 1, SRE 32 and an empty
    // queue, stb is 32 here and 96 on return; with SRE 0 it stays 32.
    if ((stb & m_sre) != 0) {
        stb |= kServiceRequestBit;
    }
    return stb;
}

void Session::queueError(int code, std::string_view detail) {
    m_errors.push(code, detail);
    m_esr |= static_cast<std::uint8_t>(EventBitOf(code));
}

void Session::run(std::string_view line) {
    // A line that comes while another is in progress is dropped, since replacing m_pending would
    // lose the waiting command and the replies gathered so far.
    if (m_pending) {
        return;
    }
    Pending p;
    p.commands = ParseLine(line);
    m_pending = std::move(p);
    proceed();
}

std::optional<Session::Clock::time_point> Session::deadline() const {
    if (!m_pending || !m_pending->waiting) {
        return std::nullopt;
    }
    return m_pending->deadline;
}

void Session::resume() {
    if (!m_pending || !m_pending->waiting) {
        return;
    }
    Pending& p = *m_pending;
    Call::Stage stage;
    // The reading is checked before the clock, so one that came before a late call to resume still
    // counts as fresh.
    if (m_device.readings(p.kind) != p.readingsBefore) {
        stage = Call::Stage::Fresh;
    } else if (Clock::now() >= p.deadline) {
        stage = Call::Stage::TimedOut;
    } else {
        return;
    }
    p.waiting = false;
    const Command& c = p.commands[p.next];
    // The handler runs a second time for the same command, and the stage tells it how the wait
    // ended. p.next still names that command because proceed did not step past it.
    Call call(c, p.suffixes, stage);
    (*p.handler)(call);
    const std::vector<long> suffixes = p.suffixes;
    if (!finishCall(p, call, p.handler, suffixes)) {
        return;
    }
    ++p.next;
    proceed();
}

void Session::proceed() {
    Pending& p = *m_pending;
    while (p.next < p.commands.size()) {
        if (!execute(p, p.commands[p.next])) {
            return;
        }
        ++p.next;
    }
    // A line without replies, such as one of settings only, gives no output, not even an empty
    // line.
    if (!p.replies.empty()) {
        std::string line;
        for (std::size_t i = 0; i < p.replies.size(); ++i) {
            if (i > 0) {
                line += ';';
            }
            line += p.replies[i];
        }
        m_output += line + '\n';
    }
    // From here waiting() is false and run takes the next line. p refers into m_pending and must
    // not be used after this.
    m_pending.reset();
}

bool Session::execute(Pending& p, const Command& c) {
    if (c.error != 0) {
        queueError(c.error, c.errorDetail);
        return true;
    }
    // A header that does not start with ':' continues the path of the command before it on
    // the line ("SOUR:FREQ 1E3;FUNC SQU" is SOUR:FUNC); where that names nothing, it is taken
    // from the root.
    std::vector<std::vector<Mnemonic>> tries;
    if (!c.common && !c.absolute && !p.prefix.empty()) {
        std::vector<Mnemonic> joined = p.prefix;
        joined.insert(joined.end(), c.path.begin(), c.path.end());
        tries.push_back(std::move(joined));
    }
    tries.push_back(c.path);
    CommandTree::Found found;
    for (const auto& path : tries) {
        found = m_builtIns.find(path, c.query);
        if (found.handler == nullptr) {
            CommandTree::Found device = m_device.tree().find(path, c.query);
            // The device's result also replaces a plain "undefined header", but not a more telling
            // error from the built-ins, such as a wrong form.
            if (device.handler != nullptr || found.error == error::UndefinedHeader) {
                found = std::move(device);
            }
        }
        if (found.handler != nullptr) {
            if (!c.common) {
                // Keeps the path that matched, so a joined one carries on in full. Common commands
                // leave the prefix alone: in "SOUR:FREQ 1E3;*OPC;FUNC SQU" the last header is
                // still tried as SOUR:FUNC.
                p.prefix.assign(path.begin(), path.end() - 1);
            }
            break;
        }
    }
    if (found.handler == nullptr) {
        std::string header;
        for (const Mnemonic& m : c.path) {
            header += (header.empty() ? "" : ":") + m.name;
        }
        queueError(found.error, found.detail.empty() ? header : found.detail + "; " + header);
        // A query that finds nothing still gets no reply: the standard's rule, which clients
        // see as a read time-out, and SYSTem:ERRor? tells why.
        return true;
    }
    Call call(c, found.suffixes, Call::Stage::First);
    (*found.handler)(call);
    return finishCall(p, call, found.handler, found.suffixes);
}

bool Session::finishCall(Pending& p, Call& call, const CallHandler* handler,
                         const std::vector<long>& suffixes) {
    for (const auto& [code, detail] : call.errors()) {
        queueError(code, detail);
    }
    // Only a first call can park the line. A handler that asks again after resume is finished with
    // what it has, so one command waits at most once.
    if (call.waiting() && call.stage() == Call::Stage::First) {
        p.waiting = true;
        // Points into a tree's entries, so no header may be added to that tree while the line
        // waits.
        p.handler = handler;
        p.suffixes = suffixes;
        p.kind = *call.waiting();
        p.readingsBefore = m_device.readings(p.kind);
        p.deadline = Clock::now() + m_device.readingWait(p.kind);
        return false;
    }
    if (call.query()) {
        // A query whose handler set no reply still takes its place in the answer line, so later
        // replies do not shift.
        p.replies.push_back(call.replyText().value_or(std::string(kNoValue)));
    }
    return true;
}

std::string Session::takeOutput() {
    return std::exchange(m_output, {});
}

}  // namespace vantrel::scpi
