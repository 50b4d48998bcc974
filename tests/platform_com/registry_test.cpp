// The registry stand-in: keys and values through the W and A functions, the
// text file behind them (shared between processes and kept intact when
// broken), and the error codes of bad handles, names and paths.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>
#include <winreg.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform_com/registry_scope.h"

namespace {

// An opened key closed at scope end.
class Key {
  public:
    Key() = default;
    // The key stays null when an open failed or a test ended early, and closing null is an error.
    ~Key() {
        if (m_key) RegCloseKey(m_key);
    }
    // A copy would close the same handle twice.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // For the result parameter of one open or create call. A handle already held is not closed
    // first, so filling the same Key twice would lose the earlier one.
    HKEY* out() { return &m_key; }
    // Lets a Key stand where a call takes an HKEY; the Key still owns the handle, so callers must
    // not close it.
    operator HKEY() const { return m_key; }

  private:
    HKEY m_key = nullptr;
};

// The size is in bytes and includes the terminating NUL: u"x" is stored as (1 + 1) * 2 = 4 bytes.
// A null name sets the key's default value.
LONG setString(HKEY key, const char16_t* name, const std::u16string& value, DWORD type = REG_SZ) {
    return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * 2));
}

// The value's bytes as RegQueryValueExW gives them (type through *type).
std::string queryW(HKEY key, const char16_t* name, DWORD* type = nullptr) {
    // Asks twice: with a null buffer the first call gives only size and type, then the second
    // fills a string of that size. Any failure of the first call, not just an absent value, comes
    // back as "<missing>".
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS)
        return "<missing>";
    std::string bytes(size, '\0');
    RegQueryValueExW(key, name, nullptr, type, reinterpret_cast<BYTE*>(&bytes[0]), &size);
    bytes.resize(size);
    return bytes;
}

// Gives the expected text in the form queryW returns it, with the NUL included: u"abc" becomes 8
// bytes.
std::string bytesOf(const std::u16string& s) {
    return std::string(reinterpret_cast<const char*>(s.c_str()), (s.size() + 1) * 2);
}

}  // namespace

TEST(Registry, KeysAndValuesRoundTripThroughTheTextFile) {
    // Declared before the keys and so destroyed after them: they are closed while the variables
    // still point at the test's own files.
    RegistryScope scope;
    Key key;
    DWORD disposition = 0;
    // One call creates all three levels of the path.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Alpha\\Beta Gamma\\Delta", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, key.out(), &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));

    // Each part is hard to keep in a line of quoted text: the quote and backslash, the tab and
    // line break, characters outside ASCII, and a last one that takes two UTF-16 units.
    const std::u16string tricky = u"quote \" backslash \\ tab\t line\r\n \u00e9\u4e2d \U0001F600";
    const uint32_t number = 0x2001F;
    const BYTE blob[] = {0x00, 0xFF, 0x10, 0x7F};
    // The length is given because the text has NULs inside, where a plain conversion would stop
    // after "one". It is 3 + 1 + 3 + 1 + 1 = 9 units, the last being the empty string that ends
    // the list.
    const std::u16string multi(u"one\0two\0\0", 9);
    ASSERT_EQ(setString(key, nullptr, u"the default"), ERROR_SUCCESS);
    ASSERT_EQ(setString(key, u"Tricky", tricky), ERROR_SUCCESS);
    ASSERT_EQ(setString(key, u"Expand", u"%HOME%/x", REG_EXPAND_SZ), ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExW(key, u"Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                       static_cast<DWORD>(multi.size() * 2)),
        ERROR_SUCCESS);

    // A second file with the same text is read back by a fresh load.
    const std::string copy = scope.dir().write("copy.txt", scope.text());
    // From here scope.text() reads the copy too, so the checks on the file's text at the end look
    // at this file.
    scope.use(copy);
    Key again;
    // Key names are matched without regard to case; the value names in the table below vary theirs
    // as well.
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CLASSES_ROOT, u"alpha\\BETA GAMMA\\delta", 0, KEY_READ, again.out()),
        ERROR_SUCCESS);
    struct Case {
        const char16_t* name;
        DWORD type;
        std::string bytes;
    };
    const Case cases[] = {
        {nullptr, REG_SZ, bytesOf(u"the default")},
        {u"tricky", REG_SZ, bytesOf(tricky)},
        {u"EXPAND", REG_EXPAND_SZ, bytesOf(u"%HOME%/x")},
        {u"Number", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)},
        {u"Blob", REG_BINARY, std::string(reinterpret_cast<const char*>(blob), sizeof blob)},
        {u"Multi", REG_MULTI_SZ,
         std::string(reinterpret_cast<const char*>(multi.data()), multi.size() * 2)},
    };
    for (const Case& c : cases) {
        DWORD type = 0;
        // The UTF-16 name cannot be printed in the message as it is, so it says only which kind of
        // value failed.
        EXPECT_EQ(queryW(again, c.name, &type), c.bytes) << (c.name ? "named" : "default");
        EXPECT_EQ(type, c.type);
    }
    // The file is text a person can read, with the key path and names in it.
    EXPECT_NE(scope.text().find("[HKEY_CLASSES_ROOT\\Alpha\\Beta Gamma\\Delta]"),
              std::string::npos);
    // The number is written as eight hexadecimal digits, padded with zeros: 0x2001F gives
    // 0002001f.
    EXPECT_NE(scope.text().find("\"Number\"=dword:0002001f"), std::string::npos);
}

