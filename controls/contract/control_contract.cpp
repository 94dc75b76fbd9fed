/*
 * Parameterised tests of the behaviour that label, edit, check box, button, spin box, combo box,
 * timer and chart share whatever implementation lies behind their interfaces. A test takes its
 * control from the fixture's maker, drives it through the interface as the program would, and uses
 * the maker again to act as the user or to read what is really shown. Where the state seen by a
 * handler matters, a Seen object records it at each run, so both the number of events and the
 * moment they are raised are checked. Handlers refer to locals of the test, so a control must not
 * raise events once those locals are gone.
 */
#include "controls/contract/control_contract.h"

namespace vantrel::contract {
namespace {

// Counts a handler's runs and what the control showed at each.
template <class Show>
struct Seen {
    // Equals shown.size(); kept apart for tests that need only the number of runs.
    int count = 0;
    std::vector<std::string> shown;
    // Reads the control under test; it is called inside the handler, not afterwards.
    Show show;
    Handler handler() {
        // The handler keeps a pointer to this object, so take it from the named variable in the
        // test and do not copy or move that variable afterwards.
        return [this] {
            ++count;
            // Taking the state here catches a control that raises its event before it has stored
            // the new value: the entry would then hold the old one.
            shown.push_back(show());
        };
    }
};
template <class Show>
Seen<Show> seeing(Show show) {
    // The function exists to deduce the lambda's type for Seen. The initialisers follow the member
    // order count, shown, show, so a reordering of the fields must be matched here.
    return Seen<Show>{0, {}, std::move(show)};
}

// --- label ---

TEST_P(LabelContract, ShowsItsCaptionAndColours) {
    Label& label = maker->label("V1 = 0.000 В", colors::Red);
    EXPECT_EQ(label.caption(), "V1 = 0.000 В");
    EXPECT_EQ(label.fontColor(), colors::Red);
    label.setCaption("V1 = 3.766 В");
    EXPECT_EQ(label.caption(), "V1 = 3.766 В");
    label.setFontColor(colors::Green);
    EXPECT_EQ(label.fontColor(), colors::Green);
    // Cyrillic text and a line break must both come back unchanged.
    label.setHint("Запись: идёт\n/tmp/v.txt");
    EXPECT_EQ(label.hint(), "Запись: идёт\n/tmp/v.txt");
    EXPECT_EQ(label.caption(), "V1 = 3.766 В") << "the hint leaves the caption alone";
}

TEST_P(LabelContract, ABlankedTextKeepsItsColourForWhenItShowsAgain) {
    Label& label = maker->label("V1 = 0.000 В", colors::Red);
    EXPECT_FALSE(label.textBlanked());
    label.setTextBlanked(true);
    EXPECT_TRUE(label.textBlanked());
    EXPECT_EQ(label.fontColor(), colors::Red);
    // The colour is changed while the text is blanked. An implementation that blanks by
    // overwriting its stored colour would either show the text again here or lose the blue that is
    // expected at the end.
    label.setFontColor(colors::Blue);
    EXPECT_TRUE(label.textBlanked()) << "a new colour does not end the blank";
    label.setTextBlanked(false);
    EXPECT_FALSE(label.textBlanked());
    EXPECT_EQ(label.fontColor(), colors::Blue);
    EXPECT_EQ(label.caption(), "V1 = 0.000 В");
}

TEST_P(LabelContract, AStaleLabelShowsGreyAndThenTheColourSetMeanwhile) {
    Label& label = maker->label("V1 = 2,500 В", colors::Blue);
    EXPECT_FALSE(label.stale());
    // fontColor() gives the colour that was set, shownCaptionColor() the one on the screen; the
    // two differ only while the label is stale.
    EXPECT_EQ(maker->shownCaptionColor(label), colors::Blue);
    label.setStale(true);
    EXPECT_TRUE(label.stale());
    EXPECT_EQ(maker->shownCaptionColor(label), colors::Stale);
    EXPECT_EQ(label.caption(), "V1 = 2,500 В") << "greyed, not cleared";
    // Green must be stored but not shown yet, so that ending the stale state brings green and not
    // the blue from before it.
    label.setFontColor(colors::Green);
    EXPECT_EQ(label.fontColor(), colors::Green);
    EXPECT_EQ(maker->shownCaptionColor(label), colors::Stale);
    label.setStale(false);
    EXPECT_FALSE(label.stale());
    EXPECT_EQ(maker->shownCaptionColor(label), colors::Green);
}

// --- edit ---

TEST_P(EditContract, ADifferentTextRaisesTheChangeOnceTheSameTextNothing) {
    Edit& edit = maker->edit("5,0", colors::Black);
    auto seen = seeing([&] { return edit.text(); });
    edit.onChange(seen.handler());
    // Setting the text the edit was created with is no change, even though it is the first call.
    edit.setText("5,0");
    EXPECT_EQ(seen.count, 0);
    edit.setText("2,5");
    // The repeat must add no second entry to seen.shown.
    edit.setText("2,5");
    EXPECT_EQ(seen.shown, (std::vector<std::string>{"2,5"}));
}

TEST_P(EditContract, TypingRaisesTheChangeWithTheTextAsTyped) {
    Edit& edit = maker->edit("5,0", colors::Black);
    auto seen = seeing([&] { return edit.text(); });
    edit.onChange(seen.handler());
    maker->type(edit, "3,5");
    EXPECT_EQ(edit.text(), "3,5");
    // Typing may raise one change for each key or one for the whole text, so only the last state
    // is fixed. The ASSERT also keeps back() from being called on an empty vector.
    ASSERT_GE(seen.count, 1);
    EXPECT_EQ(seen.shown.back(), "3,5");
}

TEST_P(EditContract, AnInvalidTextShowsRedAndGoesBackToTheNormalColour) {
    Edit& edit = maker->edit("5,0", colors::White);
    EXPECT_FALSE(edit.textInvalid());
    // White is the colour given at creation; it is what the edit must return to once its text is
    // valid again.
    EXPECT_EQ(maker->shownTextColor(edit), colors::White);
    edit.setTextInvalid(true);
    EXPECT_TRUE(edit.textInvalid());
    EXPECT_EQ(maker->shownTextColor(edit), colors::Red);
    edit.setTextInvalid(false);
    EXPECT_FALSE(edit.textInvalid());
    EXPECT_EQ(maker->shownTextColor(edit), colors::White);
}

TEST_P(EditContract, AStaleEditShowsGreyAndThenTheColourOfItsText) {
    Edit& edit = maker->edit("1000", colors::White);
    edit.setStale(true);
    EXPECT_TRUE(edit.stale());
    EXPECT_EQ(maker->shownTextColor(edit), colors::Stale);
    // Stale and invalid are separate flags, and stale wins on the screen. The invalid flag set
    // here is still remembered: ending stale shows red, and only clearing the flag as well brings
    // back white.
    edit.setTextInvalid(true);
    EXPECT_EQ(maker->shownTextColor(edit), colors::Stale) << "grey whatever its text";
    EXPECT_EQ(edit.text(), "1000");
    edit.setStale(false);
    EXPECT_FALSE(edit.stale());
    EXPECT_EQ(maker->shownTextColor(edit), colors::Red);
    edit.setTextInvalid(false);
    EXPECT_EQ(maker->shownTextColor(edit), colors::White);
}

// --- check box ---

TEST_P(CheckBoxContract, EveryChangeOfStateRaisesTheClickOnceAndOnlyAChange) {
    CheckBox& box = maker->checkBox();
    auto seen = seeing([&] { return std::string(box.checked() ? "on" : "off"); });
    box.onClick(seen.handler());
    EXPECT_FALSE(box.checked());
    // The box starts unchecked, so this is no change and must stay silent.
    box.setChecked(false);
    EXPECT_EQ(seen.count, 0);
    box.setChecked(true);
    box.setChecked(true);
    box.setChecked(false);
    maker->click(box);
    // The first true gives "on", the second nothing, false gives "off", and the user's click gives
    // the last "on". Program and user changes go through the same event.
    EXPECT_EQ(seen.shown, (std::vector<std::string>{"on", "off", "on"}));
    EXPECT_TRUE(box.checked());
}

TEST_P(CheckBoxContract, SettingTheBoxFromItsOwnHandlerRaisesNoSecondClick) {
    CheckBox& box = maker->checkBox();
    int clicks = 0;
    box.onClick([&] {
        ++clicks;
        // The box must already count as checked when its handler runs, which makes this call no
        // change. A control that raised the click before storing its state would call the handler
        // again from here.
        box.setChecked(true);
    });
    box.setChecked(true);
    EXPECT_EQ(clicks, 1);
}

// --- button ---

TEST_P(ButtonContract, TakesAHintOfSeveralLinesAndKeepsItsCaption) {
    Button& button = maker->button("Calibr.");
    button.setHint("line one\nline two");
    EXPECT_EQ(button.hint(), "line one\nline two");
    EXPECT_EQ(button.caption(), "Calibr.");
}

TEST_P(ButtonContract, AClickRaisesTheHandlerAndTheCaptionRaisesNothing) {
    Button& button = maker->button("NA");
    int clicks = 0;
    button.onClick([&] { ++clicks; });
    // Set after the handler is attached, so a click raised by a caption change would be counted.
    button.setCaption(">");
    EXPECT_EQ(button.caption(), ">");
    EXPECT_EQ(clicks, 0);
    maker->click(button);
    maker->click(button);
    EXPECT_EQ(clicks, 2);
}

// --- spin box ---

struct SpinCase {
    int set;       // the value the program sets
    int expected;  // the value the box then holds
};

TEST_P(SpinBoxContract, KeepsItsValueWithinItsRange) {
    // The order matters as well as the values: 1001 and 100000 come while the box already holds
    // 1000, and 9, 0 and -3 while it holds 10, so clamping leaves the value as it was and no
    // change may be raised.
    const SpinCase cases[] = {{20, 20}, {1000, 1000}, {1001, 1000}, {100000, 1000}, {50, 50},
                              {10, 10}, {9, 10},      {0, 10},      {-3, 10}};
    SpinBox& spin = maker->spinBox(10, 1000, 50);
    EXPECT_EQ(spin.minimum(), 10);
    EXPECT_EQ(spin.maximum(), 1000);
    EXPECT_EQ(spin.value(), 50);
    auto seen = seeing([&] { return std::to_string(spin.value()); });
    spin.onChange(seen.handler());
    std::vector<std::string> changes;
    // The value before each step, starting at 50. The expected changes come out as 20, 1000, 50,
    // 10: four events for nine calls.
    int held = spin.value();
    for (const SpinCase& c : cases) {
        spin.setValue(c.set);
        EXPECT_EQ(spin.value(), c.expected) << "set " << c.set;
        if (c.expected != held) {
            changes.push_back(std::to_string(c.expected));
        }
        held = c.expected;
    }
    EXPECT_EQ(seen.shown, changes) << "a change is raised exactly when the value changes";
}

// --- drop-down box ---

const std::vector<std::string> kSources{"генератор", "ПК"};

TEST_P(ComboBoxContract, StartsWithItsTextAndTheItemOfThatText) {
    ComboBox& box = maker->comboBox(kSources, "ПК");
    EXPECT_EQ(box.itemCount(), 2);
    EXPECT_EQ(box.itemIndex(), 1);
    EXPECT_EQ(box.text(), "ПК");
    // A starting text that matches no item is kept as it is, with index -1.
    ComboBox& typed = maker->comboBox({"1 Hz", "2 Hz"}, "0 Hz");
    EXPECT_EQ(typed.itemIndex(), -1);
    EXPECT_EQ(typed.text(), "0 Hz");
}

TEST_P(ComboBoxContract, TheProgramsListAndSelectionRaiseNothing) {
    ComboBox& box = maker->comboBox({}, "0 Hz");
    int changes = 0, entries = 0;
    box.onChange([&] { ++changes; });
    box.onTextEntered([&] { ++entries; });
    // "0 Hz" is not in the new list either; the handlers are attached before this, so an event
    // raised while the items are filled in would be counted.
    box.setItems({"1 Hz", "2 Hz", "3 Hz"});
    EXPECT_EQ(box.itemCount(), 3);
    EXPECT_EQ(box.itemIndex(), -1) << "no item is selected after a new list";
    box.setItemIndex(2);
    EXPECT_EQ(box.itemIndex(), 2);
    EXPECT_EQ(box.text(), "3 Hz");
    // With three items the valid indexes are 0 to 2, so 7 deselects instead of being clamped to
    // the last item.
    box.setItemIndex(7);
    EXPECT_EQ(box.itemIndex(), -1);
    EXPECT_EQ(box.text(), "3 Hz") << "no item: the text stays";
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(entries, 0);
}

TEST_P(ComboBoxContract, AUsersChoiceRaisesTheChangeWithTheItemSelected) {
    ComboBox& box = maker->comboBox(kSources, "генератор");
    auto seen = seeing([&] { return std::to_string(box.itemIndex()) + " " + box.text(); });
    box.onChange(seen.handler());
    // Index and text must both be up to date when the handler runs: "1 ПК" is item 1 followed by
    // its text.
    maker->choose(box, 1);
    EXPECT_EQ(seen.shown, (std::vector<std::string>{"1 ПК"}));
}

TEST_P(ComboBoxContract, TypingRaisesTheChangeAndSelectsOnlyAnItemOfExactlyThatText) {
    ComboBox& box = maker->comboBox({"1 Hz", "2 Hz"}, "1 Hz");
    auto seen = seeing([&] { return std::to_string(box.itemIndex()) + " " + box.text(); });
    box.onChange(seen.handler());
    maker->type(box, "2 Hz");
    ASSERT_GE(seen.count, 1);
    // This reads as index 1, then the text "2 Hz". States on the way there, such as a half-typed
    // text, may be reported too, so only the last one is checked.
    EXPECT_EQ(seen.shown.back(), "1 2 Hz");
    // Differs from an item only in the case of one letter, which a matching that ignores case
    // would accept.
    maker->type(box, "2 hz");
    EXPECT_EQ(seen.shown.back(), "-1 2 hz");
    EXPECT_EQ(box.itemIndex(), -1);
    EXPECT_EQ(box.text(), "2 hz");
}

TEST_P(ComboBoxContract, EnterAfterTypingAnItemsTextIsThatChoiceAndRaisesNothingMore) {
    ComboBox& box = maker->comboBox({"1 Hz", "2 Hz"}, "1 Hz");
    int entries = 0;
    box.onTextEntered([&] { ++entries; });
    maker->type(box, "2 Hz");
    // Attached only after the typing, so that it counts just what Enter itself raises.
    int changes = 0;
    box.onChange([&] { ++changes; });
    maker->enter(box);
    EXPECT_EQ(box.itemIndex(), 1);
    EXPECT_EQ(changes, 0) << "the handler has seen this state already";
    EXPECT_EQ(entries, 0);
}

TEST_P(ComboBoxContract, EnterAfterTypingAnyOtherTextRaisesTheTextEnteredOnce) {
    ComboBox& box = maker->comboBox({"1 Hz", "2 Hz"}, "1 Hz");
    int entries = 0;
    box.onTextEntered([&] { ++entries; });
    // Enter with no typing before it is silent both here, where the text is an item, and in the
    // second box, where it is not: what counts is that the user typed, not whether the text is in
    // the list.
    maker->enter(box);
    ComboBox& other = maker->comboBox({"1 Hz", "2 Hz"}, "0 Hz");
    other.onTextEntered([&] { ++entries; });
    maker->enter(other);
    EXPECT_EQ(entries, 0) << "nothing typed";
    maker->type(box, "1500");
    maker->enter(box);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(box.text(), "1500");
    EXPECT_EQ(box.itemIndex(), -1);
}

TEST_P(ComboBoxContract, AnInvalidTextIsMarkedAndUnmarked) {
    // The text is a valid item, so the mark follows setTextInvalid() alone and is not worked out
    // from the list.
    ComboBox& box = maker->comboBox({"1 Hz"}, "1 Hz");
    EXPECT_FALSE(box.textInvalid());
    box.setTextInvalid(true);
    EXPECT_TRUE(box.textInvalid());
    box.setTextInvalid(false);
    EXPECT_FALSE(box.textInvalid());
}

TEST_P(ComboBoxContract, AStaleBoxKeepsItsChoiceAndTakesItsHint) {
    ComboBox& box = maker->comboBox({"1 Hz", "2 Hz"}, "2 Hz");
    EXPECT_FALSE(box.stale());
    box.setStale(true);
    // The hint is set while the box is stale, and neither may disturb the other.
    box.setHint("line one\nline two");
    EXPECT_TRUE(box.stale());
    EXPECT_EQ(box.itemIndex(), 1);
    EXPECT_EQ(box.text(), "2 Hz");
    EXPECT_EQ(box.hint(), "line one\nline two");
    box.setStale(false);
    EXPECT_FALSE(box.stale());
}

// --- timer ---

TEST_P(TimerContract, KeepsItsStateAndInterval) {
    Timer& timer = maker->timer(50, false);
    EXPECT_FALSE(timer.enabled());
    EXPECT_EQ(timer.interval(), 50);
    timer.setEnabled(true);
    // A new interval must leave the enabled state alone, and disabling must leave the interval
    // alone.
    timer.setInterval(500);
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(timer.interval(), 500);
    timer.setEnabled(false);
    EXPECT_FALSE(timer.enabled());
    EXPECT_EQ(timer.interval(), 500);
}

struct TickCase {
    const char* what;
    bool enabled;
    int interval;
    // Whether at least one tick is expected while time passes.
    bool ticks;
};

TEST_P(TimerContract, TicksExactlyWhileEnabledWithAPositiveInterval) {
    const TickCase cases[] = {
        {"enabled", true, 10, true},
        {"disabled", false, 10, false},
        {"enabled, interval 0", true, 0, false},
        {"enabled, negative interval", true, -5, false},
    };
    for (const TickCase& c : cases) {
        // State and interval are given at creation here, so a timer created enabled must run
        // without a call of setEnabled().
        Timer& timer = maker->timer(c.interval, c.enabled);
        int ticks = 0;
        timer.onTimer([&] { ++ticks; });
        maker->letTimePass(timer);
        // Compared as yes or no, since the number of ticks depends on how long the maker waits and
        // on the machine's load.
        EXPECT_EQ(ticks > 0, c.ticks) << c.what;
        // The handler writes to ticks, which ends with this pass of the loop, while the maker's
        // timer may live on; a later tick would write to a dead variable.
        timer.setEnabled(false);
    }
}

TEST_P(TimerContract, StopsWhenDisabledAndGoesOnAfterANewInterval) {
    Timer& timer = maker->timer(10, true);
    int ticks = 0;
    timer.onTimer([&] { ++ticks; });
    timer.setEnabled(false);
    maker->letTimePass(timer);
    EXPECT_EQ(ticks, 0);
    timer.setEnabled(true);
    // Changed while the timer runs: it must go on ticking without being enabled again.
    timer.setInterval(5);
    maker->letTimePass(timer);
    EXPECT_GT(ticks, 0);
}

// --- chart ---
//
// A series' count() is the number of points added (X = 0, 1, 2, ... in that order), and the
// line it draws passes through every one of them. It may draw fewer points than were added: the
// Qt series merges equal points (a run of equal values keeps its first and last point, and in a
// series of pairs an equal pair is one point at the X of its first), which draws the same line.
// In a series of pairs the line need not pass through the second point of an equal pair.

// The drawn line's Y at x, between the two drawn points around it; empty outside them.
std::optional<double> LineAt(const std::vector<std::pair<double, double>>& points, double x) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        // An exact match needs no neighbour, so this also serves the last point and a series of a
        // single point.
        if (points[i].first == x) {
            return points[i].second;
        }
        if (i + 1 < points.size() && points[i].first < x && x < points[i + 1].first) {
            const auto [x0, y0] = points[i];
            const auto [x1, y1] = points[i + 1];
            // Linear interpolation. The run 1, 1, 1, 1 may be drawn as (0, 1) and (3, 1); at x = 2
            // that gives 1 + 0 * 2 / 3 = 1. Between equal values the slope term is zero, so the
            // result is exact. The condition above keeps x1 - x0 above zero.
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        }
    }
    return std::nullopt;
}

