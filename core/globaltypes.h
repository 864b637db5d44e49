#pragma once
// Unit globaltypes: the registry snapshot written before the first change of a run.

// True while this run's snapshot is still owed.
extern bool BackupPending;

// Writes the snapshot of the browser keys into the backups folder and clears BackupPending.
// Errors while writing reach the caller, and the flag then stays set.
void BackupBrowserKeys();
