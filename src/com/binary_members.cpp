// The members that put bytes into the held node's content as text and take
// them out again: encoded words (QEncodeContent, BEncodeContent,
// DecodeContent), binary content as base64, optionally deflated and
// encrypted (SetBinaryContent, GetBinaryContent), and compression of the
// content or the whole subtree in place (CompressNode, CompressSubtree,
// DecompressNode, DecompressSubtree). Compression goes through a one-entry
// ClsZip; stored base64 is in 72-character lines, each ended by CR LF.
#include <memory>

#include "com/c_orvalex_xml.h"
#include "com/member_call.h"
#include "crypt/cls_aes_interop.h"
#include "data/data_buffer.h"
#include "text/content_coding.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"
#include "zip/cls_zip.h"
#include "zip/cls_zip_entry.h"

using namespace member_text;

namespace {
// SetBinaryContent appends under this name and GetBinaryContent hands the same name back when it
// inflates. The node compressions use the other name for both directions.
constexpr const char* kBinaryEntryName = "data.dat";
constexpr const char* kNodeEntryName = "x";

// Points into the node's own content rather than at a copy, so the pointer must not be used after
// the content is changed. Missing and empty content look the same: a null return and a length of
// 0.
const unsigned char* contentBytes(const TreeNode* node, uint32_t* length) {
    const StringBuffer* content = node->contentIfAny();
    *length = content && content->getSize() > 0 ? static_cast<uint32_t>(content->getSize()) : 0;
    return *length ? reinterpret_cast<const unsigned char*>(content->getString()) : nullptr;
}

// The node takes a signed 32-bit length. A larger count would turn negative in the cast, so it is
// refused by throwing before the node is touched.
void setContent(TreeNode* node, const void* bytes, uint32_t length) {
    if (length > static_cast<uint32_t>(INT32_MAX)) throw std::bad_alloc();
    node->SetContentBytes(bytes, static_cast<int32_t>(length));
}

// The text is built completely before the node is written, so an exception while encoding leaves
// the old content in place. For example, 100 bytes become 136 base64 characters: a line of 72 and
// one of 64, which with their two CR LF pairs make 140 characters of content.
void storeBase64(TreeNode* node, const DataBuffer& bytes) {
    StringBuffer text;
    ContentCoding().encodeBase64Lines(bytes.getData(), bytes.getSize(), text);
    node->SetContentBytes(text.getString(), text.getSize());
}

// With no content, out is left as it came. Callers pass a fresh buffer and take an empty one
// afterwards to mean that there was nothing to decode.
void decodeBase64Content(const TreeNode* node, DataBuffer& out) {
    uint32_t length = 0;
    const unsigned char* text = contentBytes(node, &length);
    if (length) ContentCoding().decodeBase64(reinterpret_cast<const char*>(text), length, out);
}

// Encryption and decryption with a password: a fresh object per operation,
// given the password, doing one encrypt or decrypt; bytes is replaced.
void encryptWithPassword(const char* password, DataBuffer& bytes) {
    ClsAesInterop aes;
    aes.setPassword(password);
    DataBuffer encrypted;
    aes.encrypt(bytes, encrypted);
    // The result is built in a buffer of its own because bytes is still the input during the call.
    // The swap then hands it over, and the old bytes go away with the local.
    bytes.swap(encrypted);
}

void decryptWithPassword(const char* password, DataBuffer& bytes) {
    ClsAesInterop aes;
    aes.setPassword(password);
    DataBuffer decrypted;
    aes.decrypt(bytes, decrypted);
    bytes.swap(decrypted);
}

// The two failures are kept apart so that CompressNode can report a different message for each.
enum class ZipOutcome { Done, NoEntry, CopyFailed };

// Deflates count bytes through a one-entry container into out (emptied
// first). The entry is taken back by index, as the node compressions do.
ZipOutcome deflateByIndex(const void* bytes, uint32_t count, DataBuffer& out) {
    ClsZip zip;
    std::unique_ptr<ClsZipEntry> appended(zip.AppendData(kNodeEntryName, bytes, count));
    // The pointer from the append only keeps that entry object owned; success is decided by the
    // entry found at index 0. Both entries are declared after zip and are therefore destroyed
    // before it.
    std::unique_ptr<ClsZipEntry> entry(zip.GetEntryByIndex(0));
    if (!entry) return ZipOutcome::NoEntry;
    out.clear();
    return entry->Copy(out) ? ZipOutcome::Done : ZipOutcome::CopyFailed;
}

// Inflates a raw deflate stream into out (emptied first); false on any
// failure, which the callers that restore content treat as "leave it".
bool inflateStream(const DataBuffer& stream, const char* entryName, DataBuffer& out,
                   bool* noEntry) {
    ClsZip zip;
    std::unique_ptr<ClsZipEntry> entry(zip.AppendCompressed(entryName, stream));
    // Tells a refused stream from one that failed to inflate. In the first case out is untouched,
    // in the second it has already been emptied, so callers inflate into a temporary buffer.
    if (noEntry) *noEntry = !entry;
    if (!entry) return false;
    out.clear();
    return entry->Inflate(out);
}
}  // namespace

