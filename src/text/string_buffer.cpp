/*
 * Keeps a growable byte string with a NUL after its counted bytes, so it serves both as binary
 * data and as a C string. Constructors get a block from allocBlock, the append methods go through
 * growFor before they write, and releaseBlock returns blocks of the default capacity to the
 * thread's pool. The choice between pool and free rests on m_capacity, so it must equal the size
 * the block was allocated with. Some methods work by m_length and others stop at the first NUL,
 * which matters for binary content. The free functions at the end search and match plain C
 * strings.
 */
#include "text/string_buffer.h"

#include <oleauto.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "log/log_base.h"
#include "sys/ext_ptr_array.h"
#include "sys/file_sys.h"
#include "sys/malloc_block.h"
#include "sys/os_services.h"
#include "sys/small_copy.h"

// ---------------------------------------------------------------------------
// The pool of spare 200-byte blocks. One pool per thread, so that objects on
// different threads never share it and no lock is needed; a block may be
// freed into any thread's pool because all blocks come from malloc. The pool
// itself is plain thread-local data (never destroyed), and a per-thread
// sentinel empties it and closes it when the thread ends.
namespace {
constexpr int kPoolLimit = 100;

// Used as a stack: the entries below t_poolCount are spare blocks, those from there on are stale.
thread_local char* t_poolBlocks[kPoolLimit];
thread_local int t_poolCount = 0;
// Set once the thread's sentinel has run. Buffers destroyed later on that thread then free their
// blocks directly, as nothing would empty the pool a second time.
thread_local bool t_poolClosed = false;

// The flag carries no information: writing it in releaseBlock uses the object, which gets its
// destructor registered for the end of the thread.
struct PoolCloser {
    bool armed = false;
    ~PoolCloser() {
        for (int i = 0; i < t_poolCount; ++i) std::free(t_poolBlocks[i]);
        t_poolCount = 0;
        t_poolClosed = true;
    }
};
thread_local PoolCloser t_poolCloser;

// Takes a 64-bit size so that a sum can be checked before it is narrowed, and throws instead of
// returning null. A request for exactly kDefaultCapacity is served from the pool first, with the
// block's old bytes still in it.
char* allocBlock(int64_t size) {
    if (size <= 0 || size > INT32_MAX) throw std::bad_alloc();
    if (size == StringBuffer::kDefaultCapacity && t_poolCount > 0) {
        return t_poolBlocks[--t_poolCount];
    }
    char* p = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!p) throw std::bad_alloc();
    return p;
}

// The capacity must be the size the block was allocated with: 200 sends it to the pool, from where
// allocBlock hands it out as a full 200-byte block. Other sizes, a full pool or a closed one lead
// to free.
void releaseBlock(char* block, int32_t capacity) {
    if (!block) return;
    if (capacity == StringBuffer::kDefaultCapacity && !t_poolClosed && t_poolCount < kPoolLimit) {
        t_poolCloser.armed = true;  // make sure the sentinel exists on this thread
        t_poolBlocks[t_poolCount++] = block;
        return;
    }
    std::free(block);
}

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// Folds ASCII letters only; bytes from 0x80 up come back unchanged, so accented letters still
// differ by case.
inline unsigned char upperAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
}  // namespace

// Empties the calling thread's pool and no other. The pool stays open, so blocks released later
// are kept again.
void StringBuffer::releaseBlockPool() {
    for (int i = 0; i < t_poolCount; ++i) std::free(t_poolBlocks[i]);
    t_poolCount = 0;
}

int32_t StringBuffer::pooledBlockCount() {
    return t_poolCount;
}

// ---------------------------------------------------------------------------
// Construction.

void StringBuffer::adoptEmptyBlock(int32_t capacity) {
    // The old m_data is overwritten without being released, so this is for constructors, where the
    // object holds no block yet.
    m_data = allocBlock(capacity);
    m_capacity = capacity;
    m_length = 0;
    m_data[0] = 0;
}

StringBuffer::StringBuffer()
    : m_capacity(0), m_data(nullptr), m_length(0), m_growthIncrement(200), m_blockInline(0) {
    adoptEmptyBlock(kDefaultCapacity);
}

