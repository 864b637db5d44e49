#pragma once
// The floors the program's runs are measured against, each run as a child process on the
// installation at `root`: the reads the browser helper object page makes, or the reads of the
// snapshot's keys, done straight with hivex or with our minimal reader (over a mapping of the
// file, or reading the pages it needs); and an fsync'd copy of the two hives a block
// rewrites. Each returns its exit code: 0, 3 when the reader cannot do the
// work (hivex lists at most 70,000 subkeys of a key), 1 on another failure.

#include <string>
#include <vector>

namespace benchrun {

enum class FloorReader { Hivex, Mapped, ReadPages };

int runFloorListing(FloorReader reader, const std::string& root);
// The reads of any add-on page over the keys it lists from, each "L" (the machine) or "U" (the
// user) followed by the key's path: every subkey's values and every value, and the class key of
// each name that is a class id (and its InprocServer32 key), the user's classes first.
int runFloorPage(FloorReader reader, const std::string& root,
                 const std::vector<std::string>& sources);
int runFloorSnapshot(FloorReader reader, const std::string& root);
int runHiveCopy(const std::string& root);

// The files runHiveCopy leaves beside the hives, for the caller to remove.
std::string hiveCopyPath(const std::string& hive);

}  // namespace benchrun