// --- Encoded words -------------------------------------------------------------

HRESULT COrvalexXml::QEncodeContent(BSTR charset, VARIANT Content) {
    return runWithoutLog([&] {
        StringBuffer name(charset);
        DataBuffer bytes;
        bytes.appendVariant(&Content);
        StringBuffer word;
        ContentCoding().encodeQWord(bytes.getData(), bytes.getSize(), name.getString(), word);
        // The node is written last, once the whole word exists, so an exception in the conversion
        // or the encoding keeps the old content.
        m_node->SetContentBytes(word.getString(), word.getSize());
        return S_OK;
    });
}

HRESULT COrvalexXml::BEncodeContent(BSTR charset, VARIANT Content) {
    return runWithoutLog([&] {
        StringBuffer name(charset);
        DataBuffer bytes;
        bytes.appendVariant(&Content);
        StringBuffer word;
        ContentCoding().encodeBWord(bytes.getData(), bytes.getSize(), name.getString(), word);
        m_node->SetContentBytes(word.getString(), word.getSize());
        return S_OK;
    });
}

HRESULT COrvalexXml::DecodeContent(VARIANT* Content) {
    if (!Content) return E_POINTER;
    return runWithoutLog([&] {
        StringBuffer text;
        uint32_t length = 0;
        if (const unsigned char* bytes = contentBytes(m_node, &length))
            text.appendBytes(bytes, length);
        DataBuffer decoded;
        const char* s = text.getString();
        ContentCoding coding;
        // The Q marker is looked for first and in either case, so "=?utf-8?q?a?=" takes this
        // branch. Content holding both markers goes to the Q decoder as a whole.
        if (findNoCase(s, "?Q?")) {
            coding.decodeQWords(text, decoded);
        } else if (findNoCase(s, "?B?")) {
            coding.decodeBWords(text, decoded);
        } else {
            // Without a marker the content is returned byte for byte, using the length taken from
            // the node. For an empty node that length is 0 and the result is empty.
            decoded.append(text.getString(), length);
        }
        decoded.toVariant(Content);
        return S_OK;
    });
}

// --- Binary content ----------------------------------------------------------------
// These two open their context without trimming the log first.

HRESULT COrvalexXml::SetBinaryContent(LONG zipFlag, LONG encryptFlag, BSTR password,
                                      VARIANT Content) {
    return memberCall("SetBinaryContent")
        .run(
            [&](MemberCall& call) {
                PasswordText secret(password);
                DataBuffer bytes;
                bytes.appendVariant(&Content);
                // Deflating has to come before encrypting, since encrypted bytes hardly compress.
                // GetBinaryContent undoes the steps in the opposite order, so a change here needs
                // the matching change there.
                if (zipFlag) {
                    ClsZip zip;
                    std::unique_ptr<ClsZipEntry> entry(
                        zip.AppendData(kBinaryEntryName, bytes.getData(), bytes.getSize()));
                    if (!entry) return call.fail("Failed to append data to Zip object");
                    bytes.clear();
                    // Storing nothing would lose the caller's bytes without a word.
                    if (!entry->Copy(bytes)) return call.fail("Failed to compress data");
                }
                if (encryptFlag) encryptWithPassword(secret.bytes(), bytes);
                // This is the first change to the node, so the failures above leave its content as
                // it was. Nothing stored records which flags were used; the reader has to pass
                // matching ones.
                storeBase64(m_node, bytes);
                return call.finish(true);
            },
            unexpectedError, false);
}

HRESULT COrvalexXml::GetBinaryContent(LONG unzipFlag, LONG decryptFlag, BSTR password,
                                      VARIANT* Content) {
    return memberCall("GetBinaryContent")
        .run(
            [&](MemberCall& call) {
                if (!Content) return call.fail(kNullParameter);
                PasswordText secret(password);
                DataBuffer bytes;
                decodeBase64Content(m_node, bytes);
                // Covers both a node without content and text that decodes to no bytes at all.
                if (bytes.isEmpty()) return call.fail("Failed to decode base64 data");
                if (decryptFlag) decryptWithPassword(secret.bytes(), bytes);
                if (unzipFlag) {
                    DataBuffer inflated;
                    bool noEntry = false;
                    if (!inflateStream(bytes, kBinaryEntryName, inflated, &noEntry))
                        return call.fail(noEntry ? "Failed append compressed data"
                                                 : "Failed to unzip data");
                    bytes.swap(inflated);
                }
                // The caller's VARIANT is filled only after every requested step has succeeded.
                bytes.toVariant(Content);
                return call.finish(true);
            },
            unexpectedError, false);
}