// The block fits exactly: "abc" gets 4 bytes, and the first append has to grow it. A null text
// gives an empty buffer.
StringBuffer::StringBuffer(const char* text)
    : m_capacity(0), m_data(nullptr), m_length(0), m_growthIncrement(200), m_blockInline(0) {
    if (!text) {
        adoptEmptyBlock(4);
        return;
    }
    size_t n = std::strlen(text);
    if (n >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    adoptEmptyBlock(static_cast<int32_t>(n + 1));
    std::memcpy(m_data, text, n + 1);
    m_length = static_cast<int32_t>(n);
}

StringBuffer::StringBuffer(const OLECHAR* wide)
    : m_capacity(0), m_data(nullptr), m_length(0), m_growthIncrement(200), m_blockInline(0) {
    if (!wide) {
        adoptEmptyBlock(4);
        return;
    }
    // With a length of -1 the count includes the NUL: three ASCII characters need 4 bytes, and
    // m_length becomes 3. If the conversion fails, the buffer is empty.
    int needed = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        adoptEmptyBlock(4);
        return;
    }
    adoptEmptyBlock(needed);
    int written = WideCharToMultiByte(CP_ACP, 0, wide, -1, m_data, needed, nullptr, nullptr);
    m_length = written > 0 ? written - 1 : 0;
    m_data[m_length] = 0;
}

// Copies by count, embedded NULs included. A negative count or a null pointer gives an empty
// buffer; INT32_MAX is refused because count + 1 would overflow.
StringBuffer::StringBuffer(const void* bytes, int32_t count, int32_t growthIncrement)
    : m_capacity(0),
      m_data(nullptr),
      m_length(0),
      m_growthIncrement(growthIncrement > 0 ? growthIncrement : 200),
      m_blockInline(0) {
    if (count < 0 || !bytes) count = 0;
    if (count == INT32_MAX) throw std::bad_alloc();
    adoptEmptyBlock(count + 1);
    if (count > 0) std::memcpy(m_data, bytes, static_cast<size_t>(count));
    m_length = count;
    m_data[count] = 0;
}

StringBuffer::StringBuffer(int32_t capacity)
    : m_capacity(0), m_data(nullptr), m_length(0), m_growthIncrement(200), m_blockInline(0) {
    if (capacity <= 0) capacity = kDefaultCapacity;
    adoptEmptyBlock(capacity);
    // The capacity is also the first growth step: a buffer made for 5000 bytes adds 5000 spare
    // ones when it first grows.
    m_growthIncrement = capacity;
}

// The block lies behind the object in the same memory. m_blockInline keeps releaseOwnBlock and
// growFor from passing it to free or realloc, which need a pointer that came from malloc.
StringBuffer::StringBuffer(char* block, const void* bytes, int32_t n, uint32_t serial)
    : OrvalexObject(serial),
      m_capacity(n + 1),
      m_data(block),
      m_length(n),
      m_growthIncrement(200),
      m_blockInline(1) {
    copyBytes(m_data, bytes, static_cast<size_t>(n));
    m_data[n] = 0;
}

namespace {
// A buffer allocated in one block with its first bytes (see createSized).
class OneBlockStringBuffer final : public StringBuffer {
  public:
    OneBlockStringBuffer(char* block, const void* bytes, int32_t n, uint32_t serial)
        : StringBuffer(block, bytes, n, serial) {}
    // The allocation is longer than the class, so a sized deallocation would be told the wrong
    // size. This operator passes on the pointer alone.
    static void operator delete(void* p) { ::operator delete(p); }
};
}  // namespace

// One allocation holds the object, its bytes and the NUL: for n = 10 that is the object's size
// plus 11. Text that outgrows this moves to a separate block, and the inline bytes lie idle until
// the object is deleted.
StringBuffer* StringBuffer::createSized(const void* bytes, int32_t n, uint32_t serial) {
    if (n < 0 || !bytes) n = 0;
    if (n == INT32_MAX) throw std::bad_alloc();
    void* memory = ::operator new(sizeof(OneBlockStringBuffer) + static_cast<size_t>(n) + 1);
    char* block = static_cast<char*>(memory) + sizeof(OneBlockStringBuffer);
    return ::new (memory) OneBlockStringBuffer(block, bytes, n, serial);
}

