// Killing oxml while it decrypts: SIGINT, SIGTERM and SIGKILL at random
// moments of "decrypt" and "get-binary --decrypt" leave no file holding the
// plaintext anywhere but the output the user named, and that output is
// either absent, the old file, or complete.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "oxml_process.h"

using namespace oxml_test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Rounds for each signal. Even rounds begin with an old output file and odd ones without, so three
// is enough to run both cases (rounds 0 and 2 with it, round 1 without).
constexpr int kRounds = 3;  // the sanitized build is slow: a few rounds keep the paths covered
#else
// With three signals this makes 36 killed runs for each call of killRounds.
constexpr int kRounds = 12;
#endif

// Repeated all through the secret, so that even a partly written plaintext file is recognised by a
// search for it.
constexpr const char* kMarker = "PLAINTEXT-MARKER-";

// Every regular file under dir whose bytes hold the marker, but the allowed ones.
std::vector<std::string> filesWithPlaintext(const std::string& dir,
                                            const std::vector<std::string>& allowed) {
    std::vector<std::string> found;
    std::error_code ec;
    // The error_code overloads end the walk on an error instead of throwing, so a directory that
    // cannot be opened gives an empty list.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string path = it->path().string();
        bool ok = false;
        // Paths are compared as strings, so an allowed path has to be spelled with the same prefix
        // as dir.
        for (const std::string& a : allowed) ok = ok || a == path;
        if (!ok && TempDir::read(path).find(kMarker) != std::string::npos) found.push_back(path);
    }
    return found;
}

