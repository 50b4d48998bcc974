// osReplaceFile and its form in pieces, the save path of SaveXml: a regular file is replaced by a
// new file beside it that no other user can open at any moment, under a name
// nobody can predict, and never written in place; every failure removes the
// new file and leaves the old one as it was.
// POSIX: the Windows save path has tests of its own under Wine.
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "sys/file_sys.h"
#include "sys/os_services.h"
#include "text/byte_sink.h"
#include "text/string_buffer.h"

namespace {

bool save(const std::string& path, const std::string& bytes) {
    return osReplaceFile(path.c_str(), bytes.data(), static_cast<int64_t>(bytes.size()));
}

ino_t inodeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The names in dir, "." and ".." left out.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// A user id and group id that no account uses, for a process acting as
// another user of the machine.
uid_t unusedId() {
    for (uid_t id = 64123; id < 65000; ++id) {
        if (!getpwuid(id) && !getgrgid(id)) return id;
    }
    return 0;
}

// A directory every user may create files in, as /tmp is (mode 1777).
struct SharedDir {
    TempDir base;
    std::string path = base.file("shared");
    SharedDir() {
        chmod(base.path().c_str(), 0755);
        mkdir(path.c_str(), 0700);
        chmod(path.c_str(), 01777);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// Runs work in a child process that has dropped to another user (no
// supplementary groups), as setpriv --reuid --regid --clear-groups does;
// the child's exit code comes back, -1 when it could not become that user.
template <class Work>
int asOtherUser(uid_t id, Work work) {
    pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0)
            _exit(255);
        _exit(work());
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}

class OtherUserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
        other = unusedId();
        ASSERT_NE(other, 0u);
    }
    uid_t other = 0;
};

}  // namespace

// The old scheme named its files "<name>.tmp-<pid>-<n>"; with every such
// name taken by another user, the save must still go through a new file.
TEST_F(OtherUserTest, PlantedNamesCannotForceAWriteInPlace) {
    SharedDir dir;
    const std::string target = dir.file("private.xml");
    ASSERT_TRUE(save(target, "<old/>"));
    chmod(target.c_str(), 0600);
    const pid_t saver = getpid();
    ASSERT_EQ(asOtherUser(other,
                          [&] {
                              for (int n = 0; n < 5000; ++n) {
                                  std::string name = target + ".tmp-" + std::to_string(saver) +
                                                     "-" + std::to_string(n);
                                  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                                  if (fd < 0) return 1;
                                  close(fd);
                              }
                              return 0;
                          }),
              0);
    const ino_t before = inodeOf(target);
    ASSERT_TRUE(save(target, "<new/>"));
    EXPECT_NE(inodeOf(target), before) << "the file was written in place";
    EXPECT_EQ(TempDir::read(target), "<new/>");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(namesIn(dir.path).size(), 5001u);  // the planted files, untouched, and the target
}

// Another user watches the shared directory and opens every file that
// appears while a 0600 file is saved again and again: none may open.
TEST_F(OtherUserTest, AnotherUserCannotOpenTheNewFileOfAPrivateSave) {
    SharedDir dir;
    const std::string target = dir.file("secret.xml");
    const std::string text = "<secret>" + std::string(4096, 's') + "</secret>";
    ASSERT_TRUE(save(target, text));
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    pid_t watcher = fork();
    if (watcher == 0) {
        close(stop[1]);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        int code = asOtherUser(other, [&] {
            int opened = 0;
            char byte;
            while (read(stop[0], &byte, 1) < 0 && errno == EAGAIN) {
                for (const std::string& name : namesIn(dir.path)) {
                    int fd = open(dir.file(name).c_str(), O_RDONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        ++opened;
                        close(fd);
                    }
                }
            }
            return opened > 0 ? 1 : 0;
        });
        _exit(code);
    }
    close(stop[0]);
    usleep(20000);
    for (int i = 0; i < 1500; ++i) ASSERT_TRUE(save(target, text));
    close(stop[1]);
    int status = 0;
    waitpid(watcher, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another user opened a file of the save";
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"secret.xml"});
}