// Same layout as createSized, but in memory from the caller, which must be aligned for a
// StringBuffer and offer at least sizeof(StringBuffer) + n + 1 bytes.
StringBuffer* StringBuffer::placeSized(void* memory, const void* bytes, int32_t n,
                                       uint32_t serial) {
    if (n < 0 || !bytes) n = 0;
    char* block = static_cast<char*>(memory) + sizeof(StringBuffer);
    return ::new (memory) StringBuffer(block, bytes, n, serial);
}

// Leaves m_data pointing at the old block, so a caller that goes on using the object must assign a
// new one straight away. An inline block is merely forgotten, as its memory belongs to the
// object's own allocation.
void StringBuffer::releaseOwnBlock() {
    if (m_blockInline) {
        m_blockInline = 0;
        return;
    }
    releaseBlock(m_data, m_capacity);
}

StringBuffer::~StringBuffer() {
    releaseOwnBlock();
}

// ---------------------------------------------------------------------------
// Growth.

// Makes room for n more bytes (plus the NUL): a new block of length + n +
// increment (+1 for a terminated text). The increment then follows the
// capacity (half of it, at most 500000) unless adjustIncrement is false.
void StringBuffer::growFor(int64_t n, bool terminated, bool adjustIncrement) {
    // The strict comparison keeps a byte for the NUL: a capacity of 200 holds 199 bytes of text.
    // The sum is taken in 64 bits because two int32 values could overflow.
    if (static_cast<int64_t>(m_length) + n < m_capacity) return;
    int64_t newSize = static_cast<int64_t>(m_length) + n + m_growthIncrement + (terminated ? 1 : 0);
    if (newSize > INT32_MAX) throw std::bad_alloc();
    if (m_capacity != kDefaultCapacity && newSize != kDefaultCapacity && !m_blockInline) {
        // Neither block belongs to the pool: let the allocator grow the block
        // in place where it can (large blocks are remapped, not copied), which
        // keeps long runs of appends linear.
        void* grown = std::realloc(m_data, static_cast<size_t>(newSize));
        // A failed realloc leaves the old block valid, so the object still has its text when this
        // throws.
        if (!grown) throw std::bad_alloc();
        m_data = static_cast<char*>(grown);
    } else {
        // Taken when either size is the pool's 200, or when the old block is inline and realloc
        // cannot have it. The copy includes the NUL and must come before the release.
        char* fresh = allocBlock(newSize);
        std::memcpy(fresh, m_data, static_cast<size_t>(m_length) + 1);
        releaseOwnBlock();
        m_data = fresh;
    }
    m_capacity = static_cast<int32_t>(newSize);
    // Example: 150 bytes in a 200-byte block with step 200, plus 100 terminated ones, give 150 +
    // 100 + 200 + 1 = 451, and the next step is 225. A step already at or above the limit, as from
    // a large initial capacity, is not reduced.
    if (adjustIncrement && m_growthIncrement < kMaxGrowthIncrement) {
        int32_t half = m_capacity / 2;
        m_growthIncrement = half < kMaxGrowthIncrement ? half : kMaxGrowthIncrement;
    }
}

// Here n counts bytes beyond the current length, not a total: replaceText passes the new length
// minus the old one. The growth step stays as it is.
void StringBuffer::ensureCapacity(int32_t n) {
    if (n < 0) return;
    growFor(n, false, false);
}

// Clamps to the capacity less one instead of growing, so call ensureCapacity first. Bytes between
// the old and the new length are taken as they lie in the block; replaceText writes them through
// data() beforehand.
void StringBuffer::setLength(int32_t n) {
    if (n < 0) n = 0;
    if (n >= m_capacity) n = m_capacity - 1;
    m_length = n;
    m_data[n] = 0;
}

// ---------------------------------------------------------------------------
// Appending.

