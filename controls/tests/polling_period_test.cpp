#include <gtest/gtest.h>

#include "controls/controls.h"

namespace vantrel {
namespace {

// A box that reports whatever it is given, in range or not, as no real box does.
class RawSpinBox : public SpinBox {
  public:
    RawSpinBox(int min, int max, int value) : m_min(min), m_max(max), m_value(value) {}
    int value() const override { return m_value; }
    void setValue(int v) override { m_value = v; }
    int minimum() const override { return m_min; }
    int maximum() const override { return m_max; }
    void onChange(Handler) override {}

  private:
    int m_min, m_max, m_value;
};

struct PeriodCase {
    int min, max, value, period;
};

TEST(PollingPeriodOf, IsTheValueWithinTheRangeAndNeverBelowOneMillisecond) {
    const PeriodCase cases[] = {
        {10, 1000, 50, 50},     {10, 1000, 10, 10},
        {10, 1000, 1000, 1000}, {10, 1000, 9, 10},
        {10, 1000, 0, 10},      {10, 1000, -3, 10},
        {10, 1000, 1001, 1000}, {10, 1000000, 5000000, 1000000},
        {0, 100, 0, 1},         {-5, 100, -5, 1},
        {0, 0, 0, 1},           {50, 20, 30, 50},  // a range upside down: the minimum holds
    };
    for (const PeriodCase& c : cases) {
        EXPECT_EQ(PollingPeriodOf(RawSpinBox(c.min, c.max, c.value)), c.period)
            << c.min << ".." << c.max << " holding " << c.value;
    }
}

}  // namespace
}  // namespace vantrel
