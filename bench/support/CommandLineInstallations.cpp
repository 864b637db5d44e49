#include "bench/support/CommandLineInstallations.h"

#include <unistd.h>

#include <exception>
#include <filesystem>

#include "bench/installation/LargeInstallation.h"

namespace fs = std::filesystem;

namespace benchrun {

CommandLineInstallations::CommandLineInstallations(int argc, char** argv,
                                                   const std::vector<std::string>& fallback,
                                                   const std::string& program,
                                                   const std::string& folderPrefix) {
  std::vector<std::string> toGenerate;
  rest_.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--installation=", 0) == 0) {
      const std::string given = a.substr(15);
      const auto eq = given.find('=');
      if (eq == std::string::npos) {
        error_ = "--installation=NAME=DIR expected, not " + a;
        return;
      }
      installations_.push_back({given.substr(0, eq), given.substr(eq + 1)});
    } else if (a.rfind("--generate=", 0) == 0) {
      toGenerate.push_back(a.substr(11));
    } else {
      rest_.push_back(argv[i]);
    }
  }
  if (installations_.empty() && toGenerate.empty()) toGenerate = fallback;
  if (toGenerate.empty()) return;
  generated_ = (fs::temp_directory_path() / (folderPrefix + std::to_string(::getpid()))).string();
  try {
    for (const std::string& name : toGenerate) {
      const std::string dir = generated_ + "/" + name;
      benchinstall::writeInstallation(dir, benchinstall::shapeNamed(name));
      installations_.push_back({name, dir});
    }
  } catch (const std::exception& e) {
    error_ = program + ": " + e.what();
  }
}

CommandLineInstallations::~CommandLineInstallations() {
  std::error_code ec;
  if (!generated_.empty()) fs::remove_all(generated_, ec);
}

}  // namespace benchrun
