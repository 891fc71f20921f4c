/*
 * Keeps a table of registered variables sorted by id and moves those matching a flag mask to and
 * from streams. The first build collects registrations in a separate vector that then becomes the
 * table; later builds refill its slots from the start. The core's groups register through the
 * attr_def_add seam, so the build points it here if it is still empty. Configuration files, tagged
 * blocks and in-memory copies share one list writer and one list reader.
 */
#include "scene/params/param_blocks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/settings/setblocks.h"
#include "core/text/resfield.h"
#include "core/files/bfs_le.h"
#include "scene/info/scene_stamp.h"

// Set by param_blocks_read for the length of one list, so that block readers can ask which program
// version wrote their data.
static std::int32_t param_blocks_writer_version = 0;

std::int32_t param_blocks_writer_version_get() { return param_blocks_writer_version; }

namespace {

constexpr int kNewerLayoutText = 5885;
constexpr int kMessageBare = 13001;
constexpr std::uint32_t kMaxBlockLength = 0xFFFF;

// The table once built; the records collected while the first build runs.
std::vector<PARAM_BLOCK> g_pb_table;
// Records in use, which can be fewer than the vector holds after a refresh. Loops and searches
// must stop here, not at the vector's size.
int g_pb_count = 0;
bool g_pb_built = false;
bool g_pb_collecting = false;
std::vector<PARAM_BLOCK> g_pb_collected;

void run_registrations() {
  settings_blocks_register_core();
  settings_blocks_register_display();
  settings_blocks_register_ui();
  if (auto hook = hook_get<HookVoidFn>(HOOK_ADD_STORED_VALUES)) hook();
}

void sort_table() {
  // Stable, so records sharing an id stay in registration order and a lookup finds the first of
  // them.
  std::stable_sort(g_pb_table.begin(), g_pb_table.begin() + g_pb_count,
                   [](const PARAM_BLOCK& a, const PARAM_BLOCK& b) { return a.id < b.id; });
}

using sf::put_u16;
using sf::put_u32;

// Writes the content of one record: the writer's bytes behind a length that
// is filled in afterwards, or the data.
int write_content(BFS* s, const PARAM_BLOCK& b) {
  // A writer takes precedence over data. A record with neither still gets a length of 0, so the
  // list keeps its shape.
  if (!b.writer) {
    if (!b.data || b.size <= 0) return put_u16(s, 0);
    if (static_cast<std::uint32_t>(b.size) > kMaxBlockLength) return 0;
    return put_u16(s, static_cast<std::uint16_t>(b.size)) && bfs_write(s, static_cast<std::uint32_t>(b.size), b.data);
  }
  // Holds the place of the length until the writer has run. If the content starts at 102 and ends
  // at 112, the code goes back to 100, stores 10 and returns to 112 for the next block.
  if (!put_u16(s, 0)) return 0;
  const std::uint32_t start = bfs_tell(s);
  if (!b.writer(static_cast<std::int16_t>(b.id), s)) return 0;
  const std::uint32_t end = bfs_tell(s);
  // A longer content would be cut to 16 bits: 65536 would be stored as 0 and the reader would lose
  // its place.
  if (end - start > kMaxBlockLength) return 0;
  return bfs_seek(s, start - 2) && put_u16(s, static_cast<std::uint16_t>(end - start)) && bfs_seek(s, end);
}

int skip(BFS* s, std::uint32_t n) { return n == 0 || bfs_read(s, nullptr, n) == n; }

}  // namespace

bool param_block_matches(int mask, std::uint16_t flags) {
  // Without bit 7 in the mask, one shared low bit is enough: mask 1 matches flags 3 but not 4.
  // With it, the flags need bit 7 too and the same high byte: mask 0x0580 matches 0x0580 but not
  // 0x0680.
  if (!(mask & 0x80)) return (mask & flags & 0x7F) != 0;
  return (flags & 0x80) && ((mask >> 8) & 0xFF) == (flags >> 8);
}

