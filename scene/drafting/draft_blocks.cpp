// The draft record's block store: six lists of numbered values in one block
// table, short values inline, long ones in the byte stream.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/text/textutil.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"

// Stores each value as a numbered block in one table, and a block belongs either to one of the
// lists or to the free list. Adding copies a short value into the block itself and puts a longer
// one in a reused stretch of the stream or at its end; reading follows the block's tag back to the
// bytes. Removal returns both the block and its stream bytes for reuse. Everything hangs on
// drafting_state.draft_info, so draft_info_create must run first. Block number 0 means none or
// failure, and the caches and position indexes must change together with the lists.
DRAFTING_STATE drafting_state{};

namespace {

constexpr std::int32_t kFatalDraft = 302;

// Gives null before the record exists. The cast from the links to the whole block relies on links
// lying at the very start of DRAFT_BLOCK.
DRAFT_BLOCK* entry_of(std::int32_t block) {
  if (!drafting_state.draft_info) return nullptr;
  return static_cast<DRAFT_BLOCK*>(static_cast<void*>(blist_links(&drafting_state.draft_info->blocks, block)));
}

DRAFT_BLOCK* entry_or_die(std::int32_t block) {
  DRAFT_BLOCK* e = entry_of(block);
  if (!e) sys_fatal_error(kFatalDraft, nullptr);
  return e;
}

int valid_list(int list) { return list >= 0 && list < DRAFT_LIST_COUNT; }

// For an inline value the tag itself is the length, so a tag of 0 is an empty value and
// DRAFT_VALUE_STREAMED must stay above DRAFT_INLINE_MAX.
std::int32_t value_length(const DRAFT_BLOCK* e) { return e->tag == DRAFT_VALUE_STREAMED ? e->length : e->tag; }

// Stream bytes of values given back, for later values to take: without them
// every text made and released would leave its bytes behind for the run.
// Kept by length, so that the best fit is found without a walk over them all
// (a scene's texts come and go by the thousand).
std::multimap<std::int32_t, BSTREAM_POS> free_spans;

// The fonts' bytes in one piece, by block number.
std::unordered_map<std::int32_t, std::vector<std::uint8_t>> font_bytes;
// The fonts' whole file names, by block number.
std::unordered_map<std::int32_t, std::string> font_names;

// Moves a stream position n value bytes on. Offsets count from the start of the chunk, whose first
// BSTREAM_HEAD bytes hold no value bytes. With 10 bytes left in a chunk and n = 25, the loop uses
// up 10 and enters the next chunk at BSTREAM_HEAD; if the other 15 fit there, the offset ends at
// BSTREAM_HEAD + 15. Exactly 10 also steps on, to the head of the next chunk.
BSTREAM_POS advance(BSTREAM_POS p, std::int32_t n) {
  while (n >= BSTREAM_CHUNK_SIZE - p.offset && p.chunk) {
    n -= BSTREAM_CHUNK_SIZE - p.offset;
    p.chunk = p.chunk->next;
    p.offset = BSTREAM_HEAD;
  }
  p.offset = static_cast<std::uint16_t>(p.offset + n);
  return p;
}

// The smallest free span that holds length bytes, cut to them; the rest stays
// free while a streamed value still fits it.
bool take_span(std::int32_t length, BSTREAM_POS* out) {
  // lower_bound finds the shortest span of at least this length: with spans of 80, 120 and 300
  // free, a request for 100 takes the 120 and leaves 20 over.
  const auto best = free_spans.lower_bound(length);
  if (best == free_spans.end()) return false;
  *out = best->second;
  const std::int32_t rest = best->first - length;
  free_spans.erase(best);
  // A remainder of DRAFT_INLINE_MAX bytes or less is not kept, since values that short are stored
  // inline and would not ask for it.
  if (rest > DRAFT_INLINE_MAX) free_spans.emplace(rest, advance(*out, length));
  return true;
}

// Unlinks a block from its list into the free list; its stream bytes are free again.
void give_back(int list, std::int32_t block) {
  // Fatal when the unlinking fails, because going on would put a block on the free list while a
  // value list may still lead to it.
  if (!blist_unlink(&drafting_state.draft_info->blocks, &drafting_state.draft_info->lists[list], block))
    sys_fatal_error(kFatalDraft, nullptr);
  DRAFT_BLOCK* e = entry_or_die(block);
  // Must come before the tag and length are cleared below, as they tell whether the block owns
  // stream bytes and how many.
  if (e->tag == DRAFT_VALUE_STREAMED && e->length > 0) free_spans.emplace(e->length, e->position);
  if (list == DRAFT_LIST_FONTS) {
    font_bytes.erase(block);
    font_names.erase(block);
  }
  e->tag = 0;
  e->length = 0;
  // With list at -1, draft_block_list no longer reports a kind for the block, so a stale number is
  // ignored by the text counting and refused by the font lookups until the block is used again.
  e->list = -1;
  e->uses = 0;
  blist_append(&drafting_state.draft_info->blocks, &drafting_state.draft_info->free_list, block);
}

// The default definitions, the bytes after their 9-byte name.
struct DefaultDef {
  // The size counts the name field too: an entry of 28 has 28 - 9 = 19 bytes taken from the array.
  // The largest, 51, takes 42 of the 48 there is room for.
  const char* name;
  std::int32_t size;
  std::uint8_t bytes[48];
};
// Ordered as the lists from DRAFT_LIST_ARROWS on, because draft_default_block subtracts that
// constant to find the entry.
const DefaultDef kDefaults[4] = {
    {"Default", 28, {100, 0, 100, 0xF1, 15, 80, 0, 1, 3, 100, 15, 0, 0, 100, 0xF1, 80, 0, 127, 0}},
    {"%%d", 36, {90, 1, 50, 0, 15, 90, 15, 0, 3, 0, 75, 4, 85, 15, 90, 26, 85, 30, 75, 26, 65, 15, 60, 4, 65, 127, 0}},
    {"Default", 18, {1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    {"Default", 51, {1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x14, 0x40}},
};

}  // namespace

// Calling it again returns the existing record untouched. The spans and font caches are emptied
// for a new one, since they are keyed by block numbers and stream positions that mean nothing in
// another record.
DRAFT_INFO* draft_info_create() {
  if (drafting_state.draft_info) return drafting_state.draft_info;
  drafting_state.draft_info = static_cast<DRAFT_INFO*>(VMalloc(sizeof(DRAFT_INFO)));
  drafting_state.draft_settings = static_cast<DRAFT_SETTINGS*>(VMalloc(sizeof(DRAFT_SETTINGS)));
  barr_init(&drafting_state.draft_info->blocks, sizeof(DRAFT_BLOCK));
  bstream_init(&drafting_state.draft_info->stream);
  drafting_state.draft_info->work = static_cast<std::uint8_t*>(VMalloc(DRAFT_WORK_SIZE));
  std::memcpy(drafting_state.draft_info->name, "j7_draft_info", 14);
  drafting_state.draft_info->text_style = {0, 5.0, 100.0, 0.0, 0.0, 50.0};
  free_spans.clear();
  font_bytes.clear();
  font_names.clear();
  return drafting_state.draft_info;
}

// Also frees the settings. The work buffer and the indexes are reached through the record, so they
// have to go before it does; the free spans point into the stream's chunks and are dropped with
// them.
void draft_info_free() {
  if (!drafting_state.draft_info) return;
  draft_settings_free();
  barr_free(&drafting_state.draft_info->blocks);
  bstream_free(&drafting_state.draft_info->stream);
  VFree(drafting_state.draft_info->work);
  for (std::int32_t*& index : drafting_state.draft_info->indexes) {
    if (index) VFree(index);
    index = nullptr;
  }
  VFree(drafting_state.draft_info);
  drafting_state.draft_info = nullptr;
  free_spans.clear();
  font_bytes.clear();
  font_names.clear();
}

void draft_settings_free() {
  if (drafting_state.draft_settings) VFree(drafting_state.draft_settings);
  drafting_state.draft_settings = nullptr;
}

// Returns the new block's number, or 0 on failure. The data is copied, so the caller keeps its own
// buffer. The number may be one that an earlier, removed value had.
std::int32_t draft_list_add(int list, std::int32_t before, const void* data, std::int32_t length) {
  if (!drafting_state.draft_info || !valid_list(list) || length < 0 || (length > 0 && !data)) return 0;
  DRAFT_BLOCK e{};
  e.list = static_cast<std::int8_t>(list);
  // A new text starts with one use, that of its maker, so an object that takes over a fresh text
  // must not count itself again with draft_text_use.
  e.uses = list == DRAFT_LIST_TEXTS ? 1 : 0;
  if (length <= DRAFT_INLINE_MAX) {
    e.tag = static_cast<std::uint8_t>(length);
    if (length) std::memcpy(e.bytes, data, static_cast<std::size_t>(length));
  } else {
    e.tag = DRAFT_VALUE_STREAMED;
    e.length = length;
    if (take_span(length, &e.position)) {
      bstream_write_at(e.position, length, data);
    } else {
      BSTREAM* s = &drafting_state.draft_info->stream;
      // An empty stream has no chunk to point into before its first write.
      if (!s->write_chunk && !bstream_write(s, 0, nullptr)) return 0;
      // The position has to be read before the write, while the stream's end is still where the
      // value's first byte will go.
      e.position = bstream_tell(s);
      if (!bstream_write(s, length, data)) return 0;
    }
  }
  std::int32_t number = 0;
  if (!blist_insert(&drafting_state.draft_info->blocks, &drafting_state.draft_info->free_list,
                    &drafting_state.draft_info->lists[list], &e, before, &number)) {
    // The bytes are already in the stream but no block refers to them, so they are offered to
    // later values.
    if (e.tag == DRAFT_VALUE_STREAMED) free_spans.emplace(length, e.position);
    return 0;
  }
  if (length > drafting_state.draft_info->largest) drafting_state.draft_info->largest = length;
  draft_index_follow(list);
  return number;
}

std::int32_t draft_set_block(int list, const void* data, std::int32_t length) {
  return draft_list_add(list, 0, data, length);
}

namespace {
// The first `limit` bytes of a value at most.
int read_value(std::int32_t block, void* buffer, std::int32_t limit, std::int32_t* length) {
  // An unknown block number ends the program here; callers that are unsure ask draft_block_list
  // first, which answers -1.
  const DRAFT_BLOCK* e = entry_or_die(block);
  const std::int32_t n = value_length(e);
  // Reports the full length even when the limit cuts the copy, so a caller can tell that it got a
  // part.
  if (length) *length = n;
  const std::int32_t take = n < limit ? n : limit;
  if (!buffer || take == 0) return 1;
  if (e->tag != DRAFT_VALUE_STREAMED) {
    std::memcpy(buffer, e->bytes, static_cast<std::size_t>(take));
    return 1;
  }
  return bstream_read_at(e->position, take, buffer);
}
}  // namespace

// Copies the whole value, whatever its size. Pass a null buffer first to learn the length, then
// one with at least that much room.
int draft_block_value(std::int32_t block, void* buffer, std::int32_t* length) {
  return read_value(block, buffer, 0x7fffffff, length);
}

// The caller owns the copy and releases it with std::free. An empty value gives null and length 0,
// as a failed read does.
std::uint8_t* draft_block_copy(std::int32_t block, std::int32_t* length) {
  std::int32_t n = 0;
  draft_block_value(block, nullptr, &n);
  if (length) *length = n;
  if (n == 0) return nullptr;
  // One zero byte past the value keeps a stored text terminated.
  auto* copy = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(n) + 1, 1));
  if (!copy) sys_fatal_error(1, nullptr);
  if (!draft_block_value(block, copy, nullptr)) {
    std::free(copy);
    if (length) *length = 0;
    return nullptr;
  }
  return copy;
}

