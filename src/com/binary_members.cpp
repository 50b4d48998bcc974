// The members that put bytes into the held node's content as text and take
// them out again: encoded words (QEncodeContent, BEncodeContent,
// DecodeContent), binary content as base64, optionally deflated and
// encrypted (SetBinaryContent, GetBinaryContent), and compression of the
// content or the whole subtree in place (CompressNode, CompressSubtree,
// DecompressNode, DecompressSubtree). Compression goes through a one-entry
// ClsZip; stored base64 is in 72-character lines, each ended by CR LF.
#include <memory>

#include "com/c_orvalex_xml.h"
#include "crypt/cls_aes_interop.h"
#include "crypt/secure_wipe.h"
#include "data/data_buffer.h"
#include "text/content_coding.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"
#include "zip/cls_zip.h"
#include "zip/cls_zip_entry.h"

namespace {
constexpr const char* kNullParameter = "Parameter is NULL";
constexpr const char* kUnexpected = "Unexpected error.";
constexpr const char* kBinaryEntryName = "data.dat";
constexpr const char* kNodeEntryName = "x";

// A password in the ANSI code page, wiped from memory when it goes.
struct PasswordText {
    explicit PasswordText(BSTR password) : text(password) {}
    PasswordText(const PasswordText&) = delete;
    PasswordText& operator=(const PasswordText&) = delete;
    ~PasswordText() { secureWipe(text.data(), static_cast<size_t>(text.getSize())); }
    StringBuffer text;
};

void logQuietly(LogBase& log, const char* message) {
    try {
        log.logError(message);
    } catch (...) {
    }
}

const unsigned char* contentBytes(const TreeNode* node, uint32_t* length) {
    const StringBuffer* content = node->contentIfAny();
    *length = content && content->getSize() > 0 ? static_cast<uint32_t>(content->getSize()) : 0;
    return *length ? reinterpret_cast<const unsigned char*>(content->getString()) : nullptr;
}

void setContent(TreeNode* node, const void* bytes, uint32_t length) {
    if (length > static_cast<uint32_t>(INT32_MAX)) throw std::bad_alloc();
    node->SetContentBytes(bytes, static_cast<int32_t>(length));
}

void storeBase64(TreeNode* node, const DataBuffer& bytes) {
    StringBuffer text;
    ContentCoding().encodeBase64Lines(bytes.getData(), bytes.getSize(), text);
    node->SetContentBytes(text.getString(), text.getSize());
}

void decodeBase64Content(const TreeNode* node, DataBuffer& out) {
    uint32_t length = 0;
    const unsigned char* text = contentBytes(node, &length);
    if (length) ContentCoding().decodeBase64(reinterpret_cast<const char*>(text), length, out);
}

// Encryption and decryption with a password: a fresh object per operation,
// given the password, doing one encrypt or decrypt; bytes is replaced.
void encryptWithPassword(const StringBuffer& password, DataBuffer& bytes) {
    ClsAesInterop aes;
    aes.setPassword(password.getString());
    DataBuffer encrypted;
    aes.encrypt(bytes, encrypted);
    bytes.swap(encrypted);
}

void decryptWithPassword(const StringBuffer& password, DataBuffer& bytes) {
    ClsAesInterop aes;
    aes.setPassword(password.getString());
    DataBuffer decrypted;
    aes.decrypt(bytes, decrypted);
    bytes.swap(decrypted);
}

enum class ZipOutcome { Done, NoEntry, CopyFailed };

// Deflates count bytes through a one-entry container into out (emptied
// first). The entry is taken back by index, as the node compressions do.
ZipOutcome deflateByIndex(const void* bytes, uint32_t count, DataBuffer& out) {
    ClsZip zip;
    std::unique_ptr<ClsZipEntry> appended(zip.AppendData(kNodeEntryName, bytes, count));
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
    if (noEntry) *noEntry = !entry;
    if (!entry) return false;
    out.clear();
    return entry->Inflate(out);
}
}  // namespace

// --- Encoded words -------------------------------------------------------------

