// Saving over links, files and what is no regular file, and reading: a pipe never stops the program.
#include "FileIo.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <grp.h>
#include <iostream>
#include <map>
#include <ostream>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<BYTE> Pattern(std::size_t size) {
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<BYTE>(i * 7 + i / 251);
    }
    return bytes;
}

// More than a pipe holds, so the writer cannot end before the reader has taken most of it.
const std::vector<BYTE> kLarge = Pattern(1 << 20);

class FileIoTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0); }

    ScratchFolder m_folder;
    const std::string m_fifo = m_folder.File("pipe");
};

// What a folder holds, by path below it: each file's type, mode, owner, number of names and bytes or
// link target.
struct Entry {
    fs::file_type type;
    mode_t mode;
    uid_t uid;
    gid_t gid;
    nlink_t links;
    std::vector<BYTE> content;
    bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

std::ostream& operator<<(std::ostream& out, const Entry& entry) {
    return out << static_cast<int>(entry.type) << " mode " << std::oct << entry.mode << std::dec << " owner "
               << entry.uid << ':' << entry.gid << ", " << entry.links << " names, " << entry.content.size()
               << " bytes";
}

Snapshot Contents(const fs::path& folder) {
    Snapshot snapshot;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(folder)) {
        struct stat status {};
        EXPECT_EQ(::lstat(item.path().c_str(), &status), 0) << item.path();
        Entry entry{item.symlink_status().type(),
                    status.st_mode & 07777,
                    status.st_uid,
                    status.st_gid,
                    status.st_nlink,
                    {}};
        if (item.is_symlink()) {
            const std::string target = fs::read_symlink(item.path()).string();
            entry.content.assign(target.begin(), target.end());
        } else if (item.is_regular_file()) {
            entry.content = ReadBytes(item.path().string());
        }
        snapshot[item.path().lexically_relative(folder).string()] = entry;
    }
    return snapshot;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// File permissions do not bind root: as root, what they must bind runs as this user, who is also in
// kSharedGroup. kOtherUser is neither root nor this user.
constexpr uid_t kNobody = 65534;
constexpr gid_t kSharedGroup = 4242;
constexpr uid_t kOtherUser = 4243;

void Own(const fs::path& path, uid_t uid, gid_t gid) {
    ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path;
}

// Gives folder and everything in it to the user AsBoundUser runs as.
void GiveToBoundUser(const fs::path& folder) {
    if (::geteuid() != 0) {
        return;
    }
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(folder)) {
        Own(item.path(), kNobody, kNobody);
    }
    Own(folder, kNobody, kNobody);
}

// Runs call as a user whom file permissions bind: this one, or kNobody in a child process when this
// is root. The child's error comes back as its exit status.
std::error_code AsBoundUser(const std::function<std::error_code()>& call) {
    if (::geteuid() != 0) {
        return call();
    }
    constexpr int kNotDropped = 255;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(1, &kSharedGroup) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(kNotDropped);
        }
        ::_exit(call().value());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == kNotDropped) {
        ADD_FAILURE() << "the call did not run as user " << kNobody;
        return std::make_error_code(std::errc::operation_canceled);
    }
    return {WEXITSTATUS(status), std::generic_category()};
}

// Runs call while files may grow to limit bytes at the most.
std::error_code WithSizeLimit(rlim_t limit, const std::function<std::error_code()>& call) {
    rlimit before{};
    if (::getrlimit(RLIMIT_FSIZE, &before) != 0) {
        return {errno, std::generic_category()};
    }
    const rlimit limited{std::min(limit, before.rlim_max), before.rlim_max};
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
        return {errno, std::generic_category()};
    }
    const std::error_code error = call();
    ::setrlimit(RLIMIT_FSIZE, &before);
    return error;
}

const std::vector<BYTE> kOld = {'o', 'l', 'd'};

void PutFile(const fs::path& file, mode_t mode, const std::vector<BYTE>& bytes = kOld) {
    WriteBytes(file.string(), bytes);
    ASSERT_EQ(::chmod(file.c_str(), mode), 0) << file;
}

// A file of mode 0660 in a folder of mode 0775, both of another user and of group: the saver may
// write them as one of the group.
void PutSharedFile(const fs::path& at, gid_t group) {
    PutFile(at / "bus.par", 0660);
    Own(at / "bus.par", kOtherUser, group);
    ASSERT_EQ(::chmod(at.c_str(), 0775), 0);
    Own(at, kOtherUser, group);
}

// The saver's own file in a folder that takes no new file.
void PutFileInClosedFolder(const fs::path& at, const std::vector<BYTE>& bytes = kOld) {
    PutFile(at / "bus.par", 0644, bytes);
    ASSERT_EQ(::chmod(at.c_str(), 0555), 0);
    GiveToBoundUser(at);
}

