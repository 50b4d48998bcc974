// The oxml commands encrypt and decrypt, and put-binary --encrypt and
// get-binary --decrypt: what they store is AES-128-CBC with key MD5 of the
// password, zero IV and PKCS #7 padding (OpenSSL decrypts it), after deflate
// when asked; the password comes only from a file or standard input (its
// first line), is never echoed on a terminal, and never shows in the
// output or the log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "oxml_process.h"

using namespace oxml_test;

namespace {
// Runs the oxml tool as a separate process and checks what it seals against two independent
// references: OpenSSL called directly, and the same member called in process. Text and binary
// content make a round trip, so what one command writes is saved to a file and becomes the input
// of the next. The later tests cover where a password may come from, with the exit status and
// message of each refusal, and a pseudo-terminal on which the test plays the person typing.
const char* kDocument =
    "<r><a><b>deep</b></a><b id=\"7\">the shallow one: caf\xC3\xA9 &amp; "
    "more<i>x</i></b><c></c></r>";
// Child index 1 of the root is the b with id 7. The other b comes earlier in the text but sits one
// level deeper, inside a, so a command that took the first b in document order would change the
// wrong element and fail the content checks.
const std::vector<LONG> kTarget = {1};

// OpenSSL's AES-128-CBC decryption with key MD5(password) (the empty
// password keeps the all-zero key) and a zero IV; false when it rejects the
// data (the padding, say).
bool opensslOpen(const std::string& sealed, const std::string& password, std::string& plain) {
    unsigned char key[16] = {}, iv[16] = {};
    unsigned int keyLength = 0;
    if (!password.empty())
        EVP_Digest(password.data(), password.size(), key, &keyLength, EVP_md5(), nullptr);
    // The deleter frees the context on the early return as well as on success.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv);
    // EVP_DecryptUpdate may write up to one block more than its input, hence the 16 spare bytes.
    std::string out(sealed.size() + 16, '\0');
    int n = 0, tail = 0;
    unsigned char* to = reinterpret_cast<unsigned char*>(out.data());
    // The final call writes behind the n bytes already there and is the one that checks the
    // padding. On failure plain keeps its old value.
    if (EVP_DecryptUpdate(ctx.get(), to, &n, reinterpret_cast<const unsigned char*>(sealed.data()),
                          static_cast<int>(sealed.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), to + n, &tail) != 1)
        return false;
    // Cuts off the padding and the spare room. For a 20-byte text, sealed is 32 bytes and out
    // starts at 48; the update gives 16 bytes, the final call 4, and 20 remain.
    out.resize(static_cast<size_t>(n + tail));
    plain = out;
    return true;
}

// Saves the tool's output to a file and loads it again, so the content is read through the
// library's own parser. Each call overwrites written.xml in the same directory.
std::string targetContent(const TempDir& dir, const std::string& xml) {
    NodeRef document(loadFile(dir.write("written.xml", xml)));
    NodeRef target(nodeAt(document.get(), kTarget));
    return contentOf(target.get());
}

// Gives the content of the same element before any command touched it, as the plain text to expect
// after decryption.
std::string originalContent(const std::string& path) {
    NodeRef document(loadFile(path));
    NodeRef target(nodeAt(document.get(), kTarget));
    return contentOf(target.get());
}

// The password must not be empty, because find reports an empty string at position 0 and both
// checks would fail. The failure messages leave the password out.
void expectNoSecret(const ToolRun& run, const std::string& password) {
    EXPECT_EQ(run.out.find(password), std::string::npos) << "the password is in the output";
    EXPECT_EQ(run.err.find(password), std::string::npos) << "the password is on standard error";
}
}  // namespace

