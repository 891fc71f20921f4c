/*
 * Keeps numbered lines of text in fixed 12-byte records; a line too long for its record goes to a
 * byte stream, and the record then holds its chunk number and offset. New lines pass through one
 * append routine, whether they are given singly, read from a file stream or split from a text in
 * memory. Copying, measuring and joining go through one decoder that turns a record back into
 * text. The chunk table has to match the stream's own chain of chunks, so the append brings it up
 * to date before and after it writes a long line. Lines can be added only after the list has been
 * initialised or reset.
 */
#include "input/txtlist.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/containers/barr.h"
#include "core/containers/bstream.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "platform/text/codepage.h"

// The entries and the stream of long lines, with the stream's chunks by
// number: an entry names its bytes by chunk number, never by address.
struct TXT_LIST_STORE {
  BARR entries;
  BSTREAM bytes;
  std::vector<BSTREAM_CHUNK*> chunks;
};

namespace {

// Byte 0 is the stored length of a short line, whose text starts at byte 1. A long line has 11
// there, then its length in bytes 1 to 4, the chunk number in 5 to 8 and the offset in 9 and 10.
constexpr int kEntrySize = 12;
constexpr int kInlineMax = 10;  // stored length (with the zero) kept in the entry
// A line of 256 characters and a two-character ending fit together, so one read is enough to tell
// a full line from a longer one.
constexpr int kReadChunk = 258;

void setup(TXT_LIST_STORE& s) {
  barr_init(&s.entries, kEntrySize);
  bstream_init(&s.bytes);
  s.chunks.clear();
}

void release(TXT_LIST_STORE& s) {
  barr_free(&s.entries);
  bstream_free(&s.bytes);
  s.chunks.clear();
}

// Appends just the chunks linked since the last call, starting after the last one known. Earlier
// numbers keep their meaning, which the entries rely on.
void sync_chunks(TXT_LIST_STORE& s) {
  BSTREAM_CHUNK* c = s.chunks.empty() ? s.bytes.chunks.first : s.chunks.back()->next;
  for (; c; c = c->next) s.chunks.push_back(c);
}

// The line n (1-based) into text; its stored length, or -1.
int read_entry(const TXT_LIST* list, std::int32_t n, char* text) {
  text[0] = '\0';
  if (!list->store || n < 1) return -1;
  const auto* e = static_cast<const std::uint8_t*>(barr_at(&list->store->entries, n - 1));
  if (!e) return -1;
  // The first byte chooses the form. "abc" is stored as 4, so three characters and a zero are
  // copied and index 3 is set to zero; the max keeps a length of 0 from giving index -1.
  if (e[0] <= kInlineMax) {
    std::memcpy(text, e + 1, e[0]);
    text[std::max(0, e[0] - 1)] = '\0';
    return e[0];
  }
  std::int32_t length = 0, chunk = 0;
  std::uint16_t offset = 0;
  // The fields start at odd offsets, so they are copied out bytewise instead of being read through
  // wider pointers.
  std::memcpy(&length, e + 1, 4);
  std::memcpy(&chunk, e + 5, 4);
  std::memcpy(&offset, e + 9, 2);
  const auto& chunks = list->store->chunks;
  // The length is checked against the caller's 257-byte buffer and the chunk number against the
  // table before either is used.
  if (length < 1 || length > TXTLIST_LINE_MAX + 1 || chunk < 0 || chunk >= static_cast<std::int32_t>(chunks.size()))
    return -1;
  if (!bstream_read_at({chunks[static_cast<std::size_t>(chunk)], offset}, length, text)) return -1;
  text[length - 1] = '\0';
  return length;
}

// The list's own internal error: the line asked for is not there.
int missing_line(char* text) {
  text[0] = '\0';
  msg_show(13004, "TXTLIST", 0);
  return -1;
}

// One line as the readers take it: blanks for the control characters they
// replace, the DOS conversion, the length limit; then added.
bool add_line(TXT_LIST* list, char* line, int length, int dos_text, int* limit, std::int32_t* used) {
  line[length] = '\0';
  if (dos_text) plat::cp866_to_1251_buf(line, line, static_cast<std::size_t>(length));
  if (limit && *limit) {
    // With 64,900 used, a line of 98 characters still fits, as it makes exactly 65,000; one of 99
    // does not.
    if (*used + length + 2 > TXTLIST_READ_LIMIT) return false;
    *used += length + 2;
  }
  return txtlist_add(list, line) != 0;
}

}  // namespace

int txtlist_init(TXT_LIST* list, int value) {
  *list = TXT_LIST{};
  list->store = new (std::nothrow) TXT_LIST_STORE{};
  if (!list->store) return 0;
  setup(*list->store);
  list->max_len = static_cast<std::int16_t>(value);
  return 1;
}

