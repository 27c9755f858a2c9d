#include "FileAccess.h"

#include "RussianWords.h"
#include "SaveFaults.h"
#include "VisibleText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

int (*SaveFaults::StatOfReplaced)(const char*, struct stat*) =
    [](const char* path, struct stat* status) { return ::stat(path, status); };

std::string FailureReason(int error, FileAccess access) {
    switch (error) {
    case ENOENT:
        return access == FileAccess::Read ? "нет такого файла" : "нет такой папки";
    case EACCES:
    case EPERM:
        return access == FileAccess::Read ? "нет прав на чтение" : "нет прав на запись";
    case EISDIR:
        return "это папка, а не файл";
    case ENOTDIR:
        return "часть пути — не папка";
    case ELOOP:
        return "символические ссылки в пути ведут по кругу";
    case ENAMETOOLONG:
        return "слишком длинное имя файла или путь";
    case EROFS:
        return "диск доступен только для чтения";
    case ENOSPC:
        return "нет места на диске";
    case EDQUOT:
        return "исчерпана дисковая квота";
    case EFBIG:
        return "файл больше, чем разрешено записывать";
    case EIO:
        return "ошибка ввода-вывода: диск не отвечает или повреждён";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    case ENOMEM:
    case ENOBUFS:
        return "не хватает памяти";
    case ETXTBSY:
    case EBUSY:
        return "файл занят другой программой";
    case ENXIO:
        return "это сокет или устройство без носителя, а не файл";
    case EBADF:
        return "файл или поток закрыт";
    case ESTALE:
        return "файл на сетевом диске больше недоступен";
    case EINTR: // retried where it can be; close() cannot be
        return "действие прервано сигналом";
    case EXDEV:
        return "файл нельзя перенести на другой диск";
    case EINVAL:
    case EILSEQ:
        return "файловая система не принимает такое имя или действие";
    case EOVERFLOW:
        return "файл слишком велик для этой программы";
    case EMLINK:
        return "слишком много ссылок на файл или папку";
    case ENOTEMPTY:
        return "папка не пуста";
    case EEXIST:
        return "такой файл уже есть";
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return "файл временно недоступен, попробуйте ещё раз";
    case EPIPE:
        return "канал закрыт читающей программой";
    case ENODEV:
    case ENOMEDIUM:
        return "устройство недоступно";
    case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
    case ENOSYS:
        return "файловая система не поддерживает это действие";
    case ETIMEDOUT:
        return "сетевой диск не ответил вовремя";
    case ENOLCK:
    case EDEADLK:
        return "файл не удалось заблокировать";
    case ECONNRESET:
    case ECONNREFUSED:
    case ECONNABORTED:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ENOLINK:
    case ECOMM:
    case EREMOTEIO:
        return "нет связи с сетевым диском";
    case EUCLEAN:
    case EBADMSG:
        return "файловая система повреждена: проверьте диск";
    case ENOKEY:
    case EKEYEXPIRED:
    case EKEYREVOKED:
        return "файл зашифрован, а ключа к нему нет";
    case EFAULT:
        return "внутренняя ошибка программы: неверный адрес памяти";
    default:
        return "системная ошибка " + std::to_string(error);
    }
}

EMatrixFileError FileFailure(const std::string& path, FileAccess access,
                             const std::string& reason) {
    return EMatrixFileError(
        std::string(access == FileAccess::Read ? "Не удалось прочитать" : "Не удалось записать") +
        " файл «" + VisibleName(path) + "»: " + reason);
}

namespace {

std::string KindReason(mode_t mode) {
    if (S_ISDIR(mode))
        return "это папка, а не файл";
    if (S_ISFIFO(mode))
        return "это именованный канал (FIFO), а не файл";
    if (S_ISSOCK(mode))
        return "это сокет, а не файл";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "это устройство, а не файл";
    return "это не обычный файл";
}

// A system call failed with `error`.
[[noreturn]] void FailWith(const std::string& path, FileAccess access, int error) {
    throw FileFailure(path, access, FailureReason(error, access));
}

// Closes a descriptor when it goes out of scope, keeping errno.
struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

std::string SizeReason(uintmax_t size, size_t maxBytes) {
    constexpr size_t Megabyte = size_t{1} << 20;
    return "в нём " + Counted(size, "байт", "байта", "байт") +
           ", а в файле матрицы может быть не больше " +
           Counted(maxBytes, "байта", "байт", "байт") +
           (maxBytes >= Megabyte && maxBytes % Megabyte == 0
                ? " (" + std::to_string(maxBytes / Megabyte) + " МБ)"
                : "");
}

} // namespace

