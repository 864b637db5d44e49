#include "platform/help/Help.h"

namespace help {

namespace {
Opener& slot() {
  static Opener opener;
  return opener;
}
}  // namespace

bool showTopic(void* window, const std::string& file, const std::string& topic) {
  if (slot()) return slot()(window, file, topic);
  return openWithPlatform(window, file, topic);
}

void setOpener(Opener opener) {
  slot() = std::move(opener);
}

}  // namespace help
