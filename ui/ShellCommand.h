#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A command for a user to copy out of a PDF and paste into a terminal, as lines of at most
// `columns` characters: every line but the last ends in a backslash, so that the shell reads
// the lines as one command, and no line breaks where a break would change a word.
//
// A copy from a PDF keeps only what is drawn: a character that draws nothing (a control, a
// zero-width space, a mark that reorders text, a no-break space, a combining accent, a line
// separator) may vanish from the copy or turn into a break or a plain space, and any of those
// could split a file's name into words the shell runs. So each word is written in plain
// ASCII and the letters a PDF keeps (Latin, Cyrillic, and №, «», – and —): bare where it
// holds nothing the shell treats apart, in single quotes where it does, and, where it holds
// any other character, as the shell's own printf writing the word's bytes from octal escapes
// ("$(printf %b '\0342')"), which POSIX sh (dash) reads as bash does. Two spaces side by side
// are escaped too: a copy may keep them as one. (A word of that form must not end in a line
// break, which the shell's substitution would drop: the report's end in ".csv".)
std::vector<std::string> ShellCommandLines(const std::vector<std::string>& words,
                                           std::size_t columns);
