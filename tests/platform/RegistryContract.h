#pragma once
// One list of registry cases that every backend must pass. A backend's test file instantiates
// it with a factory:  INSTANTIATE_TEST_SUITE_P(Memory, RegistryContract, Values(factory));

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/registry/RegistryBackend.h"

struct RegistryContractParam {
  std::string name;
  std::function<std::shared_ptr<reg::RegistryBackend>()> make;
  // Windows lists a key's values in the order they were written. Wine's registry server keeps
  // them sorted by name instead; a backend over it gives a reason here and the one case that
  // depends on the order is skipped with that reason.
  std::string valueOrderDiffers = {};
};

inline std::ostream& operator<<(std::ostream& os, const RegistryContractParam& p) {
  return os << p.name;
}

class RegistryContract : public ::testing::TestWithParam<RegistryContractParam> {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::shared_ptr<reg::RegistryBackend> backend;
};

// Non-ASCII letters in the program's 8-bit text: UTF-8 on Linux, the ANSI code page (1252) on
// Windows.
#ifdef _WIN32
#define NA_A_UML_UP "\xC4"
#define NA_A_UML_LO "\xE4"
#define NA_U_UML_UP "\xDC"
#define NA_U_UML_LO "\xFC"
#define NA_E_ACUTE_UP "\xC9"
#define NA_E_ACUTE_LO "\xE9"
#else
#define NA_A_UML_UP "\xC3\x84"
#define NA_A_UML_LO "\xC3\xA4"
#define NA_U_UML_UP "\xC3\x9C"
#define NA_U_UML_LO "\xC3\xBC"
#define NA_E_ACUTE_UP "\xC3\x89"
#define NA_E_ACUTE_LO "\xC3\xA9"
#endif
