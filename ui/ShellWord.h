#pragma once

#include <string>

// A word of a command line as a POSIX shell reads it back: a name with a space, a quote or a
// character the shell treats apart comes in single quotes, so that a command printed in a
// report works when pasted into a terminal. Letters beyond ASCII (Cyrillic) need no quotes.
std::string ShellWord(const std::string& word);
