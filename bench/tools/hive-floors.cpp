// hive-floors: the floors of the large-installation benchmarks as a program of their own, small
// and without Qt, so that its start costs what a command-line tool's does.
//
//   hive-floors <mode> <installation>
//
// Modes: hivex-list, mapped-list, read-list (the browser helper object page's reads),
// hivex-snapshot, mapped-snapshot, read-snapshot (the snapshot's reads, written to a file),
// copy (an fsync'd copy of the SOFTWARE and user hives), mapped-page (any add-on page's reads
// over the keys given after the installation, each "L" or "U" and the key's path).

#include <cstdio>
#include <string>

#include "bench/support/ChildProcess.h"
#include "bench/support/FloorRuns.h"

int main(int argc, char** argv) {
  benchrun::reportExec();
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <mode> <installation> [L|U<key path> ...]\n", argv[0]);
    return 2;
  }
  using benchrun::FloorReader;
  const std::string mode = argv[1], root = argv[2];
  if (mode == "hivex-list") return benchrun::runFloorListing(FloorReader::Hivex, root);
  if (mode == "mapped-list") return benchrun::runFloorListing(FloorReader::Mapped, root);
  if (mode == "read-list") return benchrun::runFloorListing(FloorReader::ReadPages, root);
  if (mode == "mapped-page")
    return benchrun::runFloorPage(FloorReader::Mapped, root, {argv + 3, argv + argc});
  if (mode == "hivex-snapshot") return benchrun::runFloorSnapshot(FloorReader::Hivex, root);
  if (mode == "mapped-snapshot") return benchrun::runFloorSnapshot(FloorReader::Mapped, root);
  if (mode == "read-snapshot") return benchrun::runFloorSnapshot(FloorReader::ReadPages, root);
  if (mode == "copy") return benchrun::runHiveCopy(root);
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