struct SeriesCase {
    const char* what;
    // Index of the series filled; 0 is an ordinary one.
    int series;  // 1: a series of pairs
    std::vector<double> values;
};

TEST_P(ChartContract, TheDrawnLinePassesThroughEveryPointAdded) {
    // The values cover no merging, merging of runs, one run of 1000 points, a line with no second
    // point, and pairs of both kinds. The pairs are (1, 1), (2, 3), (3, 3), (0, 0) and (5, 4).
    const SeriesCase cases[] = {
        {"distinct values", 0, {0.5, 1.5, -2.0, 3.25, 0.0}},
        {"runs of equal values", 0, {1, 1, 1, 1, 2, 2, 3, 3, 3, 1}},
        {"one value throughout", 0, std::vector<double>(1000, 2.5)},
        {"a single point", 0, {7}},
        {"pairs, equal and not", 1, {1, 1, 2, 3, 3, 3, 0, 0, 5, 4}},
    };
    for (const SeriesCase& c : cases) {
        // Always two series, so that index 1 exists and the one left unfilled can be checked at
        // the end.
        Chart& chart = maker->chart(2);
        ChartSeries& series = chart.series(c.series);
        for (double y : c.values) {
            series.add(y);
        }
        // Counts the points added, even if fewer are drawn.
        EXPECT_EQ(series.count(), static_cast<int>(c.values.size())) << c.what;
        const std::vector<std::pair<double, double>> shown = maker->shownPoints(chart, c.series);
        // Stops here if nothing is drawn, since front() below needs a point.
        ASSERT_FALSE(shown.empty()) << c.what;
        EXPECT_LE(shown.size(), c.values.size()) << c.what;
        EXPECT_EQ(shown.front().first, 0.0) << c.what;
        for (std::size_t i = 1; i < shown.size(); ++i) {
            // LineAt() looks for x between neighbours, so it relies on strictly rising X.
            EXPECT_LT(shown[i - 1].first, shown[i].first) << c.what << ": X in order";
        }
        for (std::size_t x = 0; x < c.values.size(); ++x) {
            const bool secondOfEqualPair =
                c.series == 1 && x % 2 == 1 && c.values[x] == c.values[x - 1];
            // For the pairs case this skips X 1, 5 and 7. X 0 is even, so the test above never
            // reads the value before the first one.
            if (secondOfEqualPair) {
                continue;
            }
            const std::optional<double> y = LineAt(shown, static_cast<double>(x));
            // An ASSERT, because the next line dereferences y.
            ASSERT_TRUE(y.has_value()) << c.what << ": nothing drawn at X " << x;
            EXPECT_DOUBLE_EQ(*y, c.values[x]) << c.what << " at X " << x;
        }
        // Series 0 must be empty exactly when the points went into series 1.
        EXPECT_EQ(maker->shownPoints(chart, 0).empty(), c.series != 0) << "series are apart";
    }
}

