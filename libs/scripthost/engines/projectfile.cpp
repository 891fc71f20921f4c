/*
 * Turns a script project into one run of bytes and back, with packing and unpacking done by
 * functions the caller passes in. The writer packs first, because the header carries the packed
 * length ahead of the block, then appends header, texts and block and writes them in one call. The
 * reader checks the signature, then the lengths against the file size, and only then reads the
 * texts and unpacks. The order of the put32 calls and the offsets given to get32 describe the same
 * layout and must change together. The reader fills its result as it goes, so the result is
 * complete only when it returns ok.
 */
#include "engines/projectfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"

namespace scripteng {
namespace {

// Shifts make the layout independent of the host's byte order: 0x01020304 is stored as 04 03 02
// 01.
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
// overflow an int. FF FF FF FF comes back as -1, which the length checks refuse.
std::int32_t get32(const unsigned char* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                   (std::uint32_t{p[3]} << 24));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::int32_t project_language_code(const std::string& language) { return language == "VBScript" ? 0 : 1; }

bool write_script_project(const std::string& path, const ScriptProject& project, CompressDataFn compress,
                          FreeCompressDataFn free_compressed) {
  std::int32_t packed_length = 0;
  // The block belongs to the compressor and has to go back through free_compressed.
  void* packed = compress(project.script.data(), static_cast<std::int32_t>(project.script.size()), &packed_length);
  if (packed == nullptr) {
    errno = ENOMEM;
    return false;
  }
  std::string bytes;
  bytes.reserve(kProjectHeaderSize + project.function.size() + project.parameters.size() +
                static_cast<std::size_t>(packed_length));
  // The zero fill supplies the NUL that the reader insists on finding within these 16 bytes.
  char signature[16] = {};
  std::memcpy(signature, kProjectSignature, std::strlen(kProjectSignature));
  bytes.append(signature, sizeof signature);
  put32(bytes, 1);
  put32(bytes, 0);
  put32(bytes, static_cast<std::uint32_t>(project.language));
  put32(bytes, static_cast<std::uint32_t>(project.function.size()));
  put32(bytes, static_cast<std::uint32_t>(project.parameters.size()));
  put32(bytes, static_cast<std::uint32_t>(project.script.size()));
  put32(bytes, static_cast<std::uint32_t>(packed_length));
  bytes.append(16, '\0');
  bytes += project.function;
  bytes += project.parameters;
  bytes.append(static_cast<const char*>(packed), static_cast<std::size_t>(packed_length));
  // Freed before the fault point, which may throw; bytes already holds a copy.
  free_compressed(packed);
  plat::fault_point("scrimo.project.write");
  return plat::write_file_atomic(path, bytes);
}

ProjectRead read_script_project(const std::string& path, ScriptProject& out, DecompressDataFn decompress,
                                FreeDecompressDataFn free_decompressed, int* os_error) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    if (os_error) *os_error = errno;
    return ProjectRead::cannot_open;
  }
  unsigned char header[kProjectHeaderSize];
  // A file shorter than the header counts as bad_signature, even if its first bytes are right.
  if (std::fread(header, 1, sizeof header, f.get()) != sizeof header) return ProjectRead::bad_signature;
  // The signature field read as a NUL-terminated text; bytes after the NUL are never looked at.
  const std::size_t sig_len = strnlen(reinterpret_cast<const char*>(header), 16);
  const std::string signature(reinterpret_cast<const char*>(header), sig_len);
  if (sig_len == 16 || (signature != kProjectSignature && signature != kProjectSignatureUpper))
    return ProjectRead::bad_signature;

  const std::int32_t language = get32(header + 24);
  const std::int32_t function_length = get32(header + 28);
  const std::int32_t parameters_length = get32(header + 32);
  const std::int32_t script_length = get32(header + 36);
  const std::int32_t packed_length = get32(header + 40);
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return ProjectRead::bad_header;
  const long file_size = std::ftell(f.get());
  // Summed in 64 bits, since three 32-bit lengths could overflow. In a 100-byte file 40 bytes
  // follow the header: lengths 10, 0 and 30 pass, 10, 0 and 31 do not. Bytes left over are
  // accepted. The script length stays out of the sum because it counts unpacked text.
  if (function_length < 0 || parameters_length < 0 || script_length < 0 || packed_length < 0 || file_size < 0 ||
      std::int64_t{function_length} + parameters_length + packed_length >
          static_cast<std::int64_t>(file_size) - static_cast<std::int64_t>(kProjectHeaderSize))
    return ProjectRead::bad_header;
  if (std::fseek(f.get(), static_cast<long>(kProjectHeaderSize), SEEK_SET) != 0) return ProjectRead::bad_header;

  plat::fault_point("scrimo.project.read");
  auto read_text = [&](std::int32_t n, std::string& text) {
    text.assign(static_cast<std::size_t>(n), '\0');
    return n == 0 || std::fread(text.data(), 1, text.size(), f.get()) == text.size();
  };
  std::string packed;
  // The reads continue from one another, so their order is the file's order.
  if (!read_text(function_length, out.function) || !read_text(parameters_length, out.parameters) ||
      !read_text(packed_length, packed))
    return ProjectRead::bad_header;

  std::int32_t unpacked_length = 0;
  void* unpacked = decompress(packed.data(), packed_length, &unpacked_length);
  if (unpacked == nullptr) return ProjectRead::unpack_failed;
  // The text ends at its first NUL, as the loader has always taken it.
  const std::size_t text_length = strnlen(static_cast<const char*>(unpacked), static_cast<std::size_t>(unpacked_length));
  out.script.assign(static_cast<const char*>(unpacked), text_length);
  free_decompressed(unpacked);
  // Compares the whole unpacked length, not the text cut at its NUL: 10 bytes with a NUL at offset
  // 7 give a 7-byte script, yet the header must say 10.
  if (unpacked_length != script_length) return ProjectRead::unpack_failed;
  out.language = language;
  return ProjectRead::ok;
}

}  // namespace scripteng
