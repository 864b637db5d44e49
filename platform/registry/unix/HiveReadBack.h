#pragma once
// The independent read-back of a new version of a hive: hivex, a parser we did not write, must
// open it as a hive before it may take the old version's place. hivex reads the whole file when
// it opens it (all of a 1 GB hive resident, and its own table of the cells), so it runs in a
// short-lived child process of ours: its memory is that process's and is given back when it
// ends, and a new version that makes hivex crash fails the read-back instead of ending the
// program. Where no process can be had, or the child does not answer in time, the file is read
// here as before: the verdict is always hivex's own.

#include <string>

namespace reg::hive {

// True when hivex opens the file at `path` as a hive with a root key. The child keeps of this
// process's descriptors only the standard ones and `keep` (-1: none; the descriptor `path` names
// when it is "/proc/self/fd/N"): one it held on would outlive a program killed meanwhile, and the
// locks on the installation's folders with it.
bool readsBackWithHivex(const std::string& path, int keep = -1);

// The same, read in this process.
bool readsWithHivexHere(const std::string& path);

}  // namespace reg::hive