void StringBuffer::append(const char* text) {
    if (!text || !*text) return;
    size_t n = std::strlen(text);
    if (n >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    if (text >= m_data && text < m_data + m_capacity) {
        // The text lives in our own block, which growth may free: copy it first.
        std::string copy(text, n);
        growFor(static_cast<int64_t>(n), true, true);
        std::memcpy(m_data + m_length, copy.data(), n);
    } else {
        growFor(static_cast<int64_t>(n), true, true);
        std::memcpy(m_data + m_length, text, n);
    }
    m_length += static_cast<int32_t>(n);
    m_data[m_length] = 0;
}

void StringBuffer::appendChar(char c) {
    growFor(1, false, true);
    m_data[m_length++] = c;
    m_data[m_length] = 0;
}

// Works by count, so embedded NULs are kept, whereas append stops at the first one. A source
// inside the own block is copied first, as in append.
void StringBuffer::appendBytes(const void* bytes, int32_t n) {
    if (!bytes || n < 1) return;
    const char* src = static_cast<const char*>(bytes);
    if (src >= m_data && src < m_data + m_capacity) {
        std::string copy(src, static_cast<size_t>(n));
        growFor(n, false, true);
        std::memcpy(m_data + m_length, copy.data(), static_cast<size_t>(n));
    } else {
        growFor(n, false, true);
        std::memcpy(m_data + m_length, src, static_cast<size_t>(n));
    }
    m_length += n;
    m_data[m_length] = 0;
}

// Appending a buffer to itself works: the length is passed by value, and appendBytes sees that the
// source lies in its own block.
void StringBuffer::appendBuffer(const StringBuffer& other) {
    appendBytes(other.m_data, other.m_length);
}

void StringBuffer::appendInt(int32_t value) {
    // The longest value, -2147483648, takes 11 characters and a NUL.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    append(buf);
}

void StringBuffer::appendWide(const OLECHAR* wide) {
    if (!wide || !*wide) return;
    StringBuffer converted(wide);
    appendBuffer(converted);
}

void StringBuffer::appendHexDump(const void* bytes, int32_t n) {
    if (!bytes || n < 1) return;
    static const char kHex[] = "0123456789ABCDEF";
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    // Bytes 01 AB 03 come out as "01AB 03": a space follows every second byte, and after sixteen
    // bytes a newline follows that space.
    for (int32_t i = 0; i < n; ++i) {
        appendChar(kHex[p[i] >> 4]);
        appendChar(kHex[p[i] & 15]);
        int32_t count = i + 1;
        if (count % 2 == 0) appendChar(' ');
        if (count % 16 == 0) appendChar('\n');
    }
}

// Stops after n bytes or at a NUL, whichever comes first. It encodes while copying, so an
// ampersand it has just written is not read again, and the order of the cases does not matter as
// it does in entityEncode.
void StringBuffer::appendEntityEncoded(const char* bytes, int32_t n) {
    if (!bytes) return;
    for (int32_t i = 0; i < n && bytes[i] != 0; ++i) {
        switch (bytes[i]) {
            case '&':
                append("&amp;");
                break;
            case '<':
                append("&lt;");
                break;
            case '>':
                append("&gt;");
                break;
            case '"':
                append("&quot;");
                break;
            default:
                appendChar(bytes[i]);
        }
    }
}

void StringBuffer::appendErrorText(uint32_t osErrorCode) {
    char text[512];
    if (!osErrorMessage(osErrorCode, text, sizeof text)) return;
    append(text);
    // This works on the whole buffer: besides blanks at the end of the message it removes blanks
    // at the front of text that was there before.
    trim();
}

void StringBuffer::appendLastError() {
    appendErrorText(osLastError());
}

void StringBuffer::prepend(const char* text) {
    if (!text || !*text) return;
    // The joined text is built apart, so the argument may point into this buffer. setBuffer then
    // copies the result back up to its first NUL.
    StringBuffer joined(text);
    joined.appendBytes(m_data, m_length);
    setBuffer(joined);
}

// ---------------------------------------------------------------------------
// Replacing content.

char* StringBuffer::clear() {
    // Block and capacity stay, so refilling needs no allocation as long as the new text fits.
    m_length = 0;
    m_data[0] = 0;
    return m_data;
}

void StringBuffer::setString(const char* text) {
    if (!text) {
        clear();
        return;
    }
    // The copy must come before clear, which writes a NUL at the start of the block: the argument
    // may point there, and the overlap check in append would come too late.
    std::string copy(text);
    clear();
    append(copy.c_str());
}

// Without the self test, clear would empty the source too. The content is copied as C text, so
// bytes after an embedded NUL stay behind; appendBuffer takes them along.
void StringBuffer::setBuffer(const StringBuffer& other) {
    if (&other == this) return;
    clear();
    append(other.m_data);
}

char* StringBuffer::takeBuffer(int32_t* lengthOut) {
    if (lengthOut) *lengthOut = m_length;
    // The caller frees what it takes: an inline block is first copied into a
    // block of its own.
    MallocBlock<char> copy;
    if (m_blockInline) {
        copy.reset(static_cast<char*>(std::malloc(static_cast<size_t>(m_capacity))));
        if (!copy) throw std::bad_alloc();
        std::memcpy(copy.get(), m_data, static_cast<size_t>(m_length) + 1);
    }
    // Both allocations happen before a member changes, so a throw leaves the text in place. The
    // new block's size and m_capacity come from the same m_growthIncrement and must agree.
    char* fresh = allocBlock(m_growthIncrement);
    char* taken = copy ? copy.release() : m_data;
    m_blockInline = 0;
    m_data = fresh;
    m_capacity = m_growthIncrement;
    m_length = 0;
    m_data[0] = 0;
    return taken;
}

// ---------------------------------------------------------------------------
// Editing in place.

void StringBuffer::trim() {
    int32_t end = m_length;
    while (end > 0 && isBlank(m_data[end - 1])) --end;
    int32_t start = 0;
    while (start < end && isBlank(m_data[start])) ++start;
    if (start > 0) std::memmove(m_data, m_data + start, static_cast<size_t>(end - start));
    m_data[end - start] = 0;
    // The length is measured again, so an embedded NUL ends the text here, while trimRight keeps
    // such bytes. For two blanks, "ab" and one blank, start is 2 and end is 4, which leaves length
    // 2.
    m_length = static_cast<int32_t>(std::strlen(m_data));
}

void StringBuffer::trimRight() {
    while (m_length > 0 && isBlank(m_data[m_length - 1])) --m_length;
    m_data[m_length] = 0;
}

void StringBuffer::removeControlChars() {
    m_length = removeControlChars(m_data, m_length);
}

// Compacts in place: kept does not pass i, so no unread byte is overwritten. The final NUL may
// land on bytes[n], so the array needs n + 1 bytes.
int32_t StringBuffer::removeControlChars(char* bytes, int32_t n) {
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Tab, line feed and carriage return stay, while NUL bytes go. The unsigned type matters:
        // as negative chars, bytes from 0x80 up would count as control characters.
        bool control = c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D;
        if (!control) bytes[kept++] = static_cast<char>(c);
    }
    bytes[kept] = 0;
    return kept;
}

