/*
 * Pins down the fakes that other tests rely on: which changes raise an event, and the values a new
 * fake window starts with.
 */
#include <gtest/gtest.h>

#include "controls/fake_controls.h"

namespace vantrel {
namespace {

TEST(FakeCheckBox, ProgrammaticChangeRaisesClickOnlyWhenStateChanges) {
    FakeCheckBox box;
    int clicks = 0;
    box.onClick([&] { ++clicks; });
    // A new box is unchecked, so this sets the state it already has and must stay silent.
    box.setChecked(false);
    EXPECT_EQ(clicks, 0);
    box.setChecked(true);
    EXPECT_EQ(clicks, 1);
    box.setChecked(true);
    EXPECT_EQ(clicks, 1);
    box.click();
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(box.checked());
}

TEST(FakeComboBox, ProgrammaticSelectionRaisesNothingButUserChoiceDoes) {
    FakeComboBox box;
    int changes = 0;
    box.onChange([&] { ++changes; });
    box.setItems({"a", "b"});
    box.setItemIndex(1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(box.text(), "b");
    // Typed text that matches no item still raises the change, and drops the selection to -1.
    box.type("zz");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(box.itemIndex(), -1);
}

TEST(FakeWindow, StartsWithTheLayoutValues) {
    FakeWindow comma(',');
    // The separator shapes the edit texts, "5,0" here and "5.0" below, while the caption keeps its
    // point with either.
    EXPECT_EQ(comma.QXLogger_LevelEdit_CH1.text(), "5,0");
    EXPECT_EQ(comma.QXLogger_LevelEdit_CH2.text(), "2,5");
    EXPECT_EQ(comma.QXLogger_VCH1.caption(), "V1 = 0.000 В");
    EXPECT_EQ(comma.QXLogger_Label.fontColor(), colors::Red);
    EXPECT_EQ(comma.FiltrN.value(), 10);
    EXPECT_EQ(comma.Freq_Period_JvSpinEdit.maximum(), 1000000);
    EXPECT_FALSE(comma.QXLogger_MainTimer.enabled());
    EXPECT_TRUE(comma.BeepTimer.enabled());
    EXPECT_EQ(comma.QXGenerator_OUT1Type.itemIndex(), 0);
    FakeWindow point('.');
    EXPECT_EQ(point.QXLogger_CalibrateEdit.text(), "5.0");
}

}  // namespace
}  // namespace vantrel
