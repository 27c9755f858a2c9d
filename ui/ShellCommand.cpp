#include "ShellCommand.h"

#include "Utf8.h"

#include <algorithm>
#include <string_view>

namespace {

// How a character of a word may be written.
enum class Kind {
    Bare,    // as it is, outside quotes
    Quoted,  // as it is, inside single quotes
    Escaped, // only as an octal escape of its bytes
};

// Letters beyond ASCII that a PDF draws and gives back as they were: Latin-1's and Latin
// Extended-A's letters, and Cyrillic's base block, with the marks Russian names are written
// with (№, «», – and —). Anything else may be a mark that draws nothing, or a letter the
// report's font lacks.
bool IsKeptLetter(char32_t c) {
    return (c >= 0x00C0 && c <= 0x017F && c != 0x00D7 && c != 0x00F7) ||
           (c >= 0x0400 && c <= 0x045F) ||
           std::u32string_view(U"\u2116\u00AB\u00BB\u2013\u2014").find(c) !=
               std::u32string_view::npos;
}

Kind KindOf(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::u32string_view(U"._-/+,=:@%").find(c) != std::u32string_view::npos || IsKeptLetter(c))
        return Kind::Bare;
    if (c >= 0x20 && c < 0x7F)
        return Kind::Quoted;
    return Kind::Escaped;
}

// One character of a word, decoded; `bytes` its UTF-8, or the one byte that starts no valid
// sequence (a name from outside need not be UTF-8).
struct Character {
    std::string_view bytes;
    Kind kind;
};

std::vector<Character> Characters(std::string_view word) {
    std::vector<Character> characters;
    for (size_t at = 0; at < word.size();) {
        char32_t c = 0;
        const size_t length = std::max<size_t>(DecodeUtf8At(word, at, c), 1);
        const bool valid = length > 1 || static_cast<unsigned char>(word[at]) < 0x80;
        characters.push_back({word.substr(at, length), valid ? KindOf(c) : Kind::Escaped});
        at += length;
    }
    for (size_t i = 0; i < characters.size(); ++i)
        if (characters[i].bytes == " " &&
            ((i > 0 && characters[i - 1].bytes == " ") ||
             (i + 1 < characters.size() && characters[i + 1].bytes == " ")))
            characters[i].kind = Kind::Escaped;
    return characters;
}

std::string OctalEscapes(std::string_view bytes) {
    std::string escapes;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        escapes += "\\0";
        escapes += static_cast<char>('0' + (value >> 6));
        escapes += static_cast<char>('0' + ((value >> 3) & 7));
        escapes += static_cast<char>('0' + (value & 7));
    }
    return escapes;
}

// What stands between two pieces of the command: written as `join` where both stay on one
// line; where the line breaks there, the line ends in `end` and the next starts with `start`.
struct Gap {
    std::string_view join, end, start;
};

// The pieces of a command that a line may break between, with the gap before each.
struct Piece {
    Gap gap;
    std::string text;
};

constexpr Gap BetweenWords{" ", " \\", ""};
constexpr Gap InBareWord{"", "\\", ""};
// A single-quoted word is closed before the backslash and opened again on the next line.
constexpr Gap InQuotedWord{"", "'\\", "'"};
// In printf's form the word goes on as another argument of printf, which %b writes on.
constexpr Gap InPrintfWord{"", "' \\", "'"};