void StringBuffer::removeChar(char c) {
    removeCharFrom(c, 0);
}

// Closes the gaps in one pass and leaves what lies before start alone: removing '-' from "a-b-c"
// from index 2 on gives "a-bc".
void StringBuffer::removeCharFrom(char c, int32_t start) {
    if (start < 0) start = 0;
    if (start >= m_length) return;
    int32_t kept = start;
    for (int32_t i = start; i < m_length; ++i) {
        if (m_data[i] != c) m_data[kept++] = m_data[i];
    }
    m_length = kept;
    m_data[kept] = 0;
}

void StringBuffer::replaceChar(char a, char b) {
    for (int32_t i = 0; i < m_length; ++i) {
        if (m_data[i] == a) m_data[i] = b;
    }
}

bool StringBuffer::replaceFirst(const char* find, const char* replacement) {
    if (!find || !*find || !replacement) return false;
    const char* hit = std::strstr(m_data, find);
    if (!hit) return false;
    int32_t at = static_cast<int32_t>(hit - m_data);
    int32_t findLen = static_cast<int32_t>(std::strlen(find));
    // Built in a second buffer because the lengths may differ: replacing "." by "::" in "a.b"
    // joins "a", "::" and "b". A null replacement is refused above, whereas replaceAll takes it as
    // a deletion.
    StringBuffer result(m_data, at);
    result.append(replacement);
    result.append(m_data + at + findLen);
    setBuffer(result);
    return true;
}

