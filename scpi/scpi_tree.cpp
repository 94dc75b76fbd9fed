/*
 * Turns header patterns into lists of nodes and finds the handler whose pattern fits a parsed
 * header. add stores one entry per pattern; find tries the entries in the order they were added
 * and calls match, which walks nodes and path together and tries optional nodes both present and
 * absent. A lookup that fails reports the most telling error met on the way.
 */
#include "scpi/scpi_tree.h"

#include "scpi/scpi_errors.h"

namespace vantrel::scpi {

void CommandTree::add(std::string_view pattern, CallHandler set, CallHandler query) {
    Entry e;
    std::size_t i = 0;
    while (i < pattern.size()) {
        Node node;
        // The mark goes to one node only, so each pair of brackets must hold a single node.
        if (pattern[i] == '[') {
            node.optional = true;
            ++i;
        }
        if (i < pattern.size() && pattern[i] == ':') {
            ++i;
        }
        while (i < pattern.size() && pattern[i] != ':' && pattern[i] != '[' && pattern[i] != ']' &&
               pattern[i] != '#') {
            node.form += pattern[i++];
        }
        if (i < pattern.size() && pattern[i] == '#') {
            node.takesSuffix = true;
            ++i;
        }
        // "[SENSe:]" closes after its colon, "[:CW]" after its name.
        if (i + 1 < pattern.size() && pattern[i] == ':' && pattern[i + 1] == ']') {
            ++i;
        }
        if (i < pattern.size() && pattern[i] == ']') {
            ++i;
        }
        e.nodes.push_back(std::move(node));
    }
    e.set = std::move(set);
    e.query = std::move(query);
    m_entries.push_back(std::move(e));
}

int CommandTree::match(const std::vector<Node>& nodes, std::size_t n,
                       const std::vector<Mnemonic>& path, std::size_t p,
                       std::vector<long>& suffixes) {
    if (n == nodes.size()) {
        return p == path.size() ? 0 : error::UndefinedHeader;
    }
    const Node& node = nodes[n];
    int result = error::UndefinedHeader;
    if (p < path.size() && MnemonicMatches(path[p].name, node.form)) {
        if (path[p].suffix && !node.takesSuffix) {
            result = error::HeaderSuffixOutOfRange;
        } else {
            // Remembers the length so that a branch that fails can take its suffixes back;
            // otherwise they would stay in front of those of the branch that matches.
            const std::size_t before = suffixes.size();
            if (node.takesSuffix) {
                suffixes.push_back(path[p].suffix.value_or(1));
            }
            result = match(nodes, n + 1, path, p + 1, suffixes);
            if (result == 0) {
                return 0;
            }
            suffixes.resize(before);
        }
    }
    if (node.optional) {
        const std::size_t before = suffixes.size();
        if (node.takesSuffix) {
            // A skipped node still delivers its default, so handlers find each suffix at a fixed
            // index whether or not the client wrote the node.
            suffixes.push_back(1);
        }
        const int skipped = match(nodes, n + 1, path, p, suffixes);
        if (skipped == 0) {
            return 0;
        }
        suffixes.resize(before);
        // A suffix error from the first branch says more than "undefined header", so it is kept.
        if (result == error::UndefinedHeader) {
            result = skipped;
        }
    }
    return result;
}

CommandTree::Found CommandTree::find(const std::vector<Mnemonic>& path, bool query) const {
    Found found;
    found.error = error::UndefinedHeader;
    for (const Entry& e : m_entries) {
        std::vector<long> suffixes;
        const int result = match(e.nodes, 0, path, 0, suffixes);
        if (result == 0) {
            const CallHandler& handler = query ? e.query : e.set;
            if (!handler) {
                found.error = error::CommandError;
                found.detail = query ? "no query form" : "query only";
                continue;  // another pattern may still take this form
            }
            // Points into m_entries: a later add may move the entries and leave the pointer
            // dangling.
            found.handler = &handler;
            found.suffixes = std::move(suffixes);
            found.error = 0;
            found.detail.clear();
            return found;
        }
        // Replaces only "undefined header", so a wrong form found in another entry outranks a
        // suffix error.
        if (result == error::HeaderSuffixOutOfRange && found.error == error::UndefinedHeader) {
            found.error = result;
        }
    }
    return found;
}

}  // namespace vantrel::scpi
