/*
 * Reads a text file line by line, evaluates the values on each line and stores them in variables
 * that the running macro names as they are needed. cmd_readstr opens the file and reports failure;
 * readstr_read_values does the reading and asks for a name whenever no output variable is active.
 * The output target in mac_interp is shared with the interpreter, so it is cleared once the file
 * ends.
 */
#include "commands/readstr.h"

#include <algorithm>
#include <cstring>

#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "macro/eval.h"
#include "macro/scanner.h"
#include "macro/value.h"

namespace {

// Room for a full line of 256 characters and a two-character line ending in one read.
constexpr int kChunk = 258;
constexpr int kLineMax = 256;

// Asks the macro for the next variable name and binds it: 1 bound, 2 the
// names ended (result 2), 0 anything else.
int bind_next_name(const std::int32_t* keywords) {
  const int r = req_ask(keywords, nullptr, txt_load(16228), REQ_F_VARIABLE | REQ_F_ARRAY_DEF);
  if (r == REQ_DONE) return 2;
  if (r != REQ_VARIABLE) return 0;
  MAC_REF ref = 0;
  std::memcpy(&ref, inp_answer.data, sizeof ref);
  return mac_set_output_target(ref) ? 1 : 0;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int mac_bind_output_variable(const char* name) {
  const MAC_REF ref = mac_lookup_var(name, 0, 0);
  if (!ref) return 0;
  std::uint8_t tag = 0;
  if (!mac_get_type_tag(ref, &tag)) return 0;
  if (tag != MAC_UNSET && tag != MAC_NUMBER && tag != MAC_STRING && tag != MAC_ARRAY_TAG) {
    mac_set_error(MAC_ERR_NOT_VARIABLE, nullptr);
    return 0;
  }
  return mac_set_output_target(ref);
}

int readstr_read_values(BFS* stream) {
  const std::int32_t done[] = {KW_DONE, IDLIST_END};
  const std::uint32_t size = stream->length;
  std::uint32_t p = bfs_tell(stream);
  bool first = true;
  char chunk[kChunk + 1];
  while (p < size) {
    const std::uint32_t n = std::min<std::uint32_t>(kChunk, size - p);
    // Each pass reads past its line, so the next one seeks back to p, which advances only by the
    // line and its ending.
    if (!bfs_seek(stream, p) || bfs_read(stream, chunk, n) != n) return 0;
    int end = 0;
    while (end < static_cast<int>(n) && chunk[end] != '\r' && chunk[end] != '\n') ++end;
    int ending = 0;
    if (end < static_cast<int>(n)) {
      ending = 1;
      // Two different characters form one ending, as in "\r\n"; two equal ones are two endings,
      // the second closing an empty line.
      if (end + 1 < static_cast<int>(n) && (chunk[end + 1] == '\r' || chunk[end + 1] == '\n') &&
          chunk[end + 1] != chunk[end])
        ending = 2;
    }
    int length = std::min(end, kLineMax);
    // The cut line's ending has not been reached, so none is skipped: 300 characters are handled
    // as 256 and then 44.
    if (length < end) ending = 0;
    chunk[length] = '\0';
    for (int i = 0; i < length; ++i)
      if (chunk[i] == '\t') chunk[i] = ' ';
    p += static_cast<std::uint32_t>(length + ending);

    int at = 0;
    bool value_seen = false;
    for (;;) {
      while (blank(chunk[at])) ++at;
      if (chunk[at] == ',') {
        // A comma needs a value before it on the same line; one at the line's end is accepted.
        if (!value_seen) return 0;
        ++at;
        while (blank(chunk[at])) ++at;
      }
      if (!chunk[at]) break;
      std::int16_t position = static_cast<std::int16_t>(at);
      MAC_ANSWER_HEAD head{};
      std::int32_t value_size = 0;
      char data[MAC_STRING_MAX + 1];
      if (!mac_eval_typed(chunk, &position, 0, 0, &head, &value_size, data, sizeof data)) {
        mac_call_error_hook(nullptr);
        return 0;
      }
      if (head.tag != MAC_NUMBER && head.tag != MAC_STRING) return 0;
      // The first value asks for a name even if a target was left over from earlier. The value is
      // already evaluated by then, so names ending here drop it and end the reading with 1.
      if (first || !mac_interp.out_target) {
        first = false;
        const int bound = bind_next_name(done);
        if (bound != 1) return bound == 2 ? 1 : 0;
      }
      if (!mac_store_output_value(head.tag, data)) return 0;
      value_seen = true;
      at = position;
    }
  }
  // An array may be only partly filled when the file ends; clearing the target and its counters
  // stops later values from going into it.
  mac_interp.out_target = 0;
  mac_interp.out_pos = mac_interp.out_count = 0;
  // Further names are accepted but not bound, so surplus variables get no value from the file.
  for (;;) {
    const int r = req_ask(nullptr, nullptr, txt_load(16228), REQ_F_VARIABLE | REQ_F_ARRAY_DEF);
    if (r != REQ_VARIABLE) return r == REQ_DONE ? 1 : 0;
  }
}

int cmd_readstr() {
  if (req_ask(nullptr, nullptr, txt_load(15658), REQ_F_STRING) != REQ_STRING) return 0;
  char path[MAC_STRING_MAX + 1];
  // Copied because the reading asks further requests, while message 13011 still needs the path.
  std::snprintf(path, sizeof path, "%s", req_answer_text());
  BFS stream{};
  int ok = bfs_open(&stream, path, 1);
  if (ok) {
    ok = readstr_read_values(&stream);
    bfs_close(&stream);
  }
  if (ok) return 3;
  msg_show(13011, path, 0);
  return 0;
}
