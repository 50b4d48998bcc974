// Running the oxml binary from the tool tests without a shell: arguments go
// to the process as they are, standard input comes from a file (a pty's
// device file works too), and standard output and error are collected from
// files in the test's temporary directory. Also the in-process views the
// tests compare the tool's work with: a document loaded through the
// members, the serializer's bytes of a node, and the oracles' readings of
// stored texts (OpenSSL's base64, zlib's raw inflate).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/com_helpers.h"
#include "support/temp_dir.h"
#include "support/zlib_oracle.h"
#include "xml/tree_node.h"
#include "xml/xml_writer.h"

extern char** environ;

namespace oxml_test {

struct ToolRun {
    int status = -1;  // the exit code, or -1 when a signal ended the process
    std::string out, err;
    long peakRssKb = 0;  // the most memory the process held resident
};

// Which binary runs, and NAME=VALUE settings it gets on top of this
// process's environment.
struct Launch {
    std::string program = ORVALEX_OXML_PATH;
    std::vector<std::string> environment;
    std::string stderrPath;  // standard error to this file (a pty's device works), not collected
};

// oxml started with its standard streams redirected; wait() collects it.
class OxmlProcess {
  public:
    OxmlProcess(const TempDir& dir, const std::vector<std::string>& args,
                const std::string& stdinPath = "/dev/null", const Launch& launch = Launch())
        : m_out(dir.file("stdout")), m_err(dir.file("stderr")) {
        std::vector<std::string> all = {launch.program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (!launch.stderrPath.empty()) {
            m_err = launch.stderrPath;
            m_collectErr = false;
        }
        posix_spawn_file_actions_addopen(
            &actions, 2, m_err.c_str(),
            launch.stderrPath.empty() ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY | O_NOCTTY, 0600);
        std::vector<std::string> settings = launch.environment;
        std::vector<char*> envp;
        for (std::string& setting : settings) envp.push_back(setting.data());
        for (char** inherited = environ; *inherited; ++inherited) {
            if (!overridden(*inherited, settings)) envp.push_back(*inherited);
        }
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    OxmlProcess(const OxmlProcess&) = delete;
    OxmlProcess& operator=(const OxmlProcess&) = delete;
    ~OxmlProcess() { wait(); }
    pid_t pid() const { return m_pid; }

    ToolRun wait() {
        ToolRun run;
        if (m_pid > 0) {
            int raw = 0;
            struct rusage usage = {};
            while (wait4(m_pid, &raw, 0, &usage) < 0 && errno == EINTR) {
            }
            m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            m_peakRssKb = usage.ru_maxrss;
            m_pid = -1;
        }
        run.status = m_status;
        run.peakRssKb = m_peakRssKb;
        run.out = TempDir::read(m_out);
        if (m_collectErr) run.err = TempDir::read(m_err);
        return run;
    }

  private:
    static bool overridden(const char* entry, const std::vector<std::string>& settings) {
        for (const std::string& setting : settings) {
            size_t name = setting.find('=') + 1;
            if (setting.compare(0, name, entry, 0, name) == 0) return true;
        }
        return false;
    }

    std::string m_out, m_err;
    bool m_collectErr = true;
    pid_t m_pid = -1;
    int m_status = -1;
    long m_peakRssKb = 0;
};

inline ToolRun oxml(const TempDir& dir, const std::vector<std::string>& args,
                    const std::string& stdinPath = "/dev/null", const Launch& launch = Launch()) {
    return OxmlProcess(dir, args, stdinPath, launch).wait();
}

// A document loaded from a file through the members.
inline IOrvalexXml* loadFile(const std::string& path, bool validating = false) {
    IOrvalexXml* node = COrvalexXml::create();
    node->put_ValidatingParser(validating ? 1 : 0);
    Bstr name(path.c_str());
    LONG success = 0;
    EXPECT_EQ(node->LoadXmlFile(name, &success), S_OK);
    EXPECT_EQ(success, 1) << path;
    return node;
}

// The node reached from the document's root by child indexes.
inline IOrvalexXml* nodeAt(IOrvalexXml* document, const std::vector<LONG>& path) {
    IOrvalexXml* node = nullptr;
    document->GetRoot(&node);
    LONG found = 1;
    for (LONG index : path) node->GetChild2(index, &found);
    EXPECT_EQ(found, 1);
    return node;
}

// The serializer's bytes of the held node's subtree (what the tool writes).
inline std::string serialized(IOrvalexXml* node) {
    StringBuffer text;
    writeXml(COrvalexXml::AsNodeObject(node)->heldNode(), text);
    return std::string(text.getString(), static_cast<size_t>(text.getSize()));
}

inline std::string contentOf(IOrvalexXml* node) {
    const TreeNode* held = COrvalexXml::AsNodeObject(node)->heldNode();
    return std::string(held->getContent(), static_cast<size_t>(held->contentLength()));
}

// Equal byte strings, or where they part (without dumping large inputs).
inline testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected, first difference at byte " << at;
}

// OpenSSL's reading of base64 text, line breaks skipped.
inline std::string base64Decoded(const std::string& text) {
    std::string b64;
    for (char c : text)
        if (c != '\r' && c != '\n') b64 += c;
    std::string raw(b64.size() / 4 * 3 + 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(raw.data()),
                            reinterpret_cast<const unsigned char*>(b64.data()),
                            static_cast<int>(b64.size()));
    if (n < 0) return "<not base64>";
    size_t pad = 0;
    while (pad < 2 && pad < b64.size() && b64[b64.size() - 1 - pad] == '=') ++pad;
    raw.resize(static_cast<size_t>(n) - pad);
    return raw;
}

// zlib's inflate of a raw deflate stream; false unless the stream is whole
// and valid.
inline bool zlibInflated(const std::string& stream, std::string& out) {
    size_t unused = 0;
    return zlibRawInflate(stream, out, &unused) && unused == 0;
}

}  // namespace oxml_test
