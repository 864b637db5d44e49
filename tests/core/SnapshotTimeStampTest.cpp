// The time stamp text that names a snapshot.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "core/timestamp.h"

namespace {

using timestamp::LocalDateTime;

struct StampCase {
  LocalDateTime when;
  const char* separator;
  const char* text;
};

class SnapshotTimeStamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(SnapshotTimeStamp, Text) {
  const auto& c = GetParam();
  EXPECT_EQ(timestamp::timeStampText(c.when, c.separator), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, SnapshotTimeStamp,
    ::testing::Values(StampCase{{1899, 12, 30, 0, 0, 0, 0}, ",", "0"},
                      StampCase{{1899, 12, 31, 0, 0, 0, 0}, ",", "1"},
                      StampCase{{2000, 1, 1, 0, 0, 0, 0}, ".", "36526"},
                      StampCase{{2026, 12, 31, 12, 0, 0, 0}, ",", "46387,5"},  // noon
                      StampCase{{2026, 12, 31, 12, 0, 0, 0}, ".", "46387.5"},
                      StampCase{{2000, 1, 1, 6, 0, 0, 0}, ",", "36526,25"},
                      StampCase{{2000, 1, 1, 18, 0, 0, 0}, ",", "36526,75"},
                      StampCase{{2000, 1, 1, 0, 0, 1, 0}, ",", "36526,0000115741"},  // 15 digits
                      StampCase{{2024, 2, 29, 23, 59, 59, 999}, ",", "45351,9999999884"},
                      StampCase{{2024, 3, 1, 0, 0, 0, 1}, ",", "45352,0000000116"},
                      StampCase{{2026, 7, 15, 8, 30, 0, 0},
                                "\xD9\xAB",
                                "46218\xD9\xAB"
                                "3541666667"},
                      StampCase{{1899, 12, 29, 6, 0, 0, 0}, ".", "-1.25"}));

TEST(SnapshotFloatToStr, GeneralFormat) {
  const std::vector<std::pair<double, const char*>> cases{
      {0.0, "0"},
      {100.0, "100"},
      {0.1, "0,1"},
      {-2.5, "-2,5"},
      {1.0 / 3, "0,333333333333333"},
      {0.0001, "0,0001"},
      {0.00001, "0,00001"},
      {1.5e-7, "1,5E-7"},
      {1e20, "1E20"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {123456789012345678.0, "1,23456789012346E17"},
      {2.0 / 3 + 46000, "46000,6666666667"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(timestamp::floatToStr(value, ","), text) << value;
}

TEST(SnapshotTimeStampSeams, ClockAndSeparatorAreUsedAndRestored) {
  timestamp::setClock([] { return LocalDateTime{2026, 12, 31, 12, 0, 0, 0}; });
  timestamp::setDecimalSeparator(",");
  EXPECT_EQ(timestamp::currentTimeStampText(), "46387,5");
  timestamp::setClock({});
  timestamp::setDecimalSeparator(std::nullopt);
  // The system clock again: today is well after 2020 and the text is a number.
  const auto now = timestamp::localNow();
  EXPECT_GE(now.year, 2020);
  EXPECT_GT(timestamp::dateTimeValue(now), 43831.0);
  EXPECT_LT(now.millisecond, 1000);
}

TEST(SnapshotTimeStampSeams, UserSeparatorLeavesTheProgramLocaleAlone) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const std::string separator = timestamp::userDecimalSeparator();
  EXPECT_FALSE(separator.empty());
  EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
  // Tests run with LC_ALL=C.UTF-8, whose separator is the point.
  if (const char* all = std::getenv("LC_ALL"); all && std::string(all) == "C.UTF-8") {
    EXPECT_EQ(separator, ".");
  }
}

}  // namespace
