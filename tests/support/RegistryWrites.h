#pragma once
// Writing fixture values through the active registry backend.

#include <string>

#include "platform/registry/Registry.h"

namespace testsupport {

// Writes one value at `key` of `root`, creating the key; the test fails when it cannot be opened.
void writeValue(RegRoot root, const std::string& key, const std::string& name,
                const reg::RegValue& value);

}  // namespace testsupport
