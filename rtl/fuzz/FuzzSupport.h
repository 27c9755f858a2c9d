#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A fuzz finding: print what was wrong and stop, so libFuzzer keeps the input.
[[noreturn]] inline void FuzzFailure(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}
