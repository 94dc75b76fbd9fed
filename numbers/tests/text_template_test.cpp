/*
 * Runs FillTemplate over a table of templates, arguments and results, covering reordered, repeated
 * and missing arguments and stray '%' signs.
 */
#include "numbers/text_template.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(FillTemplate, ArgumentsGoWhereTheTemplatePutsThem) {
    struct Case {
        const char* text;
        std::initializer_list<std::string_view> args;
        const char* filled;
    };
    // An initializer_list does not own its elements: the arrays behind these live just as long as
    // `cases`, so no copy of a Case may outlive it.
    const Case cases[] = {
        {"K1 = %1, K2 = %2", {"1,0000", "0,9800"}, "K1 = 1,0000, K2 = 0,9800"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"%1%1", {"x"}, "xx"},
        {"100% of %1", {"it"}, "100% of it"},
        {"%3 has no argument", {"a"}, "%3 has no argument"},
        {"ends with %", {}, "ends with %"},
        {"%0 stays", {"a"}, "%0 stays"},
        {"%1 is %2", {"%2", "b"}, "%2 is b"},  // an argument's text is not filled again
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FillTemplate(c.text, c.args), c.filled) << c.text;
    }
}

}  // namespace
}  // namespace vantrel
