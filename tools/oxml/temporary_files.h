// The temporary files oxml has made under a name, removed when SIGINT,
// SIGTERM or SIGHUP ends the process (the handlers then end it as the
// signal would have). Files in memory and unnamed files need no such care;
// this is for the moments a named file exists: the rename of an output into
// place, or a file system that offers no unnamed files.
#pragma once

// Installs the handlers; once, at start.
void installTemporaryFileHandlers();

// Records the file name in the directory open as dirFd; the slot, or -1
// when every slot is taken (the file is then not removed on a signal).
int rememberTemporaryFile(int dirFd, const char* name);
// Forgets the slot (after the file was renamed or removed).
void forgetTemporaryFile(int slot);
