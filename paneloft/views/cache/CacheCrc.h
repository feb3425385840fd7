#pragma once
// The file cache's content key: a 32-bit CRC with generator 0x000000AF, most
// significant bit first (neither input nor output reflected), register start
// 0xFFFFFFFF and no final XOR. Portable; no system headers (the folding
// path uses the compiler's x86 intrinsics where it builds).
#include <cstddef>
#include <cstdint>

#include <paneloft/api.h>

constexpr uint32_t kCacheCrcStart = 0xFFFFFFFFu;

// Continues crc over length bytes; start with kCacheCrcStart. On a processor
// with carry-less multiplication (x86 PCLMULQDQ and SSSE3, checked once at
// run time) long inputs are folded 64 bytes at a time; otherwise, and for
// short inputs, table-driven, eight bytes per step. Both give the same value.
PANELOFT_API uint32_t CacheCrcUpdate(uint32_t crc, const void* data, size_t length);

// The two ways on their own. CacheCrcUpdateFold falls back to the table when
// the processor lacks the instructions (CacheCrcFoldAvailable() is 0).
PANELOFT_API uint32_t CacheCrcUpdateTable(uint32_t crc, const void* data, size_t length);
PANELOFT_API uint32_t CacheCrcUpdateFold(uint32_t crc, const void* data, size_t length);
PANELOFT_API int CacheCrcFoldAvailable();

// The CRC of one block, from the start value.
inline uint32_t CacheCrc(const void* data, size_t length)
{
    return CacheCrcUpdate(kCacheCrcStart, data, length);
}