TEST_P(ChartContract, ClearEmptiesOneSeriesAndItFillsAgain) {
    Chart& chart = maker->chart(2);
    EXPECT_EQ(chart.seriesCount(), 2);
    for (int x = 0; x < 10; ++x) {
        // Opposite signs make the two series differ in every point but the first.
        chart.series(0).add(x);
        chart.series(1).add(-x);
    }
    chart.series(0).clear();
    EXPECT_EQ(chart.series(0).count(), 0);
    EXPECT_TRUE(maker->shownPoints(chart, 0).empty());
    EXPECT_EQ(chart.series(1).count(), 10) << "the other series keeps its points";
    // Without a reset of the X counter this point would land at X 10.
    chart.series(0).add(4);
    EXPECT_EQ(chart.series(0).count(), 1);
    EXPECT_EQ(maker->shownPoints(chart, 0), (std::vector<std::pair<double, double>>{{0.0, 4.0}}))
        << "X starts again at 0";
}

TEST_P(ChartContract, DoubleClickAndTheHoldEntryRaiseTheirHandlersOnce) {
    Chart& chart = maker->chart(1);
    int doubleClicks = 0;
    int holdToggles = 0;
    chart.onDblClick([&] { ++doubleClicks; });
    chart.onHoldToggle([&] { ++holdToggles; });
    maker->doubleClick(chart);
    EXPECT_EQ(doubleClicks, 1);
    // A double click must not count as a hold toggle as well.
    EXPECT_EQ(holdToggles, 0);
    maker->toggleHold(chart);
    maker->toggleHold(chart);
    // Each use of the entry raises one event; the chart does not hold anything by itself, it only
    // reports.
    EXPECT_EQ(holdToggles, 2);
    EXPECT_EQ(doubleClicks, 1);
}

