// The compiled script project file: a 60-byte header of 32-bit little-endian
// fields (+0 the signature text and NUL in 16 bytes, +16 always 1, +20 always 0,
// +24 language, +28 function name length, +32 parameter text length, +36 script
// length before packing, +40 packed length, +44 16 zero bytes), then the
// function name, the parameter text and the script packed by Squeza's
// CompressData, without terminators. This unit is the one writer and the one
// reader of the layout.
//
// How its functions fail: the writer returns false with errno set (nothing is
// left half-written: the file is replaced through a temporary one); the reader
// returns why it refused the file. Neither throws, except from the fault points
// "scrimo.project.write" and "scrimo.project.read" that a test armed.
#pragma once

#include <cstdint>
#include <string>

#include "squeza/squeza.h"

namespace scripteng {

inline constexpr const char* kProjectSignature = "Tesmar_PRJ";       // as the workbench writes it
inline constexpr const char* kProjectSignatureUpper = "TESMAR_PRJ";  // also accepted
inline constexpr std::size_t kProjectHeaderSize = 60;

struct ScriptProject {
  std::int32_t language = 1;  // 0 VBScript, 1 JScript; the reader keeps any other value
  std::string function;       // Windows-1251
  std::string parameters;     // empty when none are stored
  std::string script;         // the joined script text, unpacked
};

// Language text "VBScript" (exactly) is 0, anything else 1.
std::int32_t project_language_code(const std::string& language);

bool write_script_project(const std::string& path, const ScriptProject& project, CompressDataFn compress,
                          FreeCompressDataFn free_compressed);

enum class ProjectRead {
  ok,
  cannot_open,    // os_error says why
  bad_signature,
  bad_header,     // a length negative or past the end of the file
  unpack_failed,  // the block does not expand, or to another length than the header says
};

ProjectRead read_script_project(const std::string& path, ScriptProject& out, DecompressDataFn decompress,
                                FreeDecompressDataFn free_decompressed, int* os_error = nullptr);

}  // namespace scripteng
