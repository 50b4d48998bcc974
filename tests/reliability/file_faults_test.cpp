// Loading and saving documents when the file system does not cooperate:
// things that are not regular files, files that cannot be read or written,
// a full device, a file that changes while it is read, a write that fails
// halfway. Every failure must be clean, with the document in memory and the
// one in the file kept, never a crash or a hang; a save that succeeds keeps
// what belongs to the file (its permissions, a link to it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "reliability/fault_helpers.h"
#include "support/temp_dir.h"

namespace {
constexpr const char* kKept = "<kept>old</kept>";

// A node object holding the document kept.
struct Loaded {
    NodeRef node;
    Loaded() { EXPECT_EQ(loadText(node.get(), kKept), 1); }
};

LONG loadFile(IOrvalexXml* node, const std::string& path) {
    Bstr b(path.c_str());
    LONG success = -1;
    EXPECT_EQ(node->LoadXmlFile(b, &success), S_OK);
    return success;
}

HRESULT saveFile(IOrvalexXml* node, const std::string& path) {
    Bstr b(path.c_str());
    return node->SaveXml(b);
}

// A directory others may enter, so that the unprivileged child reaches the
// files the test makes in it.
struct SharedDir {
    TempDir dir;
    SharedDir() { chmod(dir.path().c_str(), 0755); }
};

TEST(FileFaults, LoadingWhatCannotBeReadFailsAndKeepsTheDocument) {
    TempDir dir;
    const std::string empty = dir.write("empty.xml", "");
    const std::string noElement = dir.write("text.xml", "just text, no markup");
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"a directory", dir.path()},
        {"a missing file", dir.file("missing.xml")},
        {"an empty file", empty},
        {"a file without an element", noElement},
        {"a character device that reads as empty", "/dev/null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded doc;
        EXPECT_EQ(loadFile(doc.node.get(), c.path), 0);
        EXPECT_EQ(xmlOf(doc.node.get()), "<kept>old</kept>\n");
        const std::string log = logText(doc.node.get());
        EXPECT_NE(log.find("Orvalex parser failed to parse file"), std::string::npos) << log;
        EXPECT_NE(log.find(c.path), std::string::npos) << log;
    }
}

// Opens the FIFO at both ends once the test has had ten seconds, so that a
// reader or writer that blocks on it is let go; fired() tells whether that
// was needed. The FIFO stays open until the test is done with it.
class FifoRelease {
  public:
    explicit FifoRelease(std::string path) : m_path(std::move(path)) {
        m_thread = std::thread([this] {
            for (int i = 0; i < 1000 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (m_done) return;
            m_fired = true;
            m_fd = open(m_path.c_str(), O_RDWR | O_NONBLOCK);
        });
    }
    ~FifoRelease() {
        m_done = true;
        m_thread.join();
        if (m_fd >= 0) close(m_fd);
    }
    bool fired() const { return m_fired; }

  private:
    std::string m_path;
    std::atomic<bool> m_done{false}, m_fired{false};
    int m_fd = -1;
    std::thread m_thread;
};

// A FIFO nobody writes to reads as an empty file at once, and one nobody
// reads from refuses to be written: neither waits for a peer that never comes.
TEST(FileFaults, AFifoWithoutPeerFailsAtOnce) {
    TempDir dir;
    const std::string fifo = dir.file("pipe.xml");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        FifoRelease release(fifo);
        Loaded doc;
        EXPECT_EQ(loadFile(doc.node.get(), fifo), 0);
        EXPECT_EQ(xmlOf(doc.node.get()), "<kept>old</kept>\n");
        EXPECT_NE(logText(doc.node.get()).find("Orvalex parser failed to parse file"),
                  std::string::npos);
        EXPECT_FALSE(release.fired()) << "loading waited for a writer";
    }
    {
        FifoRelease release(fifo);
        Loaded doc;
        EXPECT_EQ(saveFile(doc.node.get(), fifo), E_FAIL);
        EXPECT_NE(logText(doc.node.get()).find("Failed to write file"), std::string::npos);
        EXPECT_FALSE(release.fired()) << "saving waited for a reader";
    }
    struct stat st;
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The names in a directory.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename());
    return names;
}

// A save that fails halfway (here the file size limit of the process stops
// the write) leaves the document that was in the file whole, and no other
// file behind.
TEST(FileFaults, ASaveThatFailsHalfwayKeepsTheOldDocument) {
    TempDir dir;
    const std::string good = "<good>every byte of the document saved before</good>\n";
    const std::string path = dir.write("doc.xml", good);
    ChildOutcome outcome = runInChild([&path] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {16, 16};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kCannotSwitch;
        NodeRef big;
        if (loadText(big.get(), ("<big>" + std::string(5000, 'x') + "</big>").c_str()) != 1)
            return 1;
        if (saveFile(big.get(), path) != E_FAIL) return 1;
        return logText(big.get()).find("File too large") != std::string::npos ? 0 : 1;
    });
    if (outcome.code == kCannotSwitch) GTEST_SKIP() << "cannot limit the file size here";
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(TempDir::read(path), good);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"doc.xml"});
}