void PutLink(const fs::path& link, const std::string& target) {
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
}

using Names = std::vector<std::string>;

TEST_F(FileIoTest, SaveWritesTheFileThePathNamesAndTouchesNoOther) {
    ASSERT_TRUE(fs::exists("/dev/full"));
    // The rows' folders are below the scratch folder: a bound user must pass through it.
    ASSERT_EQ(::chmod(m_folder.Path().c_str(), 0755), 0);
    const std::vector<BYTE> bytes = Pattern(100);
    constexpr rlim_t kBetween = 50; // more than the old file holds, less than the bytes saved
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make; // fills the row's folder
        std::string saveTo;                        // below the row's folder, or absolute
        Names changed;                             // the names of the file that takes the bytes
        std::errc error;
        bool bound = false;           // runs as a user whom file permissions bind
        bool root = false;            // made by root only: files of another user or group
        rlim_t limit = RLIM_INFINITY; // the size files may grow to while saving
    } cases[] = {
        {"symbolic link",
         [](const fs::path& at) {
             fs::create_directory(at / "shared");
             PutFile(at / "shared/bus.par", 0644);
             PutLink(at / "link.par", "shared/bus.par");
         },
         "link.par", Names{"shared/bus.par"}, std::errc{}},
        {"chain of two links",
         [](const fs::path& at) {
             fs::create_directory(at / "shared");
             PutFile(at / "shared/bus.par", 0644);
             PutLink(at / "hops/hop.par", "../shared/bus.par");
             PutLink(at / "link.par", at / "hops/hop.par");
         },
         "link.par", Names{"shared/bus.par"}, std::errc{}},
        {"link to a missing file",
         [](const fs::path& at) {
             fs::create_directory(at / "shared");
             PutLink(at / "link.par", "shared/new.par");
         },
         "link.par", Names{"shared/new.par"}, std::errc{}},
        {"file of mode 0600", [](const fs::path& at) { PutFile(at / "bus.par", 0600); }, "bus.par",
         Names{"bus.par"}, std::errc{}},
        {"file of another owner, saved by root",
         [](const fs::path& at) {
             PutFile(at / "bus.par", 0664);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown((at / "bus.par").c_str(), kNobody, kNobody), 0);
             }
         },
         "bus.par", Names{"bus.par"}, std::errc{}},
        {"writable file in a folder that takes no new file",
         [](const fs::path& at) { PutFileInClosedFolder(at); }, "bus.par", Names{"bus.par"}, std::errc{},
         true},
        {"longer file in a folder that takes no new file",
         [](const fs::path& at) { PutFileInClosedFolder(at, std::vector<BYTE>(300, 'o')); }, "bus.par",
         Names{"bus.par"}, std::errc{}, true},
        {"the user's own <name>.tmp beside the file",
         [](const fs::path& at) {
             PutFile(at / "bus.par", 0644);
             PutFile(at / "bus.par.tmp", 0644);
         },
         "bus.par", Names{"bus.par"}, std::errc{}},
        {"shared file of another owner, of the saver's second group",
         [](const fs::path& at) { PutSharedFile(at, kSharedGroup); }, "bus.par", Names{"bus.par"},
         std::errc{}, true, true},
        {"shared file of another owner, of the saver's own group",
         [](const fs::path& at) { PutSharedFile(at, kNobody); }, "bus.par", Names{"bus.par"}, std::errc{},
         true, true},
        {"another owner's writable file in a sticky folder",
         [](const fs::path& at) {
             PutFile(at / "bus.par", 0666);
             Own(at / "bus.par", kOtherUser, kOtherUser);
             ASSERT_EQ(::chmod(at.c_str(), 01777), 0);
         },
         "bus.par", Names{"bus.par"}, std::errc{}, true, true},
        {"file with a second name",
         [](const fs::path& at) {
             PutFile(at / "bus.par", 0644);
             fs::create_hard_link(at / "bus.par", at / "also.par");
         },
         "bus.par", Names{"bus.par", "also.par"}, std::errc{}},
        {"size limit met in a folder that takes no new file",
         [](const fs::path& at) { PutFileInClosedFolder(at); }, "bus.par", Names{}, std::errc::file_too_large,
         true, false, kBetween},
        {"size limit met by the new file beside",
         [](const fs::path& at) {
             PutFile(at / "bus.par", 0644);
             GiveToBoundUser(at);
         },
         "bus.par", Names{}, std::errc::file_too_large, true, false, kBetween},
        {"read-only file",
         [](const fs::path& at) {
             PutFile(at / "bus.par", 0444);
             GiveToBoundUser(at);
         },
         "bus.par", Names{}, std::errc::permission_denied, true},
        {"pipe nobody reads", [](const fs::path& at) { ASSERT_EQ(::mkfifo((at / "pipe").c_str(), 0600), 0); },
         "pipe", Names{}, std::errc::no_such_device_or_address},
        {"device that takes no bytes", [](const fs::path&) {}, "/dev/full", Names{},
         std::errc::no_space_on_device},
        {"missing folder", [](const fs::path&) {}, "missing/out.par", Names{},
         std::errc::no_such_file_or_directory},
    };
    int row = 0;
    for (const auto& target : cases) {
        SCOPED_TRACE(target.what);
        if (target.root && ::geteuid() != 0) {
            std::cout << "[ SKIPPED  ] " << target.what << ": only root can make it\n";
            continue;
        }
        const fs::path folder = m_folder.Path() / std::to_string(++row);
        fs::create_directory(folder);
        target.make(folder);
        const std::string path = (folder / target.saveTo).string();
        const auto save = [&] {
            return WithSizeLimit(target.limit, [&] { return ReplaceFile(path, bytes); });
        };
        Snapshot expected = Contents(folder);
        const std::error_code error =
            ReturnsPromptly([&] { return target.bound ? AsBoundUser(save) : save(); }, path, O_RDONLY);
        const Snapshot after = Contents(folder);

        EXPECT_EQ(error.value(), static_cast<int>(target.error)) << error.message();
        for (const std::string& name : target.changed) {
            const Entry made{fs::file_type::regular, NewFileMode(), ::geteuid(), ::getegid(), 1, {}};
            expected.try_emplace(name, made).first->second.content = bytes;
        }
        EXPECT_EQ(after, expected);
        fs::permissions(folder, fs::perms::owner_all); // the scratch folder can go
    }
}

