// Lines of the text files the imports read: a line ends at CR, LF, CR LF or
// LF CR alike, and is read whole whatever its length.
#pragma once

#include <cstdint>
#include <string>

struct BFS;

// The next byte of the stream, or -1 at its end.
inline int imp_next_byte(BFS* s);
// Puts the last byte read back (the stream moves back one byte).
void imp_unread_byte(BFS* s);
// The next line without its end into line: 1, or 0 at the end of the file
// (nothing read). A last line without an end is a line.
int imp_read_line(BFS* s, std::string& line);

#include "core/files/bfs.h"

inline int imp_next_byte(BFS* s) {
  if (!s->skip && s->pos < s->valid) return s->buffer[s->pos++];
  std::uint8_t b;
  return bfs_read(s, &b, 1) == 1 ? b : -1;
}
