// Reading and saving files as the window and the batch mode do: never blocking, never
// reading without bound, never destroying the old file, and saying why in Russian.
#include "FileAccess.h"

#include "MatrixFile.h"
#include "SaveFaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <random>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder for each test, removed after it.
class FileAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "markov-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        ::umount2((folder / "disk").c_str(), MNT_DETACH); // left mounted by a failed test
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Contents(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // The names in the folder: a save leaves no temporary file behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

template <typename Action> std::string Refusal(Action action) {
    try {
        action();
    } catch (const EMatrixFileError& error) {
        return error.Message;
    }
    return "(no refusal)";
}

std::string ReadRefusal(const std::string& path) {
    return Refusal([&] { ReadRegularFile(path, MaxMatrixFileBytes); });
}

std::string SaveRefusal(const std::string& path, const std::string& text) {
    return Refusal([&] { SaveFileSafely(path, text); });
}

// How a child process ended, and the message of what it raised: for what must happen to a
// process under a limit, killed half-way, or without root's rights.
struct ChildEnd {
    int status;
    std::string message;
};

template <typename Action> ChildEnd InChild(Action action) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {-1, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const std::string message = Refusal(action);
        [[maybe_unused]] ssize_t written = ::write(pipeEnds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string message;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {status, message};
}

// Root may read and write anything; an ordinary user's refusals are tried as one.
void BecomeAnOrdinaryUser() {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(3);
}

TEST_F(FileAccessTest, WhatIsNoRegularFileIsRefusedAtOnceSayingWhatItIs) {
    const std::string fifo = PathOf("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = PathOf("socket.csv");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    // A FIFO nobody writes to would block the reader for ever; /dev/zero never ends.
    const Case cases[] = {
        {fifo, "это именованный канал (FIFO), а не файл"},
        {socketPath, "это сокет, а не файл"},
        {folder.string(), "это папка, а не файл"},
        {"/dev/zero", "это устройство, а не файл"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadRefusal(c.path), "Не удалось прочитать файл «" + c.path + "»: " + c.reason);
    ::close(listener);
}

TEST_F(FileAccessTest, AFileLargerThanAnyMatrixIsRefusedByItsSize) {
    const std::string path = PathOf("huge.csv");
    // Sparse: a gigabyte that takes no room on the disk, and would take a gigabyte to read.
    Write(path, "");
    fs::resize_file(path, uintmax_t{1} << 30);
    EXPECT_EQ(ReadRefusal(path),
              "Не удалось прочитать файл «" + path +
                  "»: в нём 1\u00A0073\u00A0741\u00A0824 байта, а в файле матрицы "
                  "может быть не больше 4\u00A0194\u00A0304 байт (4 МБ)");
    fs::resize_file(path, MaxMatrixFileBytes);
    EXPECT_EQ(ReadRegularFile(path, MaxMatrixFileBytes).size(), MaxMatrixFileBytes);
}

// Each count with its noun in the form the count asks for: «в нём 1 байт, 2 байта, 5 байт»,
// «не больше 1 байта, 2 байт».
TEST_F(FileAccessTest, ASizeRefusalDeclinesItsCounts) {
    const std::string path = PathOf("small.csv");
    const struct {
        size_t size, maxBytes;
        std::string reason;
    } cases[] = {
        {1, 0, "в нём 1 байт, а в файле матрицы может быть не больше 0 байт"},
        {2, 1, "в нём 2 байта, а в файле матрицы может быть не больше 1 байта"},
        {5, 4, "в нём 5 байт, а в файле матрицы может быть не больше 4 байт"},
        {12, 11, "в нём 12 байт, а в файле матрицы может быть не больше 11 байт"},
        {14, 13, "в нём 14 байт, а в файле матрицы может быть не больше 13 байт"},
        {22, 21, "в нём 22 байта, а в файле матрицы может быть не больше 21 байта"},
        {21, 20, "в нём 21 байт, а в файле матрицы может быть не больше 20 байт"},
    };
    for (const auto& c : cases) {
        Write(path, std::string(c.size, '1'));
        EXPECT_EQ(Refusal([&] { ReadRegularFile(path, c.maxBytes); }),
                  "Не удалось прочитать файл «" + path + "»: " + c.reason);
    }
}

TEST_F(FileAccessTest, EveryFailureToReadSaysWhyInRussian) {
    const std::string loop = PathOf("loop.csv");
    fs::create_symlink(loop, loop);
    const std::string plain = PathOf("plain.csv");
    Write(plain, "1\n");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {PathOf("missing.csv"), "нет такого файла"},
        {loop, "символические ссылки в пути ведут по кругу"},
        {PathOf(std::string(300, 'm') + ".csv"), "слишком длинное имя файла или путь"},
        {plain + "/inside.csv", "часть пути — не папка"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadRefusal(c.path), "Не удалось прочитать файл «" + c.path + "»: " + c.reason);

    ::chmod(plain.c_str(), 0);
    const ChildEnd child = InChild([&] {
        BecomeAnOrdinaryUser();
        ReadRegularFile(plain, MaxMatrixFileBytes);
    });
    EXPECT_EQ(child.message, "Не удалось прочитать файл «" + plain + "»: нет прав на чтение");
}

// Every error a read or a save can meet (open, write, fsync, close, rename, fchmod, fchown,
// stat, lstat, readlink, read) is said in Russian words, never as a bare number.
TEST(FailureReason, EveryErrorAReadOrASaveCanMeetIsSaidInRussian) {
    const struct {
        int error;
        const char* name;
    } cases[] = {
        {EINTR, "EINTR"},
        {EXDEV, "EXDEV"},
        {EINVAL, "EINVAL"},
        {EILSEQ, "EILSEQ"},
        {EOVERFLOW, "EOVERFLOW"},
        {EMLINK, "EMLINK"},
        {ENOTEMPTY, "ENOTEMPTY"},
        {EEXIST, "EEXIST"},
        {EAGAIN, "EAGAIN"},
        {EWOULDBLOCK, "EWOULDBLOCK"},
        {EPIPE, "EPIPE"},
        {ENODEV, "ENODEV"},
        {ENOMEDIUM, "ENOMEDIUM"},
        {EOPNOTSUPP, "EOPNOTSUPP"},
        {ENOTSUP, "ENOTSUP"},
        {ENOSYS, "ENOSYS"},
        {ETIMEDOUT, "ETIMEDOUT"},
        {ENOLCK, "ENOLCK"},
        {EDEADLK, "EDEADLK"},
        {ECONNRESET, "ECONNRESET"},
        {ECONNREFUSED, "ECONNREFUSED"},
        {ECONNABORTED, "ECONNABORTED"},
        {ENOTCONN, "ENOTCONN"},
        {EHOSTDOWN, "EHOSTDOWN"},
        {EHOSTUNREACH, "EHOSTUNREACH"},
        {ENETDOWN, "ENETDOWN"},
        {ENETUNREACH, "ENETUNREACH"},
        {ENETRESET, "ENETRESET"},
        {ENOLINK, "ENOLINK"},
        {ECOMM, "ECOMM"},
        {EREMOTEIO, "EREMOTEIO"},
        {EUCLEAN, "EUCLEAN"},
        {EBADMSG, "EBADMSG"},
        {ENOKEY, "ENOKEY"},
        {EKEYEXPIRED, "EKEYEXPIRED"},
        {EKEYREVOKED, "EKEYREVOKED"},
        {EFAULT, "EFAULT"},
        {ENOBUFS, "ENOBUFS"},
        {ENOENT, "ENOENT"},
        {EACCES, "EACCES"},
        {EPERM, "EPERM"},
        {EISDIR, "EISDIR"},
        {ENOTDIR, "ENOTDIR"},
        {ELOOP, "ELOOP"},
        {ENAMETOOLONG, "ENAMETOOLONG"},
        {EROFS, "EROFS"},
        {ENOSPC, "ENOSPC"},
        {EDQUOT, "EDQUOT"},
        {EFBIG, "EFBIG"},
        {EIO, "EIO"},
        {EMFILE, "EMFILE"},
        {ENFILE, "ENFILE"},
        {ENOMEM, "ENOMEM"},
        {ETXTBSY, "ETXTBSY"},
        {EBUSY, "EBUSY"},
        {ENXIO, "ENXIO"},
        {EBADF, "EBADF"},
        {ESTALE, "ESTALE"},
    };
    for (const auto& c : cases) {
        for (const FileAccess access : {FileAccess::Read, FileAccess::Write}) {
            const std::string reason = FailureReason(c.error, access);
            EXPECT_EQ(reason.find("системная ошибка"), std::string::npos) << c.name;
            // Russian words: Cyrillic letters, every one two bytes of UTF-8 led by D0 or D1.
            EXPECT_NE(reason.find_first_of("\xD0\xD1"), std::string::npos) << c.name;
            EXPECT_EQ(reason.find_first_of("0123456789"), std::string::npos) << c.name;
        }
    }
    // An error no read or save is known to meet keeps its number, for a report of it.
    EXPECT_EQ(FailureReason(4095, FileAccess::Read), "системная ошибка 4095");
}

// A call interrupted by a signal is made again; any other failure is the answer, errno kept.
TEST(RetryingOnInterrupt, CallsAgainOnlyWhileACallIsInterrupted) {
    const struct {
        std::vector<int> errors; // each call's errno, -1 for success
        int calls;               // how many are made
        int result;
        int error;
    } cases[] = {
        {{-1}, 1, 7, 0},
        {{EINTR, EINTR, -1}, 3, 7, 0},
        {{EIO, -1}, 1, -1, EIO},
        {{EINTR, EAGAIN, -1}, 2, -1, EAGAIN},
    };
    for (const auto& c : cases) {
        int calls = 0;
        errno = 0;
        const int result = RetryingOnInterrupt([&] {
            const int error = c.errors[static_cast<size_t>(calls++)];
            if (error == -1)
                return 7;
            errno = error;
            return -1;
        });
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(result, c.result);
        if (c.result == -1) {
            EXPECT_EQ(errno, c.error);
        }
    }
}

TEST_F(FileAccessTest, ASaveReplacesTheFileKeepingItsPermissionsAndLinks) {
    const std::string path = PathOf("matrix.csv");
    Write(path, "old\n");
    ::chmod(path.c_str(), 0640);
    // A file another user owns, as a teacher's shared one: root saves it back to them.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    const std::string link = PathOf("link.csv");
    fs::create_symlink(path, link);
    SaveFileSafely(link, "1;0\n1;0\n");
    EXPECT_EQ(Contents(path), "1;0\n1;0\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(), std::vector<std::string>({"link.csv", "matrix.csv"}));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    if (root) {
        EXPECT_EQ(status.st_uid, 65534u);
    }
    EXPECT_EQ(status.st_gid, root ? 65534u : ::getegid());

    // A link to a file not yet there, relative to the link's folder: the save creates it.
    const std::string dangling = PathOf("dangling.csv");
    fs::create_symlink("new.csv", dangling);
    SaveFileSafely(dangling, "1\n");
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(Contents(PathOf("new.csv")), "1\n");
}

TEST_F(FileAccessTest, ASaveThatCannotBeginSaysWhyAndTouchesNothing) {
    fs::create_directory(PathOf("folder.csv"));
    struct Case {
        std::string path;
        std::string reason;
    };
    const std::string loop = PathOf("loop.csv");
    fs::create_symlink(loop, loop);
    const Case cases[] = {
        {loop, "символические ссылки в пути ведут по кругу"},
        {PathOf("folder.csv"), "это папка, а не файл"},
        {"/dev/null", "это устройство, а не файл"},
        {PathOf("missing/matrix.csv"), "нет такой папки"},
        {PathOf(std::string(300, 'm') + ".csv"), "слишком длинное имя файла или путь"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveRefusal(c.path, "1\n"),
                  "Не удалось записать файл «" + c.path + "»: " + c.reason);
    EXPECT_EQ(Names(), std::vector<std::string>({"folder.csv", "loop.csv"}));

    const std::string readOnly = PathOf("read-only.csv");
    Write(readOnly, "old\n");
    ::chmod(readOnly.c_str(), 0444);
    ::chmod(folder.c_str(), 0777); // the folder would let a rename replace it
    const ChildEnd child = InChild([&] {
        BecomeAnOrdinaryUser();
        SaveFileSafely(readOnly, "new\n");
    });
    EXPECT_EQ(child.message, "Не удалось записать файл «" + readOnly + "»: нет прав на запись");
    EXPECT_EQ(Contents(readOnly), "old\n");
}

// Another user's link in a sticky folder everyone may write to, as /tmp: root saving
// "exercise.csv" there must not write over the root-only file the link was planted to name.
TEST_F(FileAccessTest, ASaveFollowsNoOtherUsersLinkInASharedFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    const std::string secret = PathOf("secret");
    const std::string refusal = "символическая ссылка другого пользователя в общей папке: по "
                                "чужим ссылкам в таких папках файлы не записываются";
    // Each folder holds a link to `secret`; the system's rule decides which are followed.
    struct Case {
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {01777, 0, 65534, false},    // planted in /tmp by another user
        {01777, 0, 0, true},         // the user's own link
        {01777, 65534, 65534, true}, // the folder's owner's link
        {00777, 0, 65534, true},     // not sticky
        {01775, 0, 65534, true},     // sticky, but not everyone may write there
    };
    int number = 0;
    for (const Case& c : cases) {
        Write(secret, "root only\n");
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        const std::string shared = PathOf("shared" + std::to_string(number++));
        fs::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        const std::string link = shared + "/exercise.csv";
        fs::create_symlink(secret, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

        const std::string outcome = SaveRefusal(link, "1\n");
        EXPECT_EQ(outcome, c.followed ? "(no refusal)"
                                      : "Не удалось записать файл «" + link + "»: это " + refusal)
            << std::oct << c.folderMode;
        EXPECT_EQ(Contents(secret), c.followed ? "1\n" : "root only\n");
        EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
    }

    // Every link of a chain is held to the rule: the user's own link leading to a planted one.
    Write(secret, "root only\n");
    const std::string shared = PathOf("shared0");
    fs::create_symlink(shared + "/exercise.csv", shared + "/mine.csv");
    EXPECT_EQ(SaveRefusal(shared + "/mine.csv", "1\n"),
              "Не удалось записать файл «" + shared + "/mine.csv»: путь ведёт через «" + shared +
                  "/exercise.csv», а это " + refusal);
    EXPECT_EQ(Contents(secret), "root only\n");
}

// Where the file's permissions cannot be read (a failing disk, a lost network share), the
// save must not take the file for absent and give a private file a new file's permissions.
int failureOfStat = 0;

TEST_F(FileAccessTest, ASaveRefusesAFileWhosePermissionsCannotBeRead) {
    const std::string path = PathOf("private.csv");
    Write(path, "old\n");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    struct Restore {
        ~Restore() { SaveFaults::StatOfReplaced = stat; }
        int (*stat)(const char*, struct stat*) = SaveFaults::StatOfReplaced;
    } restore;
    SaveFaults::StatOfReplaced = [](const char*, struct stat*) {
        errno = failureOfStat;
        return -1;
    };
    const struct {
        int error;
        std::string reason;
    } cases[] = {
        {EIO, "ошибка ввода-вывода: диск не отвечает или повреждён"},
        {ENOMEM, "не хватает памяти"},
        {ESTALE, "файл на сетевом диске больше недоступен"},
        {EACCES, "нет прав на запись"},
    };
    for (const auto& c : cases) {
        failureOfStat = c.error;
        EXPECT_EQ(SaveRefusal(path, "new\n"),
                  "Не удалось записать файл «" + path + "»: " + c.reason);
    }
    EXPECT_EQ(Contents(path), "old\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Names(), std::vector<std::string>({"private.csv"}));
}

// A save killed half-way leaves its temporary file: the next save in the folder removes the
// user's own left by processes that are gone, and nothing that only looks like one.
TEST_F(FileAccessTest, ASaveRemovesTheTemporaryFilesOfKilledSavesOnly) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child), alive = std::to_string(::getpid());
    const std::string mark = ".MarkovSim-";
    const std::vector<std::string> removed = {
        ".matrix.csv" + mark + gone + "-0",
        ".other.csv" + mark + gone + "-3",
        ".a.b.csv" + mark + gone + "-12",
        ".notes.txt" + mark + gone + "-1",
    };
    std::vector<std::string> kept = {
        "matrix.csv",
        ".matrix.csv" + mark + alive + "-0", // a save still running
        "matrix.csv" + mark + gone + "-0",
        mark + gone + "-0",
        ".matrix.csv" + mark + gone,
        ".matrix.csv" + mark + gone + "-",
        ".matrix.csv" + mark + gone + "-0x",
        ".matrix.csv" + mark + "0-0",
        ".matrix.csv" + mark + "1x" + gone + "-0",
        "notes.txt",
        "victim",
        // The user's own hidden files that only look like leftovers, without the mark: a
        // dated backup of a matrix, an older naming.
        ".budget.csv.2024-12",
        ".notes." + gone + "-12",
        ".matrix.csv." + gone + "-0",
    };
    for (const std::string& name : removed)
        Write(PathOf(name), "left\n");
    for (const std::string& name : kept)
        Write(PathOf(name), "kept\n");
    // Named as a leftover, yet a link, a folder, or another user's file.
    const std::string link = ".link.csv" + mark + gone + "-0",
                      folderName = ".dir.csv" + mark + gone + "-0";
    fs::create_symlink(PathOf("victim"), PathOf(link));
    fs::create_directory(PathOf(folderName));
    kept.insert(kept.end(), {link, folderName});
    if (::geteuid() == 0) {
        const std::string theirs = ".theirs.csv" + mark + gone + "-0";
        Write(PathOf(theirs), "theirs\n");
        ASSERT_EQ(::chown(PathOf(theirs).c_str(), 65534, 65534), 0);
        kept.push_back(theirs);
    }

    SaveFileSafely(PathOf("matrix.csv"), "1\n");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Names(), kept);
    EXPECT_EQ(Contents(PathOf("victim")), "kept\n");
    EXPECT_EQ(Contents(PathOf("matrix.csv")), "1\n");
}

// A save cut short by a limit on the file's size, as a full disk would cut it: the write
// fails part-way, and the old file must stay byte for byte.
TEST_F(FileAccessTest, ASaveFailingPartWayLeavesTheOldFileAsItWas) {
    const std::string path = PathOf("matrix.csv");
    const std::string old = "0,5;0,5\n25e-2;0,75\n";
    Write(path, old);
    const std::string large(100000, '1');
    const auto underLimit = [&] {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SaveFileSafely(path, large);
    };

    // The process goes on after the failed write: it is told why.
    ChildEnd child = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        underLimit();
    });
    EXPECT_EQ(child.message,
              "Не удалось записать файл «" + path + "»: файл больше, чем разрешено записывать");
    EXPECT_EQ(Contents(path), old);
    EXPECT_EQ(Names(), std::vector<std::string>({"matrix.csv"}));

    // The process is killed half-way, as SIGXFSZ does by default: the old file stays, and
    // at most the temporary one is left beside it.
    child = InChild(underLimit);
    EXPECT_TRUE(WIFSIGNALED(child.status));
    EXPECT_EQ(Contents(path), old);
    SaveFileSafely(path, "1\n"); // a later save still works, and removes what was left
    EXPECT_EQ(Contents(path), "1\n");
    EXPECT_EQ(Names(), std::vector<std::string>({"matrix.csv"}));
}

TEST_F(FileAccessTest, ASaveOnAFullDiskLeavesTheOldFileAsItWas) {
    const std::string disk = PathOf("disk");
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small file system needs root: " << std::strerror(errno);
    const std::string path = disk + "/matrix.csv";
    Write(path, "1\n");
    EXPECT_EQ(SaveRefusal(path, std::string(1 << 20, '1')),
              "Не удалось записать файл «" + path + "»: нет места на диске");
    EXPECT_EQ(Contents(path), "1\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1);
}

// A report and its matrix are saved together: where either name is refused, or either file
// cannot be written, neither old file changes and nothing is left beside them.
TEST_F(FileAccessTest, FilesSavedTogetherAreBothReplacedOrNeither) {
    const std::string report = PathOf("report.pdf"), matrix = PathOf("report.csv");
    const std::string secret = PathOf("secret");
    Write(secret, "root only\n");
    fs::create_directory(PathOf("folder.pdf"));
    ASSERT_EQ(::mkfifo(PathOf("pipe.pdf").c_str(), 0600), 0);
    const std::string shared = PathOf("shared");
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_symlink(secret, shared + "/planted.pdf");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::lchown((shared + "/planted.pdf").c_str(), 65534, 65534), 0);
    }
    struct Case {
        std::string matrixPath, reportPath, refusal;
    };
    std::vector<Case> cases = {
        {matrix, PathOf("folder.pdf"), "это папка, а не файл"},
        {matrix, PathOf("pipe.pdf"), "это именованный канал (FIFO), а не файл"},
        {PathOf("folder.pdf"), report, "это папка, а не файл"},
        {matrix, PathOf("no-folder/report.pdf"), "нет такой папки"},
    };
    if (root)
        cases.push_back({matrix, shared + "/planted.pdf",
                         "это символическая ссылка другого пользователя в общей папке: по "
                         "чужим ссылкам в таких папках файлы не записываются"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reportPath);
        Write(matrix, "old matrix\n");
        Write(report, "old report\n");
        const std::vector<std::string> before = Names();
        const std::string refused =
            c.matrixPath == matrix ? c.reportPath : c.matrixPath; // the name refused
        EXPECT_EQ(Refusal([&] {
                      SaveFilesTogether({{c.matrixPath, "new matrix\n"}, {c.reportPath, "new"}});
                  }),
                  "Не удалось записать файл «" + refused + "»: " + c.refusal);
        EXPECT_EQ(Contents(matrix), "old matrix\n");
        EXPECT_EQ(Contents(report), "old report\n");
        EXPECT_EQ(Contents(secret), "root only\n");
        EXPECT_EQ(Names(), before);
    }

    // The second file fails part-way, under a size limit the first fits in.
    Write(matrix, "old matrix\n");
    Write(report, "old report\n");
    const ChildEnd child = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SaveFilesTogether({{matrix, "new matrix\n"}, {report, std::string(100000, 'r')}});
    });
    EXPECT_EQ(child.message,
              "Не удалось записать файл «" + report + "»: файл больше, чем разрешено записывать");
    EXPECT_EQ(Contents(matrix), "old matrix\n");
    EXPECT_EQ(Contents(report), "old report\n");
    SaveFilesTogether({{matrix, "new matrix\n"}, {report, "new report\n"}});
    EXPECT_EQ(Contents(matrix), "new matrix\n");
    EXPECT_EQ(Contents(report), "new report\n");
    EXPECT_EQ(Names(), std::vector<std::string>({"folder.pdf", "pipe.pdf", "report.csv",
                                                 "report.pdf", "secret", "shared"}));
}

