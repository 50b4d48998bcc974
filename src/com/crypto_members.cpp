// The members that encrypt the held node's content with a password and
// decrypt it again: EncryptNode stores the base64 text (72-character lines,
// each ended by CR LF) of AES-128-CBC with key MD5(password), zero IV and
// PKCS #7 padding; DecryptNode reverses it and never detects a wrong
// password. The password is never logged, and its bytes are wiped after use.
#include "com/c_orvalex_xml.h"
#include "com/member_call.h"
#include "crypt/cls_aes_interop.h"
#include "data/data_buffer.h"
#include "text/content_coding.h"
#include "xml/tree_node.h"

using namespace member_text;

HRESULT COrvalexXml::EncryptNode(BSTR password) {
    if (!m_node->HasContent()) return S_OK;
    return memberCall("EncryptNode").run([&](MemberCall& call) {
        if (!password) return call.fail(kNullParameter);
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
        return call.finish(true);
    });
}

HRESULT COrvalexXml::DecryptNode(BSTR password) {
    if (!m_node->HasContent()) return S_OK;
    return memberCall("DecryptNode").run([&](MemberCall& call) {
        if (!password) return call.fail(kNullParameter);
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
        return call.finish(true);
    });
}
