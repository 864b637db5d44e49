#include "winui/LiveRegistry.h"

#include "winui/Win32.h"

#include <utility>

#include "core/globals.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/RegistryView.h"
#include "platform/registry/win32/Win32Registry.h"

namespace winui {

namespace {
// The system's message for an error code, without its line end.
std::string systemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD n = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = n && text ? std::string(text, n) : std::string();
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

HKEY rootHandle(std::uint32_t root) {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(root));
}

// The view flag of the operation under way, on 64-bit Windows.
REGSAM viewFlag() {
  if (!reg::windowsHasTwoViews()) return 0;
  switch (reg::currentView()) {
    case reg::RegView::Bits32:
      return KEY_WOW64_32KEY;
    case reg::RegView::Bits64:
      return KEY_WOW64_64KEY;
    default:
      return 0;
  }
}
}  // namespace

TLiveRegistry::TLiveRegistry(std::shared_ptr<reg::RegistryBackend> windows)
    : windows_(std::move(windows)) {}

std::unique_ptr<reg::BackendKey> TLiveRegistry::openKey(std::uint32_t root, const std::string& path,
                                                        bool create) {
  return windows_->openKey(root, path, create);
}

std::unique_ptr<reg::BackendKey> TLiveRegistry::openKeyInView(std::uint32_t root,
                                                              const std::string& path, bool create,
                                                              reg::RegView view) {
  return windows_->openKeyInView(root, path, create, view);
}

msg::Message TLiveRegistry::changeRefusal(std::uint32_t root, const std::string& path) {
  // The nearest key that exists: a missing key is made under it.
  std::string key = path;
  while (!key.empty() && key.front() == '\\') key.erase(0, 1);
  for (;;) {
    HKEY handle = nullptr;
    const LONG code = ::RegOpenKeyExA(rootHandle(root), key.c_str(), 0,
                                      KEY_SET_VALUE | KEY_CREATE_SUB_KEY | viewFlag(), &handle);
    if (code == ERROR_SUCCESS) {
      ::RegCloseKey(handle);
      return {};
    }
    if (code != ERROR_FILE_NOT_FOUND || key.empty()) {
      const bool machine = root == HKEY_LOCAL_MACHINE || root == HKEY_CLASSES_ROOT;
      return Refusal(static_cast<unsigned long>(code), machine, Elevated());
    }
    const auto cut = key.find_last_of('\\');
    key = cut == std::string::npos ? std::string() : key.substr(0, cut);
  }
}

msg::Message TLiveRegistry::Refusal(unsigned long code, bool machineKey, bool elevated) {
  const msg::Message refused(msg::id::WindowsRefused, systemMessage(code), std::to_string(code));
  if (code == ERROR_ACCESS_DENIED && machineKey && !elevated)
    return {msg::id::TwoSentences, refused, msg::id::AdminRightsNeeded};
  return refused;
}

bool TLiveRegistry::Elevated() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool known =
      ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != FALSE;
  ::CloseHandle(token);
  return !known || elevation.TokenIsElevated != 0;
}

}  // namespace winui
