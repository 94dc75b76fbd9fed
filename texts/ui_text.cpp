/*
 * Keeps one translator for the whole process and fills templates after translation. ShownText()
 * looks the source up and wraps the result in a UiText; arg() only collects values, and str()
 * places them.
 */
#include "texts/ui_text.h"

#include <array>
#include <atomic>

namespace vantrel {

namespace {

std::atomic<TextTranslator> g_translator{nullptr};

}  // namespace

void SetTextTranslator(TextTranslator translator) {
    g_translator.store(translator, std::memory_order_release);
}

std::string TranslatedText(std::string_view context, std::string_view source) {
    // Loaded once, so the null test and the call use the same pointer even if another is stored in
    // between.
    const TextTranslator translator = g_translator.load(std::memory_order_acquire);
    return translator != nullptr ? translator(context, source) : std::string(source);
}

UiText ShownText(std::string_view context, std::string_view source) {
    return UiText(TranslatedText(context, source));
}

UiText&& UiText::arg(std::string_view value) && {
    m_args.emplace_back(value);
    return std::move(*this);
}

std::string UiText::str() const {
    // Which argument each marker number takes: the markers present, lowest first.
    std::array<int, 10> argOf{};
    // A slot holds -1 for a number the template lacks, 0 for one it has; the next loop turns the
    // zeros into argument indexes. "%3 before %7" with one value gives slot 3 index 0 and slot 7
    // -1, so %7 stays in the text.
    argOf.fill(-1);
    for (std::size_t i = 0; i + 1 < m_template.size(); ++i) {
        const char d = m_template[i + 1];
        if (m_template[i] == '%' && d >= '1' && d <= '9') {
            argOf[static_cast<std::size_t>(d - '0')] = 0;
        }
    }
    int next = 0;
    for (int& a : argOf) {
        if (a == 0) {
            a = next < static_cast<int>(m_args.size()) ? next : -1;
            ++next;
        }
    }
    std::string out;
    out.reserve(m_template.size() + 16 * m_args.size());
    for (std::size_t i = 0; i < m_template.size(); ++i) {
        const char d = i + 1 < m_template.size() ? m_template[i + 1] : '\0';
        if (m_template[i] == '%' && d >= '1' && d <= '9' &&
            argOf[static_cast<std::size_t>(d - '0')] >= 0) {
            out += m_args[static_cast<std::size_t>(argOf[static_cast<std::size_t>(d - '0')])];
            // Skips the marker's digit, which the value has replaced.
            ++i;
        } else {
            out += m_template[i];
        }
    }
    return out;
}

}  // namespace vantrel