TEST_P(ChartContract, ShowsTheHoldMarkAndTheCursorAsTold) {
    Chart& chart = maker->chart(1);
    EXPECT_FALSE(maker->shownHeld(chart));
    EXPECT_FALSE(maker->shownCursorX(chart).has_value());
    chart.showHeld(true);
    EXPECT_TRUE(maker->shownHeld(chart));
    // The cursor is placed while the hold mark is on, to show that the two are independent: hiding
    // the cursor later must leave the mark.
    chart.showCursor(120.0, {"X = 120", "V1 = 3,77 В"});
    // Checked first, as the next line dereferences the optional.
    ASSERT_TRUE(maker->shownCursorX(chart).has_value());
    EXPECT_DOUBLE_EQ(*maker->shownCursorX(chart), 120.0);
    chart.hideCursor();
    EXPECT_FALSE(maker->shownCursorX(chart).has_value());
    EXPECT_TRUE(maker->shownHeld(chart)) << "the hold mark stays until told";
    chart.showHeld(false);
    EXPECT_FALSE(maker->shownHeld(chart));
}

TEST_P(ChartContract, TheMouseOverThePlottingAreaAndItsLeavingAreTold) {
    Chart& chart = maker->chart(1);
    std::vector<double> moves;
    int leaves = 0;
    chart.onMouseMove([&](double x) { moves.push_back(x); });
    chart.onMouseLeave([&] { ++leaves; });
    maker->moveMouse(chart, 100.0);
    maker->moveMouse(chart, 250.0);
    // The mouse sits on whole pixels, so an X sent to the chart comes back only to within this
    // tolerance.
    const double near = maker->mouseResolution(chart);
    // Exactly one event for each move, and a guard for the indexing below.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_NEAR(moves[0], 100.0, near);
    EXPECT_NEAR(moves[1], 250.0, near);
    EXPECT_EQ(leaves, 0);
    maker->leaveMouse(chart);
    EXPECT_EQ(leaves, 1);
}

}  // namespace
}  // namespace vantrel::contract
