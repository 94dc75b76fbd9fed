/*
 * Builds the filled text in one left-to-right pass over the template, so inserted arguments are
 * not scanned for placeholders.
 */
#include "numbers/text_template.h"

#include <vector>

namespace vantrel {

std::string FillTemplate(std::string_view text, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> values(args);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            // Zero-based, from a single digit: "%12" is the first argument followed by "2".
            const auto n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace vantrel