// Names in dir, "." and ".." left out.
std::vector<std::string> entriesOf(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting lets callers compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

class OxmlKill : public ::testing::Test {
  protected:
    void SetUp() override {
        // A few MB of secret text, so that a run lasts long enough to be hit.
        std::string secret;
        // Each piece is the marker and the offset where it starts: the first begins at 0 and is 19
        // bytes long, so the next ones carry 19 and 39. No two pieces are equal, so lost or moved
        // text changes the bytes.
        while (secret.size() < 3 * 1024 * 1024)
            secret += kMarker + std::to_string(secret.size()) + " ";
        const std::string plainDoc = "<r><note>kept</note><s>" + secret + "</s></r>";
        const std::string plain = work.write("plain.xml", plainDoc);
        password = work.write("password", "pw\n");
        ToolRun sealed = oxml(work, {"encrypt", plain, "--tag", "s", "--password-file", password});
        // A failed assertion in SetUp keeps the test body from running, so no round starts without
        // its sealed input.
        ASSERT_EQ(sealed.status, 0) << sealed.err;
        sealedDoc = work.write("sealed.xml", sealed.out);
        dir.write("data.bin", secret);
        ToolRun stored =
            oxml(work, {"put-binary", plain, "--tag", "s", "--in", dir.file("data.bin"),
                        "--encrypt", "--password-file", password});
        ASSERT_EQ(stored.status, 0) << stored.err;
        binaryDoc = work.write("binary.xml", stored.out);
        // killRounds searches dir for the marker, so the plaintext input must be gone from it
        // before the first round.
        std::filesystem::remove(dir.file("data.bin"));
        std::filesystem::remove(plain);
        std::filesystem::create_directory(tmp.path() + "/t");
        // The tool's temporary files are steered into a directory that starts empty, so anything
        // found there after a kill was left by the tool.
        launch.environment = {"TMPDIR=" + tmp.path() + "/t"};
        outDir = dir.path() + "/out";
        std::filesystem::create_directory(outDir);
    }

    // One command, first run whole (the complete output), then killed at
    // random moments with each signal.
    void killRounds(std::vector<std::string> args, bool toStandardOutput) {
        // args is a copy, so replacing the OUT placeholder leaves the caller's list alone. A
        // command without OUT never learns of this path.
        const std::string out = outDir + "/result";
        for (std::string& arg : args)
            if (arg == "OUT") arg = out;
        // The time of the whole run becomes the upper bound of the random delay, so kills fall
        // anywhere from process start to about its end.
        auto started = std::chrono::steady_clock::now();
        ToolRun whole = oxml(dir, args, "/dev/null", launch);
        const auto lasted = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - started)
                                .count();
        ASSERT_EQ(whole.status, 0) << whole.err;
        const std::string complete = toStandardOutput ? whole.out : TempDir::read(out);
        // Guards the searches below: if the full output lacked the marker, finding none elsewhere
        // would prove nothing.
        ASSERT_NE(complete.find(kMarker), std::string::npos);
        // The fixed seed repeats the same draws in every test run, though the delays still scale
        // with the measured time.
        std::mt19937 random(12345);
        for (int signal : {SIGINT, SIGTERM, SIGKILL}) {
            for (int round = 0; round < kRounds; ++round) {
                const bool hadOld = round % 2 == 0;
                // Both outputs of the previous run go first, so what is found after the kill
                // belongs to this round.
                std::filesystem::remove(out);
                std::filesystem::remove(dir.file("stdout"));
                if (hadOld) dir.write("out/result", "old");
                {
                    OxmlProcess process(dir, args, "/dev/null", launch);
                    std::this_thread::sleep_for(std::chrono::microseconds(
                        std::uniform_int_distribution<long>(0, lasted)(random)));
                    // The child is not reaped before wait(), so its pid cannot have passed to
                    // another process even if it has already finished.
                    kill(process.pid(), signal);
                    process.wait();
                }
                SCOPED_TRACE("signal " + std::to_string(signal) + ", round " +
                             std::to_string(round));
                // SIGKILL cannot be caught, so in those rounds no cleanup by a signal handler can
                // account for an empty directory.
                EXPECT_EQ(entriesOf(tmp.path() + "/t"), std::vector<std::string>{});
                // With a named output the file may or may not exist, but nothing may stand beside
                // it. With standard output the tool has no business in outDir: an old file must
                // still be there in even rounds, and the directory must be empty in odd ones.
                std::vector<std::string> expected;
                if (!toStandardOutput && std::filesystem::exists(out)) expected = {"result"};
                if (toStandardOutput && hadOld) expected = {"result"};
                EXPECT_EQ(entriesOf(outDir), expected) << "a temporary file is left";
                if (!toStandardOutput && std::filesystem::exists(out)) {
                    const std::string now = TempDir::read(out);
                    // In round 1, for example, there was no old file, so only the complete bytes
                    // pass.
                    EXPECT_TRUE(now == complete || (hadOld && now == "old"))
                        << "the output is neither the old file nor complete (" << now.size()
                        << " bytes)";
                }
                // The file collecting standard output may hold part of the plaintext, because the
                // user asked for it there.
                EXPECT_EQ(filesWithPlaintext(dir.path(), {out, dir.file("stdout")}),
                          std::vector<std::string>{});
                EXPECT_EQ(filesWithPlaintext(tmp.path(), {}), std::vector<std::string>{});
            }
        }
    }

    // work holds the inputs and is never searched; dir receives the outputs and tmp the temporary
    // files, and both are searched after each kill.
    TempDir work, dir, tmp;
    Launch launch;
    std::string password, sealedDoc, binaryDoc, outDir;
};

}  // namespace

TEST_F(OxmlKill, KilledDecryptLeavesNoPlaintextBehind) {
    // No OUT here: the old file in outDir is only a bystander that has to survive.
    killRounds({"decrypt", sealedDoc, "--tag", "s", "--password-file", password}, true);
    killRounds({"decrypt", sealedDoc, "--tag", "s", "--password-file", password, "-o", "OUT"},
               false);
}

TEST_F(OxmlKill, KilledGetBinaryDecryptLeavesNoPlaintextBehind) {
    killRounds({"get-binary", binaryDoc, "--tag", "s", "--decrypt", "--password-file", password,
                "--out", "OUT"},
               false);
}

// Decrypted bytes written to a new file are for the owner only.
TEST_F(OxmlKill, DecryptedOutputFilesAreForTheOwnerOnly) {
    // The name must be new, since an existing file could keep its earlier mode.
    const std::string out = outDir + "/new";
    ToolRun run =
        oxml(dir, {"decrypt", sealedDoc, "--tag", "s", "--password-file", password, "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    // The mask drops the file type bits. A file created with 0666 under the common umask 022 would
    // show 0644 and fail.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ToolRun bytes = oxml(dir, {"get-binary", binaryDoc, "--tag", "s", "--decrypt",
                               "--password-file", password, "--out", out + ".bin"});
    ASSERT_EQ(bytes.status, 0) << bytes.err;
    ASSERT_EQ(stat((out + ".bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
