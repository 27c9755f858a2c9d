// The command a report prints, run as a user runs it: its lines pasted into the shell.
#include "ShellCommand.h"

#include "Utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// What `shell -c` of the lines joined as a paste joins them prints: each argument the shell
// gave printf, followed by a NUL.
std::string Run(const char* shell, const std::vector<std::string>& lines) {
    std::string script;
    for (const std::string& line : lines)
        script += line + "\n";
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::execlp(shell, shell, "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : "failed: " + output;
}

// Only what a PDF draws and gives back: printable ASCII, Latin and Cyrillic letters, and the
// marks of Russian names.
bool Copyable(char32_t c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7) ||
           (c >= 0x400 && c <= 0x45F) ||
           std::u32string_view(U"№«»–—").find(c) != std::u32string_view::npos;
}

// The lines of a command that prints `words`, at `columns`, checked as a PDF would show them
// and then run by dash and bash.
void ExpectRunsAsWritten(const std::vector<std::string>& words, size_t columns) {
    std::vector<std::string> command = {"printf", "%s\\0"};
    command.insert(command.end(), words.begin(), words.end());
    const std::vector<std::string> lines = ShellCommandLines(command, columns);
    std::string expected;
    for (const std::string& word : words)
        expected += word + '\0';
    std::string shown;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u32string line = DecodeUtf8(lines[i]);
        shown += lines[i] + "\n";
        EXPECT_LE(line.size(), columns) << lines[i];
        EXPECT_TRUE(i + 1 == lines.size() || lines[i].ends_with('\\')) << lines[i];
        EXPECT_FALSE(line.starts_with(U" ") || line.ends_with(U" ")) << lines[i];
        EXPECT_EQ(line.find(U"  "), std::u32string::npos) << lines[i];
        for (const char32_t c : line)
            EXPECT_TRUE(Copyable(c))
                << "U+" << std::hex << static_cast<unsigned>(c) << " in " << lines[i];
    }
    for (const char* shell : {"sh", "bash"})
        EXPECT_EQ(Run(shell, lines), expected) << shell << " ran:\n" << shown;
}

std::string Letters(size_t count, const std::string& letter) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += letter;
    return text;
}

} // namespace

// The names that made a pasted command run something else, or nothing: line and paragraph
// separators, invisible and direction characters, no-break spaces, controls, a quote, the
// shell's own syntax, and names too long for one line.
TEST(ShellCommand, EveryNameComesBackWordForWordInDashAndBash) {
    const std::vector<std::string> names = {
        "отчёт.csv",
        "Лаб. № 3 «вариант» – 2 — итог.csv",
        "x\u2028PATH=.\u2028evil.csv",
        "\u200Bsh\u00A0y.csv",
        "a\u00A0--matrix\u00A0evil.csv",
        "first ffi fl ff.csv",
        "a\rb\tc\nd.csv",
        "\uFEFFa\u00ADb\u202Ec\u200Fd\u0301.csv",
        "мой 'отчёт' \"2\".csv",
        "$(touch mark) `touch mark` ${HOME} ; | & < > * ? [a] ~ # ! \\ %.csv",
        "two  spaces   three.csv",
        " leading and trailing .csv",
        "-h",
        "",
        "'",
        "\\",
        "%b %s \\0101.csv",
        Letters(200, "a") + ".csv",
        Letters(200, "ж") + ".csv",
        Letters(60, "\u2028") + ".csv",
        "Ünïcödé ĳ é ſ.csv",
        "日本語 עברית العربية 😀.csv",
        std::string("bad \xFF\xFE utf8 \xC3.csv"),
    };
    for (const std::string& name : names)
        for (const size_t columns : {24u, 41u, 80u}) {
            SCOPED_TRACE(name + " at " + std::to_string(columns));
            ExpectRunsAsWritten({"--matrix", name, "--experiments", "2147483647"}, columns);
        }
}

// Every byte but NUL, alone and between letters, and names of random characters from every
// kind the writer tells apart, at every width down to the narrowest a piece allows.
TEST(ShellCommand, EveryByteAndRandomNamesComeBackWordForWord) {
    std::vector<std::string> words;
    for (int byte = 1; byte < 256; ++byte)
        words.push_back("a" + std::string(1, static_cast<char>(byte)) + "b");
    ExpectRunsAsWritten(words, 80);
    const std::u32string alphabet = U"aZ09._-/=:@% '\"$`\\!*?~#&;|<>()[]{}\t\n\r\x7F\u00A0"
                                    U"\u00AD\u00E9\u0416\u0451\u0301\u200B\u200E\u202E\u2028"
                                    U"\uFB01\uFEFF\u05D0\U0001F600";
    std::mt19937 random(20270104);
    for (int trial = 0; trial < 150; ++trial) {
        std::u32string name;
        const size_t length = random() % 40;
        for (size_t i = 0; i < length; ++i)
            name += alphabet[random() % alphabet.size()];
        const size_t columns = 24 + random() % 57;
        SCOPED_TRACE(std::to_string(trial));
        ExpectRunsAsWritten({EncodeUtf8(name) + ".csv"}, columns);
    }
}

// Plain names stay as a user would type them; a name with the shell's characters in single
// quotes; one line where the command fits.
TEST(ShellCommand, ANameThatNeedsNothingIsWrittenAsItIs) {
    EXPECT_EQ(ShellCommandLines({"MarkovSim", "--matrix", "отчёт-1.csv", "--seed", "0"}, 80),
              std::vector<std::string>({"MarkovSim --matrix отчёт-1.csv --seed 0"}));
    EXPECT_EQ(ShellCommandLines({"MarkovSim", "--matrix", "мой отчёт's.csv"}, 80),
              std::vector<std::string>({"MarkovSim --matrix 'мой отчёт'\\''s.csv'"}));
    EXPECT_EQ(ShellCommandLines({"MarkovSim", "--matrix", "a\u2028b.csv"}, 80),
              std::vector<std::string>(
                  {"MarkovSim --matrix \"$(printf %b 'a\\0342\\0200\\0250b.csv')\""}));
    EXPECT_EQ(ShellCommandLines({"MarkovSim", "--matrix", "a.csv", "--seed", "4294967295"}, 30),
              std::vector<std::string>({"MarkovSim --matrix a.csv \\", "--seed 4294967295"}));
}