TEST_F(FileIoTest, PipeWithAReaderGetsEveryByte) {
    const int reader = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    auto writing = std::async(std::launch::async, [&] { return ReplaceFile(m_fifo, kLarge); });
    std::vector<BYTE> received;
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    bool closed = false;
    while (std::chrono::steady_clock::now() < deadline) {
        // Looked at before the read: an empty read after the writer has closed is the end.
        closed = writing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        BYTE chunk[65536];
        const ssize_t got = ::read(reader, chunk, sizeof chunk);
        if (got > 0) {
            received.insert(received.end(), chunk, chunk + got);
        } else if (got == 0 && closed) {
            break;
        } else {
            pollfd wait{reader, POLLIN, 0};
            ::poll(&wait, 1, 100);
        }
    }
    ::close(reader);
    EXPECT_TRUE(closed) << "the save did not end";
    EXPECT_FALSE(writing.get());
    EXPECT_TRUE(received == kLarge) << received.size() << " of " << kLarge.size() << " bytes arrived";
}

// The reader leaves half way: the save fails with its reason, and the program lives on.
TEST_F(FileIoTest, ReaderThatLeavesEarlyFailsTheSave) {
    sigset_t maskBefore;
    pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
    const int reader = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::thread leaving([reader] {
        pollfd wait{reader, POLLIN, 0};
        BYTE chunk[16];
        while (::poll(&wait, 1, -1) < 0 || ::read(reader, chunk, sizeof chunk) <= 0) {
        }
        ::close(reader);
    });
    const std::error_code error = ReplaceFile(m_fifo, kLarge);
    leaving.join();
    EXPECT_EQ(error, std::make_error_code(std::errc::broken_pipe));

    sigset_t pending;
    sigset_t maskAfter;
    sigpending(&pending);
    pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "the signal is taken";
    EXPECT_EQ(sigismember(&maskAfter, SIGPIPE), sigismember(&maskBefore, SIGPIPE)) << "the mask is restored";
}

// An open of what is no regular file may act on it (a serial line's modem lines change): the reader
// refuses it without one.
TEST_F(FileIoTest, ReadingAPipeRefusesItWithoutOpeningIt) {
    const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(::inotify_add_watch(opens, m_fifo.c_str(), IN_OPEN), 0);
    std::vector<BYTE> bytes{1, 2, 3};
    const std::error_code error =
        ReturnsPromptly([&] { return ReadWholeFile(m_fifo, bytes); }, m_fifo, O_WRONLY);
    EXPECT_EQ(error, std::make_error_code(std::errc::invalid_argument));
    EXPECT_TRUE(bytes.empty());
    char event[sizeof(inotify_event) + NAME_MAX + 1];
    EXPECT_LT(::read(opens, event, sizeof event), 0) << "the pipe was opened";
    ::close(opens);
}

} // namespace