std::string ReadRegularFile(const std::string& path, size_t maxBytes) {
    // Looked at before opening: opening a FIFO waits for a writer, and a socket cannot be
    // opened at all.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        FailWith(path, FileAccess::Read, errno);
    if (!S_ISREG(status.st_mode))
        throw FileFailure(path, FileAccess::Read, KindReason(status.st_mode));
    // Non-blocking all the same, in case the path was replaced by a FIFO in between.
    Descriptor file(RetryingOnInterrupt(
        [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
    if (file.fd < 0)
        FailWith(path, FileAccess::Read, errno);
    if (::fstat(file.fd, &status) != 0)
        FailWith(path, FileAccess::Read, errno);
    if (!S_ISREG(status.st_mode))
        throw FileFailure(path, FileAccess::Read, KindReason(status.st_mode));
    if (static_cast<uintmax_t>(status.st_size) > maxBytes)
        throw FileFailure(path, FileAccess::Read,
                          SizeReason(static_cast<uintmax_t>(status.st_size), maxBytes));

    // Some files (under /proc, say) report no size yet hold text, and a file may grow while
    // it is read: the limit holds for what is read, not for what was announced.
    std::string text;
    text.resize(std::min<size_t>(static_cast<size_t>(status.st_size), maxBytes) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (filled > maxBytes)
                throw FileFailure(path, FileAccess::Read, SizeReason(filled, maxBytes));
            text.resize(std::min(text.size() * 2, maxBytes + 1));
        }
        const ssize_t got = ::read(file.fd, text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            FailWith(path, FileAccess::Read, errno);
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    if (filled > maxBytes)
        throw FileFailure(path, FileAccess::Read, SizeReason(filled, maxBytes));
    text.resize(filled);
    return text;
}

namespace {

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr const char* OthersLinkReason =
    "символическая ссылка другого пользователя в общей папке: по чужим ссылкам в таких папках "
    "файлы не записываются";

// Whether the system would refuse to follow this link (fs.protected_symlinks): a link in a
// sticky folder everyone may write to, as /tmp, that belongs neither to the user nor to the
// folder's owner may have been planted there by anyone, to make the user's save write over a
// file of the planter's choosing. Following it by hand must not get round that.
bool IsOthersLinkInSharedFolder(const std::string& link, const struct stat& linkStatus,
                                const std::string& path) {
    struct stat folder {};
    if (::stat(Folder(link).c_str(), &folder) != 0)
        FailWith(path, FileAccess::Write, errno);
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
           linkStatus.st_uid != ::geteuid() && linkStatus.st_uid != folder.st_uid;
}

// The file a save replaces: where a chain of symbolic links ends, so that each link stays a
// link, a dangling one included (the save creates the file it names). Refuses a chain through
// another user's link in a shared folder, as the system refuses to open one.
std::string SaveTarget(const std::string& path) {
    std::string target = path;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return target;
        if (links == 40) // as the system counts a loop
            FailWith(path, FileAccess::Write, ELOOP);
        if (IsOthersLinkInSharedFolder(target, status, path))
            throw FileFailure(path, FileAccess::Write,
                              links == 0 ? std::string("это ") + OthersLinkReason
                                         : "путь ведёт через «" + VisibleName(target) +
                                               "», а это " + OthersLinkReason);
        std::string next(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), next.data(), next.size());
        if (length < 0)
            FailWith(path, FileAccess::Write, errno);
        next.resize(static_cast<size_t>(length));
        target = next.starts_with('/') ? next : Folder(target) + "/" + next;
    }
}

// Marks a save's temporary file, ".NAME.MarkovSim-PID-N", so that the files a killed save
// left are told apart from a user's own: a dated backup ".budget.csv.2024-12" has no mark.
constexpr std::string_view TemporaryMark = ".MarkovSim-";

// The process a temporary file's name names, where `name` is one.
std::optional<pid_t> TemporaryOf(std::string_view name) {
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const size_t mark = name.rfind(TemporaryMark);
    if (!name.starts_with('.') || mark == std::string_view::npos || mark < 2)
        return std::nullopt; // NAME is not empty
    const std::string_view numbers = name.substr(mark + TemporaryMark.size());
    const size_t dash = numbers.find('-');
    // PID is digits, few enough for any process number; N is digits.
    if (dash == std::string_view::npos || dash > 9 || !digits(numbers.substr(0, dash)) ||
        !digits(numbers.substr(dash + 1)))
        return std::nullopt;
    const auto pid = static_cast<pid_t>(std::stol(std::string(numbers.substr(0, dash))));
    return pid > 0 ? std::optional(pid) : std::nullopt;
}

// A save killed half-way leaves its temporary file; the next save in the folder removes the
// user's own that were left by a process no longer there. Never another user's file, never
// what a link names, never the file of a save still running (a number the system has given
// to a new process since keeps the file, which is only left longer). Nothing here may stop
// the save: a folder that cannot be listed keeps its leftovers.
void RemoveLeftovers(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    const int fd = ::dirfd(listing);
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(listing)) {
        const std::optional<pid_t> pid = TemporaryOf(entry->d_name);
        struct stat status {};
        if (pid && ::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == user && ::kill(*pid, 0) == -1 &&
            errno == ESRCH)
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(listing);
}

// A temporary name beside the target, named after it, for the `attempt`th try.
std::string TemporaryName(const std::string& target, unsigned attempt) {
    // Cut so that the temporary name stays within the system's limit where the target does.
    const std::string base = BaseName(target).substr(0, 200);
    return Folder(target) + "/." + base + std::string(TemporaryMark) + std::to_string(::getpid()) +
           "-" + std::to_string(attempt);
}

// Creates a new file beside the target, named after it; 0666 less the umask, as any new file.
int CreateTemporary(const std::string& target, std::string& temporary) {
    for (unsigned attempt = 0;; ++attempt) {
        temporary = TemporaryName(target, attempt);
        const int fd = RetryingOnInterrupt([&] {
            return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        });
        if (fd >= 0 || errno != EEXIST || attempt == 1000)
            return fd;
    }
}

bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        contents.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

} // namespace

namespace {

// A file a save is to replace, checked: where its links end, and what stands there now.
struct PlannedSave {
    std::string path;   // as the user named it, for the messages
    std::string target; // where its chain of links ends
    bool exists = true;
    struct stat existing {};
    std::string temporary; // once written, the new contents beside the target
};

PlannedSave PlanSave(const std::string& path) {
    PlannedSave save;
    save.path = path;
    save.target = SaveTarget(path);
    // A file whose permissions cannot be read is not taken for absent: the new one would get
    // a new file's, and a file only its owner could read would become one everyone can.
    if (SaveFaults::StatOfReplaced(save.target.c_str(), &save.existing) != 0) {
        if (errno != ENOENT)
            FailWith(path, FileAccess::Write, errno);
        save.exists = false;
    }
    if (save.exists && !S_ISREG(save.existing.st_mode))
        throw FileFailure(path, FileAccess::Write, KindReason(save.existing.st_mode));
    // A rename would replace a read-only file as long as its folder is writable.
    if (save.exists && ::access(save.target.c_str(), W_OK) != 0)
        FailWith(path, FileAccess::Write, errno);
    return save;
}

// Writes the new contents to a temporary file beside the target and flushes them to the
// disk; on failure removes it again and says why.
void WriteTemporary(PlannedSave& save, std::string_view contents) {
    RemoveLeftovers(Folder(save.target));
    int error = 0;
    {
        Descriptor file(CreateTemporary(save.target, save.temporary));
        if (file.fd < 0) {
            save.temporary.clear();
            FailWith(save.path, FileAccess::Write, errno);
        }
        // The old file's owner and group, where the user may give them (root may, and so
        // may a member of the group), then its permissions.
        const struct stat& existing = save.existing;
        [[maybe_unused]] const bool ownerKept =
            !save.exists || ::fchown(file.fd, existing.st_uid, existing.st_gid) == 0 ||
            ::fchown(file.fd, static_cast<uid_t>(-1), existing.st_gid) == 0;
        const bool written = (!save.exists || ::fchmod(file.fd, existing.st_mode & 07777) == 0) &&
                             WriteAll(file.fd, contents) &&
                             RetryingOnInterrupt([&] { return ::fsync(file.fd); }) == 0;
        error = written ? 0 : errno;
        // A full disk may show only when the file is closed, on file systems that write late.
        if (::close(file.fd) != 0 && error == 0)
            error = errno;
        file.fd = -1;
    }
    if (error != 0) {
        ::unlink(save.temporary.c_str());
        save.temporary.clear();
        FailWith(save.path, FileAccess::Write, error);
    }
}

// Removes the temporary files of saves that did not reach their renames.
struct TemporariesLeft {
    ~TemporariesLeft() {
        for (const PlannedSave& save : saves)
            if (!save.temporary.empty())
                ::unlink(save.temporary.c_str());
    }
    std::vector<PlannedSave> saves;
};

// Puts every temporary file in its target's place. A single rename is atomic; several are
// made by a child process, which a kill of the program between two of them (the window
// closed by force, the session's end) does not stop: else a report could stand beside another
// chain's matrix. The child only renames and reports, as a child of a process with threads
// may. Where no child can be made, the renames are made here.
void RenameAll(std::vector<PlannedSave>& saves) {
    struct Failure {
        size_t index;
        int error;
    } failure{saves.size(), 0};
    const auto renameFrom = [&saves](size_t first) {
        for (size_t i = first; i < saves.size(); ++i)
            if (RetryingOnInterrupt([&] {
                    return ::rename(saves[i].temporary.c_str(), saves[i].target.c_str());
                }) != 0)
                return Failure{i, errno};
        return Failure{saves.size(), 0};
    };
    int report[2] = {-1, -1};
    const pid_t child = saves.size() > 1 && ::pipe2(report, O_CLOEXEC) == 0 ? ::fork() : -1;
    if (child == 0) {
        ::close(report[0]);
        const Failure renamed = renameFrom(0);
        if (renamed.index < saves.size()) [[maybe_unused]]
            const ssize_t written = ::write(report[1], &renamed, sizeof renamed);
        ::_exit(0);
    }
    if (child > 0) {
        ::close(report[1]);
        ssize_t got;
        while ((got = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
        }
        if (got != static_cast<ssize_t>(sizeof failure))
            failure = {saves.size(), 0};
        ::close(report[0]);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A child stopped before its end (killed on its own) leaves the temporary files it
        // did not rename yet: renamed here, in order.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            size_t first = 0;
            struct stat left {};
            while (first < saves.size() && ::lstat(saves[first].temporary.c_str(), &left) != 0)
                ++first;
            failure = renameFrom(first);
        }
    } else {
        for (const int end : report)
            if (end >= 0)
                ::close(end);
        failure = renameFrom(0);
    }
    for (size_t i = 0; i < failure.index; ++i)
        saves[i].temporary.clear();
    if (failure.index < saves.size())
        FailWith(saves[failure.index].path, FileAccess::Write, failure.error);
}

} // namespace

void CheckSaveTarget(const std::string& path) {
    PlanSave(path);
}

void SaveFilesTogether(const std::vector<FileToSave>& files) {
    // Every name is checked before anything is written, and every new file written and
    // flushed before any old one is replaced: a refusal or a failure leaves every old file.
    TemporariesLeft left;
    for (const FileToSave& file : files)
        left.saves.push_back(PlanSave(file.path));
    for (size_t i = 0; i < files.size(); ++i)
        WriteTemporary(left.saves[i], files[i].contents);
    RenameAll(left.saves);
    // The renames themselves reach the disk only with their folders.
    for (const PlannedSave& save : left.saves) {
        Descriptor folder(::open(Folder(save.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.fd >= 0)
            ::fsync(folder.fd);
    }
}

void SaveFileSafely(const std::string& path, std::string_view contents) {
    SaveFilesTogether({{path, contents}});
}