TEST(OxmlCrypto, EncryptStoresWhatOpenSslDecryptsAndDecryptRestores) {
    TempDir dir;
    std::string file = dir.write("doc.xml", kDocument);
    std::string plain = originalContent(file);
    struct Case {
        const char* name;
        std::string passwordFile;  // the file's bytes
        std::string password;      // the password they give
    };
    // The password ends before the first LF or CR LF, and later lines are ignored: "battery
    // staple\r\nnot this\n" gives "battery staple". A file without a line end gives all its bytes.
    const Case cases[] = {
        {"LF", "correct horse\n", "correct horse"},
        {"CR LF and a second line", "battery staple\r\nnot this\n", "battery staple"},
        {"no line end", "p\xC3\xA4sswr\xC3\xB6rd", "p\xC3\xA4sswr\xC3\xB6rd"},
        {"empty line", "\nignored\n", ""},
        {"long", std::string(3000, 'k') + "\n", std::string(3000, 'k')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string passwordFile = dir.write("password", c.passwordFile);
        ToolRun sealed =
            oxml(dir, {"encrypt", file, "--tag", "b", "--password-file", passwordFile});
        ASSERT_EQ(sealed.status, 0) << sealed.err;
        EXPECT_EQ(sealed.err, "");
        if (!c.password.empty()) expectNoSecret(sealed, c.password);
        {
            // Encrypting a fresh load in process must give the same document byte for byte, which
            // also covers everything around the target. This comparison works because key and IV
            // follow from the password alone, so equal input gives equal output.
            NodeRef document(loadFile(file));
            NodeRef target(nodeAt(document.get(), kTarget));
            ASSERT_EQ(target->EncryptNode(Bstr(c.password.c_str())), S_OK);
            EXPECT_EQ(sealed.out, serialized(document.get()));
        }
        std::string opened;
        ASSERT_TRUE(opensslOpen(base64Decoded(targetContent(dir, sealed.out)), c.password, opened));
        EXPECT_EQ(opened, plain);

        // decrypt reads the same first line from standard input.
        ToolRun restored =
            oxml(dir, {"decrypt", dir.write("sealed.xml", sealed.out), "--tag", "b"}, passwordFile);
        ASSERT_EQ(restored.status, 0) << restored.err;
        // The expected text is the file loaded and serialized, not kDocument itself, so a
        // difference in spelling that saving alone makes does not count.
        NodeRef original(loadFile(file));
        EXPECT_EQ(restored.out, serialized(original.get()));
    }
}

TEST(OxmlCrypto, BinaryContentIsDeflatedThenEncrypted) {
    TempDir dir;
    std::string file = dir.write("doc.xml", kDocument);
    std::string data;
    // Since 251 is prime, the values run through 0 to 250 in a scattered order (0, 138, 25, ...)
    // and repeat every 251 bytes. The data thus holds NUL and high bytes, and has repetition for
    // deflate to use.
    for (int i = 0; i < 5000; ++i) data += static_cast<char>((i * 7919) % 251);
    std::string dataFile = dir.write("data.bin", data);
    const std::string password = "Tr0ub4dor&3";
    std::string passwordFile = dir.write("password", password + "\n");
    std::string wrongFile = dir.write("wrong", "Tr0ub4dor&4\n");
    std::string out = dir.file("out.bin");
    for (bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "--zip --encrypt" : "--encrypt");
        std::vector<std::string> put = {"put-binary", file,     "--tag",    "b",
                                        "--in",       dataFile, "--encrypt"};
        if (zip) put.push_back("--zip");
        ToolRun stored = oxml(dir, put, passwordFile);  // the password on standard input
        ASSERT_EQ(stored.status, 0) << stored.err;
        expectNoSecret(stored, password);

        std::string opened;
        // The layers come off in the reverse order of storing: base64, then the cipher, then
        // deflate.
        ASSERT_TRUE(opensslOpen(base64Decoded(targetContent(dir, stored.out)), password, opened));
        if (zip) {
            std::string inflated;
            ASSERT_TRUE(zlibInflated(opened, inflated));
            opened = inflated;
        }
        EXPECT_TRUE(sameBytes(opened, data));

        std::string withData = dir.write("with-data.xml", stored.out);
        std::vector<std::string> get = {"get-binary", withData, "--tag",    "b",
                                        "--out",      out,      "--decrypt"};
        if (zip) get.push_back("--unzip");
        // The password file has to stay the last argument, because the run with the wrong password
        // replaces it through get.back().
        get.push_back("--password-file");
        get.push_back(passwordFile);
        ToolRun restored = oxml(dir, get);
        ASSERT_EQ(restored.status, 0) << restored.err;
        EXPECT_TRUE(sameBytes(TempDir::read(out), data));
        // Without this the file from the good run would still be there when the wrong password is
        // checked to write nothing.
        std::filesystem::remove(out);

        if (zip) {
            // A wrong password gives bytes that do not inflate: nothing is
            // written, and the log shown names no password.
            get.back() = wrongFile;
            ToolRun wrong = oxml(dir, get);
            EXPECT_EQ(wrong.status, 1);
            EXPECT_NE(wrong.err.find("Failed to unzip data"), std::string::npos) << wrong.err;
            expectNoSecret(wrong, password);
            expectNoSecret(wrong, "Tr0ub4dor&4");
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

TEST(OxmlCrypto, PasswordsComeOnlyFromAFileOrStandardInput) {
    TempDir dir;
    std::string file = dir.write("doc.xml", kDocument);
    std::string data = dir.write("data.bin", "bytes");
    // The explicit length keeps the bytes after the NUL, where a plain literal would end at "ab".
    std::string nul = dir.write("nul", std::string("ab\0cd\n", 6));
    // The bytes FF and FE never occur in UTF-8.
    std::string notText = dir.write("not-text", "\xFF\xFE\n");
    std::string empty = dir.write("empty", "");
    std::string huge = dir.write("huge", std::string(70000, 'h') + "\n");
    std::string good = dir.write("good", "hunter2\n");
    struct Case {
        std::vector<std::string> args;
        std::string stdinPath;
        int status;
        const char* message;
    };
    // Status 2 marks a bad command line, and status 1 a password that could not be obtained or
    // used. The first two cases also offer a good password on standard input, so the refusal is
    // due to the option alone. In the third, standard input would have to supply both document and
    // password.
    const Case cases[] = {
        {{"encrypt", file, "--tag", "b", "--password", "hunter2"},
         good,
         2,
         ": unknown option --password\n"},
        {{"encrypt", file, "--tag", "b", "--password=hunter2"},
         good,
         2,
         ": unknown option --password\n"},
        {{"encrypt", "-", "--tag", "b"}, file, 2, "so FILE cannot be -"},
        {{"put-binary", file, "--tag", "b", "--in", data, "--password-file", good},
         "/dev/null",
         2,
         ": --password-file goes with --encrypt\n"},
        {{"get-binary", file, "--tag", "b", "--out", dir.file("o"), "--password-file", good},
         "/dev/null",
         2,
         ": --password-file goes with --decrypt\n"},
        {{"encrypt", file, "--tag", "b"}, "/dev/null", 1, "oxml: no password in standard input"},
        {{"encrypt", file, "--tag", "b", "--password-file", empty},
         "/dev/null",
         1,
         "oxml: no password in"},
        {{"encrypt", file, "--tag", "b", "--password-file", dir.file("none")},
         "/dev/null",
         1,
         "oxml: cannot open the password file"},
        {{"decrypt", file, "--tag", "b", "--password-file", nul},
         "/dev/null",
         1,
         "holds a NUL byte"},
        {{"decrypt", file, "--tag", "b", "--password-file", notText},
         "/dev/null",
         1,
         "the password is not valid text"},
        {{"encrypt", file, "--tag", "b", "--password-file", huge},
         "/dev/null",
         1,
         "is longer than 65536 bytes"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        ToolRun run = oxml(dir, c.args, c.stdinPath);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The first two cases carry this word in their arguments, so the error may name the option
        // but not its value.
        expectNoSecret(run, "hunter2");
    }
}

TEST(OxmlCrypto, ATerminalDoesNotEchoThePassword) {
    TempDir dir;
    std::string file = dir.write("doc.xml", kDocument);
    // The master side stands for keyboard and screen, the slave side for the tool's standard
    // input. O_NOCTTY keeps the terminal from becoming the test's own controlling terminal.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string slavePath = ptsname(master);
    int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios mode{};
    ASSERT_EQ(tcgetattr(slave, &mode), 0);
    // Echo has to be on at the start, or the wait below would succeed at once and prove nothing.
    ASSERT_NE(mode.c_lflag & ECHO, 0u);

    OxmlProcess process(dir, {"encrypt", file, "--tag", "b"}, slavePath);
    // Wait (bounded) until the tool has turned echo off to read the line.
    bool echoOff = false;
    // At most 2000 waits of 5 ms, about ten seconds. A failed mode query counts as echo still on.
    for (int i = 0; i < 2000 && !echoOff; ++i) {
        echoOff = tcgetattr(slave, &mode) == 0 && (mode.c_lflag & ECHO) == 0;
        if (!echoOff) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Not an ASSERT, so the line is still typed and the process is waited for even when this
    // fails.
    EXPECT_TRUE(echoOff);
    const std::string password = "typed-secret";
    // Typing has to follow the switch, since the terminal echoes input as it arrives.
    ASSERT_EQ(write(master, (password + "\n").data(), password.size() + 1),
              static_cast<ssize_t>(password.size() + 1));
    ToolRun run = process.wait();
    EXPECT_EQ(run.status, 0) << run.err;
    // The prompt goes to standard error, which keeps standard output a pure document.
    EXPECT_EQ(run.err, "Password: ");
    expectNoSecret(run, password);

    ASSERT_EQ(tcgetattr(slave, &mode), 0);
    EXPECT_NE(mode.c_lflag & ECHO, 0u) << "echo is not back on";
    // With nothing echoed a blocking read would hang. Now it returns -1, which becomes an empty
    // string.
    fcntl(master, F_SETFL, O_NONBLOCK);
    char echoed[256];
    ssize_t n = read(master, echoed, sizeof echoed);
    std::string shown(echoed, n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(shown.find("typed"), std::string::npos) << "the terminal echoed: " << shown;
    close(slave);
    close(master);

    std::string opened;
    ASSERT_TRUE(opensslOpen(base64Decoded(targetContent(dir, run.out)), password, opened));
    EXPECT_EQ(opened, originalContent(file));
}
