#pragma once

#include <sys/stat.h>

// For tests only: how a save looks at the file it is about to replace. A test points it at a
// function that fails as a dying disk does (EIO), to see the save refuse rather than take
// the file for absent; it is ::stat otherwise, and the program never changes it.
namespace SaveFaults {
extern int (*StatOfReplaced)(const char* path, struct stat* status);
} // namespace SaveFaults