// Killed at any moment of a save, a report and its matrix are either both old or both new.
TEST_F(FileAccessTest, AKilledSaveOfTwoFilesLeavesBothOldOrBothNew) {
    const std::string report = PathOf("report.pdf"), matrix = PathOf("report.csv");
    // Large enough that writing and flushing them takes a while to kill in.
    const std::string oldMatrix(200000, 'm'), newMatrix(300000, 'M');
    const std::string oldReport(2000000, 'r'), newReport(1000000, 'R');
    const auto save = [&] { SaveFilesTogether({{matrix, newMatrix}, {report, newReport}}); };
    // Kill moments spread over as long as a whole save takes here.
    const auto started = std::chrono::steady_clock::now();
    SaveFilesTogether({{matrix, oldMatrix}, {report, oldReport}});
    save();
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - started) /
                          2;
    std::mt19937 random(4242);
    int bothOld = 0, bothNew = 0;
    for (int kill = 0; kill < 200; ++kill) {
        SaveFilesTogether({{matrix, oldMatrix}, {report, oldReport}});
        // Open in every process the save makes, so that its end shows when the pipe closes.
        int alive[2];
        ASSERT_EQ(::pipe(alive), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(alive[0]);
            save();
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        ::close(alive[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(
            random() % static_cast<unsigned>(saveTime.count() * 3 / 2 + 1)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        char none;
        while (::read(alive[0], &none, 1) > 0) {
        }
        ::close(alive[0]);
        const std::string matrixNow = Contents(matrix), reportNow = Contents(report);
        const bool old = matrixNow == oldMatrix && reportNow == oldReport;
        const bool now = matrixNow == newMatrix && reportNow == newReport;
        ASSERT_TRUE(old || now) << "kill " << kill << ": the matrix "
                                << (matrixNow == newMatrix ? "new" : "old") << ", the report "
                                << (reportNow == newReport ? "new" : "old");
        bothOld += old;
        bothNew += now;
    }
    RecordProperty("bothOld", bothOld);
    RecordProperty("bothNew", bothNew);
    std::cout << "200 kills: " << bothOld << " left both old, " << bothNew << " both new\n";
}

TEST_F(FileAccessTest, AMatrixTooLargeToOpenAgainIsNotSaved) {
    const std::string path = PathOf("matrix.csv");
    const MatrixTexts notes = {{std::string(MaxMatrixFileBytes, 'x')}};
    EXPECT_EQ(Refusal([&] { WriteMatrixFile(path, notes); }),
              "Не удалось записать файл «" + path +
                  "»: в нём было бы 4\u00A0194\u00A0305 байт, а открыть можно файл матрицы "
                  "не больше 4\u00A0194\u00A0304 байт (4 МБ)");
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