TEST(Registry, NarrowFunctionsSpeakUtf8AndNamesKeepTheirCase) {
    RegistryScope scope;
    Key key;
    // The two bytes C3 A9 are one character in UTF-8, which the wide functions must show as the
    // single unit U+00E9.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Caf\xc3\xa9", 0, nullptr, 0, KEY_WRITE,
                              nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
    // Seven bytes with the NUL, because the accented letter takes two. Read through the wide
    // function it is six units, so 12 bytes.
    const char text[] = "na\xc3\xafve";
    ASSERT_EQ(
        RegSetValueExA(key, "Word", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
        ERROR_SUCCESS);
    EXPECT_EQ(queryW(key, u"WORD"), bytesOf(u"na\u00efve"));

    char buffer[32];
    // Goes in as the room in the buffer and comes back as the bytes used, here 7 with the NUL.
    DWORD size = sizeof buffer;
    ASSERT_EQ(
        RegQueryValueExA(key, "word", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer, size), std::string(text, sizeof text));

    // This key was never created by name; it came into being as the parent of the one above.
    Key software;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, software.out()),
              ERROR_SUCCESS);
    char16_t name[8];
    // Counted in characters, not bytes: the room including the NUL on the way in, the length
    // without it on the way out. Here 8 goes in and 4 comes back.
    DWORD length = 8;
    ASSERT_EQ(RegEnumKeyExW(software, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, length), u"Caf\u00e9");  // as created, not as looked up
    // The call before has overwritten the length, so it is set again each time.
    length = 8;
    EXPECT_EQ(RegEnumKeyExW(software, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    // The name needs four characters and a NUL, so three are too few.
    length = 3;
    EXPECT_EQ(RegEnumKeyExW(software, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
}

TEST(Registry, QueryReportsSizesAndShortBuffers) {
    RegistryScope scope;
    Key key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"K", 0, nullptr, 0, KEY_WRITE, nullptr, key.out(),
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(setString(key, u"v", u"abcdef"), ERROR_SUCCESS);
    // With no buffer the value of size on entry does not matter; the call only reports what is
    // needed.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 14u);  // six characters and the NUL, two bytes each
    // Six bytes of room for a value of 14. The call fails but still reports the full size, so a
    // caller can allocate that much and try again.
    char16_t small[3];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 14u);
    // A buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(
        RegQueryValueExW(key, u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key, u"missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    // The key exists, but its default value counts as missing until it is set.
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
}

TEST(Registry, BadHandlesNamesAndPathsGiveErrorCodes) {
    RegistryScope scope;
    Key parent;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"P\\Child", 0, nullptr, 0, KEY_WRITE, nullptr,
                              parent.out(), nullptr),
              ERROR_SUCCESS);
    // Starts as a non-null value so that the check after the table shows the failed calls really
    // cleared it.
    HKEY out = reinterpret_cast<HKEY>(1);
    // One character more than the 255 a key name may have.
    const std::u16string longName(256, u'n');
    struct Case {
        const char* what;
        LONG result;
        LONG expected;
    };
    // The calls run in order from top to bottom while the table is being built, and the loop below
    // only compares the stored results. A new row that succeeds would therefore change the
    // registry for the rows after it.
    const Case cases[] = {
        {"open missing", RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Nope", 0, KEY_READ, &out),
         ERROR_FILE_NOT_FOUND},
        {"empty name", RegOpenKeyExW(HKEY_CLASSES_ROOT, u"P\\\\Child", 0, KEY_READ, &out),
         ERROR_INVALID_PARAMETER},
        {"leading slash",
         RegCreateKeyExW(HKEY_CLASSES_ROOT, u"\\P", 0, nullptr, 0, 0, nullptr, &out, nullptr),
         ERROR_INVALID_PARAMETER},
        {"control char",
         RegCreateKeyExW(HKEY_CLASSES_ROOT, u"a\nb", 0, nullptr, 0, 0, nullptr, &out, nullptr),
         ERROR_INVALID_PARAMETER},
        {"long name",
         RegCreateKeyExW(HKEY_CLASSES_ROOT, longName.c_str(), 0, nullptr, 0, 0, nullptr, &out,
                         nullptr),
         ERROR_INVALID_PARAMETER},
        {"null result", RegOpenKeyExW(HKEY_CLASSES_ROOT, u"P", 0, KEY_READ, nullptr),
         ERROR_INVALID_PARAMETER},
        {"bad handle", RegOpenKeyExW(reinterpret_cast<HKEY>(0x1234), u"P", 0, KEY_READ, &out),
         ERROR_INVALID_HANDLE},
        {"close bad", RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE},
        {"close null", RegCloseKey(nullptr), ERROR_INVALID_HANDLE},
        {"delete with subkeys", RegDeleteKeyW(HKEY_CLASSES_ROOT, u"P"), ERROR_ACCESS_DENIED},
        {"delete root", RegDeleteKeyW(HKEY_CLASSES_ROOT, u""), ERROR_ACCESS_DENIED},
        {"delete missing", RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Nope"), ERROR_FILE_NOT_FOUND},
        {"delete missing value", RegDeleteValueW(parent, u"none"), ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_EQ(out, nullptr);  // failed opens clear the result

    // The handle of a key deleted meanwhile.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"P"), ERROR_SUCCESS);
    // The handle itself is still open, so the error says that its key is gone, not that the handle
    // is bad. Looking the key up by name simply finds nothing.
    EXPECT_EQ(setString(parent, u"v", u"x"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"P", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, DeleteKeyAndTree) {
    RegistryScope scope;
    Key leaf;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"T\\A\\B", 0, nullptr, 0, KEY_WRITE, nullptr,
                              leaf.out(), nullptr),
              ERROR_SUCCESS);
    Key top;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"T", 0, KEY_ALL_ACCESS, top.out()), ERROR_SUCCESS);
    ASSERT_EQ(setString(top, u"kept", u"1"), ERROR_SUCCESS);
    // The path is relative to the open key and only its last part is deleted: B goes, and A stays,
    // as the two opens below show. B has no subkeys, which this call requires.
    EXPECT_EQ(RegDeleteKeyW(top, u"A\\B"), ERROR_SUCCESS);
    // A plain handle, reused for several opens, so each successful one is closed by hand.
    HKEY probe = nullptr;
    EXPECT_EQ(RegOpenKeyExW(top, u"A\\B", 0, KEY_READ, &probe), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(top, u"A", 0, KEY_READ, &probe), ERROR_SUCCESS);
    RegCloseKey(probe);
    // A null subkey empties the key but keeps it.
    EXPECT_EQ(RegDeleteTreeW(top, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(top, u"A", 0, KEY_READ, &probe), ERROR_FILE_NOT_FOUND);
    // Emptying the key removes its values as well as its subkeys.
    EXPECT_EQ(queryW(top, u"kept"), "<missing>");
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"T", 0, KEY_READ, &probe), ERROR_SUCCESS);
    RegCloseKey(probe);
}

TEST(Registry, ABrokenFileFailsEveryCallAndIsNeverOverwritten) {
    RegistryScope scope;
    // The key line is well formed and names the very key opened below; one bad value is enough to
    // make the whole file unusable.
    const std::string broken = "[HKEY_CLASSES_ROOT\\A]\n\"x\"=nonsense\n";
    scope.use(scope.dir().write("broken.txt", broken));
    HKEY out = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"A", 0, KEY_READ, &out), ERROR_BADDB);
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_CLASSES_ROOT, u"B", 0, nullptr, 0, KEY_WRITE, nullptr, &out, nullptr),
        ERROR_BADDB);
    // The refused create must leave the file byte for byte as it was, so that a person can still
    // repair it.
    EXPECT_EQ(scope.text(), broken);

    // Each text breaks one rule: a value before any key, an unknown root, a key line without its
    // closing bracket, a digit that is not hexadecimal, and a string without its closing quote.
    for (const char* bad :
         {"\"x\"=\"value before any key\"\n", "[HKEY_NOWHERE\\A]\n", "[HKEY_USERS\\A\n",
          "[HKEY_USERS\\A]\n\"x\"=hex(3):0g\n", "[HKEY_USERS\\A]\n\"x\"=\"unterminated\n"}) {
        scope.use(scope.dir().write("broken.txt", bad));
        EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, u"A", 0, KEY_READ, &out), ERROR_BADDB) << bad;
    }
}

