#pragma once

#include "Exceptions.h"

#include <string>
#include <string_view>
#include <vector>

#include <cerrno>
#include <cstddef>

// A matrix file or a pasted block the program cannot take, or a file it cannot read or
// write, with a Russian message that names the file and says why.
class EMatrixFileError : public Exception {
public:
    using Exception::Exception;
};

// Why a file or a stream could not be read or written, as a user reads it: errno's meaning
// in Russian words ("нет места на диске").
enum class FileAccess { Read, Write };
std::string FailureReason(int error, FileAccess access);
// Makes a system call again for as long as it fails with EINTR: a signal that arrived meanwhile
// (a handler installed without SA_RESTART, a network file system's wait) is no failure of the
// file. Returns what the last call returned, errno as it left it. Never for close(): on Linux
// the descriptor is released even when close() is interrupted, and a second call could close
// a file another thread has just opened under the same number.
template <typename Call> auto RetryingOnInterrupt(Call call) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

// «Не удалось прочитать файл «NAME»: REASON», the name shown visibly.
EMatrixFileError FileFailure(const std::string& path, FileAccess access, const std::string& reason);

// The largest file the program reads. A 200-state matrix written with 25 characters a cell,
// every digit of a double, takes 1 MB; the rest leaves room for notes typed into cells.
// Anything larger is no matrix of this program, and reading it would only cost memory.
constexpr size_t MaxMatrixFileBytes = size_t{4} << 20;

// The whole text of a regular file of at most maxBytes bytes. A FIFO, a device, a socket or
// a folder is refused at once, without waiting for a writer and without reading, and so is a
// file larger than maxBytes; every failure says why in the user's words.
std::string ReadRegularFile(const std::string& path, size_t maxBytes);

// Replaces a file's contents the way editors do: writes a temporary file in the same folder,
// flushes it to the disk, then renames it over the file, so that a full disk, a size limit
// or a program killed half-way leaves the old file byte for byte (a kill may leave the
// temporary file, named ".NAME.MarkovSim-PID-N", beside it; the next save in that folder
// removes the user's own regular files so named whose process is gone, and nothing else). The new
// file keeps the old one's permissions, and its owner and group where the user may give them; a
// symbolic link keeps pointing at the file it names. Refuses to replace what is not a regular
// file or may not be written, a file whose permissions cannot be read (never is a file made
// more open than the one it replaces), and a file reached through another user's link in a
// sticky folder everyone may write to, as /tmp (the system's rule fs.protected_symlinks,
// kept for every link of the chain). (Like most editors' saves, it gives a file with several
// hard links a new one.)
void SaveFileSafely(const std::string& path, std::string_view contents);

// Files that belong together, as a report and the matrix its command reads: saved as
// SaveFileSafely saves one, every name checked before anything is written, and every new file
// written and flushed before the first old one is replaced, so that a refusal, a full disk, a
// size limit or a kill before the renames leaves every old file as it was. The renames are
// then made by a child process, which a kill of the program does not stop, so that a kill at
// any moment leaves all old or all new. Only a rename that itself fails after an earlier one
// succeeded (an input-output error) leaves some new and the rest old; the message names it.
struct FileToSave {
    std::string path;
    std::string_view contents;
};
void SaveFilesTogether(const std::vector<FileToSave>& files);

// Refuses, as a save of `path` would refuse before writing anything: a name that is a folder
// or no regular file, one that may not be written, another user's link in a shared folder.
void CheckSaveTarget(const std::string& path);
