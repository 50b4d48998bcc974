// HttpPost and the name of the form field it posts under. HttpPost writes the
// held node's subtree as XML text, sends it to a web server as one urlencoded
// form field and parses the answer into a new tree held by a new node object;
// the calling object keeps its own node and tree. A post that fails on the
// way, or an answer that is not XML, is reported in the log and returns S_OK
// with no response; only bad arguments publish error information.
#include <memory>
#include <new>
#include <string>

#include "com/c_orvalex_xml.h"
#include "com/member_call.h"
#include "net/http_request_data.h"
#include "net/orvalex_http_impl.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"

using namespace member_text;

namespace {
// The most of an answer that goes into the log: enough to see what the
// server said, never the whole of a large answer.
constexpr int32_t kLoggedAnswerBytes = 65536;
}  // namespace

HRESULT COrvalexXml::HttpPost(BSTR url, IOrvalexXml** response) {
    return memberCall("HttpPost")
        .run(
            [&](MemberCall& call) {
                if (!url || !response) return call.fail("URL or response parameter is null");
                *response = nullptr;
                StringBuffer address(url);
                address.trim();
                if (address.isEmpty()) return call.fail("URL parameter is empty");

                StringBuffer xml;
                writeXml(m_node, xml);
                HttpRequestData fields;
                fields.addField(httpParamName(), xml.getString());
                std::unique_ptr<OrvalexHttpImpl> client(new (std::nothrow) OrvalexHttpImpl());
                if (!client) {
                    m_log.logError("Failed to create HTTP object");
                    return call.leave(E_FAIL);
                }
                StringBuffer answer;
                if (!postWithFields(*client, address, fields, answer)) {
                    if (client->answerTooLarge())
                        m_log.logData("maxAnswerBytes",
                                      std::to_string(client->maxAnswerBytes()).c_str());
                    m_log.logError("HTTP Post failed.");
                    return call.leave(S_OK);
                }
                client.reset();

                TreeNode* root = parseText(answer, nullptr);
                if (!root) {
                    answer.trim();
                    if (answer.getSize() > kLoggedAnswerBytes) {
                        const std::string length = std::to_string(answer.getSize());
                        answer.shorten(answer.getSize() - kLoggedAnswerBytes);
                        answer.append((" ... (" + length + " bytes in all, the first " +
                                       std::to_string(kLoggedAnswerBytes) + " shown)")
                                          .c_str());
                    }
                    m_log.logData("response", answer.getString());
                    m_log.logError("Failed to parse response");
                    return call.leave(S_OK);
                }
                IOrvalexXml* object = CreateNodeObject(root);
                if (!object) {
                    // Nothing holds the new tree: it goes, and the caller gets no response.
                    delete root;
                    m_log.logError(kCannotCreate);
                    return call.leave(S_OK);
                }
                *response = object;
                return call.leave(S_OK);
            },
            [&](MemberCall& call) {
                logQuietly(m_log, kUnexpected);
                return call.leave(E_FAIL);
            });
}

// A null out-pointer is refused rather than written through.
HRESULT COrvalexXml::get_HttpParamName(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    return runWithoutLog([&] {
        *pVal = StringBuffer(httpParamName()).toBstr();
        return S_OK;
    });
}

// Taken as converted, not trimmed; a null string makes the name empty.
HRESULT COrvalexXml::put_HttpParamName(BSTR value) {
    return runWithoutLog([&] {
        StringBuffer name(value);
        if (!m_httpParamName) m_httpParamName = std::make_unique<StringBuffer>();
        m_httpParamName->setBuffer(name);
        return S_OK;
    });
}