// --- Compression in place -----------------------------------------------------------

HRESULT COrvalexXml::CompressSubtree() {
    // Declared outside the call because both lambdas use it: the first adds a letter after each
    // step, the second logs the letters. A trail of "abcd" means that the exception came while the
    // base64 was being stored or the CDATA flag set, "abcde" while the children were being
    // removed.
    StringBuffer trail;  // how far the work got, for the catch-all
    return memberCall("CompressSubtree")
        .run(
            [&](MemberCall& call) {
                StringBuffer text;
                writeXml(m_node, text);
                trail.appendChar('a');
                ClsZip zip;
                std::unique_ptr<ClsZipEntry> appended(zip.AppendData(
                    kNodeEntryName, text.getString(), static_cast<uint32_t>(text.getSize())));
                trail.appendChar('b');
                std::unique_ptr<ClsZipEntry> entry(zip.GetEntryByIndex(0));
                if (!entry) return call.fail("Failed to get Zip entry");
                trail.appendChar('c');
                DataBuffer compressed;
                if (!entry->Copy(compressed)) return call.fail("Failed to compress data");
                trail.appendChar('d');
                // The children are removed only after the compressed text is stored, because from
                // then on that text is their only copy. An empty result changes nothing and still
                // finishes as a success.
                if (!compressed.isEmpty()) {
                    storeBase64(m_node, compressed);
                    m_node->setCdata(true);
                    trail.appendChar('e');
                    m_node->RemoveAllChildren();
                    trail.appendChar('f');
                }
                entry.reset();
                trail.appendChar('g');
                return call.finish(true);
            },
            [&](MemberCall& call) {
                // An exception from the logging itself is dropped so that the failure below is
                // still reported.
                try {
                    m_log.logData("tracking", trail.getString());
                } catch (...) {
                }
                return call.failQuietly("Unexpected exception in CompressSubtree");
            });
}

HRESULT COrvalexXml::CompressNode() {
    uint32_t length = 0;
    const unsigned char* bytes = contentBytes(m_node, &length);
    // Empty content is a success that returns before the log context is opened.
    if (!length) return S_OK;
    return memberCall("CompressNode").run([&](MemberCall& call) {
        DataBuffer compressed;
        switch (deflateByIndex(bytes, length, compressed)) {
            case ZipOutcome::NoEntry:
                return call.fail("Failed to get Zip entry");
            case ZipOutcome::CopyFailed:
                return call.fail("Failed to compress data");
            case ZipOutcome::Done:
                break;
        }
        // The compressed data is in its own buffer, so the content that bytes points into can be
        // replaced now. That pointer must not be used after this.
        if (!compressed.isEmpty()) storeBase64(m_node, compressed);
        return call.finish(true);
    });
}

HRESULT COrvalexXml::DecompressSubtree() {
    uint32_t length = 0;
    if (!contentBytes(m_node, &length)) return S_OK;
    return memberCall("DecompressSubtree").run([&](MemberCall& call) {
        DataBuffer stream;
        decodeBase64Content(m_node, stream);
        DataBuffer text;
        // The conditions run in order: text is filled by inflateStream and can be tested only
        // after it. If any step fails, the node keeps its content and the call still finishes as a
        // success. The size limit is there because parseBytes takes a signed 32-bit length.
        if (!stream.isEmpty() && inflateStream(stream, kNodeEntryName, text, nullptr) &&
            !text.isEmpty() && text.getSize() <= static_cast<uint32_t>(INT32_MAX)) {
            if (TreeNode* parsed =
                    parseBytes(text.getData(), static_cast<int32_t>(text.getSize()), nullptr)) {
                // The held node takes the parsed root's data and children; the
                // parsed root, left with the old data, goes with its temporary
                // tree unless node objects hold what it now carries.
                m_node->SwapSubtrees(parsed);
                if (parsed->treeHandleCount() == 0) delete parsed;
            }
        }
        return call.finish(true);
    });
}

HRESULT COrvalexXml::DecompressNode() {
    uint32_t length = 0;
    if (!contentBytes(m_node, &length)) return S_OK;
    return memberCall("DecompressNode").run([&](MemberCall& call) {
        DataBuffer stream;
        decodeBase64Content(m_node, stream);
        DataBuffer inflated;
        // The inflated bytes become the content as they are, without parsing. On a node packed by
        // CompressSubtree this therefore yields the XML text as content, not the child nodes. As
        // in DecompressSubtree, a failed step leaves the content alone.
        if (!stream.isEmpty() && inflateStream(stream, kNodeEntryName, inflated, nullptr) &&
            !inflated.isEmpty())
            setContent(m_node, inflated.getData(), inflated.getSize());
        return call.finish(true);
    });
}
