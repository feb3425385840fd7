#pragma once
// The file cache's content key: a 32-bit CRC with generator 0x000000AF, most
// significant bit first (neither input nor output reflected), register start
// 0xFFFFFFFF and no final XOR. Portable; no system headers.
#include <cstddef>
#include <cstdint>

#include <paneloft/api.h>

constexpr uint32_t kCacheCrcStart = 0xFFFFFFFFu;

// Continues crc over length bytes; start with kCacheCrcStart. Table-driven,
// eight bytes per step.
PANELOFT_API uint32_t CacheCrcUpdate(uint32_t crc, const void* data, size_t length);

// The CRC of one block, from the start value.
inline uint32_t CacheCrc(const void* data, size_t length)
{
    return CacheCrcUpdate(kCacheCrcStart, data, length);
}
