// The trailing-delimiter helper on Windows-form paths, the same on every host.
#include <gtest/gtest.h>

#include "core/functions.h"

namespace {

TEST(WithTrailingDelimiter, WindowsFormPaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "\\"},
      {"\\", "\\"},
      {"C:", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:\\Windows", "C:\\Windows\\"},
      {"C:\\Windows\\", "C:\\Windows\\"},
      {"C:\\Program Files\\Common Files", "C:\\Program Files\\Common Files\\"},
      {"relative", "relative\\"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(WithTrailingDelimiter(in), out) << in;
}

}  // namespace