int32_t StringBuffer::replaceAll(const char* find, const char* replacement) {
    if (!find || !*find) return 0;
    size_t findLen = std::strlen(find);
    // Without a hit nothing is allocated and the text stays untouched.
    if (!std::strstr(m_data, find)) return 0;
    StringBuffer result(m_growthIncrement);
    int32_t count = 0;
    const char* p = m_data;
    // The search resumes behind each hit in the old text and does not read inserted text, so
    // replacing "a" by "aa" comes to an end. Hits do not overlap: "aa" is found once in "aaa".
    for (const char* hit; (hit = std::strstr(p, find)) != nullptr; p = hit + findLen) {
        result.appendBytes(p, static_cast<int32_t>(hit - p));
        if (replacement) result.append(replacement);
        ++count;
    }
    result.append(p);
    // Take over the result's block instead of copying it back.
    releaseOwnBlock();
    // releaseOwnBlock has cleared m_blockInline, and the result's block is a separate one, so it
    // can change hands.
    m_data = result.m_data;
    m_capacity = result.m_capacity;
    m_length = result.m_length;
    // The result's destructor releases whatever block it points at, so it needs a different one
    // from the block just taken over.
    result.m_data = allocBlock(4);
    result.m_capacity = 4;
    result.m_length = 0;
    result.m_data[0] = 0;
    return count;
}

void StringBuffer::toLowerCase() {
    for (int32_t i = 0; i < m_length; ++i) {
        char c = m_data[i];
        if (c >= 'A' && c <= 'Z') m_data[i] = static_cast<char>(c + 32);
    }
}

void StringBuffer::entityEncode() {
    // The ampersand must go first: once "<" has become "&lt;", a later pass over "&" would turn it
    // into "&amp;lt;".
    replaceAll("&", "&amp;");
    replaceAll("<", "&lt;");
    replaceAll(">", "&gt;");
    replaceAll("\"", "&quot;");
}

void StringBuffer::entityEncodeNoQuote() {
    replaceAll("&", "&amp;");
    replaceAll("<", "&lt;");
    replaceAll(">", "&gt;");
}

void StringBuffer::shorten(int32_t n) {
    if (n <= 0) return;
    m_length = n >= m_length ? 0 : m_length - n;
    m_data[m_length] = 0;
}

void StringBuffer::removeChunk(int32_t index, int32_t count) {
    if (index < 0 || count < 0 || index >= m_length || index + count > m_length) return;
    // The extra byte moves the NUL along: cutting 2 bytes at index 1 of "abcdef" moves 4 bytes,
    // "def" and the NUL, and leaves "adef".
    std::memmove(m_data + index, m_data + index + count,
                 static_cast<size_t>(m_length - index - count) + 1);
    m_length -= count;
}

void StringBuffer::stripDirectory() {
    // Works on a copy of any length (a fixed working area would cut long paths).
    std::string path(m_data);
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    // With slashes turned into backslashes in the copy, either separator counts: "a/b/c.txt" gives
    // "c.txt", and "a/b/" gives an empty text.
    size_t last = path.rfind('\\');
    if (last == std::string::npos) return;
    setString(path.c_str() + last + 1);
}

// ---------------------------------------------------------------------------
// Queries.

bool StringBuffer::contains(const char* text) const {
    if (!text) return false;
    return std::strstr(m_data, text) != nullptr;
}

// An empty argument gives false here, because findNoCase returns null for an empty pattern, while
// contains finds it in any text.
bool StringBuffer::containsNoCase(const char* text) const {
    if (!text) return false;
    return findNoCase(m_data, text) != nullptr;
}

bool StringBuffer::equals(const char* text) const {
    // A null argument equals an empty buffer. Otherwise the lengths must agree first, so a buffer
    // with an embedded NUL does not equal the text before that NUL.
    if (!text) return m_length == 0;
    size_t n = std::strlen(text);
    return n == static_cast<size_t>(m_length) && std::memcmp(m_data, text, n) == 0;
}

bool StringBuffer::equalsBuffer(const StringBuffer& other) const {
    return m_length == other.m_length &&
           std::memcmp(m_data, other.m_data, static_cast<size_t>(m_length)) == 0;
}

// Orders by unsigned byte value, so 0xE9 comes after 'z', and a prefix comes first: "ab" against
// "abc" compares the NUL with 'c' and gives -1. The result is -1, 0 or 1, and null counts as
// empty.
int StringBuffer::compare(const char* text) const {
    if (!text) text = "";
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_data);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text);
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    if (*a == *b) return 0;
    return *a < *b ? -1 : 1;
}

BSTR StringBuffer::toBstr() const {
    static const OLECHAR kEmpty[] = {0};
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is handled before it.
    if (m_length == 0) return SysAllocString(kEmpty);
    // With the length given, units counts no terminator and embedded NULs are converted too;
    // SysAllocStringLen adds the terminator itself. The caller frees the string with
    // SysFreeString.
    int units = MultiByteToWideChar(CP_ACP, 0, m_data, m_length, nullptr, 0);
    if (units <= 0) return SysAllocString(kEmpty);
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (!out) throw std::bad_alloc();
    int written = MultiByteToWideChar(CP_ACP, 0, m_data, m_length, out, units);
    if (written < units) out[written > 0 ? written : 0] = 0;
    return out;
}