HRESULT COrvalexXml::QEncodeContent(BSTR charset, VARIANT Content) {
    try {
        StringBuffer name(charset);
        DataBuffer bytes;
        bytes.appendVariant(&Content);
        StringBuffer word;
        ContentCoding().encodeQWord(bytes.getData(), bytes.getSize(), name.getString(), word);
        m_node->SetContentBytes(word.getString(), word.getSize());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT COrvalexXml::BEncodeContent(BSTR charset, VARIANT Content) {
    try {
        StringBuffer name(charset);
        DataBuffer bytes;
        bytes.appendVariant(&Content);
        StringBuffer word;
        ContentCoding().encodeBWord(bytes.getData(), bytes.getSize(), name.getString(), word);
        m_node->SetContentBytes(word.getString(), word.getSize());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT COrvalexXml::DecodeContent(VARIANT* Content) {
    if (!Content) return E_POINTER;
    try {
        StringBuffer text;
        uint32_t length = 0;
        if (const unsigned char* bytes = contentBytes(m_node, &length))
            text.appendBytes(bytes, length);
        DataBuffer decoded;
        const char* s = text.getString();
        ContentCoding coding;
        if (findNoCase(s, "?Q?")) {
            coding.decodeQWords(text, decoded);
        } else if (findNoCase(s, "?B?")) {
            coding.decodeBWords(text, decoded);
        } else {
            decoded.append(text.getString(), length);
        }
        decoded.toVariant(Content);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// --- Binary content ----------------------------------------------------------------

HRESULT COrvalexXml::SetBinaryContent(LONG zipFlag, LONG encryptFlag, BSTR password,
                                      VARIANT Content) {
    try {
        m_log.enterContext("SetBinaryContent", true);
        PasswordText secret(password);
        DataBuffer bytes;
        bytes.appendVariant(&Content);
        if (zipFlag) {
            ClsZip zip;
            std::unique_ptr<ClsZipEntry> entry(
                zip.AppendData(kBinaryEntryName, bytes.getData(), bytes.getSize()));
            if (!entry) {
                m_log.logError("Failed to append data to Zip object");
                return finishCall(false);
            }
            bytes.clear();
            if (!entry->Copy(bytes)) {
                // Storing nothing would lose the caller's bytes without a word.
                m_log.logError("Failed to compress data");
                return finishCall(false);
            }
        }
        if (encryptFlag) encryptWithPassword(secret.text, bytes);
        storeBase64(m_node, bytes);
    } catch (...) {
        logQuietly(m_log, kUnexpected);
        return finishCall(false);
    }
    return finishCall(true);
}

HRESULT COrvalexXml::GetBinaryContent(LONG unzipFlag, LONG decryptFlag, BSTR password,
                                      VARIANT* Content) {
    try {
        m_log.enterContext("GetBinaryContent", true);
        if (!Content) {
            m_log.logError(kNullParameter);
            return finishCall(false);
        }
        PasswordText secret(password);
        DataBuffer bytes;
        decodeBase64Content(m_node, bytes);
        if (bytes.isEmpty()) {
            m_log.logError("Failed to decode base64 data");
            return finishCall(false);
        }
        if (decryptFlag) decryptWithPassword(secret.text, bytes);
        if (unzipFlag) {
            DataBuffer inflated;
            bool noEntry = false;
            if (!inflateStream(bytes, kBinaryEntryName, inflated, &noEntry)) {
                m_log.logError(noEntry ? "Failed append compressed data" : "Failed to unzip data");
                return finishCall(false);
            }
            bytes.swap(inflated);
        }
        bytes.toVariant(Content);
    } catch (...) {
        logQuietly(m_log, kUnexpected);
        return finishCall(false);
    }
    return finishCall(true);
}

// --- Compression in place -----------------------------------------------------------

HRESULT COrvalexXml::CompressSubtree() {
    StringBuffer trail;  // how far the work got, for the catch-all
    try {
        m_log.trimIfFull();
        m_log.enterContext("CompressSubtree", true);
        StringBuffer text;
        writeXml(m_node, text);
        trail.appendChar('a');
        ClsZip zip;
        std::unique_ptr<ClsZipEntry> appended(zip.AppendData(
            kNodeEntryName, text.getString(), static_cast<uint32_t>(text.getSize())));
        trail.appendChar('b');
        std::unique_ptr<ClsZipEntry> entry(zip.GetEntryByIndex(0));
        if (!entry) {
            m_log.logError("Failed to get Zip entry");
            return finishCall(false);
        }
        trail.appendChar('c');
        DataBuffer compressed;
        if (!entry->Copy(compressed)) {
            m_log.logError("Failed to compress data");
            return finishCall(false);
        }
        trail.appendChar('d');
        if (!compressed.isEmpty()) {
            storeBase64(m_node, compressed);
            m_node->setCdata(true);
            trail.appendChar('e');
            m_node->RemoveAllChildren();
            trail.appendChar('f');
        }
        entry.reset();
        trail.appendChar('g');
    } catch (...) {
        try {
            m_log.logData("tracking", trail.getString());
        } catch (...) {
        }
        logQuietly(m_log, "Unexpected exception in CompressSubtree");
        return finishCall(false);
    }
    return finishCall(true);
}

HRESULT COrvalexXml::CompressNode() {
    uint32_t length = 0;
    const unsigned char* bytes = contentBytes(m_node, &length);
    if (!length) return S_OK;
    try {
        m_log.trimIfFull();
        m_log.enterContext("CompressNode", true);
        DataBuffer compressed;
        switch (deflateByIndex(bytes, length, compressed)) {
            case ZipOutcome::NoEntry:
                m_log.logError("Failed to get Zip entry");
                return finishCall(false);
            case ZipOutcome::CopyFailed:
                m_log.logError("Failed to compress data");
                return finishCall(false);
            case ZipOutcome::Done:
                break;
        }
        if (!compressed.isEmpty()) storeBase64(m_node, compressed);
    } catch (...) {
        logQuietly(m_log, kUnexpected);
        return finishCall(false);
    }
    return finishCall(true);
}

HRESULT COrvalexXml::DecompressSubtree() {
    uint32_t length = 0;
    if (!contentBytes(m_node, &length)) return S_OK;
    try {
        m_log.trimIfFull();
        m_log.enterContext("DecompressSubtree", true);
        DataBuffer stream;
        decodeBase64Content(m_node, stream);
        DataBuffer text;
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
    } catch (...) {
        logQuietly(m_log, kUnexpected);
        return finishCall(false);
    }
    return finishCall(true);
}

HRESULT COrvalexXml::DecompressNode() {
    uint32_t length = 0;
    if (!contentBytes(m_node, &length)) return S_OK;
    try {
        m_log.trimIfFull();
        m_log.enterContext("DecompressNode", true);
        DataBuffer stream;
        decodeBase64Content(m_node, stream);
        DataBuffer inflated;
        if (!stream.isEmpty() && inflateStream(stream, kNodeEntryName, inflated, nullptr) &&
            !inflated.isEmpty())
            setContent(m_node, inflated.getData(), inflated.getSize());
    } catch (...) {
        logQuietly(m_log, kUnexpected);
        return finishCall(false);
    }
    return finishCall(true);
}
