// ConvertToEncoding: converts the text of the whole document from the
// encoding its declaration names into another charset and records the new
// name in the declaration. Unrecognised names are logged and the work goes
// on, so the call reports success unless something unexpected fails.
#include "com/c_orvalex_xml.h"
#include "com/member_call.h"
#include "xml/tree_encoding.h"

using namespace member_text;

HRESULT COrvalexXml::ConvertToEncoding(BSTR Encoding, LONG* success) {
    return memberCall("ConvertToEncoding")
        .run(
            [&](MemberCall& call) {
                if (!Encoding || !success) return call.fail(kNullParameter);
                *success = 0;
                StringBuffer charset(Encoding);
                charset.trim();
                convertTreeEncoding(m_node, charset.getString(), &m_log);
                *success = 1;
                return call.finish(true);
            },
            [&](MemberCall& call) {
                if (success) *success = 0;
                logQuietly(m_log, kUnexpected);
                return call.finish(true);
            });
}
