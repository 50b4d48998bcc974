// oxml as a plain client of the component: it creates its node objects from
// the class factory of the library beside the platform library, so it needs
// no registry while that library is there, falls back to the registered
// class, and says plainly when the library is missing or broken.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    ToolRun found =
        oxml(dir, {"find", document, "--tag", "b", "--content", "h*"}, "/dev/null", launch);
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, "<b>hi</b>\n");
    EXPECT_FALSE(fs::exists(dir.file("none")));
}

// A copy of oxml and of the platform library in a prefix of their own
// (bin/, lib/): oxml loads the component beside the platform library, else
// the OrvalexXml class the registry names, and says plainly when there is
// neither or the library is broken.
TEST(OxmlComponent, FindsTheLibraryBesideThePlatformLibraryOrThroughTheRegistry) {
    TempDir dir;
    std::string document = dir.write("doc.xml", kDocument);
    const fs::path bin = fs::path(dir.path()) / "prefix" / "bin";
    const fs::path lib = fs::path(dir.path()) / "prefix" / "lib";
    fs::create_directories(bin);
    fs::create_directories(lib);
    fs::copy_file(ORVALEX_OXML_PATH, bin / "oxml");
    // Under its soname, the name the loader looks for in LD_LIBRARY_PATH.
    fs::copy_file(ORVALEX_PLATFORM_LIBRARY, lib / "liborvalexplatform.so.3");
    const fs::path library = lib / ORVALEX_OXML_COMPONENT;
    const std::string registry = dir.file("registry.txt");
    Launch launch;
    launch.program = (bin / "oxml").string();
    launch.environment = {"LD_LIBRARY_PATH=" + lib.string(), "ORVALEX_REGISTRY=" + registry,
                          "ORVALEX_SYSTEM_REGISTRY=" + dir.file("none/system-registry.txt")};

    ToolRun missing = oxml(dir, {"show", document}, "/dev/null", launch);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "oxml: cannot load the component library " + library.string() +
                               ": there is no such file, and no OrvalexXml class is registered "
                               "(REGDB_E_CLASSNOTREG): install it beside the platform library "
                               "or register one with \"regsvr LIBRARY\"\n");
    // Commands that need no node object do not need the library either.
    EXPECT_EQ(oxml(dir, {"--help"}, "/dev/null", launch).status, 0);

    // Registered (in the user's registry of this test): found through it.
    Launch regsvr = launch;
    regsvr.program = ORVALEX_REGSVR_PATH;
    ToolRun registered = oxml(dir, {"-s", ORVALEX_COM_LIBRARY}, "/dev/null", regsvr);
    ASSERT_EQ(registered.status, 0) << registered.err;
    ToolRun viaRegistry = oxml(dir, {"show", document}, "/dev/null", launch);
    EXPECT_EQ(viaRegistry.status, 0) << viaRegistry.err;
    EXPECT_EQ(viaRegistry.out, kShown);

    // A broken file beside the platform library is reported, not bypassed.
    std::ofstream(library, std::ios::binary) << "not a library";
    ToolRun broken = oxml(dir, {"show", document}, "/dev/null", launch);
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "oxml: cannot load the component library " + library.string() +
                              ": it is not a library this system can load\n");

    fs::remove(library);
    fs::create_symlink(ORVALEX_COM_LIBRARY, library);
    fs::remove(registry);
    ToolRun shown = oxml(dir, {"show", document}, "/dev/null", launch);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, kShown);
    EXPECT_FALSE(fs::exists(registry));
}

// The progress bar hears ParsePercentDone through the node object's
// connection point: on a terminal, a large document's load draws rising
// percentages up to 100, and the bar is wiped at the end.
TEST(OxmlComponent, ProgressBarFollowsTheLoadOnATerminal) {
    TempDir dir;
    std::string big = "<r>";
    while (big.size() < (1u << 20) + 1000) big += "<i n=\"1\">some text</i>";
    std::string document = dir.write("big.xml", big + "</r>");
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    Launch launch;
    launch.stderrPath = ptsname(master);
    std::string drawn;
    ToolRun run;
    {
        oxml_test::OxmlProcess process(dir, {"show", document}, "/dev/null", launch);
        // Read while it runs (a full pty would stop it); EIO once it is gone.
        char chunk[4096];
        ssize_t n;
        while ((n = read(master, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) drawn.append(chunk, static_cast<size_t>(n));
        run = process.wait();
    }
    close(master);
    EXPECT_EQ(run.status, 0);
    ASSERT_GT(run.out.size(), big.size());
    EXPECT_EQ(run.out.substr(run.out.size() - 5), "</r>\n");
    std::vector<int> percents;
    const std::string label = "\rLoading " + document + " [";
    for (size_t at = drawn.find(label); at != std::string::npos; at = drawn.find(label, at + 1)) {
        size_t end = drawn.find("] ", at);
        ASSERT_NE(end, std::string::npos);
        percents.push_back(std::atoi(drawn.c_str() + end + 2));
    }
    ASSERT_GE(percents.size(), 10u) << drawn.substr(0, 200);
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]);
    EXPECT_EQ(percents.back(), 100);
    const std::string wipe = "\r" + std::string(label.size() - 1 + 30 + 6, ' ') + "\r";
    EXPECT_EQ(drawn.substr(drawn.size() - wipe.size()), wipe);
}
