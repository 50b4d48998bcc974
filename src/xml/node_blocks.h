// NodeBlocks: memory for the nodes of one parse, cut from chunks of 32 KB
// in the order the nodes are made, so that a parse does not pay one heap
// allocation per element and a tree's nodes lie close together.
//
// Every node block (made here or on the heap one by one) is preceded by one
// word: the chunk it was cut from, or null for a block of its own. A chunk
// counts its live blocks and goes back to the heap when the last one is
// freed, on whatever thread that happens; the parse that cuts from a chunk
// holds it until it moves on to the next one. Free chunks are kept for the
// next parse, at most as many as the last parse took and at most 64 MB.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class NodeBlocks {
  public:
    NodeBlocks() = default;
    NodeBlocks(const NodeBlocks&) = delete;
    NodeBlocks& operator=(const NodeBlocks&) = delete;
    ~NodeBlocks();

    // A block of at least size bytes, aligned for a node; throws
    // std::bad_alloc. Freed with freeBlock().
    void* allocate(size_t size);
    // Lets go of the current chunk (it is freed once its blocks are).
    void release();

    // A block of its own on the heap, freed with freeBlock().
    static void* allocateSingle(size_t size);
    static void freeBlock(void* block);
    struct Chunk;
    // Frees many blocks in a row (a tree going as a whole): the blocks of
    // one chunk that come one after the other cost one count update.
    class FreeRun {
      public:
        FreeRun() = default;
        FreeRun(const FreeRun&) = delete;
        FreeRun& operator=(const FreeRun&) = delete;
        ~FreeRun() { flush(); }
        void free(void* block);
        void flush();

      private:
        Chunk* m_chunk = nullptr;
        int64_t m_count = 0;
    };
    // Frees the chunks the pool keeps (for memory measurements and leak checks).
    static void releasePool() { limitPool(0); }
    // Chunks the pool keeps now, and the most it ever keeps.
    static size_t pooledChunks();
    static size_t poolCapacity();
    // False where every block is a heap block of its own (under the address
    // sanitizer, so that it still catches a use after free).
    static bool cutsFromChunks();

  private:
    static Chunk* takeChunk();
    static void giveChunk(Chunk* chunk);
    // Sets how many free chunks are kept and frees those above it.
    static void limitPool(size_t chunks);

    Chunk* m_chunk = nullptr;
    size_t m_chunksTaken = 0;
    char* m_next = nullptr;
    char* m_limit = nullptr;
    int64_t m_handedOut = 0;  // blocks cut from m_chunk so far
};
