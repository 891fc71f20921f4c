/*
 * Steps through a library text file value by value, pulling in a new line when the current one is
 * used up. Open must come first: it sets the offset from which the line step reads. That step
 * advances line_start past what it took, and the value step advances scan within the buffered
 * line. Values go to the shared inp_answer, so a caller uses one before asking for the next.
 */
#include "macro/lib_file_reader.h"

#include <algorithm>
#include <cstring>

#include "macro/eval.h"
#include "macro/request.h"
#include "macro/value.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Blanks and tabs, and the comma between two values; 0 for a comma in front of
// a line's first value.
int skip_separators(LibFileReader* r) {
  while (blank(r->line[r->scan])) ++r->scan;
  if (r->line[r->scan] == ',') {
    if (r->at_line_start) return 0;
    ++r->scan;
    while (blank(r->line[r->scan])) ++r->scan;
  }
  r->at_line_start = 0;
  return 1;
}

}  // namespace

int LibFileReaderOpen(LibFileReader* reader, const char* path) {
  std::memset(reader, 0, sizeof *reader);
  reader->stream.handle = -1;
  reader->stream.quiet_eof = 1;
  if (!bfs_open(&reader->stream, path, 1)) return 0;
  reader->line_start = bfs_tell(&reader->stream);
  reader->at_line_start = 1;
  return 1;
}

void LibFileReaderClose(LibFileReader* reader) { bfs_close(&reader->stream); }

int LibFileReaderNextLine(LibFileReader* reader) {
  BFS* s = &reader->stream;
  const std::uint32_t left = s->length > reader->line_start ? s->length - reader->line_start : 0;
  // The buffer is two bytes longer than the limit, so a full line is read together with its
  // ending: 256 characters and CR LF take offsets 256 and 257, and line_start moves on by 258.
  const std::uint32_t want = std::min<std::uint32_t>(left, sizeof reader->line);
  char bytes[sizeof reader->line];
  if (!bfs_seek(s, reader->line_start) || bfs_read(s, bytes, want) != want) return 0;
  std::uint32_t length = 0, ending = 0;
  for (; length < want; ++length) {
    const char c = bytes[length];
    if (c == '\t') bytes[length] = ' ';
    if (c == '\r' || c == '\n') {
      // Two equal end characters are two line ends, so LF LF gives an empty line.
      const bool pair = length + 1 < want && (bytes[length + 1] == '\r' || bytes[length + 1] == '\n') &&
                        bytes[length + 1] != c;
      ending = pair ? 2 : 1;
      break;
    }
  }
  // The part beyond 256 characters is the next line's start.
  if (length > LIB_FILE_LINE_MAX) {
    length = LIB_FILE_LINE_MAX;
    ending = 0;
  }
  std::memcpy(reader->line, bytes, length);
  reader->line[length] = '\0';
  reader->line_start += length + ending;
  reader->scan = 0;
  reader->at_line_start = 1;
  return 1;
}

int LibFileReaderNextValue(LibFileReader* reader, int* type) {
  for (;;) {
    if (!skip_separators(reader)) return 0;
    if (reader->line[reader->scan]) break;
    // Tested before reading, because at the end of the file the line step would succeed with an
    // empty line.
    if (reader->line_start >= reader->stream.length) return 0;
    if (!LibFileReaderNextLine(reader)) return 0;
  }
  // Evaluated on a copy, so after a refusal scan still stands at the refused value.
  std::int16_t at = reader->scan;
  inp_answer.text = nullptr;
  if (!mac_eval_typed(reader->line, &at, 0, 0, &inp_answer.head, &inp_answer.size, inp_answer.data,
                      sizeof inp_answer.data)) {
    mac_set_error(MAC_ERR_NONE, nullptr);
    return 0;
  }
  reader->scan = at;
  if (inp_answer.head.tag != MAC_NUMBER && inp_answer.head.tag != MAC_STRING) return 0;
  *type = inp_answer.head.tag;
  return 1;
}

int LibFileReaderCheck(LibFileReader* reader, int forced) {
  int type = 0;
  if (!LibFileReaderNextValue(reader, &type) || type != MAC_STRING) return 0;
  return forced || req_answer_text()[0] ? 1 : 0;
}
