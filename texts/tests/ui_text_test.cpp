/*
 * Checks how a source text becomes the shown one: looked up through the installed translator, then
 * filled with arguments. UiTextTest covers the lookup with Shouting() as the translator, while the
 * UiTextArg cases build UiText directly and test only the filling.
 */
#include "texts/ui_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

// Swaps the markers of one template, so a test can tell filling by number from filling by
// position; the "!" shows that other texts came through the translator.
std::string Shouting(std::string_view context, std::string_view source) {
    if (context == "Test" && source == "Строк: %1 из %2") {
        return "%2 lines, %1 written";
    }
    return "!" + std::string(source);
}

class UiTextTest : public ::testing::Test {
  protected:
    // The translator is shared by the whole process, so one left installed would change the texts
    // of later tests.
    void TearDown() override { SetTextTranslator(nullptr); }
};

TEST_F(UiTextTest, WithoutTranslatorTheSourceIsShownByteForByte) {
    EXPECT_EQ(ShownText("Test", "Идёт запись, строк записано: %1").arg("12").str(),
              "Идёт запись, строк записано: 12");
    EXPECT_EQ(TranslatedText("Test", "Старт"), "Старт");
}

TEST_F(UiTextTest, ArgumentsFillTheTranslatedTemplateInItsOwnOrder) {
    SetTextTranslator(&Shouting);
    EXPECT_EQ(ShownText("Test", "Строк: %1 из %2").arg("3").arg("10").str(), "10 lines, 3 written");
    EXPECT_EQ(TranslatedText("Other", "Стоп"), "!Стоп");
}

struct ArgCase {
    const char* text;
    const char* value;
    const char* expected;
};

class UiTextArg : public ::testing::TestWithParam<ArgCase> {};

TEST_P(UiTextArg, FillsTheLowestMarkerEverywhere) {
    const ArgCase& c = GetParam();
    EXPECT_EQ(UiText(c.text).arg(c.value).str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, UiTextArg,
    ::testing::Values(ArgCase{"a %1 b", "X", "a X b"}, ArgCase{"%2 %1", "X", "%2 X"},
                      ArgCase{"%1%1", "X", "XX"}, ArgCase{"no marker", "X", "no marker"},
                      ArgCase{"100 % sure %1", "X", "100 % sure X"}, ArgCase{"end %", "X", "end %"},
                      ArgCase{"%3 before %7", "X", "X before %7"}));

// With a second pass over the filled text, the first value would turn into "b" and give "b, b".
TEST_F(UiTextTest, AValueWithAMarkerIsNotFilledAgain) {
    EXPECT_EQ(UiText("%1, %2").arg("%2").arg("b").str(), "%2, b");
}

}  // namespace
}  // namespace vantrel
