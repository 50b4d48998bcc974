// Registration with the regsvr tool: every key and value the classes, the
// type library and the "registered_dll" step write, what unregistration
// removes and keeps, and the tool's answers for libraries it cannot use.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "com_shell/com_shell_support.h"

using namespace com_shell;

namespace {

bool keyExists(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A string value ("" name: the default); nullopt when the key or value is missing.
std::optional<std::string> valueOf(HKEY root, const std::u16string& path,
                                   const char16_t* name = nullptr) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    // The query takes and returns its size in bytes, so this buffer offers 4096 bytes for 2048
    // UTF-16 units.
    char16_t buffer[2048];
    DWORD size = sizeof buffer, type = 0;
    const LONG status =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    // A value of another type counts as missing, so a comparison with expected text also checks
    // that it was written as REG_SZ.
    if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    // Drops the terminator that the stored size includes before converting to a narrow string.
    return ascii(std::u16string(buffer, size / 2 - 1));
}

// The identifiers are spelled out here as literals, so a change to an identifier the library
// registers makes these tests fail. They serve both as parts of key paths and, through ascii(), as
// expected values.
const std::u16string kClsid = u"{5C7B8860-236F-4BEA-B3D9-859189F4A66E}";
const std::u16string kFactoryClsid = u"{C26DD353-0EDE-4214-BC69-C58F3AAB6D6C}";
const std::u16string kLibid = u"{56C5B577-AEB7-488D-9C38-3F2D03D520CB}";

// One expected fact about the registry. A key with several values has one entry per value, as
// InprocServer32 does below for its path and its ThreadingModel.
struct Entry {
    std::u16string key;
    const char16_t* name;  // null: the default value; "-": the key only
    std::string value;
};

// Everything registration writes under HKEY_CLASSES_ROOT (module: the library's path).
std::vector<Entry> classEntries(const std::string& module) {
    const std::u16string c = u"CLSID\\" + kClsid, f = u"CLSID\\" + kFactoryClsid;
    // Marks entries where only the key's existence counts; their value field is ignored.
    const char16_t* key = u"-";
    return {
        {u"OrvalexXml.OrvalexXml.1", nullptr, "OrvalexXml Class"},
        {u"OrvalexXml.OrvalexXml.1\\CLSID", nullptr, ascii(kClsid)},
        {u"OrvalexXml.OrvalexXml", nullptr, "OrvalexXml Class"},
        {u"OrvalexXml.OrvalexXml\\CLSID", nullptr, ascii(kClsid)},
        {u"OrvalexXml.OrvalexXml\\CurVer", nullptr, "OrvalexXml.OrvalexXml.1"},
        {c, nullptr, "OrvalexXml Class"},
        {c + u"\\ProgID", nullptr, "OrvalexXml.OrvalexXml.1"},
        {c + u"\\VersionIndependentProgID", nullptr, "OrvalexXml.OrvalexXml"},
        {c + u"\\Programmable", key, ""},
        {c + u"\\InprocServer32", nullptr, module},
        {c + u"\\InprocServer32", u"ThreadingModel", "Apartment"},
        {c + u"\\TypeLib", nullptr, ascii(kLibid)},
        {u"OrvalexXml.XmlFactory.1", nullptr, "XmlFactory Class"},
        {u"OrvalexXml.XmlFactory.1\\Insertable", key, ""},
        {u"OrvalexXml.XmlFactory.1\\CLSID", nullptr, ascii(kFactoryClsid)},
        {u"OrvalexXml.XmlFactory", nullptr, "XmlFactory Class"},
        {u"OrvalexXml.XmlFactory\\CLSID", nullptr, ascii(kFactoryClsid)},
        {u"OrvalexXml.XmlFactory\\CurVer", nullptr, "OrvalexXml.XmlFactory.1"},
        {f, nullptr, "XmlFactory Class"},
        {f + u"\\ProgID", nullptr, "OrvalexXml.XmlFactory.1"},
        {f + u"\\VersionIndependentProgID", nullptr, "OrvalexXml.XmlFactory"},
        {f + u"\\Programmable", key, ""},
        {f + u"\\Control", key, ""},
        {f + u"\\Insertable", key, ""},
        {f + u"\\ToolboxBitmap32", nullptr, module + ", 101"},
        {f + u"\\MiscStatus", nullptr, "0"},
        {f + u"\\MiscStatus\\1", nullptr, "132497"},
        {f + u"\\InprocServer32", nullptr, module},
        {f + u"\\InprocServer32", u"ThreadingModel", "Apartment"},
        {f + u"\\TypeLib", nullptr, ascii(kLibid)},
        {f + u"\\Version", nullptr, "1.0"},
    };
}

// The type library's keys (under HKEY_CLASSES_ROOT).
std::vector<Entry> typeLibraryEntries(const std::string& module) {
    const std::u16string t = u"TypeLib\\" + kLibid + u"\\1.0";
    // Follows the pointer size of this test build: with 8-byte pointers the library's path is
    // expected under 1.0\409\win64, otherwise under win32.
    const char16_t* platform = sizeof(void*) == 8 ? u"\\409\\win64" : u"\\409\\win32";
    std::vector<Entry> entries = {
        {t, nullptr, "Orvalex Xml 3.0.0"},
        {t + platform, nullptr, module},
        {t + u"\\FLAGS", nullptr, "0"},
    };
    struct Interface {
        const char16_t* iid;
        const char* name;
    };
    // Four entries per interface: its name, the proxy class, the type library and that library's
    // version. With the three above, the list has 15 entries.
    for (const Interface& i :
         {Interface{u"{471CB294-CA3B-4D13-879F-C9D1D905A9B8}", "IOrvalexXml"},
          Interface{u"{4BDB57DE-B1A5-4A5A-A956-B479786057A8}", "_IOrvalexXmlEvents"},
          Interface{u"{F2401CF2-3464-4D00-8141-A2375F786FC5}", "IXmlFactory"}}) {
        const std::u16string k = u"Interface\\" + std::u16string(i.iid);
        entries.push_back({k, nullptr, i.name});
        entries.push_back(
            {k + u"\\ProxyStubClsid32", nullptr, "{00020424-0000-0000-C000-000000000046}"});
        entries.push_back({k + u"\\TypeLib", nullptr, ascii(kLibid)});
        entries.push_back({k + u"\\TypeLib", u"Version", "1.0"});
    }
    return entries;
}

// Uses EXPECT throughout, so one run reports every wrong or missing entry with its key instead of
// stopping at the first.
void expectPresent(const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        // The null test has to come first, because a string cannot be built from a null name. The
        // marker is compared by content, not by pointer.
        if (e.name && std::u16string(e.name) == u"-") {
            EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, e.key)) << ascii(e.key);
        } else {
            // A missing value arrives as nullopt, which never equals a string, so absence fails
            // here as well.
            EXPECT_EQ(valueOf(HKEY_CLASSES_ROOT, e.key, e.name), e.value) << ascii(e.key);
        }
    }
}

