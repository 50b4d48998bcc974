// XPath selection: ours through IOrvalexXml2 (SelectNodes and the list's
// Count, or EvaluateXPath for a number) against pugixml's xpath_query and
// libxml2's xmlXPathCompile + xmlXPathCompiledEval, each on its own tree of
// the same generated document (records of about 80 bytes, 50 MB by default).
// Building the trees is not timed; each timed run compiles the expression,
// evaluates it from the document and frees the result, as a client pays. The
// check value is the number of nodes selected (or the number computed), the
// same for all three. libxml2 gets xmlXPathOrderDocElems on its tree first,
// its documented speed-up for document order.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "com/c_orvalex_xml.h"
#include "oleauto.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"

using bench::Case;

namespace {

// <db><rec id="N" k="vX"><b>..</b>?<c>cN</c><d>d</d></rec>...</db>; one
// record in three has a <b>.
std::string makeDocument(size_t target) {
    std::string out = "<db>\n";
    for (size_t i = 0; out.size() < target; ++i) {
        out += "<rec id=\"" + std::to_string(i) + "\" k=\"v" + std::to_string(i % 10) + "\">";
        if (i % 3 == 0) out += "<b>flag</b>";
        out += "<c>c" + std::to_string(i) + "</c><d>d</d></rec>\n";
    }
    out += "</db>\n";
    return out;
}

struct Query {
    const char* name;
    const char* expression;
    bool number;  // evaluates to a number, not a node-set
};

const Query kQueries[] = {
    {"tag", "//c", false},
    {"attr-eq", "//rec[@k='v7']", false},
    {"child-pred", "//rec[b]/c", false},
    {"count-all", "count(//*)", true},
    {"position", "//rec[position() mod 1000 = 0]", false},
};

BSTR bstrOf(const char* ascii) {
    std::u16string wide(ascii, ascii + std::char_traits<char>::length(ascii));
    return SysAllocString(wide.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    bench::Options o = bench::parseOptions(argc, argv);
    if (o.sizesMb == std::vector<int>{1, 10, 100}) o.sizesMb = {50};
    for (int mb : o.sizesMb) {
        const std::string doc = makeDocument(static_cast<size_t>(mb) << 20);
        const std::string suffix = "-" + std::to_string(mb) + "MB";
        bool any = false;
        for (const Query& q : kQueries)
            any = any || bench::selected(o, std::string("xpath-") + q.name + suffix);
        if (!any) continue;

        // The three trees, built once.
        TreeNode* tree = parseBytes(doc.data(), static_cast<int32_t>(doc.size()), nullptr);
        IOrvalexXml* object = COrvalexXml::CreateNodeObject(tree);
        IOrvalexXml2* ours = nullptr;
        object->QueryInterface(IID_IOrvalexXml2, reinterpret_cast<void**>(&ours));
        object->Release();
        pugi::xml_document pugiDoc;
        pugiDoc.load_buffer(doc.data(), doc.size());
        xmlDocPtr libxml = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr,
                                         XML_PARSE_NONET | XML_PARSE_HUGE);
        xmlXPathOrderDocElems(libxml);
        xmlXPathContextPtr context = xmlXPathNewContext(libxml);

        for (const Query& q : kQueries) {
            const std::string workload = std::string("xpath-") + q.name + suffix;
            if (!bench::selected(o, workload)) continue;
            std::vector<Case> cases;
            auto result = std::make_shared<uint64_t>(0);
            std::shared_ptr<OLECHAR> expression(bstrOf(q.expression), SysFreeString);
            cases.push_back({"ours", [] {},
                             [=] {
                                 if (q.number) {
                                     VARIANT v;
                                     VariantInit(&v);
                                     ours->EvaluateXPath(expression.get(), &v);
                                     *result = static_cast<uint64_t>(v.dblVal);
                                     VariantClear(&v);
                                 } else {
                                     IOrvalexXmlNodeList* list = nullptr;
                                     ours->SelectNodes(expression.get(), &list);
                                     LONG count = 0;
                                     if (list) list->get_Count(&count);
                                     *result = static_cast<uint64_t>(count);
                                     if (list) list->Release();
                                 }
                             },
                             [=] { return *result; }});
            pugi::xml_document* pd = &pugiDoc;
            cases.push_back({"pugixml", [] {},
                             [=] {
                                 pugi::xpath_query query(q.expression);
                                 if (q.number) {
                                     *result = static_cast<uint64_t>(query.evaluate_number(*pd));
                                 } else {
                                     pugi::xpath_node_set set = query.evaluate_node_set(*pd);
                                     *result = set.size();
                                 }
                             },
                             [=] { return *result; }});
            cases.push_back({"libxml2", [] {},
                             [=] {
                                 xmlXPathCompExprPtr compiled = xmlXPathCompile(
                                     reinterpret_cast<const xmlChar*>(q.expression));
                                 xmlXPathObjectPtr value = xmlXPathCompiledEval(compiled, context);
                                 if (q.number)
                                     *result = static_cast<uint64_t>(value->floatval);
                                 else
                                     *result =
                                         value->nodesetval
                                             ? static_cast<uint64_t>(value->nodesetval->nodeNr)
                                             : 0;
                                 xmlXPathFreeObject(value);
                                 xmlXPathFreeCompExpr(compiled);
                             },
                             [=] { return *result; }});
            bench::runWorkload(o, workload, doc.size(), cases);
        }
        xmlXPathFreeContext(context);
        xmlFreeDoc(libxml);
        ours->Release();
    }
    return 0;
}
