// MallocBlock: owns a block of memory from malloc (or realloc) and frees it
// when it goes, so that no path, thrown out of or not, can forget to.
#pragma once

#include <cstdlib>
#include <memory>

struct FreeDeleter {
    void operator()(void* block) const noexcept { std::free(block); }
};

template <class T>
using MallocBlock = std::unique_ptr<T, FreeDeleter>;
