#include "core/timestamp.h"

#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <ctime>
#include <string>

namespace timestamp {

namespace {

std::function<LocalDateTime()> g_clock;
std::optional<std::string> g_separator;

// Digits of `value` rounded to 15 significant digits, with the decimal exponent of the first.
void significantDigits(double value, std::string& digits, int& exponent) {
  char buf[64];
  const auto result =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  const std::string s(buf, result.ptr);  // d.ddddddddddddddde[+-]xx
  const auto e = s.find('e');
  digits = s.substr(0, 1) + s.substr(2, e - 2);
  exponent = std::stoi(s.substr(e + 1));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

}  // namespace

LocalDateTime localNow() {
  if (g_clock) return g_clock();
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &seconds);
#else
  localtime_r(&seconds, &tm);
#endif
  LocalDateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = static_cast<int>(ms.count() < 0 ? ms.count() + 1000 : ms.count());
  return t;
}

double dateTimeValue(const LocalDateTime& t) {
  using namespace std::chrono;
  const sys_days date{year{t.year} / month{static_cast<unsigned>(t.month)} /
                      day{static_cast<unsigned>(t.day)}};
  const sys_days epoch{year{1899} / December / day{30}};
  const double days = static_cast<double>((date - epoch).count());
  const double time =
      (t.hour * 3600000.0 + t.minute * 60000.0 + t.second * 1000.0 + t.millisecond) / 86400000.0;
  return days >= 0 ? days + time : days - time;
}

std::string floatToStr(double value, const std::string& decimalSeparator) {
  if (value == 0 || !std::isfinite(value)) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    return "0";
  }
  std::string out = value < 0 ? "-" : "";
  std::string digits;
  int exponent = 0;
  significantDigits(std::fabs(value), digits, exponent);
  if (exponent >= 15 || std::fabs(value) < 0.00001) {
    out += digits[0];
    if (digits.size() > 1) out += decimalSeparator + digits.substr(1);
    out += 'E' + std::to_string(exponent);
    return out;
  }
  if (exponent < 0) {
    out +=
        '0' + decimalSeparator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    return out;
  }
  const auto integerDigits = static_cast<std::size_t>(exponent + 1);
  if (digits.size() <= integerDigits) {
    out += digits + std::string(integerDigits - digits.size(), '0');
  } else {
    out += digits.substr(0, integerDigits) + decimalSeparator + digits.substr(integerDigits);
  }
  return out;
}

std::string userDecimalSeparator() {
  if (g_separator) return *g_separator;
  // Ask the user's locale without leaving it set: the rest of the program formats numbers in
  // the C locale.
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = current ? current : "C";
  std::string separator = ".";
  if (std::setlocale(LC_NUMERIC, "")) {
    const std::lconv* conv = std::localeconv();
    if (conv && conv->decimal_point && *conv->decimal_point) separator = conv->decimal_point;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  return separator;
}

std::string timeStampText(const LocalDateTime& t, const std::string& decimalSeparator) {
  return floatToStr(dateTimeValue(t), decimalSeparator);
}

std::string currentTimeStampText() {
  return timeStampText(localNow(), userDecimalSeparator());
}

void setClock(std::function<LocalDateTime()> clock) {
  g_clock = std::move(clock);
}

void setDecimalSeparator(std::optional<std::string> separator) {
  g_separator = std::move(separator);
}

}  // namespace timestamp
