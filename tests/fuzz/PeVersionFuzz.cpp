// libFuzzer target for the PE version-resource reader: any input, as a whole image and as a bare
// version block, must end in a result or an empty one, never in a fault.

#include <cstddef>
#include <cstdint>

#include "platform/version/PeVersionReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const version::Bytes bytes(data, size);
  for (const char* name : {"ProductName", "CompanyName"}) {
    const std::u16string text = version::versionStringFromImage(bytes, name);
    if (text.size() > size) __builtin_trap();  // a text can never be longer than its file
    (void)version::toUtf8(text);
  }
  if (auto block = version::findVersionResource(bytes)) {
    if (block->data() < data || block->data() + block->size() > data + size) __builtin_trap();
  }
  (void)version::versionStringFromBlock(bytes, u"ProductName");
  (void)version::queryValue(bytes, u"\\VarFileInfo\\\\Translation\\");
  return 0;
}