TEST(Registry, AnUnwritableLocationFailsWritesOnly) {
    RegistryScope scope;
    // The directory does not exist either. For reading, a missing file is the same as an empty
    // registry; for writing, there is nowhere to put it.
    scope.use(scope.dir().file("no-such-dir/registry.txt"));
    HKEY out = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"A", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_CLASSES_ROOT, u"A", 0, nullptr, 0, KEY_WRITE, nullptr, &out, nullptr),
        ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(out, nullptr);
    // The key that could not be saved must not live on in memory, or this process would see a key
    // that no other one does.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"A", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, AnotherProcessSeesChangesAtItsNextCall) {
    RegistryScope scope;
    Key key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key.out(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(setString(key, u"who", u"parent"), ERROR_SUCCESS);
    // The child inherits the environment variables, so both processes work on the same file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HKEY k = nullptr;
        // The chain stops at the first failure: the child must see the parent's value before it
        // writes its own.
        const bool ok =
            RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Shared", 0, KEY_ALL_ACCESS, &k) == ERROR_SUCCESS &&
            queryW(k, u"who") == bytesOf(u"parent") &&
            setString(k, u"who", u"child") == ERROR_SUCCESS;
        // Leaves without running destructors; otherwise the child's copy of the scope would remove
        // the temporary directory the parent is still using.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting puts the steps in order: the child's write is finished before the parent reads.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Uses the handle opened before the fork, so an open key must pick up the change without being
    // opened again.
    EXPECT_EQ(queryW(key, u"who"), bytesOf(u"child"));
}