// The first call gathers the bytes from the stream into one piece; later calls return the same
// memory. The cache owns it, so the pointer is good until the block is given back or the record is
// freed.
const std::uint8_t* draft_font_bytes(std::int32_t block, std::int32_t* length) {
  if (length) *length = 0;
  if (draft_block_list(block) != DRAFT_LIST_FONTS) return nullptr;
  auto [at, made] = font_bytes.try_emplace(block);
  if (made) {
    std::int32_t n = 0;
    draft_block_value(block, nullptr, &n);
    at->second.resize(static_cast<std::size_t>(n));
    if (n == 0 || !draft_block_value(block, at->second.data(), nullptr)) {
      // The entry is removed again, or the next call would find it and return an empty font as if
      // it had been read.
      font_bytes.erase(at);
      return nullptr;
    }
  }
  if (length) *length = static_cast<std::int32_t>(at->second.size());
  return at->second.data();
}

void draft_font_name_note(std::int32_t block, const std::string& name) {
  if (draft_block_list(block) == DRAFT_LIST_FONTS) font_names[block] = name;
}

// The pointer leads into the map: it must not be freed, and noting another name for the same block
// changes the text behind it.
const std::string* draft_font_name(std::int32_t block) {
  const auto at = font_names.find(block);
  return at != font_names.end() && draft_block_list(block) == DRAFT_LIST_FONTS ? &at->second : nullptr;
}

