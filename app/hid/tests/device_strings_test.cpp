/*
 * Checks the helpers that turn udev and hidapi text into ids, names, UTF-8 and events. Three of
 * them are table-driven: a row holds an input with its expected result, a PrintTo overload makes
 * the row readable in gtest's output, and one TEST_P body runs for each row. NodeEventOf is
 * checked by a plain test at the end.
 */
#include "app/hid/device_strings.h"

#include <gtest/gtest.h>

#include <ostream>

#include "app/hid/hidapi_controller.h"

namespace vantrel::hid {
namespace {

// `ids` is compared only when `valid` is true, so the refused rows leave it empty.
struct HidIdCase {
    const char* text;
    bool valid;
    HidIds ids;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of HidIdCase;
// otherwise rows are printed as raw bytes.
void PrintTo(const HidIdCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParseHidIdTest : public testing::TestWithParam<HidIdCase> {};

TEST_P(ParseHidIdTest, ReadsBusVendorProduct) {
    const HidIdCase c = GetParam();
    const std::optional<HidIds> ids = ParseHidId(c.text);
    // ASSERT leaves the test on a mismatch, so the dereferences below never meet an empty
    // optional.
    ASSERT_EQ(ids.has_value(), c.valid) << c.text;
    if (c.valid) {
        EXPECT_EQ(ids->bus, c.ids.bus) << c.text;
        EXPECT_EQ(ids->vendorId, c.ids.vendorId) << c.text;
        EXPECT_EQ(ids->productId, c.ids.productId) << c.text;
    }
}

// Vendor and product must fit in 16 bits: 0000FFFF passes, 00010000 is refused. The other refused
// rows lack a field, leave one empty, add a fourth, or hold a space or an 0x prefix.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseHidIdTest,
    testing::Values(HidIdCase{"0003:000020A0:00004173", true, {3, 0x20A0, 0x4173}},
                    HidIdCase{"0005:0000046d:0000b01a", true, {5, 0x046D, 0xB01A}},
                    HidIdCase{"0003:0000FFFF:00000000", true, {3, 0xFFFF, 0}},
                    HidIdCase{"0003:00010000:00004173", false, {}},
                    HidIdCase{"0003:000020A0", false, {}}, HidIdCase{"0003:000020A0:", false, {}},
                    HidIdCase{"0003:000020A0:00004173:1", false, {}},
                    HidIdCase{"0003:0000 0A0:00004173", false, {}},
                    HidIdCase{"0003:0x20A0:00004173", false, {}}, HidIdCase{"", false, {}}));

struct NameCase {
    const char* hidName;
    const char* manufacturer;
    const char* product;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.hidName << '"';
}

class StringsFromHidNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(StringsFromHidNameTest, SplitsAtTheLastSpaceAsTheUsbDriverJoins) {
    const NameCase c = GetParam();
    const DeviceStrings s = StringsFromHidName(c.hidName);
    EXPECT_EQ(s.manufacturer, c.manufacturer) << c.hidName;
    EXPECT_EQ(s.product, c.product) << c.hidName;
}

// "Vantrel Instruments QXLogger" splits at its second space, so a maker of two words stays whole.
// A trailing space leaves the product empty.
INSTANTIATE_TEST_SUITE_P(
    Table, StringsFromHidNameTest,
    testing::Values(NameCase{"Vantrel Instruments QXLogger", "Vantrel Instruments", "QXLogger"},
                    NameCase{"Vantrel KR412", "Vantrel", "KR412"},
                    NameCase{"QXGenerator", "", "QXGenerator"},  // a name without maker
                    NameCase{"", "", ""}, NameCase{"Vantrel ", "Vantrel", ""},
                    NameCase{"Завод Прибор", "Завод", "Прибор"}));

struct WideCase {
    std::wstring wide;
    std::string utf8;
};

// Prints hex code points, so the Cyrillic row shows as U+412_430_43d and an invalid value stays
// readable.
void PrintTo(const WideCase& c, std::ostream* os) {
    *os << (c.wide.empty() ? "empty" : "U+") << std::hex;
    for (std::size_t i = 0; i < c.wide.size(); ++i) {
        *os << (i != 0 ? "_" : "") << static_cast<std::uint32_t>(c.wide[i]);
    }
}

class WideToUtf8Test : public testing::TestWithParam<WideCase> {};

TEST_P(WideToUtf8Test, EncodesEachCodePoint) {
    EXPECT_EQ(WideToUtf8(GetParam().wide), GetParam().utf8);
}

// 0xD800 is a surrogate and 0x110000 lies past the last code point, so both become U+FFFD, ef bf
// bd. 0x7f is the last one-byte code, 0x80 the first to take two.
INSTANTIATE_TEST_SUITE_P(
    Table, WideToUtf8Test,
    testing::Values(WideCase{L"", ""}, WideCase{L"QXLogger", "QXLogger"},
                    WideCase{L"\u00e9", "\xc3\xa9"},                              // 2 bytes
                    WideCase{L"\u0412\u0430\u043d", "\xd0\x92\xd0\xb0\xd0\xbd"},  // Cyrillic
                    WideCase{L"\u20ac", "\xe2\x82\xac"},                          // 3 bytes
                    WideCase{L"\U0001F50C", "\xf0\x9f\x94\x8c"},                  // 4 bytes
                    WideCase{std::wstring(1, static_cast<wchar_t>(0xD800)), "\xef\xbf\xbd"},
                    WideCase{std::wstring(1, static_cast<wchar_t>(0x110000)), "\xef\xbf\xbd"},
                    WideCase{L"a\u007f\u0080", "a\x7f\xc2\x80"}));

TEST(NodeEventOf, OnlyAddAndRemoveAreNews) {
    EXPECT_EQ(NodeEventOf("add"), NodeEvent::Added);
    EXPECT_EQ(NodeEventOf("remove"), NodeEvent::Removed);
    for (const char* other : {"change", "bind", "unbind", "move", "", "added"}) {
        EXPECT_EQ(NodeEventOf(other), NodeEvent::Other) << other;
    }
    // A null action must give Other, not be read as a string.
    EXPECT_EQ(NodeEventOf(nullptr), NodeEvent::Other);
}

}  // namespace
}  // namespace vantrel::hid
