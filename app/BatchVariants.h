#pragma once

#include <string>
#include <vector>

// The batch mode's variants for a group:
//   MarkovSim --variants N --from FILE --out FOLDER [--number K] [--denominator D]
// writes the files the window's «Варианты для группы…» writes (see VariantFiles) into FOLDER,
// made if it is missing; the same arguments give the same files byte for byte. Needs no
// display: the PDFs are drawn on Qt's offscreen platform.

// Whether --variants stands among the arguments as an option, not as another's value.
bool AsksForVariants(const std::vector<std::string>& arguments);

// Whether the option is one of the variants' and takes a value.
bool VariantsOptionTakesValue(const std::string& option);

// The exit code, as the batch mode's: 0, 1 for input refused or files not written, 2 for
// wrong arguments.
int RunVariantsBatch(int argc, char** argv);