// ---------------------------------------------------------------------------
// Splitting.

void StringBuffer::split(ExtPtrArray& out, const char* delimiters, bool quotes,
                         bool backslash) const {
    // An empty buffer adds nothing. Any other gives one token more than it has effective
    // delimiters, empty ones included: "a,,b" split at commas gives "a", "" and "b".
    if (m_length == 0) return;
    if (!delimiters) delimiters = "";
    auto token = std::make_unique<StringBuffer>();
    bool escaped = false;
    bool inQuotes = false;
    for (int32_t i = 0; i < m_length; ++i) {
        char c = m_data[i];
        if (backslash && escaped) {
            token->appendChar(c);
            escaped = false;
            continue;
        }
        // Tested before the quotes, so that an escaped quote does not switch inQuotes. The
        // backslash itself stays in the token.
        if (backslash && c == '\\') {
            token->appendChar(c);
            escaped = true;
            continue;
        }
        // Quotes stay in the token and shield delimiters between them. After a quote that is not
        // closed, the rest of the text goes into the last token.
        if (quotes && c == '"') {
            token->appendChar(c);
            inQuotes = !inQuotes;
            continue;
        }
        if (quotes && inQuotes) {
            token->appendChar(c);
            continue;
        }
        // strchr also finds the NUL that ends the delimiters, so without the first test a NUL byte
        // in the text would split it.
        if (c != 0 && std::strchr(delimiters, c)) {
            // The append comes before the release: if it throws, token still owns the object and
            // deletes it.
            out.append(static_cast<OrvalexObject*>(token.get()));
            token.release();
            token = std::make_unique<StringBuffer>();
            continue;
        }
        token->appendChar(c);
    }
    out.append(static_cast<OrvalexObject*>(token.get()));
    token.release();
}

// ---------------------------------------------------------------------------
// Files.

bool StringBuffer::loadFromFile(const char* path, bool removeControl, LogBase* log) {
    // Buffers hold at most 2 GB.
    auto reserve = [](void* self, int64_t size) {
        StringBuffer& buffer = *static_cast<StringBuffer*>(self);
        // The extra byte is for the NUL. The returned address lies just past the current text, so
        // the file's bytes are appended to it.
        buffer.ensureCapacity(static_cast<int32_t>(size) + 1);
        return buffer.m_data + buffer.m_length;
    };
    int64_t got = FileSys::readWholeFile(path, static_cast<int64_t>(INT32_MAX) - m_length - 1, log,
                                         reserve, this);
    if (got < 0) return false;
    // Reading zero bytes counts as success and leaves the length as it was.
    if (got == 0) return true;
    m_length += static_cast<int32_t>(got);
    m_data[m_length] = 0;
    // This filters the whole buffer, including text from before the load.
    if (removeControl) removeControlChars();
    return true;
}

