#include "xml/node_blocks.h"

#include <mutex>
#include <new>

#include "sys/os_mutex.h"

namespace {
constexpr size_t kHeader = sizeof(void*);
constexpr size_t kChunkBytes = 32 * 1024 - 64;  // leaves the heap's own header room below 32 KB
// Larger nodes (many attributes) get blocks of their own.
constexpr size_t kLargestCut = 2048;
constexpr size_t kPoolCap = (64u << 20) / kChunkBytes;
// A chunk's count starts this high while a parse still cuts from it, so
// that frees meanwhile never bring it to 0.
constexpr int64_t kHeldByParse = int64_t{1} << 40;

constexpr size_t roundUp(size_t n) {
    return (n + kHeader - 1) & ~(kHeader - 1);
}

// Whether blocks come from chunks. Under the address sanitizer every node
// keeps a heap block of its own, so that a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCutFromChunks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCutFromChunks = false;
#else
constexpr bool kCutFromChunks = true;
#endif
#else
constexpr bool kCutFromChunks = true;
#endif
}  // namespace

struct NodeBlocks::Chunk {
    std::atomic<int64_t> live;
    Chunk* nextFree;  // in the pool of free chunks
};

namespace {
// Free chunks kept for the next parse, so that parsing one document after
// another reuses memory the process already has instead of taking fresh
// pages from the system each time. The pool keeps at most as many chunks as
// the last parse took, so that what it keeps follows what is in use, and
// never more than 64 MB, so that a process that parsed one huge document
// does not keep its memory once the tree is gone.
struct ChunkPool {
    OsMutex lock;
    NodeBlocks::Chunk* head = nullptr;
    size_t count = 0;
    size_t limit = 0;
};

// Never destroyed: trees may be freed during the process's exit.
ChunkPool& pool() {
    static ChunkPool* const instance = new ChunkPool;
    return *instance;
}
}  // namespace

NodeBlocks::Chunk* NodeBlocks::takeChunk() {
    ChunkPool& p = pool();
    {
        std::lock_guard<OsMutex> hold(p.lock);
        if (Chunk* chunk = p.head) {
            p.head = chunk->nextFree;
            --p.count;
            return chunk;
        }
    }
    return ::new (::operator new(kChunkBytes)) Chunk{};
}

void NodeBlocks::giveChunk(Chunk* chunk) {
    ChunkPool& p = pool();
    {
        std::lock_guard<OsMutex> hold(p.lock);
        if (p.count < p.limit) {
            chunk->nextFree = p.head;
            p.head = chunk;
            ++p.count;
            return;
        }
    }
    ::operator delete(chunk);
}

bool NodeBlocks::cutsFromChunks() {
    return kCutFromChunks;
}

size_t NodeBlocks::poolCapacity() {
    return kPoolCap;
}

size_t NodeBlocks::pooledChunks() {
    ChunkPool& p = pool();
    std::lock_guard<OsMutex> hold(p.lock);
    return p.count;
}

void NodeBlocks::limitPool(size_t chunks) {
    ChunkPool& p = pool();
    Chunk* excess = nullptr;
    {
        std::lock_guard<OsMutex> hold(p.lock);
        p.limit = chunks;
        while (p.count > p.limit) {
            Chunk* chunk = p.head;
            p.head = chunk->nextFree;
            --p.count;
            chunk->nextFree = excess;
            excess = chunk;
        }
    }
    while (excess) {
        Chunk* next = excess->nextFree;
        ::operator delete(excess);
        excess = next;
    }
}

void* NodeBlocks::allocateSingle(size_t size) {
    void* raw = ::operator new(kHeader + size);
    *static_cast<Chunk**>(raw) = nullptr;
    return static_cast<char*>(raw) + kHeader;
}

namespace {
// The chunk a block was cut from; a block of its own goes back to the heap
// here (null is returned for it and for a null block).
NodeBlocks::Chunk* chunkOrFree(void* block) {
    if (!block) return nullptr;
    char* raw = static_cast<char*>(block) - kHeader;
    NodeBlocks::Chunk* chunk = *reinterpret_cast<NodeBlocks::Chunk**>(raw);
    if (!chunk) ::operator delete(raw);
    return chunk;
}
}  // namespace

void NodeBlocks::freeBlock(void* block) {
    Chunk* chunk = chunkOrFree(block);
    if (chunk && chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1) giveChunk(chunk);
}

void NodeBlocks::FreeRun::free(void* block) {
    Chunk* chunk = chunkOrFree(block);
    if (!chunk) return;
    if (chunk != m_chunk) {
        flush();
        m_chunk = chunk;
    }
    ++m_count;
}

void NodeBlocks::FreeRun::flush() {
    if (m_chunk && m_chunk->live.fetch_sub(m_count, std::memory_order_acq_rel) == m_count)
        giveChunk(m_chunk);
    m_chunk = nullptr;
    m_count = 0;
}

void* NodeBlocks::allocate(size_t size) {
    const size_t need = kHeader + roundUp(size);
    if (!kCutFromChunks || need > kLargestCut) return allocateSingle(size);
    if (static_cast<size_t>(m_limit - m_next) < need) {
        Chunk* chunk = takeChunk();
        release();
        ++m_chunksTaken;
        m_chunk = chunk;
        m_chunk->live.store(kHeldByParse, std::memory_order_relaxed);
        m_next = reinterpret_cast<char*>(chunk) + roundUp(sizeof(Chunk));
        m_limit = reinterpret_cast<char*>(chunk) + kChunkBytes;
    }
    char* raw = m_next;
    m_next += need;
    ++m_handedOut;
    *reinterpret_cast<Chunk**>(raw) = m_chunk;
    return raw + kHeader;
}

void NodeBlocks::release() {
    if (!m_chunk) return;
    Chunk* chunk = m_chunk;
    const int64_t handedOut = m_handedOut;
    m_chunk = nullptr;
    m_next = m_limit = nullptr;
    m_handedOut = 0;
    // Trade the parse's hold for the blocks handed out; frees so far have
    // already been taken off.
    if (chunk->live.fetch_add(handedOut - kHeldByParse, std::memory_order_acq_rel) + handedOut -
            kHeldByParse ==
        0)
        giveChunk(chunk);
}

NodeBlocks::~NodeBlocks() {
    release();
    if (m_chunksTaken > 0) limitPool(m_chunksTaken < kPoolCap ? m_chunksTaken : kPoolCap);
}
