#pragma once
// What a file system keeps beside a file's bytes, carried over to the new version of a hive: its
// extended attributes. These are every name the file system lists (user., trusted., security.,
// the POSIX access list in system.posix_acl_access; on NTFS through ntfs-3g, the named streams,
// which it shows as user. attributes), and the NTFS ones that ntfs-3g and ntfs3 keep without
// listing them: the file's attributes (hidden, system, ...), its security descriptor, its NTFS
// extended attributes and its creation time. On Windows another user's hive is guarded by its
// security descriptor alone; a new file would get the folder's instead.

#include "platform/messages/Message.h"

namespace reg::hive {

// Gives `to` every extended attribute of `from` with the same value, and takes from `to` those
// it got from its folder that `from` does not have. Empty when done; otherwise why not, naming
// the attribute, worded to follow "The registry hive file 'X' could not be written: ".
msg::Message copyExtendedAttributes(int from, int to);

}  // namespace reg::hive
