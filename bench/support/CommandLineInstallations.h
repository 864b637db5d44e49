#pragma once
// The installations a benchmark runs on, named on its command line: --installation=NAME=DIR (an
// installation bench/make-large-installation wrote) or --generate=SIZE (tiny, small, medium or
// large, generated into a temporary folder that goes with this object). Without either, the
// fallback sizes are generated.

#include <string>
#include <vector>

namespace benchrun {

struct NamedInstallation {
  std::string name, dir;
};

class CommandLineInstallations {
 public:
  // Takes the installations out of the arguments; `program` names the benchmark in messages,
  // `folderPrefix` the temporary folder of generated installations.
  CommandLineInstallations(int argc, char** argv, const std::vector<std::string>& fallback,
                           const std::string& program, const std::string& folderPrefix);
  ~CommandLineInstallations();
  CommandLineInstallations(const CommandLineInstallations&) = delete;
  CommandLineInstallations& operator=(const CommandLineInstallations&) = delete;

  // Empty, or why the benchmark cannot run (it then ends with exit code 2).
  const std::string& error() const { return error_; }
  // The named installations first, then the generated ones, in the order given.
  const std::vector<NamedInstallation>& installations() const { return installations_; }
  // The program's name and the arguments not taken, for the benchmark library.
  std::vector<char*>& rest() { return rest_; }

 private:
  std::vector<NamedInstallation> installations_;
  std::vector<char*> rest_;
  std::string generated_;
  std::string error_;
};

}  // namespace benchrun