void txtlist_reset(TXT_LIST* list, int value) {
  // A record without a store is initialised here. Otherwise the store object stays and just its
  // contents are released and set up again.
  if (!list->store) {
    txtlist_init(list, value);
    return;
  }
  release(*list->store);
  setup(*list->store);
  list->max_len = static_cast<std::int16_t>(value);
  list->flag = 0;
}

void txtlist_clear(TXT_LIST* list) { txtlist_reset(list, 0); }

void txtlist_free(TXT_LIST* list) {
  if (list->store) {
    release(*list->store);
    delete list->store;
  }
  *list = TXT_LIST{};
}

int txtlist_add(TXT_LIST* list, const char* text) {
  TXT_LIST_STORE* s = list->store;
  if (!s || s->entries.count >= TXTLIST_MAX_ENTRIES) return 0;
  // Null counts as an empty line. Its stored length is 1, so it takes the short form and the long
  // branch never sees a null text.
  const int length = static_cast<int>(strnlen(text ? text : "", TXTLIST_LINE_MAX));
  std::uint8_t e[kEntrySize] = {};
  const std::int32_t stored = length + 1;
  if (stored <= kInlineMax) {
    e[0] = static_cast<std::uint8_t>(stored);
    std::memcpy(e + 1, text ? text : "", static_cast<std::size_t>(length));
  } else {
    // The first chunk exists before its position is taken.
    if (!bstream_write(&s->bytes, 0, nullptr)) return 0;
    sync_chunks(*s);
    const BSTREAM_POS at = bstream_tell(&s->bytes);
    std::int32_t chunk = static_cast<std::int32_t>(s->chunks.size()) - 1;
    // The entry will name the table's last chunk, so the write position must lie in that chunk; if
    // not, the line is refused before its bytes are written.
    if (at.chunk != s->chunks.back()) return 0;
    // A text cut at 256 characters has no zero at the cut, so the zero is added in a copy.
    char bytes[TXTLIST_LINE_MAX + 1];
    std::memcpy(bytes, text, static_cast<std::size_t>(length));
    bytes[length] = '\0';
    if (!bstream_write(&s->bytes, stored, bytes)) return 0;
    // Chunks added by the write enter the table now; the entry keeps the number of the chunk where
    // the line starts.
    sync_chunks(*s);
    e[0] = kInlineMax + 1;
    std::memcpy(e + 1, &stored, 4);
    std::memcpy(e + 5, &chunk, 4);
    std::memcpy(e + 9, &at.offset, 2);
  }
  // The entry comes last, so a line is counted only after its bytes have been written.
  if (!barr_append(&s->entries, e)) return 0;
  list->max_len = static_cast<std::int16_t>(std::max<int>(list->max_len, length));
  return 1;
}

namespace {

// Reads the stream's lines; with long_line given, a line over the limit ends
// the reading after its first piece, and *long_line is its number (else 0).
int read_lines(BFS* stream, TXT_LIST* list, int dos_text, int* limit, std::int32_t* long_line) {
  if (long_line) *long_line = 0;
  const std::uint32_t size = stream->length;
  std::uint32_t p = bfs_tell(stream);
  std::int32_t used = 0;
  char chunk[kReadChunk + 1];
  while (p < size) {
    // Each round reads again from the start of the next line, so what was read past the previous
    // ending is simply read once more.
    const std::uint32_t n = std::min<std::uint32_t>(kReadChunk, size - p);
    if (!bfs_seek(stream, p) || bfs_read(stream, chunk, n) != n) return 0;
    int end = 0;
    while (end < static_cast<int>(n) && chunk[end] != '\r' && chunk[end] != '\n') ++end;
    int length = end, ending = 0;
    // With 257 characters before a CR, end is 257 and this test fails: 256 are taken with no
    // ending, and the next round takes the last character with the CR.
    if (end < static_cast<int>(n) && end <= TXTLIST_LINE_MAX) {
      ending = 1;
      // Two different characters make one ending. Two equal ones, such as LF LF, end two lines,
      // the second of them empty.
      if (end + 1 < static_cast<int>(n) && (chunk[end + 1] == '\r' || chunk[end + 1] == '\n') &&
          chunk[end + 1] != chunk[end])
        ending = 2;
    } else {
      length = std::min<int>(static_cast<int>(n), TXTLIST_LINE_MAX);
    }
    for (int i = 0; i < length; ++i)
      if (chunk[i] == 0 || chunk[i] == 1 || chunk[i] == '\t') chunk[i] = ' ';
    if (!add_line(list, chunk, length, dos_text, limit, &used)) {
      if (limit) *limit = 1;
      return 1;
    }
    // 300 characters without an ending give end 258 and length 256, so the line is reported; a
    // line of exactly 256 has end equal to length and is not.
    if (long_line && end > length) {
      *long_line = txtlist_count(list);
      return 1;
    }
    p += static_cast<std::uint32_t>(length + ending);
  }
  return 1;
}

}  // namespace

