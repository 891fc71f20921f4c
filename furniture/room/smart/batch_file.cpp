/*
 * Walks a list of names held as one text behind a catalogue handle. NextBatchFile first steps the
 * cursor inside the list it has; when that is used up it frees the list, asks the catalogue for a
 * new one and checks the ten answers before the cursor takes them. The text is looked up through
 * its handle at each use and no pointer to it is kept. A cursor must start cleared, because a
 * nonzero list is taken as one to walk and free.
 */
#include "furniture/room/smart/batch_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/params/unipar.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/protocol/protocol.h"
#include "furniture/room/smart/smart_seams.h"

SMART_SEAMS smart_seams{};
std::int32_t batch_last_value = 0;

namespace {

// The list text and its size; null when the handle is no live list.
const char* batch_text(const BATCH_CURSOR* c, std::int32_t* size) {
  if (!c->list) return nullptr;
  std::int32_t bytes = 0;
  const auto* text = static_cast<const char*>(cat_handle_get(c->list, CAT_H_ARRAY, &bytes));
  if (!text) return nullptr;
  // A zero byte ends the text before its block does.
  const void* zero = std::memchr(text, 0, static_cast<std::size_t>(bytes));
  *size = zero ? static_cast<std::int32_t>(static_cast<const char*>(zero) - text) : bytes;
  return text;
}

void batch_log(const char* text) {
  if (prot_logged(DB_PICK_FILES)) ProtLogLine(2, text, DB_PICK_FILES, 0);
}

// Halves go away from zero, so 2.5 gives 3; NaN fails the comparison and gives 0, as does a value
// outside the 32-bit range.
std::int32_t batch_round(double v) {
  if (!(std::fabs(v) < 2147483647.0)) return 0;
  return static_cast<std::int32_t>(std::lround(v));
}

std::int32_t batch_trunc(double v) {
  if (!(std::fabs(v) < 2147483647.0)) return 0;
  return static_cast<std::int32_t>(v);
}

// The next name of the list: 1 moved, 0 the list is used up (or its text
// is shorter than its count and offsets say).
int batch_advance(BATCH_CURSOR* c) {
  std::int32_t size = 0;
  const char* text = batch_text(c, &size);
  if (!text || c->index + 1 >= c->count || c->offset < 0 || c->offset > size) return 0;
  const void* sep = std::memchr(text + c->offset, ';', static_cast<std::size_t>(size - c->offset));
  if (!sep) return 0;
  // In "a.fr;bb.fr" with offset 0 and count 2 the separator is at 4, so the next name starts at 5
  // and, with no further separator, runs to the size 10: length 5.
  const std::int32_t start = static_cast<std::int32_t>(static_cast<const char*>(sep) - text) + 1;
  const void* end = std::memchr(text + start, ';', static_cast<std::size_t>(size - start));
  c->offset = start;
  c->length = (end ? static_cast<std::int32_t>(static_cast<const char*>(end) - text) : size) - start;
  ++c->index;
  return 1;
}

}  // namespace

void BatchRelease(BATCH_CURSOR* cursor) {
  // The block goes back to the allocator that matches whether the slot is served; the cursor is
  // cleared even when the handle yields no text.
  if (void* text = cursor->list ? cat_handle_take(cursor->list, CAT_H_ARRAY) : nullptr) {
    if (obdb_slot_served(DB_PICK_FILES))
      OrdelTaskMemFree(text);
    else
      VFree(text);
  }
  *cursor = BATCH_CURSOR{};
}

std::string BatchCurrentName(const BATCH_CURSOR* cursor) {
  std::int32_t size = 0;
  const char* text = batch_text(cursor, &size);
  // offset is compared with size - length, since offset + length could overflow.
  if (!text || cursor->offset < 0 || cursor->length <= 0 || cursor->offset > size - cursor->length) return {};
  return std::string(text + cursor->offset, static_cast<std::size_t>(cursor->length));
}

int NextBatchFile(BATCH_CURSOR* cursor) {
  if (cursor->list) {
    // An empty name ends the walk like a used-up list, and both lead to a new request.
    if (batch_advance(cursor) && cursor->length != 0) return 1;
  } else {
    char line[64];
    std::snprintf(line, sizeof line, "файлов = %d", cursor->count);
    batch_log(line);
  }
  BatchRelease(cursor);

  char name[256] = "";
  const int has_document = smart_seams.current_document && smart_seams.current_document(name, sizeof name);
  if (!has_document) name[0] = 0;
  DB_PARAM_BLOCK b{};
  DbBridgeBlockInit(&b, 3, 1, 0);
  unipar_num_init(&b.nums[0], 1005, 1, 0, 1, has_document ? 1 : 0);
  unipar_num_init(&b.nums[1], 1005, 1, 0, 2, batch_last_value);
  unipar_num_init(&b.nums[2], 1005, 1, 0, 4, 0);
  unipar_str_init(&b.strs[0], 1005, 1, 0, 3, name, 255);
  if (!OBdbFunc.pPickFiles || !OBdbFunc.pPickFiles(&b)) {
    DbBridgeBlockFree(&b, DB_PICK_FILES);
    batch_log("Отмена");
    return 0;
  }
  double v[10] = {};
  // The answers are copied out before the block that holds them is freed.
  for (int k = 0; k < 10; ++k) answer_num(&b, k + 1, &v[k]);
  DbBridgeBlockFree(&b, DB_PICK_FILES);
  BATCH_CURSOR c{};
  c.list = v[0] >= 1 && v[0] <= 2147483647.0 ? static_cast<std::uint32_t>(v[0]) : 0;
  c.count = batch_trunc(v[1]);
  c.index = batch_trunc(v[2]);
  c.offset = batch_trunc(v[3]);
  c.length = batch_trunc(v[4]);
  c.kind = batch_round(v[5]);
  c.value7 = batch_round(v[6]);
  c.value8 = batch_trunc(v[7]);
  c.value9 = batch_trunc(v[8]);
  c.value10 = batch_trunc(v[9]);
  // A list that is no live text, or a first name outside it, is refused.
  std::int32_t size = 0;
  if (c.list && (!batch_text(&c, &size) || c.offset < 0 || c.length < 0 || c.offset > size - c.length)) {
    // Freed here because the caller's cursor does not hold the handle yet; batch_last_value keeps
    // its former value on a refusal.
    BatchRelease(&c);
    *cursor = c;
    batch_log("Отмена");
    return 0;
  }
  *cursor = c;
  batch_last_value = c.value8;
  char line[400];
  std::snprintf(line, sizeof line, "файл %d из %d, '%s'", c.index + 1, c.count, BatchCurrentName(&c).c_str());
  batch_log(line);
  return 1;
}