TEST(Registry, TheDefaultLocationIsInTheUsersDataDirectory) {
    RegistryScope scope;
    const char* oldData = std::getenv("XDG_DATA_HOME");
    // Copied because the text getenv points to may not survive the setenv below; afterwards
    // oldData only tells whether the variable was set.
    const std::string saved = oldData ? oldData : "";
    // With no path given the registry has to choose its default place. The scope sets this
    // variable back at the end.
    unsetenv("ORVALEX_REGISTRY");
    setenv("XDG_DATA_HOME", scope.dir().path().c_str(), 1);
    HKEY key = nullptr;
    const LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, u"Here", 0, nullptr, 0, KEY_WRITE,
                                        nullptr, &key, nullptr);
    // Nothing from here to the restored variable may return early, so the results are only
    // collected now and checked at the end.
    if (key) RegCloseKey(key);
    // The test does not make the subdirectory; the create call has to.
    const std::string text = TempDir::read(scope.dir().file("orvalex/registry.txt"));
    if (oldData) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(status, ERROR_SUCCESS);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Here]"), std::string::npos);
}

// The machine-wide registry behind the user's: keys of HKEY_CLASSES_ROOT and
// HKEY_LOCAL_MACHINE the user lacks are read from it, the user's own keys
// win, nothing is ever written to it, and a broken one changes nothing.
TEST(Registry, TheMachineWideRegistryIsReadAfterTheUsersOwn) {
    RegistryScope scope;
    // The first class will exist in both files and the second only in this one. The
    // HKEY_CURRENT_USER section is there to be ignored, as the table below checks.
    const std::string machineText =
        "[HKEY_CLASSES_ROOT\\Shared.Class\\CLSID]\n@=\"{machine}\"\n"
        "[HKEY_CLASSES_ROOT\\Machine.Only\\CLSID]\n@=\"{machine-only}\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n\"Setting\"=\"machine\"\n"
        "[HKEY_CURRENT_USER\\Software\\Vendor]\n\"Setting\"=\"not for users\"\n";
    // The name must be the one RegistryScope gave the machine-wide variable; with another name
    // this text would never be read.
    scope.dir().write("system-registry.txt", machineText);
    {
        Key user;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Shared.Class\\CLSID", 0, nullptr, 0,
                                  KEY_WRITE, nullptr, user.out(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(setString(user, nullptr, u"{user}"), ERROR_SUCCESS);
    }
    struct Case {
        HKEY root;
        const char16_t* path;
        const char16_t* value;
        std::string expected;
    };
    const Case cases[] = {
        {HKEY_CLASSES_ROOT, u"Shared.Class\\CLSID", nullptr, bytesOf(u"{user}")},
        {HKEY_CLASSES_ROOT, u"Machine.Only\\CLSID", nullptr, bytesOf(u"{machine-only}")},
        {HKEY_LOCAL_MACHINE, u"Software\\Vendor", u"Setting", bytesOf(u"machine")},
        {HKEY_CURRENT_USER, u"Software\\Vendor", u"Setting", "<no key>"},
        {HKEY_CLASSES_ROOT, u"Nowhere", nullptr, "<no key>"},
    };
    for (const Case& c : cases) {
        Key key;
        const LONG opened = RegOpenKeyExW(c.root, c.path, 0, KEY_READ, key.out());
        // A key that cannot be opened gets a text of its own, different from queryW's "<missing>"
        // for a value that is absent from an existing key.
        const std::string got = opened == ERROR_SUCCESS ? queryW(key, c.value) : "<no key>";
        EXPECT_EQ(got, c.expected)
            << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    }
    // Enumeration sees the machine's subkeys where the user has none.
    {
        Key key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Machine.Only", 0, KEY_READ, key.out()),
                  ERROR_SUCCESS);
        char16_t name[64];
        DWORD size = 64;
        EXPECT_EQ(RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        // Built without a length, so this also relies on the NUL the call writes after the name.
        EXPECT_EQ(std::u16string(name), u"CLSID");
    }
    // Changes go to the user's file: deleting a machine key from a user
    // process finds nothing to delete, and the machine file keeps its bytes.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Machine.Only"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(TempDir::read(scope.machinePath()), machineText);
    // Writing the user's key must not copy what was read from the machine-wide file into the
    // user's own.
    EXPECT_EQ(scope.text().find("machine"), std::string::npos);

    // A broken machine-wide file adds nothing and fails nothing; it is kept.
    const std::string broken = "[HKEY_CLASSES_ROOT\\Shared.Class\n@=unquoted\n";
    // Replaces a file that has already been read, under the same path, so the calls below must
    // notice the new content: the class found only there has to disappear.
    scope.dir().write("system-registry.txt", broken);
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Shared.Class\\CLSID", 0, KEY_READ, key.out()),
              ERROR_SUCCESS);
    EXPECT_EQ(queryW(key, nullptr), bytesOf(u"{user}"));
    Key gone;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Machine.Only\\CLSID", 0, KEY_READ, gone.out()),
              ERROR_FILE_NOT_FOUND);
    // Writes still work here, whereas a broken file of the user's own makes them fail with
    // ERROR_BADDB.
    EXPECT_EQ(setString(key, u"More", u"yes"), ERROR_SUCCESS);
    EXPECT_EQ(TempDir::read(scope.machinePath()), broken);
}