int txtlist_read(BFS* stream, TXT_LIST* list, int dos_text, int* limit) {
  return read_lines(stream, list, dos_text, limit, nullptr);
}

int txtlist_read_uncut(BFS* stream, TXT_LIST* list, int dos_text, int* limit, std::int32_t* long_line) {
  return read_lines(stream, list, dos_text, limit, long_line);
}

int txtlist_split_text(const char* text, TXT_LIST* list, int dos_text, int* limit) {
  std::int32_t used = 0;
  const char* p = text;
  char line[TXTLIST_LINE_MAX + 1];
  // A text that ends in CR LF gives no empty line after it, because the loop meets the zero first.
  while (*p) {
    const char* end = p;
    while (end[0] && !((end[0] == '\r' && end[1] == '\n') || (end[0] == '\n' && end[1] == '\r'))) ++end;
    const bool last = end[0] == '\0';
    const char* stop = end;
    // The last piece loses the one or two line-end characters it ends with.
    for (int i = 0; last && i < 2 && stop > p && (stop[-1] == '\r' || stop[-1] == '\n'); ++i) --stop;
    // An inner line keeps up to 255 characters and the last one 256. The rest is dropped, not
    // carried into a further line, since p moves past the whole line.
    const int keep = last ? TXTLIST_LINE_MAX : TXTLIST_LINE_MAX - 1;
    const int length = static_cast<int>(std::min<std::ptrdiff_t>(stop - p, keep));
    for (int i = 0; i < length; ++i) line[i] = p[i] == 1 || p[i] == '\t' ? ' ' : p[i];
    if (!add_line(list, line, length, dos_text, limit, &used)) {
      if (limit) *limit = 1;
      return 1;
    }
    p = last ? end : end + 2;
  }
  return 1;
}

int txtlist_get_entry(const TXT_LIST* list, std::int32_t n, char* text, int* length) {
  const int stored = read_entry(list, n, text);
  if (stored < 0) {
    if (length) *length = -1;
    return missing_line(text);
  }
  if (length) *length = stored;
  return stored;
}

// Counts without the zero and shows no message: "abc" gives 3 here and 4 from txtlist_get_entry.
int txtlist_length(const TXT_LIST* list, std::int32_t n) {
  if (!list->store || n < 1) return -1;
  const auto* e = static_cast<const std::uint8_t*>(barr_at(&list->store->entries, n - 1));
  if (!e) return -1;
  if (e[0] <= kInlineMax) return std::max(0, e[0] - 1);
  std::int32_t length = 0, chunk = 0;
  std::memcpy(&length, e + 1, 4);
  std::memcpy(&chunk, e + 5, 4);
  if (length < 1 || length > TXTLIST_LINE_MAX + 1 || chunk < 0 ||
      chunk >= static_cast<std::int32_t>(list->store->chunks.size()))
    return -1;
  return length - 1;
}

std::int32_t txtlist_get(const TXT_LIST* list, std::int32_t n, char* text) {
  const std::int32_t count = txtlist_count(list);
  if (count == 0) {
    text[0] = '\0';
    return -1;
  }
  if (n == 0) n = 1;
  if (read_entry(list, n, text) < 0) return missing_line(text);
  return n >= count ? 0 : n + 1;
}

void txtlist_measure(const TXT_LIST* list, std::int32_t* characters, std::int32_t* count) {
  std::int32_t total = 0;
  const std::int32_t n = txtlist_count(list);
  char text[TXTLIST_LINE_MAX + 1];
  // A line that cannot be read adds nothing to the sum but still belongs to the count.
  for (std::int32_t i = 1; i <= n; ++i) {
    const int stored = read_entry(list, i, text);
    if (stored > 0) total += stored - 1;
  }
  if (characters) *characters = total;
  if (count) *count = n;
}

std::int32_t txtlist_count(const TXT_LIST* list) { return list->store ? list->store->entries.count : 0; }

char* txtlist_join_lines(const TXT_LIST* list, std::int32_t* size) {
  std::int32_t characters = 0, count = 0;
  txtlist_measure(list, &characters, &count);
  if (size) *size = 0;
  if (count <= 0) return nullptr;
  // Each line, its CR LF and the blank an empty one gets; the terminator in the last's room.
  const std::int32_t room = characters + 3 * count;
  char* out = static_cast<char*>(VMalloc(room));
  char* at = out;
  char line[TXTLIST_LINE_MAX + 1];
  for (std::int32_t n = 1; n <= count; ++n) {
    int length = 0;
    if (txtlist_get_entry(list, n, line, &length) < 0) break;
    const std::size_t l = std::strlen(line);
    if (l == 0) *at++ = ' ';
    std::memcpy(at, line, l);
    at += l;
    *at++ = '\r';
    *at++ = '\n';
  }
  at[-2] = '\0';
  if (size) *size = room;
  return out;
}
