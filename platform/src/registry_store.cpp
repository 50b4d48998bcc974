// The registry stand-in's tree and its text file: loading, parsing, writing.
#include "registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <utility>

namespace orvalex::platform {

namespace {

// Holds a tree of named keys and typed values in memory and keeps it in step with a line-based
// text file. refresh compares the file's stat data with the identity remembered from last time and
// calls load, which parses the text into the tree, when they differ. A change starts in
// lockedBegin, which takes an exclusive lock and refreshes, and ends in writeBack, which replaces
// the file by a rename. What appendValue writes, parseValueLine has to read back, so the two
// change together. Root names, m_roots and rootIndex share one order, so entry 0 belongs to handle
// 0x80000000.
const char* const kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                            "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

const char kHex[] = "0123456789abcdef";

// Gives 0 to 15 for a digit of either case and -1 otherwise; callers test the sign before shifting
// the result.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Line breaks must not reach the file raw, because load cuts the text at each newline before
// readQuoted sees it.
void appendQuoted(std::string& out, const std::string& text) {
    out += '"';
    // Bytes are taken as unsigned. As signed chars, UTF-8 bytes from 0x80 up would be negative,
    // pass the c < 0x20 test and index kHex below zero.
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case 0:
                out += "\\0";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

// Reads a quoted string starting at line[at] == '"'; at ends after the quote.
bool readQuoted(const std::string& line, size_t& at, std::string& out) {
    if (at >= line.size() || line[at] != '"') return false;
    ++at;
    out.clear();
    while (at < line.size()) {
        char c = line[at++];
        // The closing quote is the one successful exit. If the text runs out first the read fails,
        // and out may then hold a partial string.
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (at >= line.size()) return false;
        char e = line[at++];
        switch (e) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '0':
                // The NUL is appended as a character and stays inside the std::string, which
                // REG_MULTI_SZ data relies on to separate its items.
                out += '\0';
                break;
            case 'x': {
                if (at + 2 > line.size()) return false;
                int high = hexDigit(line[at]), low = hexDigit(line[at + 1]);
                if (high < 0 || low < 0) return false;
                out += static_cast<char>(high << 4 | low);
                at += 2;
                break;
            }
            default:
                return false;
        }
    }
    return false;
}

bool isStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Picks the text form from type and size, with hex as the fallback that can hold any bytes. A
// REG_DWORD whose data is not four bytes long also goes out as hex, so its length survives a
// rewrite.
void appendValue(std::string& out, const RegValue& v) {
    if (v.name.empty()) {
        out += '@';
    } else {
        appendQuoted(out, v.name);
    }
    out += '=';
    if (v.type == REG_SZ) {
        appendQuoted(out, v.data);
    } else if (isStringType(v.type)) {
        out += "str(" + std::to_string(v.type) + "):";
        appendQuoted(out, v.data);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        uint32_t d = 0;
        // The data is little-endian, so folding starts at the last byte: 2a 00 00 00 gives
        // 0x0000002a on any host.
        for (int i = 3; i >= 0; --i) d = d << 8 | static_cast<unsigned char>(v.data[i]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else {
        out += "hex(" + std::to_string(v.type) + "):";
        for (size_t i = 0; i < v.data.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(v.data[i]);
            if (i) out += ',';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    out += '\n';
}

// strtoull by itself would skip leading blanks and accept a sign, so the first character must be a
// digit as well. The whole text has to be consumed.
bool parseNumber(const std::string& text, int base, unsigned long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    out = std::strtoull(text.c_str(), &end, base);
    return errno == 0 && end && *end == 0 && hexDigit(text[0]) >= 0;
}

// "name"=data or @=data.
bool parseValueLine(const std::string& line, RegValue& v) {
    size_t at = 0;
    // Reading line[0] needs a non-empty line, which load ensures by skipping blank ones. A quoted
    // empty name is refused, since @ is the spelling of the default value.
    if (line[0] == '@') {
        v.name.clear();
        at = 1;
    } else if (!readQuoted(line, at, v.name) || v.name.empty()) {
        return false;
    }
    if (at >= line.size() || line[at] != '=') return false;
    ++at;
    const std::string rest = line.substr(at);
    if (!rest.empty() && rest[0] == '"') {
        v.type = REG_SZ;
        size_t q = 0;
        return readQuoted(rest, q, v.data) && q == rest.size();
    }
    if (rest.compare(0, 6, "dword:") == 0) {
        unsigned long long d = 0;
        // Eight digits have to follow the six-character prefix, which makes 14.
        if (rest.size() != 14 || !parseNumber(rest.substr(6), 16, d) || d > 0xFFFFFFFFull)
            return false;
        v.type = REG_DWORD;
        v.data.clear();
        for (int i = 0; i < 4; ++i) v.data += static_cast<char>((d >> (8 * i)) & 0xFF);
        return true;
    }
    const bool isStr = rest.compare(0, 4, "str(") == 0;
    const bool isHex = rest.compare(0, 4, "hex(") == 0;
    if (!isStr && !isHex) return false;
    // For hex(3):01,ff close is 5, so the type is the one character at index 4 and the data starts
    // at index 7.
    const size_t close = rest.find("):");
    unsigned long long type = 0;
    if (close == std::string::npos || !parseNumber(rest.substr(4, close - 4), 10, type) ||
        type > 0xFFFFFFFFull)
        return false;
    v.type = static_cast<DWORD>(type);
    const std::string data = rest.substr(close + 2);
    if (isStr) {
        size_t q = 0;
        // REG_SZ is refused here because its form is the plain quoted string, and text after the
        // closing quote makes the line invalid.
        return isStringType(v.type) && v.type != REG_SZ && readQuoted(data, q, v.data) &&
               q == data.size();
    }
    v.data.clear();
    // Each step covers two digits and a comma. For 01,ff the pass at 0 checks the comma at index
    // 2, and the pass at 3 ends the data without one. Empty data gives an empty value.
    for (size_t i = 0; i < data.size(); i += 3) {
        if (i + 2 > data.size()) return false;
        int high = hexDigit(data[i]), low = hexDigit(data[i + 1]);
        if (high < 0 || low < 0 || (i + 2 < data.size() && data[i + 2] != ',')) return false;
        v.data += static_cast<char>(high << 4 | low);
    }
    return true;
}

}  // namespace

// The map key is the folded name, so lookup ignores ASCII case while name keeps its spelling. The
// pointer is borrowed from the tree and dies when forget replaces the roots.
RegKey* RegKey::child(const std::string& name) const {
    auto it = children.find(RegistryStore::fold(name));
    return it == children.end() ? nullptr : it->second.get();
}

// A linear scan that keeps values in file order. The result points into the vector, so adding a
// value may invalidate it.
RegValue* RegKey::value(const std::string& name) {
    const std::string folded = RegistryStore::fold(name);
    for (RegValue& v : values) {
        if (RegistryStore::fold(v.name) == folded) return &v;
    }
    return nullptr;
}

// An empty variable counts as unset, and a relative XDG_DATA_HOME is ignored. With just
// HOME=/home/me set, the result is /home/me/.local/share/orvalex/registry.txt.
std::string registryPath() {
    const char* chosen = std::getenv("ORVALEX_REGISTRY");
    if (chosen && *chosen) return chosen;
    std::string base;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return base + "/orvalex/registry.txt";
}

std::string systemRegistryPath() {
    const char* chosen = std::getenv("ORVALEX_SYSTEM_REGISTRY");
    if (chosen && *chosen) return chosen;
    return "/var/lib/orvalex/registry.txt";
}

// The explicit unlock also frees the lock when a forked child still holds a duplicate of the
// descriptor; close alone would not.
void releaseLock(int fd) {
    flock(fd, LOCK_UN);
    close(fd);
}

RegistryStore& RegistryStore::instance() {
    static RegistryStore* store = new RegistryStore(registryPath);  // lives until exit
    return *store;
}

RegistryStore& RegistryStore::machine() {
    static RegistryStore* store = new RegistryStore(systemRegistryPath);
    return *store;
}

// Keeps the function rather than its result, so a changed environment variable takes effect at the
// next refresh. forget creates the roots that root() dereferences.
RegistryStore::RegistryStore(std::string (*pathOf)()) : m_pathOf(pathOf) {
    forget();
}

bool RegistryStore::FileIdentity::operator==(const FileIdentity& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           mtimeNs == o.mtimeNs;
}

// Touches A to Z alone, so the bytes of multi-byte UTF-8 characters pass through unchanged.
std::string RegistryStore::fold(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

int RegistryStore::rootIndex(HKEY key) {
    for (int i = 0; i < kRootCount; ++i) {
        if (key == reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u + i))) return i;
    }
    return -1;
}

// The index is not checked, so the -1 from rootIndex must be filtered out first.
const char* RegistryStore::rootName(int index) {
    return kRootNames[index];
}

// Destroys the whole tree, so RegKey and RegValue pointers taken earlier become invalid. With
// m_loaded false, the next refresh loads again.
void RegistryStore::forget() {
    m_loaded = false;
    m_identity = FileIdentity();
    for (int i = 0; i < kRootCount; ++i) {
        m_roots[i].reset(new RegKey());
        m_roots[i]->name = kRootNames[i];
    }
}

LONG RegistryStore::refresh() {
    const std::string path = m_pathOf();
    FileIdentity now;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        now.exists = true;
        now.device = st.st_dev;
        now.inode = st.st_ino;
        now.size = st.st_size;
        now.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    } else if (errno != ENOENT) {
        // A missing file is no error and loads as an empty tree. Any other stat failure drops the
        // tree, so old contents are not served as current.
        forget();
        return ERROR_BADDB;
    }
    if (m_loaded && path == m_path && now == m_identity) return ERROR_SUCCESS;
    return load(path, now);
}

LONG RegistryStore::load(const std::string& path, const FileIdentity& identity) {
    // m_loaded stays false until the parse has finished, so after an early error return the next
    // refresh tries again.
    forget();
    m_path = path;
    if (!identity.exists) {
        m_loaded = true;
        return ERROR_SUCCESS;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return ERROR_BADDB;
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) return ERROR_BADDB;

    // Lines before the bad one are already in the tree; they are dropped so that no half-read
    // registry is visible.
    auto corrupt = [this] {
        forget();
        return ERROR_BADDB;
    };
    RegKey* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // Just the last character closes the section, so a key name may itself contain a
            // bracket.
            if (line.back() != ']') return corrupt();
            const std::string keyPath = line.substr(1, line.size() - 2);
            std::vector<std::string> names;
            size_t from = 0;
            while (true) {
                size_t slash = keyPath.find('\\', from);
                names.push_back(keyPath.substr(
                    from, slash == std::string::npos ? std::string::npos : slash - from));
                if (slash == std::string::npos) break;
                from = slash + 1;
            }
            int root = -1;
            for (int i = 0; i < kRootCount; ++i) {
                if (fold(names[0]) == fold(kRootNames[i])) root = i;
            }
            // names includes the root, hence the extra one: a root plus 512 keys is accepted.
            if (root < 0 || names.size() > kMaxKeyDepth + 1) return corrupt();
            current = m_roots[root].get();
            for (size_t i = 1; i < names.size(); ++i) {
                if (names[i].empty()) return corrupt();
                // An existing key is reused, so a repeated section adds to it, and missing parents
                // are created on the way down.
                RegKey* next = current->child(names[i]);
                if (!next) {
                    auto made = std::make_unique<RegKey>();
                    made->name = names[i];
                    next = made.get();
                    current->children[fold(names[i])] = std::move(made);
                }
                current = next;
            }
            continue;
        }
        RegValue v;
        if (!current || !parseValueLine(line, v)) return corrupt();
        // A repeated name replaces the earlier value, so the last line wins.
        if (RegValue* old = current->value(v.name)) {
            *old = std::move(v);
        } else {
            current->values.push_back(std::move(v));
        }
    }
    // This identity was taken before the file was opened. If the file is replaced in between, the
    // next refresh sees a difference and rereads it.
    m_identity = identity;
    m_loaded = true;
    return ERROR_SUCCESS;
}

// Locks a separate file beside the registry, because writeBack's rename gives the registry a new
// inode and a lock on the old one would no longer exclude others. On failure *lockFd may still be
// open, and modify releases it.
LONG RegistryStore::lockedBegin(int* lockFd) {
    const std::string path = m_pathOf();
    if (m_pathOf == registryPath &&
        (!std::getenv("ORVALEX_REGISTRY") || !*std::getenv("ORVALEX_REGISTRY"))) {
        std::error_code ignored;  // the default location may not exist yet
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }
    *lockFd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (*lockFd < 0) return ERROR_REGISTRY_IO_FAILED;
    while (flock(*lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) return ERROR_REGISTRY_IO_FAILED;
    }
    // Refreshing has to follow the lock: another process may have rewritten the file while this
    // one waited.
    return refresh();
}

LONG RegistryStore::writeBack() {
    std::string out = "; OrvalexXml platform registry\n";
    // Pre-order over every key, children in name order, with an explicit stack.
    struct Item {
        const RegKey* key;
        std::string path;
        bool isRoot;
    };
    std::vector<Item> stack;
    // Pushed in reverse so that the stack pops root 0 first; the children below are reversed for
    // the same reason.
    for (int i = kRootCount - 1; i >= 0; --i)
        stack.push_back({m_roots[i].get(), kRootNames[i], true});
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        // A key without values still gets its section line, or it would vanish on reload. Roots
        // always exist, so an empty one is left out.
        if (!item.isRoot || !item.key->values.empty()) {
            out += '[' + item.path + "]\n";
            for (const RegValue& v : item.key->values) appendValue(out, v);
        }
        for (auto it = item.key->children.rbegin(); it != item.key->children.rend(); ++it) {
            stack.push_back({it->second.get(), item.path + '\\' + it->second->name, false});
        }
    }

    // The temporary file is in the same directory, so rename can replace the registry in one step
    // and readers see either the old or the new text.
    const std::string temp = m_path + ".tmp." + std::to_string(getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return ERROR_REGISTRY_IO_FAILED;
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose flushes buffered data, so a full disk may show up only here.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), m_path.c_str()) != 0) {
        std::remove(temp.c_str());
        return ERROR_REGISTRY_IO_FAILED;
    }
    // Remembers the identity of the file just written, so the next refresh does not reread this
    // store's own output.
    struct stat st;
    if (stat(m_path.c_str(), &st) != 0) return ERROR_REGISTRY_IO_FAILED;
    m_identity.exists = true;
    m_identity.device = st.st_dev;
    m_identity.inode = st.st_ino;
    m_identity.size = st.st_size;
    m_identity.mtimeNs =
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return ERROR_SUCCESS;
}

}  // namespace orvalex::platform