TEST_F(OtherUserTest, TheReplacementKeepsOwnerGroupAndMode) {
    SharedDir dir;
    const std::string target = dir.file("theirs.xml");
    ASSERT_TRUE(save(target, "<old/>"));
    ASSERT_EQ(chown(target.c_str(), other, other), 0);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(save(target, "<new/>"));
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, other);
    EXPECT_EQ(st.st_gid, other);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ReplaceFile, ANewFileGetsTheModeOfAnyNewFile) {
    TempDir dir;
    const mode_t old = umask(027);
    const bool saved = save(dir.file("new.xml"), "<a/>");
    umask(old);
    ASSERT_TRUE(saved);
    struct stat st;
    ASSERT_EQ(stat(dir.file("new.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"new.xml"});
}

// A write that fails half-way (here: past the file size limit) removes the
// new file and leaves the old one whole.
TEST(ReplaceFile, AFailedWriteRemovesTheNewFileAndKeepsTheOld) {
    TempDir dir;
    const std::string target = dir.file("doc.xml");
    ASSERT_TRUE(save(target, "<old/>"));
    bool ok;
    int error;
    {
        FileSizeLimit limit(1000);
        ok = save(target, std::string(100000, 'x'));
        error = errno;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(TempDir::read(target), "<old/>");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"doc.xml"});
}

// In pieces: the file is the pieces in order once committed, and not before;
// a replacement dropped before its commit leaves the old file and no other.
TEST(ReplaceFile, InPiecesTheCommitMakesThePiecesTheFile) {
    TempDir dir;
    const std::string target = dir.file("doc.xml");
    ASSERT_TRUE(save(target, "<old/>"));
    {
        OsReplacement file;
        ASSERT_TRUE(file.open(target.c_str()));
        EXPECT_TRUE(file.write("<a>", 3));
        EXPECT_TRUE(file.write("", 0));
        const std::string big(9 << 20, 'b');  // past the step at which the disk is told
        EXPECT_TRUE(file.write(big.data(), static_cast<int64_t>(big.size())));
        EXPECT_TRUE(file.write("</a>", 4));
        EXPECT_EQ(TempDir::read(target), "<old/>");
        EXPECT_EQ(namesIn(dir.path()).size(), 2u);
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(TempDir::read(target), "<a>" + big + "</a>");
        EXPECT_FALSE(file.write("x", 1));
        EXPECT_FALSE(file.commit());
    }
    {
        OsReplacement dropped;
        ASSERT_TRUE(dropped.open(target.c_str()));
        EXPECT_TRUE(dropped.write("<new/>", 6));
    }
    EXPECT_EQ(TempDir::read(target).size(), (9u << 20) + 7);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"doc.xml"});
    OsReplacement never;
    EXPECT_FALSE(never.write("x", 1));
    EXPECT_FALSE(never.commit());
    EXPECT_FALSE(never.open(dir.file("no/such/dir.xml").c_str()));
    EXPECT_EQ(errno, ENOENT);
}

// A write that fails in the middle: the later ones do nothing, the commit
// fails with the failed write's error, and the old file stays whole. In
// place (a full device) the failure shows the same way.
TEST(ReplaceFile, InPiecesAFailedWriteFailsTheCommit) {
    TempDir dir;
    const std::string target = dir.file("doc.xml");
    ASSERT_TRUE(save(target, "<old/>"));
    OsReplacement file;
    ASSERT_TRUE(file.open(target.c_str()));
    const std::string piece(600, 'x');
    bool first, second, third;
    {
        FileSizeLimit limit(1000);
        first = file.write(piece.data(), 600);
        second = file.write(piece.data(), 600);
        third = file.write(piece.data(), 600);
    }
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(third);
    errno = 0;
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(TempDir::read(target), "<old/>");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"doc.xml"});

    struct stat full;
    if (stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) return;
    OsReplacement device;
    ASSERT_TRUE(device.open("/dev/full"));
    EXPECT_FALSE(device.write("<a/>", 4));
    errno = 0;
    EXPECT_FALSE(device.commit());
    EXPECT_EQ(errno, ENOSPC);
}

// FileSys's save in pieces: the producer's pieces become the file; a failed
// write ends the producer there and fails the save with the system's text.
TEST(ReplaceFile, WriteFileFromStopsTheProducerAtAFailedWrite) {
    TempDir dir;
    const std::string target = dir.file("doc.xml");
    const std::string piece(600, 'x');
    int pieces = 0;
    auto produce = [&](ByteSink& sink) {
        for (pieces = 0; pieces < 100; ++pieces)
            sink.write(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
    };
    StringBuffer error;
    ASSERT_TRUE(FileSys::writeFileFrom(target.c_str(), produce, error));
    EXPECT_EQ(pieces, 100);
    EXPECT_EQ(TempDir::read(target).size(), 60000u);
    bool ok;
    {
        FileSizeLimit limit(10000);
        ok = FileSys::writeFileFrom(target.c_str(), produce, error);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(pieces, 16);
    EXPECT_STREQ(error.getString(), "File too large");
    EXPECT_EQ(TempDir::read(target).size(), 60000u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"doc.xml"});
    StringBuffer none;
    EXPECT_FALSE(FileSys::writeFileFrom("", produce, none));
    EXPECT_TRUE(none.isEmpty());
}

TEST(ReplaceFile, ALinkStaysALinkToTheReplacedFile) {
    TempDir dir;
    ASSERT_TRUE(save(dir.file("real.xml"), "<old/>"));
    ASSERT_EQ(symlink("real.xml", dir.file("link.xml").c_str()), 0);
    ASSERT_TRUE(save(dir.file("link.xml"), "<new/>"));
    struct stat st;
    ASSERT_EQ(lstat(dir.file("link.xml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(TempDir::read(dir.file("real.xml")), "<new/>");
}

// A file without a name in any directory (a memory file reached through
// /proc/self/fd) has nothing to be renamed over: it is written in place, as
// devices and FIFOs are.
TEST(ReplaceFile, NamelessFilesAndDevicesAreWrittenInPlace) {
    int fd = memfd_create("replace-test", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "old old old", 11), 11);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    ASSERT_TRUE(save(path, "<new/>"));
    char back[32] = {};
    EXPECT_EQ(pread(fd, back, sizeof back, 0), 6);
    EXPECT_STREQ(back, "<new/>");
    close(fd);
    EXPECT_TRUE(save("/dev/null", "<a/>"));
}

#endif  // _WIN32
