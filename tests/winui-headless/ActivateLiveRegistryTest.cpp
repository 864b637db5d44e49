// "This computer" chosen again in the open dialog: the registry the program works on is the
// live one again, in the user's words for refusals, read-only when asked, with this computer's
// system answers.
#include <gtest/gtest.h>

#include <memory>

#include "platform/registry/MemoryRegistry.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/sysinfo/SystemInfo.h"
#include "winui/LiveRegistry.h"
#include "winui/main.h"

namespace {

TEST(ActivateLiveRegistry, TheLiveRegistryComesBackReadOnlyWhenAsked) {
  for (const bool readOnly : {true, false}) {
    reg::setActiveBackend(std::make_shared<reg::MemoryRegistry>());
    ActivateLiveRegistry(readOnly);
    const auto backend = reg::activeBackendShared();
    ASSERT_NE(dynamic_cast<winui::TLiveRegistry*>(backend.get()), nullptr) << readOnly;
    EXPECT_EQ(backend->openedReadOnly(), readOnly);
    char folder[262] = {};
    EXPECT_GT(sysinfo::active().systemDirectory(folder, 261), 0u);
    EXPECT_NE(std::string(folder).find(":\\"), std::string::npos) << folder;
  }
  reg::setActiveBackend(nullptr);
}

}  // namespace