// Replacing a file keeps what belongs to the file rather than to the
// document: its permissions, and a symbolic link stays a link to it.
TEST(FileFaults, ASaveKeepsTheFilesPermissionsAndLinks) {
    TempDir dir;
    const std::string path = dir.write("doc.xml", "<old/>");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string link = dir.file("link.xml");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    Loaded doc;
    ASSERT_EQ(saveFile(doc.node.get(), path), S_OK);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(TempDir::read(path), "<kept>old</kept>\n");

    NodeRef other;
    ASSERT_EQ(loadText(other.get(), "<through>link</through>"), 1);
    ASSERT_EQ(saveFile(other.get(), link), S_OK);
    struct stat linkSt;
    ASSERT_EQ(lstat(link.c_str(), &linkSt), 0);
    EXPECT_TRUE(S_ISLNK(linkSt.st_mode));
    EXPECT_EQ(TempDir::read(path), "<through>link</through>\n");
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);
}

TEST(FileFaults, LoadingAFileWithoutReadPermissionFails) {
    SharedDir shared;
    const std::string path = shared.dir.write("secret.xml", "<secret>x</secret>");
    ASSERT_EQ(chmod(path.c_str(), 0200), 0);
    ChildOutcome outcome = runUnprivileged([&path] {
        Loaded doc;
        if (loadFile(doc.node.get(), path) != 0) return 1;
        if (xmlOf(doc.node.get()) != "<kept>old</kept>\n") return 1;
        const std::string log = logText(doc.node.get());
        return log.find("Permission denied") != std::string::npos &&
                       log.find("Failed to initialize parse engine.") != std::string::npos
                   ? 0
                   : 1;
    });
    if (outcome.code == kCannotSwitch) GTEST_SKIP() << "cannot switch to an unprivileged user here";
    EXPECT_EQ(outcome.code, 0);
}

// A writer keeps cutting the file to half its length and writing it whole
// again while the document is loaded over and over: every load sees either
// the whole file, a prefix of it, or a file shorter than its size said, and
// must give a tree or a clean failure.
TEST(FileFaults, LoadingAFileThatShrinksMeanwhileGivesATreeOrAFailure) {
    TempDir dir;
    std::string document = "<a>";
    for (int i = 0; i < 20000; ++i) document += "<b>" + std::to_string(i) + "</b>";
    document += "</a>";
    const std::string path = dir.write("moving.xml", document);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) {
            std::filesystem::resize_file(path, document.size() / 2);
            std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << document;
        }
    });
    int loaded = 0, failed = 0;
    for (int i = 0; i < 60; ++i) {
        Loaded doc;
        const LONG success = loadFile(doc.node.get(), path);
        if (success == 1) {
            ++loaded;
            EXPECT_EQ(tagOf(doc.node.get()), "a");
        } else {
            ++failed;
            EXPECT_EQ(success, 0);
            EXPECT_EQ(xmlOf(doc.node.get()), "<kept>old</kept>\n");
        }
    }
    stop = true;
    writer.join();
    EXPECT_EQ(loaded + failed, 60);
}

TEST(FileFaults, SavingToAFullDeviceFailsWithTheSystemsReason) {
    Loaded doc;
    EXPECT_EQ(saveFile(doc.node.get(), "/dev/full"), E_FAIL);
    const std::string log = logText(doc.node.get());
    EXPECT_NE(log.find("Failed to write file"), std::string::npos) << log;
    EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
    EXPECT_NE(takeErrorInfo().description.find("Failed to write file"), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(FileFaults, SavingWhereTheUserMayNotWriteFailsAndChangesNothing) {
    SharedDir shared;
    const std::string lockedDir = shared.dir.file("locked");
    ASSERT_EQ(mkdir(lockedDir.c_str(), 0555), 0);
    const std::string lockedFile = shared.dir.write("locked.xml", "<precious/>");
    ASSERT_EQ(chmod(lockedFile.c_str(), 0444), 0);
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"a new file in a read-only directory", lockedDir + "/new.xml"},
        {"a file without write permission", lockedFile},
        {"a path through a missing directory", shared.dir.file("missing/new.xml")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChildOutcome outcome = runUnprivileged([&c] {
            Loaded doc;
            if (saveFile(doc.node.get(), c.path) != E_FAIL) return 1;
            return logText(doc.node.get()).find("Failed to write file") != std::string::npos ? 0
                                                                                             : 1;
        });
        if (outcome.code == kCannotSwitch)
            GTEST_SKIP() << "cannot switch to an unprivileged user here";
        EXPECT_EQ(outcome.code, 0);
    }
    EXPECT_FALSE(std::filesystem::exists(lockedDir + "/new.xml"));
    EXPECT_EQ(TempDir::read(lockedFile), "<precious/>");
}
}  // namespace
