#pragma once
// Wiping memory that held a secret (a password, its wide copy) before it is reused or given back.

#include <cstddef>

// Sets `size` bytes at `data` to zero in a way the compiler may not drop as a dead store, even
// when the memory is freed right after. A null `data` or a size of 0 does nothing.
void WipeMemory(void* data, std::size_t size);
