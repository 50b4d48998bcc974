// Registrar scripts: what each keyword does when registering and
// unregistering, %MODULE% substitution, and malformed scripts.
#include "com/registration_script.h"

#include <gtest/gtest.h>
#include <winreg.h>

#include <memory>
#include <optional>

#include "com/registration_scripts.h"
#include "platform_com/registry_scope.h"

namespace {

// Reads a value under HKEY_CLASSES_ROOT; a null name means the key's default value. A missing key
// and a missing value both give nullopt, so use exists() to tell whether the key itself is there.
std::optional<std::u16string> valueOf(const char16_t* path, const char16_t* name = nullptr) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    BYTE buffer[512];
    DWORD size = sizeof buffer, type = 0;
    const LONG status = RegQueryValueExW(key, name, nullptr, &type, buffer, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    // A number is shown by the last decimal digit of its low byte, which is enough for the
    // one-digit value in kScript: 7 becomes "dword 7".
    if (type == REG_DWORD)
        return u"dword " + std::u16string(1, static_cast<char16_t>(u'0' + buffer[0] % 10));
    // The size is in bytes and counts the terminator: "plain" takes 12 bytes, and 12 / 2 - 1 gives
    // its 5 characters.
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), size / 2 - 1);
}

bool exists(const char16_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

void create(const char16_t* path) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(key);
}

// Inside quotes '' stands for one quote mark and %% for one percent sign. "val" puts a named value
// on the enclosing key, while "Plain = s" sets the default value of a subkey.
const char kScript[] = R"(HKCR
{
    NoRemove Shared
    {
        val Note = s 'it''s %MODULE%, 100%%'
        Plain = s 'plain'
        {
            'Sub Key' = d '7'
        }
        ForceRemove Fresh
        Delete Old
    }
}
)";

}  // namespace

TEST(RegistrationScript, KeywordsActOnRegisterAndUnregister) {
    RegistryScope registry;
    // Seeds a child under each key whose treatment differs, so that replacing, deleting and merely
    // opening a key can be told apart. Unrelated is not named in the script and has to survive
    // both passes.
    create(u"Shared\\Fresh\\Stale");
    create(u"Shared\\Old\\Child");
    create(u"Shared\\Plain\\Extra");
    create(u"Shared\\Unrelated");
    std::string error;
    std::unique_ptr<RegistrationScript> script = RegistrationScript::parse(kScript, &error);
    ASSERT_TRUE(script) << error;
    // The path contains a quote mark, which must reach the registry unchanged and not end the
    // quoted string it is substituted into.
    ASSERT_EQ(script->registerKeys(u"/lib/it's.so"), S_OK);
    EXPECT_EQ(valueOf(u"Shared", u"Note"), u"it's /lib/it's.so, 100%");
    EXPECT_EQ(valueOf(u"Shared\\Plain"), u"plain");
    EXPECT_EQ(valueOf(u"Shared\\Plain\\Sub Key"), u"dword 7");
    EXPECT_TRUE(exists(u"Shared\\Plain\\Extra"));  // a plain key is opened, not replaced
    EXPECT_TRUE(exists(u"Shared\\Fresh"));
    EXPECT_FALSE(exists(u"Shared\\Fresh\\Stale"));  // ForceRemove replaced it
    EXPECT_FALSE(exists(u"Shared\\Old"));           // Delete removed it

    ASSERT_EQ(script->unregisterKeys(), S_OK);
    EXPECT_TRUE(exists(u"Shared"));  // NoRemove
    EXPECT_EQ(valueOf(u"Shared", u"Note"), std::nullopt);
    // Plain goes together with Extra, a child the script never mentions.
    EXPECT_FALSE(exists(u"Shared\\Plain"));
    EXPECT_FALSE(exists(u"Shared\\Fresh"));
    EXPECT_TRUE(exists(u"Shared\\Unrelated"));
    EXPECT_EQ(script->unregisterKeys(), S_OK);  // again: nothing left to remove is no failure
}

TEST(RegistrationScript, TheLibrarysScriptsParse) {
    for (int id : {kScriptOrvalexXml, kScriptXmlFactory, kScriptXmlPool}) {
        const std::optional<std::string> text = registrationScriptText(id);
        ASSERT_TRUE(text) << id;
        std::string error;
        EXPECT_TRUE(RegistrationScript::parse(*text, &error)) << id << ": " << error;
    }
    EXPECT_FALSE(registrationScriptText(103));
}

TEST(RegistrationScript, MalformedScriptsAreRefused) {
    // In order: unknown root, no braces, type without a value, unknown type, unclosed quote,
    // missing closing brace, val without a name, a number that is not one, a surplus closing
    // brace, and a keyword without a key.
    for (const char* bad :
         {"HKXX { A }", "HKCR A", "HKCR { A = s }", "HKCR { A = x 'y' }", "HKCR { A = s 'open",
          "HKCR { A { B }", "HKCR { K { val } }", "HKCR { A = d 'seven' }", "HKCR { A = s 'a' } }",
          "HKCR { ForceRemove }"}) {
        std::string error;
        EXPECT_FALSE(RegistrationScript::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // 40 nested keys plus the root need 41 closing braces, so the text is balanced and only its
    // depth can make the parser refuse it.
    std::string deep = "HKCR {";
    for (int i = 0; i < 40; ++i) deep += " K {";
    for (int i = 0; i < 41; ++i) deep += " }";
    std::string error;
    EXPECT_FALSE(RegistrationScript::parse(deep, &error));
}