void param_block_register(std::uint8_t flags, std::int16_t id, void* data, std::int32_t size,
                          ParamBlockWriter writer, ParamBlockReader reader) {
  // The id is kept unsigned, so -1 becomes 65535 and sorts last; writers and readers get it back
  // as signed.
  const PARAM_BLOCK b{data, size, writer, reader, static_cast<std::uint16_t>(id), flags};
  if (g_pb_collecting) {
    g_pb_collected.push_back(b);
    return;
  }
  // The vector does not grow here, so a refresh never moves the table in memory.
  if (!g_pb_built || g_pb_count >= static_cast<int>(g_pb_table.size())) return;
  g_pb_table[static_cast<std::size_t>(g_pb_count++)] = b;
}

void attr_def_add_kind3(std::int16_t id, void* data, std::int32_t size, ParamBlockWriter writer,
                        ParamBlockReader reader) {
  if (app_seams.attr_def_add) app_seams.attr_def_add(3, id, data, size, writer, reader);
}

void param_blocks_install() { app_seams.attr_def_add = &param_block_register; }

// Runs the registrations on every call, not just the first, so data pointers and sizes follow what
// the groups register now. Records may change slots, so a record pointer from before the call may
// then show another block.
int param_blocks_build() {
  // The core's groups register through the seam.
  if (!app_seams.attr_def_add) param_blocks_install();
  if (!g_pb_built) {
    g_pb_collected.clear();
    g_pb_collecting = true;
    run_registrations();
    g_pb_collecting = false;
    // The built mark stays unset, so the next call tries the first build again.
    if (g_pb_collected.empty()) return 0;
    g_pb_table = std::move(g_pb_collected);
    g_pb_collected.clear();
    g_pb_count = static_cast<int>(g_pb_table.size());
    g_pb_built = true;
  } else {
    // Registrations now fill the table from slot 0, since collecting is off.
    g_pb_count = 0;
    run_registrations();
  }
  // A hook may register out of order: lookups need the order by id.
  sort_table();
  return 1;
}

PARAM_BLOCK* param_block_find(std::uint16_t id) {
  if (!g_pb_built && !param_blocks_build()) return nullptr;
  PARAM_BLOCK* first = g_pb_table.data();
  PARAM_BLOCK* last = first + g_pb_count;
  // Gives the first record whose id is not below the one wanted, hence the equality test: with ids
  // 10, 20 and 30, a search for 25 lands on 30 and returns null.
  PARAM_BLOCK* at = std::lower_bound(first, last, id, [](const PARAM_BLOCK& b, std::uint16_t v) { return b.id < v; });
  return at != last && at->id == id ? at : nullptr;
}

// Ends the life of every record pointer handed out. The next find, write or read builds the table
// afresh.
void param_blocks_free() {
  g_pb_table.clear();
  g_pb_table.shrink_to_fit();
  g_pb_count = 0;
  g_pb_built = false;
}

PARAM_BLOCK* param_blocks_table(int* count) {
  *count = g_pb_built ? g_pb_count : 0;
  return g_pb_built ? g_pb_table.data() : nullptr;
}

int param_blocks_write(BFS* s, int mask) {
  if (!g_pb_built && !param_blocks_build()) return 0;
  // The count goes ahead of the blocks, so matches are counted in a pass of their own, which must
  // use the same test as the writing pass.
  std::uint16_t n = 0;
  for (int i = 0; i < g_pb_count; ++i)
    if (param_block_matches(mask, g_pb_table[static_cast<std::size_t>(i)].flags)) ++n;
  if (!put_u16(s, n)) return 0;
  for (int i = 0; i < g_pb_count; ++i) {
    const PARAM_BLOCK& b = g_pb_table[static_cast<std::size_t>(i)];
    if (!param_block_matches(mask, b.flags)) continue;
    if (!put_u16(s, b.id) || !write_content(s, b)) return 0;
  }
  return 1;
}

