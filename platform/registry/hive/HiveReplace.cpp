#include "platform/registry/hive/HiveReplace.h"

#include "platform/messages/MessageIds.h"

namespace reg::hive {

void replaceFile(const std::string& path, const std::function<bool(FileHandle fd)>& write,
                 const CommitHook& hook) {
  FileReplacement next(path);
  setLastError(0);
  if (stepFails(WriteStep::Write, next.target()) || !write(next.fd()))
    next.fail(lastError() ? systemMessage(lastError()) : msg::Message(msg::id::HiveNotSaved));
  const msg::Message flushed = next.commit(hook);
  if (!flushed.empty()) throw RegistryError(flushed);
}

}  // namespace reg::hive
