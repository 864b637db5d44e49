#pragma once
// The registry transfer: copies a registration (a key tree, or one value) between two places.
// The caller deletes the source afterwards, and only when the transfer reports itself complete.

#include <string>

#include "platform/registry/Registry.h"

// Copies one value between two open keys, byte for byte and with its type.
// True when the value arrived (or there was no such value to copy).
bool CopyRegistryValue(TRegistry& source, TRegistry& destination, const std::string& name);

// Copies a key with all its values and subkeys. True only when the source existed and every key
// and value of it arrived at the destination.
bool CopyRegistryKey(RegRoot sourceRoot, RegRoot destinationRoot, const std::string& sourcePath,
                     const std::string& destinationPath);

// Copies one named value between two keys given by root and path. True only when the source
// value existed and arrived.
bool CopyRegistryValueByPath(RegRoot sourceRoot, RegRoot destinationRoot,
                             const std::string& sourcePath, const std::string& destinationPath,
                             const std::string& valueName);