int param_blocks_read(BFS* s, int mask, std::int32_t config_version, std::int32_t writer_version) {
  if (!g_pb_built && !param_blocks_build()) return 0;
  std::int16_t n = 0;
  if (!sf::get_i16(s, &n) || n < 0) return 0;
  // Put back at the end rather than set to 0, so a list read from inside a block reader leaves the
  // outer list's version in place.
  const std::int32_t was = param_blocks_writer_version;
  param_blocks_writer_version = writer_version;
  int ok = 1;
  for (int i = 0; ok && i < n; ++i) {
    std::uint16_t id = 0, length = 0;
    if (!sf::get_u16(s, &id) || !sf::get_u16(s, &length)) {
      ok = 0;
      break;
    }
    const PARAM_BLOCK* b = param_block_find(id);
    // Taken after id and length, so the difference later counts content bytes only.
    const std::uint32_t start = bfs_tell(s);
    if (!b || !param_block_matches(mask, b->flags))
      ok = skip(s, length);
    else if (b->reader) {
      ok = b->reader(static_cast<std::int16_t>(id), static_cast<std::int16_t>(config_version), s);
      // The block ends where its length says: what its reader left is passed
      // over, and a reader that went past it has read the next block's bytes.
      const std::uint32_t used = bfs_tell(s) - start;
      if (ok) ok = used <= length && skip(s, length - used);
    }
    else if (length != b->size && !(length == 0 && !b->data))
      ok = 0;
    else
      ok = length == 0 || bfs_read_exact(s, length, b->data);
  }
  // Failures leave the loop instead of returning, so this line runs for them too.
  param_blocks_writer_version = was;
  return ok;
}

int param_blocks_write_tagged(BFS* s, int mask, std::int16_t tag) {
  // Six bytes of head, four of length and two of tag, written first with a length of 0. Going back
  // to start - 6 fills in the real length, which leaves the head out: an empty list gives 4 + 4 +
  // 2 = 10.
  if (!put_u32(s, 0) || !sf::put_i16(s, tag)) return 0;
  const std::uint32_t start = bfs_tell(s);
  if (!put_u32(s, static_cast<std::uint32_t>(prog_version_numbers[1])) ||
      !put_u32(s, static_cast<std::uint32_t>(PARAM_CONFIG_VERSION)) || !param_blocks_write(s, mask))
    return 0;
  const std::uint32_t end = bfs_tell(s);
  return bfs_seek(s, start - 6) && put_u32(s, end - start) && sf::put_i16(s, tag) && bfs_seek(s, end);
}

int param_blocks_read_tagged(BFS* s, int mask, std::uint32_t length) {
  const std::uint32_t start = bfs_tell(s);
  std::int32_t writer_version = 0, version = 0;
  // The two version numbers take 8 bytes, so a shorter block is refused before anything is read.
  if (length < 8 || !sf::get_i32(s, &writer_version) || !sf::get_i32(s, &version)) return 0;
  if (version <= 0) return 0;
  if (version > PARAM_CONFIG_VERSION) {
    // A newer layout: say so and pass over its blocks.
    const std::string format = txt_res_field(kNewerLayoutText, 0);
    const std::string where = txt_res_field(kNewerLayoutText, (mask & 4) ? 2 : 1);
    char text[256];
    std::snprintf(text, sizeof text, format.c_str(), where.c_str());
    msg_show(kMessageBare, text, 1);
    // Counts as success: the 8 bytes already read and the rest bring the stream to the block's
    // end, and no variable changes.
    return skip(s, length - 8);
  }
  if (!param_blocks_read(s, mask, version, writer_version)) return 0;
  return bfs_tell(s) - start == length ? 1 : 0;
}

std::vector<std::uint8_t> param_blocks_keep(int mask) {
  BFS s{};
  if (!bfs_open_mem(&s, nullptr, 4096)) return {};
  const int written = param_blocks_write(&s, mask);
  void* block = nullptr;
  std::int32_t length = 0;
  // Closed even after a failed write, because closing hands over the memory block that is freed
  // below.
  const int closed = bfs_close_mem(&s, &block, &length);
  std::vector<std::uint8_t> kept;
  if (written && closed && block && length > 0) {
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    kept.assign(bytes, bytes + length);
  }
  if (block) VFree(block);
  return kept;
}

int param_blocks_put_back(const std::vector<std::uint8_t>& kept, int mask) {
  if (kept.empty()) return 0;
  const auto size = static_cast<std::int32_t>(kept.size());
  void* block = VMalloc(size);
  if (!block) return 0;
  // The stream reads from a copy, so the kept list stays unchanged and can be put back again.
  std::memcpy(block, kept.data(), kept.size());
  BFS s{};
  if (!bfs_open_mem(&s, block, size)) return 0;
  // The kept list has no version fields, so this program's own numbers are passed, as it wrote the
  // list itself.
  const int ok = param_blocks_read(&s, mask, PARAM_CONFIG_VERSION, prog_version_numbers[1]);
  // Closing comes first in the condition so that it also happens after a failed read.
  return bfs_close(&s) && ok;
}