// The return value tells whether the search could run, not whether it found something: a miss
// returns 1 with *block at 0. Case is ignored and the first match in list order wins. A
// definition's name ends in a zero byte, so the comparison stops there and does not reach the
// bytes after it.
int draft_list_find(int list, const char* text, std::int32_t* block) {
  *block = 0;
  if (!drafting_state.draft_info || !valid_list(list)) return 0;
  char value[DRAFT_WORK_SIZE + 1];
  for (std::int32_t b = drafting_state.draft_info->lists[list].first; b;) {
    std::int32_t n = 0;
    if (!read_value(b, value, DRAFT_WORK_SIZE, &n)) return 0;
    // n is the full length and may exceed what was read, so the terminator goes after the bytes
    // actually copied; the buffer has one extra byte for it.
    value[n < DRAFT_WORK_SIZE ? n : DRAFT_WORK_SIZE] = 0;
    if (text_cmp_nocase(value, text) == 0) {
      *block = b;
      return 1;
    }
    b = entry_or_die(b)->links.next;
  }
  return 1;
}

// For the lists from DRAFT_LIST_ARROWS on. Texts are refused here and leave through
// draft_text_release, because several objects may share one.
void draft_list_remove(int list, std::int32_t block) {
  if (!drafting_state.draft_info || list < DRAFT_LIST_ARROWS || list >= DRAFT_LIST_COUNT || block == 0) return;
  give_back(list, block);
  draft_index_follow(list);
}

