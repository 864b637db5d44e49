#include "platform/registry/Registry.h"

#include <algorithm>
#include <cstring>

#include "platform/messages/MessageIds.h"

namespace reg {

std::string stringFromValue(const RegValue& value) {
  auto end = std::find(value.data.begin(), value.data.end(), 0);
  return std::string(value.data.begin(), end);
}

RegValue stringValue(std::uint32_t type, const std::string& text) {
  RegValue v;
  v.type = type;
  v.data.assign(text.begin(), text.end());
  v.data.push_back(0);
  return v;
}

RegValue dwordValue(std::uint32_t value) {
  RegValue v;
  v.type = REG_DWORD;
  v.data.resize(4);
  for (int i = 0; i < 4; ++i) v.data[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return v;
}

}  // namespace reg

namespace {
[[noreturn]] void invalidType(const std::string& name) {
  throw ERegistryException({msg::id::InvalidDataType, name});
}
}  // namespace

TRegistry::TRegistry(reg::RegistryBackend& backend) : backend_(backend) {}

TRegistry::TRegistry(reg::RegistryBackend& backend, reg::RegView view)
    : View(view), backend_(backend) {}

TRegistry::~TRegistry() = default;

std::optional<std::string> TRegistry::resolve(const std::string& key) const {
  if (!key.empty() && key.front() == '\\') return key.substr(1);
  if (!key_) return key;
  if (!addressable_) return std::nullopt;
  if (currentPath_.empty()) return key;
  if (key.empty()) return currentPath_;
  return currentPath_ + "\\" + key;
}

std::unique_ptr<reg::BackendKey> TRegistry::openPath(const std::string& path, bool create) const {
  return reg::openKeyIn(backend_, RootKey, path, create, View);
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  auto path = resolve(key);
  if (!path) return false;
  auto opened = openPath(*path, canCreate);
  if (!opened) return false;
  key_ = std::move(opened);
  currentPath_ = *path;
  addressable_ = true;
  return true;
}

bool TRegistry::OpenSubKey(const std::string& name, bool canCreate) {
  if (!key_) return false;
  auto opened = key_->openSubKey(name, canCreate);
  if (!opened) return false;
  key_ = std::move(opened);
  addressable_ = addressable_ && reg::isNewKeyName(name);
  currentPath_ = !addressable_          ? std::string()
                 : currentPath_.empty() ? name
                                        : currentPath_ + "\\" + name;
  return true;
}

bool TRegistry::SubKeyExists(const std::string& name) const {
  return key_ && key_->openSubKey(name, false) != nullptr;
}

bool TRegistry::DeleteSubKey(const std::string& name) {
  return key_ && key_->deleteSubKey(name);
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  return OpenKey(key, false);
}

void TRegistry::CloseKey() {
  key_.reset();
  currentPath_.clear();
  addressable_ = true;
}

bool TRegistry::KeyExists(const std::string& key) {
  auto path = resolve(key);
  return path && openPath(*path, false) != nullptr;
}

std::vector<std::string> TRegistry::GetKeyNames() const {
  return key_ ? key_->subkeyNames() : std::vector<std::string>{};
}

std::vector<std::string> TRegistry::GetValueNames() const {
  return key_ ? key_->valueNames() : std::vector<std::string>{};
}

std::optional<reg::RegValue> TRegistry::ReadRawValue(const std::string& name) const {
  return key_ ? key_->readValue(name) : std::nullopt;
}

std::optional<reg::RegValue> TRegistry::ReadStoredValue(const std::string& name) const {
  return key_ ? key_->readStoredValue(name) : std::nullopt;
}

bool TRegistry::ValueExists(const std::string& name) const {
  return ReadRawValue(name).has_value();
}

TRegDataType TRegistry::GetDataType(const std::string& name) const {
  auto v = ReadRawValue(name);
  if (!v) return rdUnknown;
  switch (v->type) {
    case REG_SZ:
      return rdString;
    case REG_EXPAND_SZ:
      return rdExpandString;
    case REG_DWORD:
      return rdInteger;
    case REG_BINARY:
      return rdBinary;
    default:
      return rdUnknown;
  }
}

int TRegistry::GetDataSize(const std::string& name) const {
  auto v = ReadRawValue(name);
  return v ? static_cast<int>(v->data.size()) : -1;
}

std::string TRegistry::ReadString(const std::string& name) const {
  auto v = ReadRawValue(name);
  if (!v) return {};
  if (v->type != REG_SZ && v->type != REG_EXPAND_SZ) invalidType(name);
  return reg::stringFromValue(*v);
}

int TRegistry::ReadInteger(const std::string& name) const {
  auto v = ReadRawValue(name);
  if (!v || v->type != REG_DWORD || v->data.size() != 4) invalidType(name);
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(v->data[i]) << (8 * i);
  return static_cast<int>(n);
}

int TRegistry::ReadBinaryData(const std::string& name, void* buffer, int size) const {
  auto v = ReadRawValue(name);
  if (!v) return 0;
  if (v->type != REG_BINARY) invalidType(name);
  int n = static_cast<int>(v->data.size());
  if (size > 0 && n > 0) std::memcpy(buffer, v->data.data(), std::min(n, size));
  return n;
}

void TRegistry::WriteRawValue(const std::string& name, const reg::RegValue& value) {
  if (!key_ || !key_->writeValue(name, value))
    throw ERegistryException({msg::id::SetDataFailed, name});
}

void TRegistry::WriteStoredValue(const std::string& name, const reg::RegValue& value) {
  if (!key_ || !key_->writeStoredValue(name, value))
    throw ERegistryException({msg::id::SetDataFailed, name});
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  WriteRawValue(name, reg::stringValue(REG_SZ, value));
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  WriteRawValue(name, reg::stringValue(REG_EXPAND_SZ, value));
}

void TRegistry::WriteInteger(const std::string& name, int value) {
  WriteRawValue(name, reg::dwordValue(static_cast<std::uint32_t>(value)));
}

void TRegistry::WriteBinaryData(const std::string& name, const void* buffer, int size) {
  reg::RegValue v;
  v.type = REG_BINARY;
  if (size > 0) {
    auto* p = static_cast<const std::uint8_t*>(buffer);
    v.data.assign(p, p + size);
  }
  WriteRawValue(name, v);
}

bool TRegistry::DeleteKey(const std::string& key) {
  auto path = resolve(key);
  if (!path) return false;
  auto parts = reg::splitPath(*path);
  if (parts.empty()) return false;
  std::string leaf = parts.back();
  parts.pop_back();
  std::string parent;
  for (const auto& p : parts) parent += (parent.empty() ? "" : "\\") + p;
  auto parentKey = openPath(parent, false);
  return parentKey && parentKey->deleteSubKey(leaf);
}

bool TRegistry::DeleteValue(const std::string& name) {
  return key_ && key_->deleteValue(name);
}
