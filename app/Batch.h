#pragma once

// The program without its window, for scripts and for teachers preparing exercises:
//   MarkovSim --matrix FILE --experiments N [--runs K] [--seed S] [--exact] [--json]
// prints what K presses of «Смоделировать» would show after a fresh start, or, with --seed,
// from the generator's state S (0 to 4294967295, in decimal; 0 is the fresh start), one press
// after another as in the window. Needs no display.
// An option's value is taken as written, even when it looks like an option: "--matrix -h"
// names the file "-h". Numbers are written with the separator the window would use: Qt's
// locale data decides, not the C library's generated locales.
// Returns the exit code: 0, 1 for input the program refuses, output it cannot write or a
// temporary file it cannot make (each said in its own words), 2 for wrong arguments.
int RunBatch(int argc, char** argv);

// Opens /dev/null onto any of descriptors 0, 1 and 2 the caller left closed, so that no file
// the program opens later takes their place (a temporary file on descriptor 1 would receive
// the results). Called first thing in main, by both modes. A standard output found closed
// makes the batch mode's first write fail, as a write to a full disk does.
void KeepStandardDescriptorsOpen();

// True when the command line asks for the batch mode rather than the window: its first
// argument is a long option ("--…") or -h; Qt's own options have one dash.
bool WantsBatch(int argc, char** argv);