int draft_block_list(std::int32_t block) {
  const DRAFT_BLOCK* e = entry_of(block);
  return e ? e->list : -1;
}

void draft_text_use(std::int32_t block) {
  DRAFT_BLOCK* e = entry_of(block);
  if (e && e->list == DRAFT_LIST_TEXTS) ++e->uses;
}

// The block goes back with its last use: a text made (1) and then copied with its object (2)
// survives the first release (1) and is freed by the second (0).
void draft_text_release(std::int32_t block) {
  DRAFT_BLOCK* e = entry_of(block);
  if (!e || e->list != DRAFT_LIST_TEXTS) return;
  if (--e->uses <= 0) give_back(DRAFT_LIST_TEXTS, block);
}

std::int32_t draft_text_uses(std::int32_t block) {
  const DRAFT_BLOCK* e = entry_of(block);
  return e && e->list == DRAFT_LIST_TEXTS ? e->uses : 0;
}

// The data must begin with its zero-terminated name, which is the search key. The new value is
// added in front of the old before that is removed, so a failed add leaves the old one in place. A
// replaced definition gets a new block number.
int draft_set_named(int list, const void* data, std::int32_t length) {
  std::int32_t old = 0;
  if (!draft_list_find(list, static_cast<const char*>(data), &old)) return 0;
  if (!old) return draft_set_block(list, data, length) != 0;
  if (!draft_list_add(list, old, data, length)) return 0;
  draft_list_remove(list, old);
  return 1;
}

