#include "platform/registry/RegistryBackend.h"

#include <exception>

#include "platform/export/Utf16.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/RegistryConstants.h"
#include "platform/text/CaseFold.h"

namespace reg {

namespace {
std::shared_ptr<RegistryBackend>& backendSlot() {
  static std::shared_ptr<RegistryBackend> slot;
  return slot;
}
}  // namespace

RegistryBackend& activeBackend() {
  auto& slot = backendSlot();
  if (!slot) throw RegistryError(msg::id::NoBackend);
  return *slot;
}

void setActiveBackend(std::shared_ptr<RegistryBackend> backend) {
  backendSlot() = std::move(backend);
}

std::shared_ptr<RegistryBackend> activeBackendShared() {
  return backendSlot();
}

void RegistryBackend::beginBatch() {
  if (batchDepth_++ == 0) {
    batchCancelled_ = false;
    batchBegun();
  }
}

void RegistryBackend::commitBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  if (batchCancelled_) {
    batchCancelled_ = false;
    dropChanges();
    return;
  }
  commitChanges();
}

void RegistryBackend::cancelBatch() {
  if (batchDepth_ == 0) return;
  batchCancelled_ = true;
  commitBatch();
}

BatchScope::BatchScope(RegistryBackend& backend)
    : backend_(backend), uncaught_(std::uncaught_exceptions()) {
  backend_.beginBatch();
}

BatchScope::~BatchScope() noexcept(false) {
  if (!open_) return;
  if (std::uncaught_exceptions() > uncaught_) {
    backend_.cancelBatch();
    return;
  }
  backend_.commitBatch();
}

void BatchScope::cancel() {
  if (!open_) return;
  open_ = false;
  backend_.cancelBatch();
}

void BatchScope::commit() {
  if (!open_) return;
  open_ = false;
  backend_.commitBatch();
}

bool isStringType(std::uint32_t type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

RegValue textValue(const RegValue& stored) {
  if (!isStringType(stored.type)) return stored;
  const auto& bytes = stored.data;
  std::u16string units;
  units.reserve((bytes.size() + 1) / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  if (bytes.size() % 2) units.push_back(bytes.back());
  const std::string text = regexport::fromUtf16(units);
  return RegValue{stored.type, std::vector<std::uint8_t>(text.begin(), text.end())};
}

RegValue storedValue(const RegValue& text) {
  if (!isStringType(text.type)) return text;
  const std::u16string units = regexport::toUtf16(
      std::string_view(reinterpret_cast<const char*>(text.data.data()), text.data.size()));
  RegValue out{text.type, {}};
  out.data.reserve(units.size() * 2);
  for (char16_t u : units) {
    out.data.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.data.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

std::optional<RegValue> BackendKey::readValue(const std::string& name) const {
  auto stored = readStoredValue(name);
  if (!stored) return std::nullopt;
  return textValue(*stored);
}

bool BackendKey::writeValue(const std::string& name, const RegValue& value) {
  return writeStoredValue(name, storedValue(value));
}

namespace {
bool samePlace(std::uint32_t root, const std::string& path, const std::string& name,
               std::uint32_t otherRoot, const std::string& otherPath,
               const std::string& otherName) {
  if (root != otherRoot || !text::sameName(name, otherName)) return false;
  const auto a = splitPath(path);
  const auto b = splitPath(otherPath);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!text::sameName(a[i], b[i])) return false;
  return true;
}
}  // namespace

void RegistryBackend::holdWrite(std::uint32_t root, const std::string& path,
                                const std::string& name, RegValue value) {
  for (auto& h : held_)
    if (samePlace(root, path, name, h.root, h.path, h.name)) {
      h.value = std::move(value);
      return;
    }
  held_.push_back({root, path, name, std::move(value)});
}

std::optional<RegValue> RegistryBackend::heldValue(std::uint32_t root, const std::string& path,
                                                   const std::string& name) const {
  for (const auto& h : held_)
    if (samePlace(root, path, name, h.root, h.path, h.name)) return h.value;
  return std::nullopt;
}

bool RegistryBackend::makeHeldWrites() {
  if (held_.empty() || makingHeld_) return false;
  struct Making {
    bool& flag;
    explicit Making(bool& f) : flag(f) { flag = true; }
    ~Making() { flag = false; }
  } making(makingHeld_);
  for (const auto& h : held_) {
    try {
      if (auto key = openKey(h.root, h.path, true)) key->writeValue(h.name, h.value);
    } catch (const RegistryError&) {
      // Refused like any write of the program's own settings: the change itself goes on.
    }
  }
  return true;
}

std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '\\') {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

bool isNewKeyName(const std::string& name) {
  return !name.empty() && name.find('\\') == std::string::npos;
}

}  // namespace reg
