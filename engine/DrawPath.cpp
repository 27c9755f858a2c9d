/*
 * Maps draw paths to names and back through one shared table, and answers separately whether the
 * processor and whether the chain's table allow a path.
 */
#include "DrawPath.h"

namespace {

struct NamedPath {
    DrawPath path;
    std::string_view name;
};

// Both lookups scan this table, so a path without a row here is named "unknown" and cannot be
// found by name.
constexpr NamedPath Names[] = {
    {DrawPath::Automatic, "automatic"}, {DrawPath::PlainLoop, "plain"},
    {DrawPath::ScalarTable, "scalar"},  {DrawPath::ScalarTableBmi2, "bmi2"},
    {DrawPath::Gathers, "gathers"},     {DrawPath::Registers, "registers"}};

} // namespace

std::string DrawPathName(DrawPath path) {
    for (const NamedPath& named : Names)
        if (named.path == path)
            return std::string(named.name);
    return "unknown";
}

// The match is exact, case included: "bmi2" is found, "BMI2" gives nullopt.
std::optional<DrawPath> DrawPathNamed(std::string_view name) {
    for (const NamedPath& named : Names)
        if (named.name == name)
            return named.path;
    return std::nullopt;
}

bool ProcessorHas(DrawPath path) {
    switch (path) {
    case DrawPath::ScalarTableBmi2:
        return __builtin_cpu_supports("bmi2");
    case DrawPath::Gathers:
    case DrawPath::Registers:
        return __builtin_cpu_supports("avx512f");
    // A new path lands here and counts as supported until it gets its own case.
    default:
        return true;
    }
}

// Says nothing of the processor: ScalarTableBmi2 gives true here even where ProcessorHas gives
// false.
bool ChainTakes(DrawPath path, const TransitionTable& table) {
    switch (path) {
    case DrawPath::PlainLoop:
        return false;
    case DrawPath::Gathers:
        return !table.SeveralEndings() && table.Selecting();
    case DrawPath::Registers:
        return table.Registers() != nullptr;
    default:
        return true;
    }
}