StringBuffer* StringBuffer::createFromFile(const char* path, LogBase* log) {
    if (!path || !*path) {
        if (log) log->logError("filename is missing");
        return nullptr;
    }
    // A copy of any length: long paths are not cut.
    std::string local(path);
    // findNoCase searches the whole path; comparing its result with the start accepts the prefix
    // there, in upper or lower case, and nowhere else.
    if (local.size() >= 8 && findNoCase(local.c_str(), "file:///") == local.c_str()) {
        local.erase(0, 8);
#ifndef _WIN32
        // file:///tmp/a.xml names /tmp/a.xml here; only a drive form such as
        // file:///C|/a.xml loses the slash, as it does on Windows.
        bool driveForm = local.size() >= 2 && ((local[0] | 32) >= 'a' && (local[0] | 32) <= 'z') &&
                         (local[1] == ':' || local[1] == '|');
        if (!driveForm) local.insert(0, "/");
#endif
    }
    for (char& c : local) {
        if (c == '|') c = ':';
    }
    int64_t size = FileSys::fileSize(local.c_str(), log);
    if (size < 0) return nullptr;
    // Keeps size + 200, the capacity asked for below, under INT32_MAX.
    if (size > static_cast<int64_t>(INT32_MAX) - 201) {
        if (log) {
            log->logData("filesize", std::to_string(size).c_str());
            log->logData("filename", local.c_str());
            log->logError("File is too large to load");
        }
        return nullptr;
    }
    // The 200 spare bytes let the size + 1 that loadFromFile reserves fit without growing,
    // provided the file is still the same size. The caller owns the buffer returned.
    StringBuffer* buffer = new StringBuffer(static_cast<int32_t>(size) + 200);
    if (buffer->loadFromFile(local.c_str(), false, log)) return buffer;
    delete buffer;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Free functions.

const char* findNoCase(const char* text, const char* pattern) {
    if (!text || !*text || !pattern || !*pattern) return nullptr;
    for (const char* t = text; *t; ++t) {
        const unsigned char* a = reinterpret_cast<const unsigned char*>(t);
        const unsigned char* b = reinterpret_cast<const unsigned char*>(pattern);
        while (*b && *a && upperAscii(*a) == upperAscii(*b)) {
            ++a;
            ++b;
        }
        if (!*b) return t;
        // The text ran out within a match, and later starts leave even less of it, so the search
        // can end: "cd" in "abc" stops at the 'c'.
        if (!*a) return nullptr;
    }
    return nullptr;
}

namespace {
bool bytesEqual(const char* a, const char* b, size_t n, bool caseSensitive) {
    if (caseSensitive) return std::memcmp(a, b, n) == 0;
    for (size_t i = 0; i < n; ++i) {
        if (upperAscii(static_cast<unsigned char>(a[i])) !=
            upperAscii(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// First position at or after text where seg (of length n) occurs, or null.
const char* findSegment(const char* text, size_t textLen, const char* seg, size_t n,
                        bool caseSensitive) {
    if (n > textLen) return nullptr;
    for (size_t i = 0; i + n <= textLen; ++i) {
        if (bytesEqual(text + i, seg, n, caseSensitive)) return text + i;
    }
    return nullptr;
}
}  // namespace

bool wildcardMatch(const char* text, const char* pattern, bool caseSensitive) {
    // Empty or null text matches a null pattern, an empty one and one made of stars alone.
    if (!text || !*text) {
        if (!pattern) return true;
        for (const char* p = pattern; *p; ++p) {
            if (*p != '*') return false;
        }
        return true;
    }
    if (!pattern || !*pattern) return false;
    size_t textLen = std::strlen(text);
    const char* star = std::strchr(pattern, '*');
    if (!star) {
        return std::strlen(pattern) == textLen && bytesEqual(text, pattern, textLen, caseSensitive);
    }
    size_t prefixLen = static_cast<size_t>(star - pattern);
    // What stands before the first star must open the text. It is then cut off, so later segments
    // cannot use its bytes again: "ab*ba" does not match "aba", as only "a" remains for "ba".
    if (prefixLen > textLen || !bytesEqual(text, pattern, prefixLen, caseSensitive)) return false;
    const char* rest = text + prefixLen;
    size_t restLen = textLen - prefixLen;
    const char* p = star;
    for (;;) {
        while (*p == '*') ++p;
        if (!*p) return true;  // the pattern ends in '*'
        const char* nextStar = std::strchr(p, '*');
        if (!nextStar) {
            // The last segment must be the end of what remains.
            size_t n = std::strlen(p);
            return n <= restLen && bytesEqual(rest + restLen - n, p, n, caseSensitive);
        }
        size_t n = static_cast<size_t>(nextStar - p);
        // Taking the leftmost hit is enough and needs no backtracking, since it leaves the most
        // text for later segments. For "a*b*c" on "abcabc", 'b' is found at once, "cabc" remains,
        // and its end matches 'c'.
        const char* hit = findSegment(rest, restLen, p, n, caseSensitive);
        if (!hit) return false;
        restLen -= static_cast<size_t>(hit - rest) + n;
        rest = hit + n;
        p = nextStar;
    }
}

const char* intToString(int32_t value) {
    // One buffer per thread: the next call on the same thread overwrites the text, so copy it
    // before converting a second number.
    thread_local char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

// Every content of a parsed tree pays for one buffer object.
static_assert(sizeof(void*) != 8 || sizeof(StringBuffer) == 32, "a buffer object grew");
