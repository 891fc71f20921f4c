/*
 * Edits names in the caller's buffer. The extension routines find the extension point with
 * ext_start and let rebuild write the new ending there; it checks the room before its first write,
 * so a failed call changes nothing.
 */
#include "core/text/pathname.h"

#include <cstring>

namespace {

// The offset of the name's extension point, or the path's length when the
// name has none. A point that starts the name (".config") is no extension.
std::size_t ext_start(const char* path) {
  const std::size_t len = std::strlen(path);
  std::size_t name = 0;
  for (std::size_t i = 0; i < len; ++i)
    if (path[i] == '/' || path[i] == '\\') name = i + 1;
  for (std::size_t i = len; i > name + 1; --i)
    if (path[i - 1] == '.') return i - 1;
  return len;
}

int rebuild(char* path, int size, std::size_t keep, const char* extension) {
  if (!extension) extension = "";
  const bool point = *extension && *extension != '.';
  const std::size_t ext_len = std::strlen(extension);
  // The terminator counts too: "a.txt" with "bak" keeps 1 character and needs 6 bytes.
  if (size <= 0 || keep + point + ext_len + 1 > static_cast<std::size_t>(size)) return 0;
  char* at = path + keep;
  if (point) *at++ = '.';
  std::memcpy(at, extension, ext_len + 1);
  return 1;
}

}  // namespace

int path_default_ext(char* path, int size, const char* extension) {
  if (!path) return 0;
  const std::size_t at = ext_start(path);
  // A closing point counts as an extension, so "file." stays as it is.
  if (path[at]) return 1;
  return rebuild(path, size, at, extension);
}

int path_replace_ext(char* path, int size, const char* extension) {
  if (!path) return 0;
  return rebuild(path, size, ext_start(path), extension);
}

char* text_trim_blanks(char* text) {
  if (!text) return text;
  std::size_t from = 0;
  while (text[from] == ' ') ++from;
  std::size_t len = std::strlen(text + from);
  while (len && text[from + len - 1] == ' ') --len;
  // The two ranges can overlap, which memmove allows; a text of blanks alone ends up empty.
  std::memmove(text, text + from, len);
  text[len] = '\0';
  return text;
}
