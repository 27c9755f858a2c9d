#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>

// Puts the C library's locale of the whole process in place for one test, as Qt does from
// the environment at start, and the previous one back after it. A locale the machine has not
// generated fails the test: passing there would prove nothing.
class ProcessLocaleScope {
public:
    explicit ProcessLocaleScope(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        if (std::setlocale(LC_ALL, name) == nullptr)
            ADD_FAILURE() << "The locale " << name << " is not generated (run scripts/test)";
    }
    ~ProcessLocaleScope() { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};