// Looks at keys alone: once a key is gone, its values are too.
void expectAbsent(const std::vector<Entry>& entries) {
    for (const Entry& e : entries)
        EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, e.key)) << ascii(e.key);
}

// Lies under HKEY_LOCAL_MACHINE, so it is not part of the lists above and is checked on its own.
// Unregistration leaves it in place.
const char16_t kCompanyKey[] = u"Software\\Orvalex Software, Inc.\\OrvalexXml.OrvalexXml";

}  // namespace

// The steps share one registry and build on each other: register, register again over a stray key,
// unregister, then unregister with nothing left. Moving one changes what the next starts from.
TEST(Registration, WritesEveryKeyAndUnregistrationRemovesThemButRegisteredDll) {
    RegistryScope registry;
    // The same path is passed to the tool and expected back in InprocServer32, in the type
    // library's platform key and in registered_dll.
    const std::string module = libraryPath();
    ASSERT_EQ(regsvr({libraryPath()}), 0);
    expectPresent(classEntries(module));
    expectPresent(typeLibraryEntries(module));
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, kCompanyKey, u"registered_dll"), module);
    // The script the library carries for XmlPool is never run.
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, u"OrvalexXml.XmlPool"));
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, u"OrvalexXml.XmlPool.1"));

    // Registering again replaces the class keys (ForceRemove drops strays).
    HKEY stray = nullptr;
    // The path is a temporary string; its c_str() stays valid because the temporary lives until
    // the call has returned.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (u"CLSID\\" + kClsid + u"\\Stray").c_str(), 0,
                              nullptr, 0, KEY_WRITE, nullptr, &stray, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(stray);
    ASSERT_EQ(regsvr({"-s", libraryPath()}), 0);
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, u"CLSID\\" + kClsid + u"\\Stray"));
    expectPresent(classEntries(module));

    // An unrelated class under CLSID survives unregistration, as does CLSID itself.
    HKEY other = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{00000000-1111-2222-3333-444444444444}",
                              0, nullptr, 0, KEY_WRITE, nullptr, &other, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(other);
    ASSERT_EQ(regsvr({"-u", libraryPath()}), 0);
    expectAbsent(classEntries(module));
    expectAbsent(typeLibraryEntries(module));
    // The entries checked above start at the version key 1.0, so the parent key of the type
    // library needs a check of its own.
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, u"TypeLib\\" + kLibid));
    EXPECT_TRUE(keyExists(HKEY_CLASSES_ROOT, u"CLSID\\{00000000-1111-2222-3333-444444444444}"));
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, kCompanyKey, u"registered_dll"), module);

    // Unregistering what is not registered succeeds.
    EXPECT_EQ(regsvr({"-u", libraryPath()}), 0);
}

