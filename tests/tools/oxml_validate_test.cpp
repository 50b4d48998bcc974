// oxml show --validate: the document goes through the validating parser,
// giving the tree that parser builds (the same as ValidatingParser set in
// process, and not what the own parser gives), and a document that breaks
// its DTD fails with the parser's reason on standard error.
#include <gtest/gtest.h>

#include <string>

#include "oxml_process.h"

using namespace oxml_test;

namespace {
const char* kDtd =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a (#PCDATA)>]>\n";

std::string getXml(IOrvalexXml* node) {
    BSTR xml = nullptr;
    EXPECT_EQ(node->GetXml(&xml), S_OK);
    return take(xml);
}

}  // namespace

TEST(OxmlShowValidate, LoadsWithTheValidatingParser) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"valid against its DTD", std::string(kDtd) + "<r><a>x<![CDATA[y]]> z </a><!--c--></r>"},
        {"without DTD", "<r><a k=\"v\">one <b>two</b>  three</a></r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = dir.write("doc.xml", c.text);
        NodeRef validated(loadFile(file, true));
        NodeRef ownParser(loadFile(file, false));
        ASSERT_NE(getXml(validated.get()), getXml(ownParser.get()));
        for (bool fromStdin : {false, true}) {
            ToolRun run = fromStdin ? oxml(dir, {"show", "-", "--validate"}, file)
                                    : oxml(dir, {"show", "--validate", file});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.out, getXml(validated.get())) << (fromStdin ? "standard input" : "file");
        }
    }
}

TEST(OxmlShowValidate, ADocumentThatBreaksItsDtdFailsWithTheReason) {
    TempDir dir;
    std::string file = dir.write("bad.xml", std::string(kDtd) + "<r><a>x</a><b/></r>");
    NodeRef ownParser(loadFile(file, false));  // well-formed: the own parser takes it
    NodeRef validated(COrvalexXml::create());
    validated->put_ValidatingParser(1);
    LONG success = 1;
    ASSERT_EQ(validated->LoadXmlFile(Bstr(file.c_str()), &success), S_OK);
    ASSERT_EQ(success, 0);
    std::string reason = logText(validated.get());
    ASSERT_NE(reason, "");

    ToolRun run = oxml(dir, {"show", "--validate", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(": " + reason.substr(0, reason.find_first_of("\r\n"))),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("bad.xml"), std::string::npos) << run.err;

    ToolRun notXml = oxml(dir, {"show", "--validate", "-"}, dir.write("junk", "<r><a></r>"));
    EXPECT_EQ(notXml.status, 1);
    EXPECT_EQ(notXml.out, "");
    EXPECT_NE(notXml.err, "");
}
