// The command tree: header patterns and their handlers, and the lookup of a command's header.
//
// A pattern is written as the documentation writes it: "SOURce#:FREQuency[:CW]". Each node gives
// its long form with the short form in upper case; a node in brackets may be left out; a '#'
// after a node takes a numeric suffix (1 when none is given). A node without '#' takes none.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scpi/scpi_call.h"
#include "scpi/scpi_message.h"

namespace vantrel::scpi {

using CallHandler = std::function<void(Call&)>;

class CommandTree {
  public:
    // Adds a header with its set form and query form; either may be empty (the header then
    // has only the other form).
    void add(std::string_view pattern, CallHandler set, CallHandler query);

    struct Found {
        const CallHandler* handler = nullptr;  // null with `error` set
        std::vector<long> suffixes;
        int error = 0;  // -113 no such header, -114 a suffix where none is taken, -100 wrong form
        std::string detail;
    };
    Found find(const std::vector<Mnemonic>& path, bool query) const;

  private:
    struct Node {
        std::string form;  // "SOURce"
        bool optional = false;
        bool takesSuffix = false;
    };
    struct Entry {
        std::vector<Node> nodes;
        CallHandler set;
        CallHandler query;
    };
    // 0: matches; else the error of the nearest miss.
    static int match(const std::vector<Node>& nodes, std::size_t n,
                     const std::vector<Mnemonic>& path, std::size_t p, std::vector<long>& suffixes);

    std::vector<Entry> m_entries;
};

}  // namespace vantrel::scpi