namespace {
void build_list_index(int list) {
  std::int32_t*& index = drafting_state.draft_info->indexes[list - DRAFT_LIST_ARROWS];
  if (index) VFree(index);
  const BLIST_HEAD& head = drafting_state.draft_info->lists[list];
  // One slot more than the count, so that an empty list still gets an allocation; a non-null index
  // is what marks the list as indexed.
  index = static_cast<std::int32_t*>(VMalloc((head.count + 1) * static_cast<std::int32_t>(sizeof(std::int32_t))));
  std::int32_t k = 0;
  for (std::int32_t b = head.first; b && k < head.count; ++k) {
    index[k] = b;
    b = entry_or_die(b)->links.next;
  }
}
}  // namespace

// Until this has run, draft_get_item finds nothing, and adding or removing does not create an
// index by itself.
int draft_build_indexes() {
  if (!drafting_state.draft_info) return 0;
  for (int list = DRAFT_LIST_ARROWS; list < DRAFT_LIST_COUNT; ++list) build_list_index(list);
  return 1;
}

void draft_index_follow(int list) {
  // An index made before an item was added or removed would be read past its
  // end, or give a block that is gone.
  if (drafting_state.draft_info && list >= DRAFT_LIST_ARROWS && list < DRAFT_LIST_COUNT &&
      drafting_state.draft_info->indexes[list - DRAFT_LIST_ARROWS])
    build_list_index(list);
}

// Positions count from 0. A position outside the list or a missing index returns 1 with *length at
// 0, so callers have to look at the length as well as the result.
int draft_get_item(int list, std::int32_t position, void* buffer, std::int32_t* length) {
  *length = 0;
  if (!drafting_state.draft_info || list < DRAFT_LIST_ARROWS || list >= DRAFT_LIST_COUNT || position < 0) return 1;
  const std::int32_t* index = drafting_state.draft_info->indexes[list - DRAFT_LIST_ARROWS];
  if (!index || drafting_state.draft_info->lists[list].count < position + 1) return 1;
  // Callers read into the work buffer; a longer value (never from a file) is
  // no usable definition.
  std::int32_t n = 0;
  draft_block_value(index[position], nullptr, &n);
  if (n > DRAFT_WORK_SIZE) return 1;
  return draft_block_value(index[position], buffer, length);
}

// Builds the definition in work, which needs room for the entry's size, at most 51 bytes. Zeroing
// first terminates the name: "Default" fills 7 of the 9 name bytes. It does not look for an
// existing entry, so a second call adds another of the same name.
int draft_default_block(int list, std::uint8_t* work) {
  if (list < DRAFT_LIST_ARROWS || list >= DRAFT_LIST_COUNT || !work) return 0;
  const DefaultDef& d = kDefaults[list - DRAFT_LIST_ARROWS];
  std::memset(work, 0, static_cast<std::size_t>(d.size));
  std::memcpy(work, d.name, std::strlen(d.name));
  std::memcpy(work + DRAFT_NAME_SIZE, d.bytes, static_cast<std::size_t>(d.size - DRAFT_NAME_SIZE));
  return draft_set_block(list, work, d.size) != 0;
}
