// The members that encrypt the held node's content with a password and
// decrypt it again: EncryptNode stores the base64 text (72-character lines,
// each ended by CR LF) of AES-128-CBC with key MD5(password), zero IV and
// PKCS #7 padding; DecryptNode reverses it and never detects a wrong
// password. The password is never logged, and its bytes are wiped after use.
#include "com/c_orvalex_xml.h"
#include "crypt/cls_aes_interop.h"
#include "crypt/secure_wipe.h"
#include "data/data_buffer.h"
#include "text/content_coding.h"
#include "xml/tree_node.h"

namespace {
constexpr const char* kNullParameter = "Parameter is NULL";
constexpr const char* kUnexpected = "Unexpected error.";

// The password's bytes in the ANSI code page, wiped when the call ends.
class PasswordText {
  public:
    explicit PasswordText(BSTR password) : m_text(password) {}
    PasswordText(const PasswordText&) = delete;
    PasswordText& operator=(const PasswordText&) = delete;
    ~PasswordText() { secureWipe(m_text.data(), static_cast<size_t>(m_text.capacity())); }
    const char* bytes() const { return m_text.getString(); }

  private:
    StringBuffer m_text;
};

void logQuietly(LogBase& log, const char* message) {
    try {
        log.logError(message);
    } catch (...) {
    }
}
}  // namespace

HRESULT COrvalexXml::EncryptNode(BSTR password) {
    if (!m_node->HasContent()) return S_OK;
    bool ok = false;
    try {
        m_log.trimIfFull();
        m_log.enterContext("EncryptNode", true);
        if (!password) {
            m_log.logError(kNullParameter);
            return finishCall(false);
        }
        PasswordText text(password);
        DataBuffer plain, sealed;
        plain.borrow(m_node->getContent(), static_cast<uint32_t>(m_node->contentLength()));
        {
            ClsAesInterop aes;
            aes.setPassword(text.bytes());
            aes.encrypt(plain, sealed);
        }
        StringBuffer stored;
        ContentCoding().encodeBase64Lines(sealed.getData(), sealed.getSize(), stored);
        m_node->SetContentBytes(stored.getString(), stored.getSize());
        ok = true;
    } catch (...) {
        logQuietly(m_log, kUnexpected);
    }
    return finishCall(ok);
}

HRESULT COrvalexXml::DecryptNode(BSTR password) {
    if (!m_node->HasContent()) return S_OK;
    bool ok = false;
    try {
        m_log.trimIfFull();
        m_log.enterContext("DecryptNode", true);
        if (!password) {
            m_log.logError(kNullParameter);
            return finishCall(false);
        }
        PasswordText text(password);
        ClsAesInterop aes;
        aes.setPassword(text.bytes());
        DataBuffer sealed, plain;
        ContentCoding().decodeBase64(m_node->getContent(),
                                     static_cast<uint32_t>(m_node->contentLength()), sealed);
        if (!sealed.isEmpty()) {
            aes.decrypt(sealed, plain);
            // No bytes left (a wrong password can drop them all): empty content.
            m_node->SetContentBytes(plain.getData(), static_cast<int32_t>(plain.getSize()));
        }
        ok = true;
    } catch (...) {
        logQuietly(m_log, kUnexpected);
    }
    return finishCall(ok);
}