// The pieces of one word, the first with no gap before it.
std::vector<Piece> WordPieces(std::string_view word) {
    const std::vector<Character> characters = Characters(word);
    const auto any = [&](Kind kind) {
        return std::any_of(characters.begin(), characters.end(),
                           [kind](const Character& c) { return c.kind == kind; });
    };
    const bool printf = any(Kind::Escaped);
    const bool quoted = !printf && (any(Kind::Quoted) || characters.empty());
    const Gap inside = printf ? InPrintfWord : quoted ? InQuotedWord : InBareWord;
    std::vector<Piece> pieces;
    if (printf) // a line may end before the first argument, inside the substitution
        pieces.push_back({{}, "\"$(printf %b"});
    for (const Character& c : characters) {
        if (printf && (c.kind == Kind::Escaped || c.bytes == "'" || c.bytes == "\\"))
            for (const char byte : c.bytes) // printf writes the bytes on, one by one
                pieces.push_back({inside, OctalEscapes(std::string_view(&byte, 1))});
        else if (quoted && c.bytes == "'")
            pieces.push_back({inside, "'\\''"});
        else
            pieces.push_back({inside, std::string(c.bytes)});
    }
    if (characters.empty())
        pieces.push_back({inside, ""});
    const size_t first = printf ? 1 : 0;
    if (printf || quoted) {
        pieces[first].text.insert(0, "'");
        pieces.back().text += "'";
    }
    if (printf) {
        pieces[first].gap = BetweenWords;
        pieces.back().text += ")\"";
    }
    return pieces;
}

size_t Columns(std::string_view text) {
    return DecodeUtf8(text).size();
}

// Lines of at most `columns` characters, each ending where a gap allows.
class Lines {
public:
    explicit Lines(size_t columns) : columns_(columns) {}

    // Each word whole on the line where it fits there, else on a line of its own where it
    // fits one; only a word longer than a line breaks inside. An option ("--seed") goes to the
    // next line with its value where both fit there and not here.
    void Add(const std::vector<Piece>& word, size_t nextWidth, bool nextLast, bool last) {
        const std::string whole = Whole(word);
        const size_t room = columns_ - (last ? 0 : LongestEnd);
        const size_t width = Columns(whole);
        // With its value, the line's room is the value's.
        const size_t pairRoom = columns_ - (nextLast ? 0 : LongestEnd);
        const bool pair =
            whole.starts_with('-') && nextWidth > 0 && width + 1 + nextWidth <= pairRoom;
        const bool fits = pair ? Columns(text_) + 1 + width + 1 + nextWidth <= pairRoom
                               : Columns(text_) + 1 + width <= room;
        if (text_.empty() || fits || width > room) {
            for (size_t i = 0; i < word.size(); ++i)
                Place(i == 0 && !text_.empty() ? BetweenWords : word[i].gap, word[i].text,
                      last && i + 1 == word.size());
            return;
        }
        Break(BetweenWords);
        text_ = whole;
    }

    // A word on one line.
    static std::string Whole(const std::vector<Piece>& word) {
        std::string whole;
        for (size_t i = 0; i < word.size(); ++i)
            whole += (i == 0 ? "" : std::string(word[i].gap.join)) + word[i].text;
        return whole;
    }

    std::vector<std::string> Done() {
        lines_.push_back(text_);
        return std::move(lines_);
    }

private:
    // Every gap's line end takes at most this much: a line that is to go on leaves room for it.
    static constexpr size_t LongestEnd = 3;

    void Place(const Gap& gap, const std::string& piece, bool last) {
        const std::string joined = std::string(gap.join) + piece;
        if (text_.empty() ||
            Columns(text_) + Columns(joined) + (last ? 0 : LongestEnd) <= columns_) {
            text_ += text_.empty() ? piece : joined;
            return;
        }
        Break(gap);
        text_ += piece;
    }

    void Break(const Gap& gap) {
        lines_.push_back(text_ + std::string(gap.end));
        text_ = std::string(gap.start);
    }

    size_t columns_;
    std::vector<std::string> lines_;
    std::string text_;
};

} // namespace

std::vector<std::string> ShellCommandLines(const std::vector<std::string>& words, size_t columns) {
    std::vector<std::vector<Piece>> pieces;
    for (const std::string& word : words)
        pieces.push_back(WordPieces(word));
    Lines lines(columns);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        lines.Add(pieces[i], last ? 0 : Columns(Lines::Whole(pieces[i + 1])),
                  i + 2 == pieces.size(), last);
    }
    return lines.Done();
}
