#include "platform/dialogs/Dialogs.h"

#include <cstdio>

namespace dialogs {

namespace {
// Until the interface installs its own, questions are answered "Cancel" and errors go to stderr.
class ConsoleService : public DialogService {
 public:
  int messageBox(void*, const std::string&, const std::string&, unsigned) override {
    return IdCancel;
  }
  bool inputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  void showError(const std::string& message) override {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
};

std::shared_ptr<DialogService>& slot() {
  static std::shared_ptr<DialogService> s = std::make_shared<ConsoleService>();
  return s;
}
}  // namespace

DialogService& service() { return *slot(); }

void setService(std::shared_ptr<DialogService> service) {
  slot() = service ? std::move(service) : std::make_shared<ConsoleService>();
}

}  // namespace dialogs
