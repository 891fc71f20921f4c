/*
 * Turns elements handed over by a reader into single scene objects or packs them into a byte
 * stream that later becomes a Frame. import_add_element chooses between the two and calls
 * import_flush_elements when the buffer is full; the global buffer therefore has to be reset
 * before an import and flushed after it. The number list parser and the text table helper stand
 * apart from this.
 */
#include "scene/import/frg/import_buffer.h"

#include <cstring>

#include "core/alloc/alloc.h"
#include "core/text/numbers/numtext.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"

IMPORT_ELEMENTS import_elements{};
IMPORT_SETTINGS import_settings;
IMPORT_ROUNDING import_rounding;

void import_elements_reset(IMPORT_ELEMENTS* buffer) {
  bstream_free(&buffer->stream);
  bstream_init(&buffer->stream);
  buffer->count = 0;
  buffer->total = 0;
}

namespace {

constexpr std::int32_t kItemHead = 12;

// The item record: head field by field, then the type's data as objects hold it.
int write_element(BSTREAM* s, int type, int colour, const void* data) {
  std::uint8_t head[kItemHead] = {};
  const std::int32_t code = omod_table.codes[type];
  const std::int16_t c = static_cast<std::int16_t>(colour);
  const float scale = 1.0f;
  std::memcpy(head, &code, 4);
  std::memcpy(head + 4, &c, 2);
  // The scale sits at the odd offset 7, hence the memcpy; bytes 6 and 11 stay zero from the
  // initialiser.
  std::memcpy(head + 7, &scale, 4);
  const std::int32_t size = omod_type_data_size_of_code(code);
  if (!bstream_write(s, kItemHead, head)) return 0;
  return size <= 0 || bstream_write(s, size, data) ? 1 : 0;
}

}  // namespace

int import_add_element(int type, int colour, const void* data, ENT_LIST* list, IMPORT_ELEMENTS* buffer,
                       int collect) {
  if (!collect) {
    ENT_HEADER* e = obj_alloc(type);
    if (!e) return 0;
    e->colour = static_cast<std::uint8_t>(colour);
    std::memcpy(ent_data(e), data, static_cast<std::size_t>(omod_type_memory_size(type)));
    lst_append(list, e);
    return 1;
  }
  // A buffer holding 32,499 elements becomes a Frame only when the next one arrives, so the last
  // elements need a final import_flush_elements by the caller. The limit also keeps the 16-bit
  // count in range.
  if (buffer->count + 1 > IMPORT_BUFFER_LIMIT) {
    ENT_HEADER* frame = import_flush_elements(buffer, buffer->count);
    if (!frame) return 0;
    lst_append(list, frame);
  }
  ++buffer->count;
  return write_element(&buffer->stream, type, colour, data);
}

ENT_HEADER* import_flush_elements(IMPORT_ELEMENTS* buffer, std::int32_t count) {
  ENT_HEADER* frame = obj_alloc(OT_FRAME);
  if (!frame) {
    bstream_free(&buffer->stream);
    bstream_init(&buffer->stream);
    buffer->count = 0;
    return nullptr;
  }
  auto* d = ent_data_as<FRAME_DATA>(frame);
  mat4_identity(&d->placement);
  d->items = buffer->stream;
  // The struct copy handed the chunks to the frame; a fresh stream here keeps the two from sharing
  // them.
  bstream_init(&buffer->stream);
  buffer->total += count;
  buffer->count = 0;
  if (!obj_extents(frame, &d->box[0], &d->box[1])) {
    obj_destroy(frame, nullptr);
    return nullptr;
  }
  return frame;
}

int text_parse_number_list(const char* text, double* out, int* count) {
  int read = 0;
  const char* p = text;
  for (; read < *count; ++read) {
    p = text_skip_blanks(p);
    // Fewer numbers than asked for is success: "1, 2 3" with *count 5 returns 1 and sets *count to
    // 3.
    if (!*p) break;
    double v;
    const char* after = text_parse_number(p, &v, 0);
    if (!after) {
      *count = read;
      return 0;
    }
    if (import_rounding.round) v = math_round_decimals(v, import_rounding.decimals);
    out[read] = v;
    p = text_skip_blanks(after);
    if (*p == ',') ++p;
  }
  *count = read;
  return 1;
}

void free_text_table8(char* table[8]) {
  for (int i = 0; i < 8; ++i)
    if (table[i]) {
      VFree(table[i]);
      table[i] = nullptr;
    }
}
