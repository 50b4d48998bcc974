// oxml as a plain client of the component: it creates its node objects from
// the class factory of the library it ships with, so it needs no registry,
// finds that library at its fixed place relative to the oxml binary, and
// says plainly when the library is missing or broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "oxml_process.h"

namespace fs = std::filesystem;
using oxml_test::Launch;
using oxml_test::oxml;
using oxml_test::ToolRun;

namespace {
const char kDocument[] = "<a x=\"1\"><b>hi</b></a>";
const char kShown[] = "<a x=\"1\"><b>hi</b>\n</a>\n";
}  // namespace

TEST(OxmlComponent, RunsWithoutARegistryAndWritesNone) {
    TempDir dir;
    std::string document = dir.write("doc.xml", kDocument);
    Launch launch;
    std::string registry = dir.file("none/registry");
    launch.environment = {"ORVALEX_REGISTRY=" + registry};
    ToolRun shown = oxml(dir, {"show", document}, "/dev/null", launch);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, kShown);
    // The serializer's bytes through SaveXml, and a search, the same way.
    ToolRun converted = oxml(dir, {"convert", document, "--to", "utf-8"}, "/dev/null", launch);
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(converted.out, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n" + std::string(kShown));
    ToolRun found = oxml(dir, {"find", document, "--tag", "b", "--content", "h*"}, "/dev/null",
                         launch);
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, "<b>hi</b>\n");
    EXPECT_FALSE(fs::exists(dir.file("none")));
}

TEST(OxmlComponent, FindsTheLibraryBesideItselfAndSaysWhenItIsMissingOrBroken) {
    TempDir dir;
    std::string document = dir.write("doc.xml", kDocument);
    // A copy of oxml placed so deep in the temporary directory that the
    // library's relative place is inside it too.
    const fs::path relative(ORVALEX_OXML_COMPONENT);
    fs::path bin = dir.path();
    for (const fs::path& part : relative)
        if (part == "..") bin /= "up";
    bin /= "bin";
    fs::create_directories(bin);
    fs::copy_file(ORVALEX_OXML_PATH, bin / "oxml");
    const fs::path library = (bin / relative).lexically_normal();
    ASSERT_EQ(library.string().compare(0, dir.path().size(), dir.path()), 0) << library;
    Launch launch;
    launch.program = (bin / "oxml").string();

    ToolRun missing = oxml(dir, {"show", document}, "/dev/null", launch);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "oxml: cannot load the component library " + library.string() +
                               ": there is no such file (it ships with oxml)\n");
    // Commands that need no node object do not need the library either.
    EXPECT_EQ(oxml(dir, {"--help"}, "/dev/null", launch).status, 0);

    fs::create_directories(library.parent_path());
    std::ofstream(library, std::ios::binary) << "not a library";
    ToolRun broken = oxml(dir, {"show", document}, "/dev/null", launch);
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "oxml: cannot load the component library " + library.string() +
                              ": it is not a library this system can load\n");

    fs::remove(library);
    fs::create_symlink(ORVALEX_COM_LIBRARY, library);
    ToolRun shown = oxml(dir, {"show", document}, "/dev/null", launch);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, kShown);
}
