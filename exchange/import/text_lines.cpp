#include "exchange/import/text_lines.h"

void imp_unread_byte(BFS* s) {
  if (s->pos > 0) {
    --s->pos;
    return;
  }
  const std::uint32_t at = bfs_tell(s);
  if (at > 0) bfs_seek(s, at - 1);
}

int imp_read_line(BFS* s, std::string& line) {
  line.clear();
  int c = imp_next_byte(s);
  if (c < 0) return 0;
  while (c >= 0 && c != '\r' && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = imp_next_byte(s);
  }
  if (c < 0) return 1;
  // The other of the pair ends the same line; anything else starts the next.
  const int other = c == '\r' ? '\n' : '\r';
  const int d = imp_next_byte(s);
  if (d >= 0 && d != other) imp_unread_byte(s);
  return 1;
}
