// The exports of the compression library: the block codec, the byte scrambler,
// the archive object's factory, the error-report slots and the version.
// Callers bind them by name; these are the types to bind them as.
//
// How they fail: an export never throws and shows nothing; it returns its
// failure value (null, with 0 in *out_length for the codec) as each one says
// below. The error slots are stored only: no failure is reported through them.
// The archive object has its own protocol (squeza/workzip.h).
#pragma once

#include <cstdint>

#include "platform/libraries/export.h"
#include "platform/types/wintypes.h"

class WorkZip;

extern "C" {
// Block codec. CompressData returns a new block (its size in *out_length);
// DecompressData returns the n bytes a block decodes to (n in *out_length),
// followed by one spare byte. Both return null with *out_length = 0 when no
// result can be made: memory exhausted, or for DecompressData a malformed block.
// Each result belongs to the library and is released only through the matching
// Free export, and only while it is the latest result of its direction: ask for
// the next result only after releasing the previous one.
using CompressDataFn = void* (*)(const void* data, std::int32_t length, std::int32_t* out_length);
using FreeCompressDataFn = void (*)(void* block);
using DecompressDataFn = void* (*)(const void* block, std::int32_t block_length, std::int32_t* out_length);
using FreeDecompressDataFn = void (*)(void* buffer);

// Scrambles length bytes in place under a key (only its first 8 bytes count);
// a second call with the same key restores them. 1, or 0 for length <= 0.
// This is a reversible shuffle of bytes, not encryption: never use it to
// protect a secret.
using PackCodingFn = std::int32_t (*)(void* buffer, std::int32_t length, const void* key,
                                      std::int32_t key_length);

// Slots for an error handler and an output target; stored and returned, never read.
using PackErrOutFn = void* (*)(void* target, std::int32_t value);
using PackErrHandleFn = void* (*)(void* handler);

// A new archive object, or null when memory is exhausted; the caller releases
// it with Destroy(1).
using New_WorkZipFn = WorkZip* (*)();
}

// Reported through DllGetVersion (a DllGetVersionProc): 2.2, build 0.
constexpr std::uint32_t SQUEZA_VERSION_MAJOR = 2;
constexpr std::uint32_t SQUEZA_VERSION_MINOR = 2;
