/*
 * Checks the texts an error box shows: the message with its closing period, and the title derived
 * from the program's path.
 */
#include "ErrorBox.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorBoxText, AppendsAPeriodOnlyAfterCharactersAboveIt) {
    // The last character is compared with '.' (0x2E): a quote (0x27) or a space (0x20) sorts below
    // it and gets no period, while Cyrillic letters sort above it and do.
    const std::pair<const char*, const char*> cases[] = {
        {"Range check error", "Range check error."},
        {"''abc'' is not a valid integer value", "''abc'' is not a valid integer value."},
        {"Ends in a digit 5", "Ends in a digit 5."},
        {"Ends in a period.", "Ends in a period."},
        {"Ends in a space ", "Ends in a space "},
        {"Ends in a comma,", "Ends in a comma,"}, // ',' sorts below '.'
        {"Ends in a dash-", "Ends in a dash-"},
        {"Ends in a slash/", "Ends in a slash/."}, // '/' sorts just above '.'
        {"Ends in a quote'", "Ends in a quote'"},
        {"Сумма не равна единице", "Сумма не равна единице."},
        {"", ""},
    };
    for (const auto& [message, text] : cases)
        EXPECT_EQ(ErrorBoxText(message), text);
}

TEST(ApplicationTitle, IsTheFileNameCutAtItsFirstDotAndLoweredAfterItsFirstCharacter) {
    // The folder goes first, then everything from the first dot: "MARKOV.Sim.exe" leaves "MARKOV",
    // shown as "Markov". Cyrillic and accented letters must change case too.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/MarkovSim", "Markovsim"},
        {"/opt/Project1.exe", "Project1"},
        {"MARKOV.Sim.exe", "Markov"},
        {"/home/a.b/Tool", "Tool"}, // a dot in a folder name does not count
        {"/x/ПРОГРАММА", "Программа"},
        {"/x/ÉTÉ", "Été"},
        {"lower", "lower"},
        {"/x/.hidden", ""},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(ApplicationTitle(path), title) << path;
}

} // namespace
