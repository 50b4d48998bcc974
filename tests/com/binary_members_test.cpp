/*
 * Tests binary content, encoded words and in-place compression of XML nodes through the
 * IOrvalexXml interface. Most tests write through one method, look at the stored text, then read
 * it back through the opposite method. The stored text is also decoded by other means, with
 * OpenSSL for base64 and AES and zlibRawInflate for deflate, so an encoder and decoder that share
 * the same mistake do not pass. The failure tests check the published error text and that a node
 * keeps its content when an operation cannot be done.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "support/com_helpers.h"
#include "support/temp_dir.h"
#include "support/zlib_oracle.h"

namespace {

using Bytes = std::vector<unsigned char>;

// --- Variants and oracles ------------------------------------------------------

struct Variant {
    // Owned by the wrapper: VariantClear frees the array or string that setBytes, setString or a
    // method under test stored here. Copying is deleted because two wrappers would free the same
    // data.
    VARIANT v;
    Variant() { VariantInit(&v); }
    ~Variant() { VariantClear(&v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
};

// Gives out a new byte array to own. The old value of out is overwritten without being cleared, so
// pass a fresh Variant. Empty input still makes an array, with zero elements; only the memcpy is
// skipped, since data() may then be null.
void setBytes(Variant& out, const Bytes& b) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(b.size()));
    void* p = nullptr;
    SafeArrayAccessData(a, &p);
    if (!b.empty()) std::memcpy(p, b.data(), b.size());
    SafeArrayUnaccessData(a);
    V_VT(&out.v) = VT_ARRAY | VT_UI1;
    V_ARRAY(&out.v) = a;
}

void setString(Variant& out, const char16_t* s) {
    V_VT(&out.v) = VT_BSTR;
    V_BSTR(&out.v) = SysAllocString(s);
}

// Any type other than a byte array gives an empty result, so a comparison with non-empty expected
// bytes fails instead of reading the wrong union member.
Bytes bytesOf(const VARIANT& v) {
    if (V_VT(&v) != (VT_ARRAY | VT_UI1)) return {};
    SAFEARRAY* a = V_ARRAY(&v);
    void* p = nullptr;
    SafeArrayAccessData(a, &p);
    Bytes b(static_cast<unsigned char*>(p),
            static_cast<unsigned char*>(p) + a->rgsabound[0].cElements);
    SafeArrayUnaccessData(a);
    return b;
}

// The same seed gives the same bytes on each run, so a failure can be repeated. The cast keeps the
// low 8 bits of each number.
Bytes randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<unsigned char>(rng());
    return b;
}

Bytes asBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Line breaks are removed first because EVP_DecodeBlock does not accept them inside the text. It
// also counts padding as decoded zero bytes, so one byte is taken off for each trailing '='. For
// example, "QQBCAA==" decodes to 6 bytes and is trimmed to 4. Text that cannot be decoded gives an
// empty result.
Bytes base64Decode(const std::string& text) {
    std::string compact;
    for (char c : text)
        if (c != '\r' && c != '\n') compact += c;
    Bytes out(compact.size() / 4 * 3 + 3);
    const int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                        static_cast<int>(compact.size()));
    if (n < 0) return {};
    size_t len = static_cast<size_t>(n);
    if (compact.size() >= 1 && compact.back() == '=') --len;
    if (compact.size() >= 2 && compact[compact.size() - 2] == '=') --len;
    out.resize(len);
    return out;
}

// AES-128-CBC, key MD5(password), zero IV, PKCS #7: what any AES tool reads.
// Without a password the key stays all zero.
Bytes opensslDecrypt(const Bytes& in, const std::string& password) {
    unsigned char key[16] = {};
    unsigned int keyLength = 0;
    if (!password.empty())
        EVP_Digest(password.data(), password.size(), key, &keyLength, EVP_md5(), nullptr);
    unsigned char iv[16] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // EVP_DecryptUpdate may write up to one block more than its input length, hence the 16 spare
    // bytes.
    Bytes out(in.size() + 16);
    int n1 = 0, n2 = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv);
    EVP_DecryptUpdate(ctx, out.data(), &n1, in.data(), static_cast<int>(in.size()));
    // The final call checks the padding. When it fails, the result is empty, so the caller's
    // comparison or inflation fails too.
    const bool ok = EVP_DecryptFinal_ex(ctx, out.data() + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return {};
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

std::string contentOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    node->get_Content(&b);
    return take(b);
}

std::string xmlOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    node->GetXml(&b);
    return take(b);
}

// Requires CR LF after each line, the last one included, and at most 72 characters before it.
// Empty text and empty lines pass. The ASSERT leaves only this helper, so the calling test goes on
// after a failure.
void expectBase64Lines(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "a line without CR LF";
        EXPECT_LE(end - start, 72u);
        start = end + 2;
    }
}

// The outcome is reported twice, as the HRESULT and as the ok flag, and both are checked. ASSERT
// cannot be used here because the function returns a value.
IOrvalexXml* load(NodeRef& doc, const std::string& xml) {
    LONG ok = 0;
    EXPECT_EQ(doc->LoadXml(Bstr(xml.c_str()), &ok), S_OK);
    EXPECT_EQ(ok, 1);
    return doc.get();
}

// --- Binary content ------------------------------------------------------------

TEST(BinaryMembersTest, SetThenGetRestoresTheBytesForEveryFlagCombination) {
    // The same flags and password are used for writing and reading, since the stored text alone
    // has to be told how to be undone.
    const struct {
        LONG zip, crypt;
        const char* password;
    } flags[] = {{0, 0, ""}, {1, 0, ""}, {1, 1, "s3cret"}, {0, 1, "pw"}, {1, 1, ""}};
    // One zero byte, a short text, random bytes that hardly compress and a run that compresses
    // very well. The last two are longer than both the 60000-byte pipeline input buffer and the
    // 32768-byte inflate window.
    const Bytes inputs[] = {Bytes{0}, asBytes("hello, binary world"), randomBytes(100000, 1),
                            Bytes(70000, 'z')};
    for (const auto& f : flags) {
        for (const Bytes& input : inputs) {
            SCOPED_TRACE(std::to_string(f.zip) + std::to_string(f.crypt) + " " +
                         std::to_string(input.size()));
            NodeRef node;
            Variant in;
            setBytes(in, input);
            ASSERT_EQ(node->SetBinaryContent(f.zip, f.crypt, Bstr(f.password), in.v), S_OK);
            const std::string stored = contentOf(node.get());
            expectBase64Lines(stored);
            Variant out;
            ASSERT_EQ(node->GetBinaryContent(f.zip, f.crypt, Bstr(f.password), &out.v), S_OK);
            EXPECT_TRUE(bytesOf(out.v) == input);

            // Peers can read the stored text: base64, then AES, then raw deflate.
            Bytes payload = base64Decode(stored);
            if (f.crypt) payload = opensslDecrypt(payload, f.password);
            if (f.zip) {
                Bytes inflated;
                ASSERT_TRUE(zlibRawInflate(payload, inflated));
                payload = inflated;
            }
            EXPECT_TRUE(payload == input);
        }
    }
}

TEST(BinaryMembersTest, StringContentStoresItsUtf16Bytes) {
    NodeRef node;
    Variant in;
    setString(in, u"AB");
    ASSERT_EQ(node->SetBinaryContent(0, 0, Bstr(""), in.v), S_OK);
    // The UTF-16 bytes are 41 00 42 00, low byte first: the first three give "QQBC" and the
    // remaining 00 gives "AA==".
    EXPECT_EQ(contentOf(node.get()), "QQBCAA==\r\n");
    // A full last line of 72 characters is followed by one more CR LF.
    Variant full;
    // 54 bytes are 18 groups of three and give 18 * 4 = 72 characters; two CR LF pairs bring the
    // text to the 76 checked below.
    setBytes(full, Bytes(54, 'q'));
    ASSERT_EQ(node->SetBinaryContent(0, 0, nullptr, full.v), S_OK);
    const std::string text = contentOf(node.get());
    EXPECT_EQ(text.size(), 76u);
    EXPECT_EQ(text.substr(72), "\r\n\r\n");
}

TEST(BinaryMembersTest, FailuresAreLoggedAndPublished) {
    const Bytes stream = randomBytes(300, 9);
    struct Case {
        const char* name;
        // Does its own setup on a fresh node and returns only the HRESULT of the step that must
        // fail.
        std::function<HRESULT(IOrvalexXml*)> call;
        const char* context;
        const char* message;
    };
    const Case cases[] = {
        {"zip of an empty array",
         [](IOrvalexXml* n) {
             Variant empty;
             setBytes(empty, {});
             return n->SetBinaryContent(1, 0, Bstr(""), empty.v);
         },
         "SetBinaryContent", "Failed to append data to Zip object"},
        {"zip of an integer variant",
         [](IOrvalexXml* n) {
             Variant number;
             // Neither a byte array nor a string; it must fail with the same message as the empty
             // array.
             V_VT(&number.v) = VT_I4;
             V_I4(&number.v) = 42;
             return n->SetBinaryContent(1, 0, Bstr(""), number.v);
         },
         "SetBinaryContent", "Failed to append data to Zip object"},
        {"no content to decode",
         [](IOrvalexXml* n) {
             Variant out;
             return n->GetBinaryContent(0, 0, Bstr(""), &out.v);
         },
         "GetBinaryContent", "Failed to decode base64 data"},
        {"content that is not base64 at all",
         [](IOrvalexXml* n) {
             // None of these characters belongs to the base64 alphabet, so the call must stop at
             // decoding and never get as far as the unzip that its zip flag asks for.
             n->put_Content(Bstr("*** !!! ***"));
             Variant out;
             return n->GetBinaryContent(1, 0, Bstr(""), &out.v);
         },
         "GetBinaryContent", "Failed to decode base64 data"},
        {"encrypted bytes are no deflate stream",
         [](IOrvalexXml* n) {
             Variant in;
             setBytes(in, asBytes("some text that is zipped and then encrypted"));
             n->SetBinaryContent(1, 1, Bstr("right"), in.v);
             Variant out;
             // Read with crypt 0, so the encrypted bytes are inflated as they are. Base64 decoding
             // still works, which is why the expected message is about unzipping.
             return n->GetBinaryContent(1, 0, Bstr(""), &out.v);
         },
         "GetBinaryContent", "Failed to unzip data"},
        {"a deflate stream cut short",
         [](IOrvalexXml* n) {
             Variant in;
             setBytes(in, randomBytes(5000, 3));
             n->SetBinaryContent(1, 0, Bstr(""), in.v);
             std::string text = contentOf(n);
             // Half of the text still decodes as base64, but the deflate stream has lost its tail
             // and its final block never ends.
             n->put_Content(Bstr(text.substr(0, text.size() / 2).c_str()));
             Variant out;
             return n->GetBinaryContent(1, 0, Bstr(""), &out.v);
         },
         "GetBinaryContent", "Failed to unzip data"},
        {"no out variant",
         [](IOrvalexXml* n) {
             // Valid base64 for "ABC", so the null out pointer is the only thing left to fail.
             n->put_Content(Bstr("QUJD"));
             return n->GetBinaryContent(0, 0, Bstr(""), nullptr);
         },
         "GetBinaryContent", "Parameter is NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeRef node;
        EXPECT_EQ(c.call(node.get()), E_FAIL);
        // Taken right after the failing call, before a later call on this thread can replace the
        // error information.
        const ErrorInfoText info = takeErrorInfo();
        ASSERT_TRUE(info.present);
        EXPECT_NE(info.description.find(c.context), std::string::npos);
        EXPECT_NE(info.description.find(c.message), std::string::npos);
    }
    // A refused zip leaves the content as it was.
    NodeRef node;
    node->put_Content(Bstr("keep me"));
    Variant empty;
    setBytes(empty, {});
    EXPECT_EQ(node->SetBinaryContent(1, 0, Bstr(""), empty.v), E_FAIL);
    EXPECT_EQ(contentOf(node.get()), "keep me");
    // Without zip, no bytes store no text.
    EXPECT_EQ(node->SetBinaryContent(0, 0, Bstr(""), empty.v), S_OK);
    EXPECT_EQ(contentOf(node.get()), "");
}

// --- Encoded words -------------------------------------------------------------

TEST(BinaryMembersTest, EncodedWordsRoundTrip) {
    NodeRef node;
    Variant a;
    setString(a, u"A");
    ASSERT_EQ(node->BEncodeContent(Bstr("utf-8"), a.v), S_OK);
    // A string is encoded as its UTF-16 bytes even though the charset says utf-8: 41 00 gives
    // "QQA=", and decoding returns those two bytes, not a string.
    EXPECT_EQ(contentOf(node.get()), "=?utf-8?B?QQA=?=");
    Variant out;
    ASSERT_EQ(node->DecodeContent(&out.v), S_OK);
    EXPECT_TRUE(bytesOf(out.v) == (Bytes{'A', 0}));

    Variant bytes;
    setBytes(bytes, asBytes("caf\xe9 au lait?"));
    ASSERT_EQ(node->QEncodeContent(Bstr("iso-8859-1"), bytes.v), S_OK);
    // Byte E9 becomes "=E9" and a space becomes "_". The question mark must be written as "=3F"
    // because a plain one is a delimiter of the encoded word.
    EXPECT_EQ(contentOf(node.get()), "=?iso-8859-1?Q?caf=E9_au_lait=3F?=");
    Variant back;
    ASSERT_EQ(node->DecodeContent(&back.v), S_OK);
    EXPECT_TRUE(bytesOf(back.v) == asBytes("caf\xe9 au lait?"));

    Variant none;
    setBytes(none, {});
    // No bytes produce no encoded word at all, not an empty one with a charset. Decoding that
    // empty content succeeds with VT_NULL instead of an empty array.
    ASSERT_EQ(node->QEncodeContent(Bstr("x"), none.v), S_OK);
    EXPECT_EQ(contentOf(node.get()), "");
    Variant nothing;
    ASSERT_EQ(node->DecodeContent(&nothing.v), S_OK);
    EXPECT_EQ(V_VT(&nothing.v), VT_NULL);

    // Content without an encoded word is returned byte for byte.
    node->put_Content(Bstr("plain words"));
    Variant plain;
    ASSERT_EQ(node->DecodeContent(&plain.v), S_OK);
    EXPECT_TRUE(bytesOf(plain.v) == asBytes("plain words"));
    EXPECT_EQ(node->DecodeContent(nullptr), E_POINTER);
}

// --- Compression in place --------------------------------------------------------

std::string bigDocument() {
    // Each book takes at least 98 characters, so 1500 of them exceed 147000 and cannot fit one
    // input buffer or window. The "&amp;" in the titles shows whether escaping survives the round
    // trip.
    std::string xml = "<?xml version=\"1.0\"?>\n<library name=\"big\">";
    for (int i = 0; i < 1500; ++i) {
        xml += "<book id=\"b" + std::to_string(i) + "\" lang=\"" + (i % 2 ? "en" : "fr") + "\">";
        xml += "<title>Title number " + std::to_string(i) + " &amp; more</title>";
        xml += "<shelf><row>" + std::to_string(i % 17) + "</row></shelf></book>";
    }
    return xml + "</library>";
}

TEST(BinaryMembersTest, CompressSubtreeThenDecompressRestoresTheSubtree) {
    const std::string documents[] = {TempDir::read(ORVALEX_TEST_DATA "/sample_catalog.xml"),
                                     bigDocument()};
    for (const std::string& xml : documents) {
        for (LONG childIndex : {-1, 0}) {  // the root, then its first child
            SCOPED_TRACE(childIndex);
            NodeRef doc;
            load(doc, xml);
            IOrvalexXml* raw = nullptr;
            if (childIndex < 0) {
                ASSERT_EQ(doc->GetRoot(&raw), S_OK);
            } else {
                ASSERT_EQ(doc->GetChild(childIndex, &raw), S_OK);
            }
            NodeRef node(raw);
            // Used twice: the inflated payload must equal it, and so must the node after it has
            // been restored.
            const std::string before = xmlOf(node.get());
            const std::string tag = tagOf(node.get());
            LONG children = 0, attributes = 0;
            node->get_NumChildren(&children);
            node->get_NumAttributes(&attributes);
            // Without children to begin with, the later check for zero children would prove
            // nothing.
            ASSERT_GT(children, 0);

            ASSERT_EQ(node->CompressSubtree(), S_OK);
            // The starting values differ from the expected ones, so a getter that leaves its
            // argument untouched fails the test.
            LONG after = -1, cdata = 0, attrsAfter = -1;
            node->get_NumChildren(&after);
            node->get_Cdata(&cdata);
            node->get_NumAttributes(&attrsAfter);
            EXPECT_EQ(after, 0);
            EXPECT_EQ(cdata, 1);
            EXPECT_EQ(tagOf(node.get()), tag);
            EXPECT_EQ(attrsAfter, attributes);
            const std::string stored = contentOf(node.get());
            expectBase64Lines(stored);
            EXPECT_NE(xmlOf(node.get()).find("<![CDATA[" + stored), std::string::npos);
            Bytes text;
            ASSERT_TRUE(zlibRawInflate(base64Decode(stored), text));
            EXPECT_EQ(std::string(text.begin(), text.end()), before);

            ASSERT_EQ(node->DecompressSubtree(), S_OK);
            node->get_Cdata(&cdata);
            EXPECT_EQ(cdata, 1);  // the flag stays set
            // The flag changes how the node is written, as the CDATA check above shows, so it is
            // cleared before the XML is compared.
            node->put_Cdata(0);
            EXPECT_EQ(xmlOf(node.get()), before);
        }
    }
}

TEST(BinaryMembersTest, CompressSubtreeKeepsHeldDescendantsAlive) {
    NodeRef doc;
    load(doc, "<a><b><c>deep</c></b><d/></a>");
    IOrvalexXml* raw = nullptr;
    ASSERT_EQ(doc->GetChild(0, &raw), S_OK);
    NodeRef b(raw);
    // Both the detached b and the first child rebuilt by DecompressSubtree are compared with this
    // text.
    const std::string subtree = xmlOf(b.get());
    ASSERT_EQ(doc->CompressSubtree(), S_OK);
    EXPECT_EQ(tagOf(b.get()), "b");  // detached, still held
    // A child added meanwhile and held by a handle goes out with the old
    // data when the subtree comes back, and stays usable.
    IOrvalexXml* extraRaw = nullptr;
    ASSERT_EQ(doc->NewChild(Bstr("extra"), Bstr("text"), &extraRaw), S_OK);
    NodeRef extra(extraRaw);
    ASSERT_EQ(doc->DecompressSubtree(), S_OK);
    LONG n = 0;
    doc->get_NumChildren(&n);
    // The original b and d are back, and extra is no longer in the tree although its handle still
    // works.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(tagOf(extra.get()), "extra");
    EXPECT_EQ(contentOf(extra.get()), "text");
    EXPECT_EQ(xmlOf(b.get()), subtree);
    IOrvalexXml* restored = nullptr;
    ASSERT_EQ(doc->GetChild(0, &restored), S_OK);
    NodeRef first(restored);
    EXPECT_EQ(xmlOf(first.get()), subtree);
}

TEST(BinaryMembersTest, CompressNodeThenDecompressNodeRestoresTheContent) {
    // A single character, a long run that shrinks well, and text with a two-byte UTF-8 character,
    // markup characters and quotes.
    const std::string contents[] = {"x", "some repeated text, " + std::string(5000, 'r'),
                                    std::string("caf\xc3\xa9 <&> \"quoted\"")};
    for (const std::string& content : contents) {
        NodeRef node;
        load(node, "<n a=\"1\"><k/></n>");
        node->put_Content(Bstr(content.c_str()));
        ASSERT_EQ(node->CompressNode(), S_OK);
        const std::string stored = contentOf(node.get());
        expectBase64Lines(stored);
        Bytes inflated;
        ASSERT_TRUE(zlibRawInflate(base64Decode(stored), inflated));
        // What was deflated is the plain content in UTF-8, not its escaped XML form: "<" and "&"
        // are there as themselves.
        EXPECT_EQ(std::string(inflated.begin(), inflated.end()), content);
        // Unlike CompressSubtree, CompressNode replaces only the node's own content, so the child
        // k stays and the CDATA flag remains 0. That flag starts at 1 here so that the getter has
        // to write it.
        LONG children = 0, cdata = 1;
        node->get_NumChildren(&children);
        node->get_Cdata(&cdata);
        EXPECT_EQ(children, 1);
        EXPECT_EQ(cdata, 0);
        ASSERT_EQ(node->DecompressNode(), S_OK);
        EXPECT_EQ(contentOf(node.get()), content);
    }
}

TEST(BinaryMembersTest, NothingToDoOrBadDataLeavesTheNodeAsItWas) {
    {
        // An empty node has nothing to compress or restore; the calls succeed, and the log is
        // searched to show that they did not record an error either.
        NodeRef node;
        EXPECT_EQ(node->CompressNode(), S_OK);
        EXPECT_EQ(node->DecompressNode(), S_OK);
        EXPECT_EQ(node->DecompressSubtree(), S_OK);
        BSTR log = nullptr;
        node->get_ErrorLogXml(&log);
        const std::string text = take(log);
        EXPECT_EQ(text.find("CompressNode"), std::string::npos);
        EXPECT_EQ(text.find("DecompressSubtree"), std::string::npos);
    }
    Variant in;
    setBytes(in, randomBytes(4000, 5));
    NodeRef source;
    source->SetBinaryContent(1, 0, Bstr(""), in.v);
    const std::string good = contentOf(source.get());
    // Each text fails at some point on the way back. "QUJDREVGR0g=" is valid base64 for
    // "ABCDEFGH", but 41 opens a stored block whose length 4342 does not match the complement
    // 4544. The 300 letters A decode to 225 zero bytes, a stored block of length 0 whose
    // complement would have to be FFFF.
    const std::string bad[] = {"not base64 of deflate !", good.substr(0, good.size() / 2),
                               "QUJDREVGR0g=\r\n", "=====", std::string(300, 'A')};
    for (const std::string& content : bad) {
        SCOPED_TRACE(content.substr(0, 20));
        NodeRef node;
        load(node, "<n><kid>keep</kid></n>");
        node->put_Content(Bstr(content.c_str()));
        const std::string before = xmlOf(node.get());
        // Bad data still returns S_OK, so the HRESULT says nothing about the outcome and the XML
        // is compared after each call. That XML holds both the content and the child kid, so
        // losing either one shows.
        EXPECT_EQ(node->DecompressNode(), S_OK);
        EXPECT_EQ(xmlOf(node.get()), before);
        EXPECT_EQ(node->DecompressSubtree(), S_OK);
        EXPECT_EQ(xmlOf(node.get()), before);
    }
}

}  // namespace
