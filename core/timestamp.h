#pragma once
// The time stamp text that names a registry snapshot: the local date and time as a day count
// since 30 December 1899 with the time of day as the fraction, in the general number format
// (at most 15 significant digits, trailing zeros dropped) with the user's decimal separator.

#include <functional>
#include <optional>
#include <string>

namespace timestamp {

struct LocalDateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The current local date and time, to the millisecond.
LocalDateTime localNow();

// The day count with the time of day as the fraction; before 30 December 1899 the day count is
// negative and the fraction still counts forward from midnight (-1.25 is 29 December, 06:00).
double dateTimeValue(const LocalDateTime& t);

// The general format: fixed notation with at most 15 significant digits and no trailing zeros,
// scientific ("1.5E-7", "1E20") for values below 0.00001 or with more than 15 integer digits.
std::string floatToStr(double value, const std::string& decimalSeparator);

// The decimal separator of the user's locale ("." when the locale gives none).
std::string userDecimalSeparator();

std::string timeStampText(const LocalDateTime& t, const std::string& decimalSeparator);

// The text for this moment, from the clock and separator below.
std::string currentTimeStampText();

// Test seams: replace the clock and the separator; an empty function or nullopt restores the
// system's.
void setClock(std::function<LocalDateTime()> clock);
void setDecimalSeparator(std::optional<std::string> separator);

}  // namespace timestamp