TEST(Registration, FailuresAreReportedNotHidden) {
    RegistryScope registry;
    // A registry that cannot be written: DllRegisterServer fails, and regsvr says so.
    registry.use(registry.dir().file("missing-dir/registry.txt"));
    EXPECT_EQ(regsvr({libraryPath()}), 5);
    // A broken registry file is left as it was.
    const std::string broken = "this is not a registry\n";
    registry.use(registry.dir().write("broken.txt", broken));
    EXPECT_EQ(regsvr({libraryPath()}), 5);
    // Unregistering has to read the same broken file, and it reports the same status 5 as a failed
    // registration.
    EXPECT_EQ(regsvr({"-u", libraryPath()}), 5);
    EXPECT_EQ(registry.text(), broken);
}

TEST(Registration, RegsvrAnswersForLibrariesItCannotUse) {
    RegistryScope registry;
    HMODULE platform = nullptr;
    // Finds the platform library through the address of one of its functions: with the first flag
    // the name argument is read as an address. The second flag leaves the reference count alone,
    // so no FreeLibrary is due.
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&CoCreateInstance), &platform);
    char path[PATH_MAX];
    // The call fills the buffer and returns the length before the string is built from both, so
    // path needs no initial value.
    const std::string platformPath(path, GetModuleFileNameA(platform, path, sizeof path));
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // A file that does not exist gives 3. The platform's own library exists but cannot be
    // registered, which gives 4 with or without -u. A wrong command line gives 1: either no
    // library at all, or the option -x in front of a library that would otherwise work.
    const Case cases[] = {
        {{registry.dir().file("absent.so")}, 3},
        {{platformPath}, 4},
        {{"-u", platformPath}, 4},
        {{}, 1},
        {{"-x", libraryPath()}, 1},
    };
    // The message shows the last argument; the empty() test guards back() for the case without
    // arguments.
    for (const Case& c : cases)
        EXPECT_EQ(regsvr(c.args), c.status) << (c.args.empty() ? "" : c.args.back());
    // None of the runs may leave a registration behind, including the one that named the real
    // library after a wrong option.
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, u"OrvalexXml.OrvalexXml"));
}

// regsvr --system registers in the machine-wide registry: every user's
// process then creates the class by ProgID without a registration of its
// own, a user's own registration wins over it, and a broken machine-wide
// file makes --system fail without touching it while the user's own
// registration goes on working.
TEST(Registration, SystemRegistersForEveryUser) {
    RegistryScope registry;
    const std::string module = libraryPath();
    ASSERT_EQ(regsvr({"-s", "--system", module}), 0);
    EXPECT_FALSE(std::ifstream(registry.path()).good());  // nothing in the user's registry
    expectPresent(classEntries(module));                  // read from the machine's
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    {
        // The inner block ends the life of node before CoUninitialize runs, so no reference to the
        // object outlasts the initialized COM library.
        CLSID clsid{};
        // The user's registry file does not exist at this point, so the ProgID can only be
        // resolved from the machine-wide one.
        ASSERT_EQ(CLSIDFromProgID(u"OrvalexXml.OrvalexXml", &clsid), S_OK);
        Ref<IOrvalexXml> node;
        ASSERT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvalexXml, node.outVoid()),
            S_OK);
    }
    CoUninitialize();

    // The user's own class key wins over the machine's.
    const std::u16string server = u"CLSID\\" + kClsid + u"\\InprocServer32";
    HKEY own = nullptr;
    // Creates just this one key for the user. The class's other keys still come from the
    // machine-wide registration.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, server.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &own, nullptr),
              ERROR_SUCCESS);
    const std::u16string elsewhere = u"/elsewhere/liborvalexxml.so.3";
    // The size is in bytes and includes the terminator: 29 characters give (29 + 1) * 2 = 60,
    // which valueOf turns back into 60 / 2 - 1 = 29.
    RegSetValueExW(own, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(elsewhere.c_str()),
                   static_cast<DWORD>((elsewhere.size() + 1) * 2));
    RegCloseKey(own);
    EXPECT_EQ(valueOf(HKEY_CLASSES_ROOT, server), "/elsewhere/liborvalexxml.so.3");

    ASSERT_EQ(regsvr({"-s", "-u", "--system", module}), 0);
    // The ProgID was registered only machine-wide, so its absence shows that --system with -u
    // removed it there.
    EXPECT_FALSE(keyExists(HKEY_CLASSES_ROOT, u"OrvalexXml.OrvalexXml"));

    const std::string broken = "[HKEY_CLASSES_ROOT\\unterminated\n";
    // The section header lacks its closing bracket, so the file cannot be parsed. The name has to
    // match machinePath(), through which the file is read back below.
    registry.dir().write("system-registry.txt", broken);
    EXPECT_EQ(regsvr({"-s", "--system", module}), 5);
    EXPECT_EQ(TempDir::read(registry.machinePath()), broken);
    ASSERT_EQ(regsvr({"-s", module}), 0);
    // This also covers the InprocServer32 value set above: the user's registration has replaced
    // the /elsewhere path with the library's own.
    expectPresent(classEntries(module));
    // Checked a second time, because the registration for the user must not rewrite the
    // machine-wide file either.
    EXPECT_EQ(TempDir::read(registry.machinePath()), broken);
}
