// The export of the scene preview library: the preview picture stored in a
// scene file's header, written as a BMP file.
//
// How it fails: CreateJ7BMP returns 0 for every failure (a missing or busy
// scene file, a header it does not know, no preview, a bitmap file that cannot
// be written, memory exhausted), shows nothing and throws nothing. A bitmap
// file that fails to be written leaves any earlier file of that name as it was.
#pragma once

#include <cstdint>

#include "platform/libraries/export.h"

extern "C" {
// Exported as "CreateJ7BMP". Both paths are zero-terminated Windows-1251 texts;
// '\\' separates like '/', and a relative scene path is taken from the current
// folder. Returns 1 when the bitmap was written, 0 otherwise.
using CreateJ7BMPFn = std::int32_t (*)(const char* scene_path, const char* bmp_path);
}
