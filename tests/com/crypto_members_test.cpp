/*
 * Checks node encryption against OpenSSL as an independent reader, so an error shared by both
 * directions cannot hide. A test puts raw bytes in the held node, encrypts them through the node
 * object, and reads the stored text with opensslOpen, which undoes the base64 and then the cipher.
 * DecryptNode must then give the same bytes back. Other tests cover null, empty and wrong
 * passwords, text that is not ciphertext, and keeping the password out of the log.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "support/com_helpers.h"
#include "xml/tree_node.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Sets the held node's content to raw bytes (the content may hold any byte).
void setBytes(NodeRef& node, const std::string& bytes) {
    node.impl()->heldNode()->SetContentBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::string bytesOf(NodeRef& node) {
    TreeNode* held = node.impl()->heldNode();
    return std::string(held->getContent(), static_cast<size_t>(held->contentLength()));
}

// OpenSSL's base64 reading of a stored text, line breaks skipped.
Bytes decodeStored(const std::string& stored) {
    std::string b64;
    for (char c : stored)
        if (c != '\r' && c != '\n') b64 += c;
    // Four characters give three bytes, and the extra 3 leaves room for a length that is not a
    // multiple of four.
    Bytes raw(b64.size() / 4 * 3 + 3);
    int n = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(b64.data()),
                            static_cast<int>(b64.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts padding as zero bytes, so they are cut off here: 24 characters ending
    // in == give n = 18, pad = 2 and 16 bytes.
    size_t pad = 0;
    while (pad < 2 && pad < b64.size() && b64[b64.size() - 1 - pad] == '=') ++pad;
    raw.resize(static_cast<size_t>(n) - pad);
    return raw;
}

// AES-128-CBC decryption with a zero IV and PKCS #7 padding; false when
// OpenSSL rejects the data.
bool opensslDecrypt(const unsigned char key[16], const Bytes& raw, std::string& plain) {
    const unsigned char iv[16] = {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv);
    Bytes out(raw.size() + 16);
    int m = 0, tail = 0;
    if (EVP_DecryptUpdate(ctx.get(), out.data(), &m, raw.data(), static_cast<int>(raw.size())) != 1)
        return false;
    // The padding is checked in this last step, so a wrong key or a partial block usually shows
    // here rather than in the update.
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + m, &tail) != 1) return false;
    plain.assign(reinterpret_cast<char*>(out.data()), static_cast<size_t>(m + tail));
    return true;
}

// The oracle's reading of a stored text: base64, then AES-128-CBC with key
// MD5(password), zero IV, PKCS #7 padding.
bool opensslOpen(const std::string& stored, const std::string& password, std::string& plain) {
    // An MD5 digest is 16 bytes, just the size of an AES-128 key. The password is hashed
    // untrimmed, as the spaced case needs.
    unsigned char key[16];
    unsigned int keyLength = 0;
    EVP_Digest(password.data(), password.size(), key, &keyLength, EVP_md5(), nullptr);
    return opensslDecrypt(key, decodeStored(stored), plain);
}

// Every line at most 72 characters and ended by CR LF.
bool isBase64Lines(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        // The last line needs its CR LF too, otherwise find returns npos and the text is refused.
        if (end == std::string::npos || end - at > 72) return false;
        for (size_t i = at; i < end; ++i) {
            char c = text[i];
            if (!isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=')
                return false;
        }
        at = end + 2;
    }
    return !text.empty();
}

std::string randomText(size_t n, unsigned seed) {
    std::string s(n, '\0');
    // A xorshift state of zero would stay zero, so 1 is added to keep seed 0 usable. The same seed
    // gives the same bytes, so failures repeat.
    unsigned x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

}  // namespace

TEST(CryptoMembers, EncryptNodeStoresWhatOpenSslDecrypts) {
    const char* passwords[] = {"secret", "caf\xC3\xA9 \xE2\x82\xAC", " spaced ", "p"};
    // Padding adds 1 to 16 bytes, so 15 fills one block while 16 and 17 both need two.
    const size_t sizes[] = {1, 15, 16, 17, 53, 54, 55, 1000, 100000};
    unsigned seed = 1;
    for (const char* password : passwords) {
        for (size_t n : sizes) {
            NodeRef node;
            const std::string plain = randomText(n, seed++);
            setBytes(node, plain);
            Bstr pw(password);
            ASSERT_EQ(S_OK, node->EncryptNode(pw));
            const std::string stored = bytesOf(node);
            EXPECT_TRUE(isBase64Lines(stored)) << n;
            std::string opened;
            ASSERT_TRUE(opensslOpen(stored, password, opened)) << password << " / " << n;
            EXPECT_EQ(plain, opened);

            ASSERT_EQ(S_OK, node->DecryptNode(pw));
            EXPECT_EQ(plain, bytesOf(node)) << password << " / " << n;
        }
    }
}

TEST(CryptoMembers, NullPasswordFailsOnlyWhenThereIsContent) {
    // Without content the password is not looked at. The content must stay unset, not become an
    // empty string, and nothing is logged.
    NodeRef empty;
    EXPECT_EQ(S_OK, empty->EncryptNode(nullptr));
    EXPECT_EQ(S_OK, empty->DecryptNode(nullptr));
    EXPECT_EQ(nullptr, empty.impl()->heldNode()->contentIfAny());
    EXPECT_EQ("", logText(empty.get()));

    const struct {
        const char* name;
        HRESULT (STDMETHODCALLTYPE IOrvalexXml::*member)(BSTR);
    } members[] = {{"EncryptNode", &IOrvalexXml::EncryptNode},
                   {"DecryptNode", &IOrvalexXml::DecryptNode}};
    for (const auto& m : members) {
        NodeRef node;
        setBytes(node, "content");
        EXPECT_EQ(E_FAIL, (node.get()->*m.member)(nullptr)) << m.name;
        EXPECT_EQ("content", bytesOf(node));
        ErrorInfoText info = takeErrorInfo();
        EXPECT_TRUE(info.present);
        EXPECT_NE(std::string::npos, info.description.find("Parameter is NULL"))
            << info.description;
        EXPECT_NE(std::string::npos, logXml(node.get()).find(m.name));
    }
}

TEST(CryptoMembers, AnEmptyPasswordEncryptsWithTheAllZeroKey) {
    NodeRef node;
    setBytes(node, "plain text");
    Bstr empty("");
    ASSERT_EQ(S_OK, node->EncryptNode(empty));
    // MD5 is not applied to an empty password: the key stays all zero.
    const Bytes raw = decodeStored(bytesOf(node));
    // The ten characters are padded with six bytes to one block.
    ASSERT_EQ(16u, raw.size());
    const unsigned char zeroKey[16] = {};
    std::string opened;
    ASSERT_TRUE(opensslDecrypt(zeroKey, raw, opened));
    EXPECT_EQ("plain text", opened);
    ASSERT_EQ(S_OK, node->DecryptNode(empty));
    EXPECT_EQ("plain text", bytesOf(node));
}

// A wrong password is not detected: S_OK, and whatever decryption leaves.
TEST(CryptoMembers, DecryptNodeWithAWrongPasswordSucceedsWithoutCrashing) {
    for (size_t n : {1u, 16u, 100u, 5000u}) {
        NodeRef node;
        setBytes(node, randomText(n, static_cast<unsigned>(n)));
        Bstr right("right"), wrong("wrong");
        ASSERT_EQ(S_OK, node->EncryptNode(right));
        const size_t storedBytes = bytesOf(node).size();
        EXPECT_EQ(S_OK, node->DecryptNode(wrong));
        // The bytes under a wrong key are unpredictable, so only the size is bounded: base64 is
        // longer than what it encodes.
        EXPECT_LE(bytesOf(node).size(), storedBytes);
    }
}

TEST(CryptoMembers, DecryptNodeOnTextThatIsNotCiphertext) {
    // Ranges from characters outside the alphabet through too few bytes for a block to well-formed
    // base64; only the return value is fixed, not the content left behind.
    const char* contents[] = {"not base64 at all!", "QUJD", "====", "\r\n",
                              "AAAAAAAAAAAAAAAAAAAAAA=="};
    for (const char* text : contents) {
        NodeRef node;
        setBytes(node, text);
        Bstr pw("pw");
        EXPECT_EQ(S_OK, node->DecryptNode(pw)) << text;
    }
}

TEST(CryptoMembers, PasswordsNeverReachTheLog) {
    const char* password = "Tr0ub4dor&3-unique-marker";
    NodeRef node;
    setBytes(node, "data");
    Bstr pw(password);
    node->EncryptNode(pw);
    node->DecryptNode(pw);
    node->EncryptNode(nullptr);  // a failure, so the log has an entry
    EXPECT_NE("", logXml(node.get()));
    // Only the tail is searched for, because the & in the password would be escaped in the XML log
    // and hide a match on the whole.
    for (const std::string& log : {logText(node.get()), logXml(node.get())})
        EXPECT_EQ(std::string::npos, log.find("unique-marker")) << log;
    EXPECT_EQ(std::string::npos, takeErrorInfo().description.find("unique-marker"));
}
