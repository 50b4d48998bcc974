// Prints, as JSON, the tables the documentation site's reference is generated
// from: the member table (every type of the type library with its members,
// DispIDs, vtable slots, parameter names and types), the same table the
// dispatcher and the type library are built from, and the charset name table
// that charset lookups search.
//
// Built and run by scripts/docs.sh with src/text/charset_name_table.cpp; it
// needs only the tables and the identifier values, not the component.
#include <cstdio>
#include <string>

#include "OrvalexXml_i.c"
#include "com/member_table.h"
#include "text/charset_names.h"

namespace {
using namespace member_table;

const char* kindName(MemberKind k) {
    switch (k) {
        case MemberKind::PropGet:
            return "propget";
        case MemberKind::PropPut:
            return "propput";
        case MemberKind::Method:
            return "method";
    }
    return "?";
}

const char* typeKindName(TypeKind k) {
    switch (k) {
        case TypeKind::DualInterface:
            return "dual";
        case TypeKind::DispInterface:
            return "dispinterface";
        case TypeKind::CoClass:
            return "coclass";
    }
    return "?";
}

// Names and help strings are plain ASCII without quotes or backslashes.
std::string quoted(const char* text) {
    return std::string("\"") + (text ? text : "") + "\"";
}

std::string guidText(const GUID& g) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buffer;
}
}  // namespace

int main() {
    std::printf("{\"library\": %s, \"version\": \"%u.%u\", \"libid\": \"%s\", \"types\": [\n",
                quoted(kLibrary.name).c_str(), kLibrary.majorVersion, kLibrary.minorVersion,
                guidText(*kLibrary.libid).c_str());
    for (int t = 0; t < kLibrary.typeCount; ++t) {
        const TypeEntry& type = kLibrary.types[t];
        std::printf(
            " {\"name\": %s, \"kind\": \"%s\", \"guid\": \"%s\", \"help\": %s, \"members\": [",
            quoted(type.name).c_str(), typeKindName(type.kind), guidText(*type.guid).c_str(),
            quoted(type.helpString).c_str());
        for (uint16_t m = 0; m < type.memberCount; ++m) {
            const MemberInfo& info = type.members[m];
            std::printf(
                "%s\n  {\"name\": %s, \"dispid\": %ld, \"kind\": \"%s\", \"slot\": %u, "
                "\"help\": %s, \"params\": [",
                m ? "," : "", quoted(info.name).c_str(), static_cast<long>(info.dispid),
                kindName(info.kind), info.slot, quoted(info.helpString).c_str());
            for (int p = 0; p < info.paramCount; ++p) {
                std::printf("%s{\"name\": %s, \"type\": \"%s\", \"out\": %s}", p ? ", " : "",
                            quoted(info.params[p].name).c_str(), idlTypeName(info.params[p].type),
                            isOut(info.params[p].type) ? "true" : "false");
            }
            std::printf("]}");
        }
        std::printf("]}%s\n", t + 1 < kLibrary.typeCount ? "," : "");
    }
    std::printf("], \"charsets\": [");
    for (int32_t i = 0; i < kCharsetNameCount; ++i) {
        std::printf("%s\n {\"name\": %s, \"codepage\": %d}", i ? "," : "",
                    quoted(kCharsetNameTable[i].name).c_str(),
                    static_cast<int>(kCharsetNameTable[i].codePage));
    }
    std::printf("]}\n");
    return 0;
}
