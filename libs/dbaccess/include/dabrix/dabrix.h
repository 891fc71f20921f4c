// The exports of the database access library that are not objects: version,
// error callback and the output slot.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

#define DABRIX_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
// Receives every error report (Windows-1251 text, valid during the call).
using VErrHandleFn = void (*)(const char* report);

using DllGetVersionFn = DLLVERSIONINFO* (*)(DLLVERSIONINFO* info);
using VSetErrHandleFn = VErrHandleFn (*)(VErrHandleFn handler);
using VDBerr_outFn = void* (*)(void* target, std::int32_t value);
}

// The library's version: 3.1.
constexpr std::uint32_t DABRIX_VERSION_MAJOR = 3;
constexpr std::uint32_t DABRIX_VERSION_MINOR = 1;
