// Reading a scene body section by section, switched by its version code, and
// whole scene files into an object list.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/containers/barr.h"
#include "core/files/bfs.h"
#include "core/files/bfs_le.h"
#include "core/files/scene_header.h"
#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "core/scenefile/views.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "platform/text/codepage.h"
#include "platform/ui/user_break.h"
#include "scene/blocks/blockdefs.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_read.h"
#include "scene/file/scene_read_io.h"
#include "scene/file/scene_read_parts.h"
#include "scene/file/scene_version.h"
#include "scene/info/scene_stamp.h"
#include "scene/layers/layers.h"
#include "scene/objops/objops.h"
#include "scene/params/param_blocks.h"

namespace scene_read_body_detail {

// Reads a scene body in the fixed order of its sections and wraps that in the loading of a whole
// file or memory block. scene_load_file opens the stream, reads the header and has scene_read_body
// fill a local list, which it then moves to the destination. scene_read_body swaps in a fresh
// reader state, picks the old or the current reader by the version code, and for the current one
// undoes a failed load back to marks taken at the start. The sections fill the maps in
// scene_reader that later ones use, so their order matters. Sections with a stored length must end
// where that length says.
constexpr int kBadSection = 4;
constexpr int kUnreadable = 12529;
constexpr int kUserBreak = 13003;
constexpr std::int32_t kCodeLayers = 13631;
constexpr std::int32_t kCodeLineStyles = 13632;
constexpr std::int32_t kCodeTagged = 13635;
constexpr std::int32_t kCodeExtraRecord = 13637;
constexpr std::int32_t kCodeShapeTables = 13638;
// Files with a header version below this have their format code and program version filled in from
// the body, since scene_load_file passes the information record down only for them.
constexpr std::int32_t kHeaderWithInfo = 174;

// The file's model unit of the body being read, for its caller's extents.
double file_unit = 1.0;

// Without the hook the program counts as working in units of 1.0.
double program_unit() { return scene_file_seams.model_unit ? scene_file_seams.model_unit() : 1.0; }

// Whether settings in the tagged blocks are applied or passed over: they are applied on a merging
// load, or when the insert hook says so.
int takes_file_settings() {
  return (app_record && app_record->merge_load) ||
         (scene_file_seams.insert_takes_blocks && scene_file_seams.insert_takes_blocks());
}

// Passes over n bytes that lie inside the stream.
int skip(BFS* s, std::uint64_t n) {
  if (!scene_read_room(s, n, 1)) return 0;
  // A null target makes the read pass over the bytes. The cast loses nothing, because the callers'
  // lengths come from 16 or 32-bit fields.
  return bfs_read(s, nullptr, static_cast<std::uint32_t>(n)) == n;
}

using Progress = SceneProgress;

int user_break() { return geo_user_break() || plat::user_break_take(); }

// The four sub-sections' readers; each reads inside its length.
int read_subsection(BFS* s, int index, std::uint16_t length) {
  const int merge = app_record && app_record->merge_load;
  // Frames are offered to the program on each load, while the ambient light is taken only on a
  // merging one. Both are read in either case, because the stream must reach the end of the
  // sub-section.
  switch (index) {
    case 0:
      return scene_read_frames(s, 1);
    case 1:
      return scene_read_ambient(s, merge);
    case 2:
      // The views' reader takes the sub-section's length itself.
      return bfs_seek(s, bfs_tell(s) - 2) && views_read(s, merge ? 0 : 1);
    default:
      return skip(s, length);
  }
}

int read_subsections(BFS* s) {
  static constexpr int kParts[] = {SCENE_PART_COORD_FRAMES, SCENE_PART_AMBIENT, SCENE_PART_VIEWS};
  std::uint8_t count = 0;
  if (!sf::get_u8(s, &count)) return 0;
  if (app_record && app_record->merge_load) views_table_init();
  for (int i = 0; i < count; ++i) {
    std::uint16_t length = 0;
    if (!sf::get_u16(s, &length) || !scene_read_room(s, length, 1)) return 0;
    // The end is measured from behind the length field: a length of 10 with the stream then at 100
    // gives 110.
    const std::uint64_t end = static_cast<std::uint64_t>(bfs_tell(s)) + length;
    int ok;
    {
      // The inner braces end the bound before the position is compared. kParts has three names, so
      // a later sub-section borrows the last one.
      const SceneReadBound bound(end, kParts[i < 3 ? i : 2]);
      ok = read_subsection(s, i, length);
    }
    // The three known ones end where their length says; later ones are passed over whole.
    if (i < 3 && (!ok || bfs_tell(s) != end)) return scene_read_damaged(kParts[i]);
    if (!ok) return 0;
  }
  return 1;
}

// The model unit; a scale matrix in *scale when it differs from the program's.
int read_model_unit(BFS* s, MAT4* scale, bool* scaled) {
  double unit = 1.0;
  if (!sf::get_f64(s, &unit)) return 0;
  // file_unit starts as the program's own unit, so a unit refused by the test below leaves the two
  // equal and *scaled false.
  const double own = program_unit();
  *scaled = false;
  file_unit = own;
  // A unit that is no size leaves the objects as they are.
  if (!(unit > 0.0) || !std::isfinite(unit) || !(own > 0.0) || unit == own) return 1;
  file_unit = unit;
  mat4_identity(scale);
  // For example, a file unit of 25.4 and a program unit of 1.0 give k = 25.4, and a length of 10
  // becomes 254. Only the three diagonal scale terms are set; the rest stays identity.
  const double k = unit / own;
  scale->m[0] = scale->m[5] = scale->m[10] = k;
  *scaled = true;
  return 1;
}

int read_versions(BFS* s) {
  std::uint16_t v1 = 0, v2 = 0;
  if (!sf::get_u16(s, &v1) || !sf::get_u16(s, &v2)) return 0;
  // Both numbers are stored before the check; scene_read_tagged_blocks later compares the first
  // with the program's to decide whether its hook may read a block.
  scene_file_state.scene_reader.writer_version[0] = v1;
  scene_file_state.scene_reader.writer_version[1] = v2;
  if (v1 == prog_version_numbers[0] && v2 > prog_version_numbers[1]) {
    err_report_read_failure(kBadSection);  // from a newer build of this program
    return 0;
  }
  return 1;
}

int read_shape_tables(BFS* s) {
  // With no reader for the shape tables, only a body whose two counts are both 0 can go on; any
  // other is refused by the section's name.
  if (scene_file_seams.shape_tables_read) return scene_file_seams.shape_tables_read(s);
  for (int i = 0; i < 2; ++i) {
    std::uint32_t count = 0;
    if (!sf::get_u32(s, &count)) return 0;
    if (count) return scene_read_refuse(SCENE_SECTION_SHAPE_TABLES);
  }
  return 1;
}

int read_objects(BFS* s, ENT_LIST* list, int slot, std::int32_t* count, const MAT4* scale) {
  std::uint32_t n = 0;
  // The smallest record is its type number and length.
  if (!sf::get_u32(s, &n) || !scene_read_room(s, n, 6)) return 0;
  Progress progress("Load (2/2)", static_cast<std::int32_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    // The break is polled before each record. Objects already in the list are left there for
    // scene_read_body to drop.
    if (user_break()) {
      msg_show(kUserBreak, nullptr, 0);
      return 0;
    }
    ENT_HEADER* e = nullptr;
    if (!scene_read_object(s, &e) || !e) return 0;
    // The object is not in the list yet, so drop_objects would miss it and it has to be destroyed
    // here.
    if (scale && !obj_transform_tree(e, scale)) {
      obj_destroy(e, nullptr);
      return 0;
    }
    lst_append_in_slot(slot, list, e);
    ++*count;
    progress.step(static_cast<std::int32_t>(i + 1));
  }
  return 1;
}

// Removes and destroys the objects of the list that follow `last` (all when null).
void drop_objects(ENT_LIST* list, int slot, ENT_HEADER* last) {
  ENT_HEADER* e = last ? last->links[slot].next : list->first;
  while (e) {
    // The next link is fetched first, because the object holding it is destroyed below.
    ENT_HEADER* next = e->links[slot].next;
    lst_remove_in_slot(slot, list, e);
    obj_destroy(e, nullptr);
    e = next;
  }
}

int read_sections(BFS* s, ENT_LIST* list, int slot, std::int32_t* count, SCENE_INFO* info, MAT4* scale,
                  bool* scaled) {
  SCENE_READER_STATE& r = scene_file_state.scene_reader;
  // Bodies with a type name table map the file's type numbers through it; the others get an
  // identity map, where entry i is i.
  if (r.code >= SCENE_CODE_TYPE_NAMES) {
    if (!scene_read_type_names(0, s, &r.types)) return scene_read_damaged(SCENE_PART_TYPE_NAMES);
  } else {
    // Without the table a type number is the program's own.
    for (int i = 0; i < omod_table.type_count; ++i) r.types.push_back(i);
  }
  if (r.code >= kCodeLayers) {
    if (!layer_table_load(s)) return 0;
    // The 255 entries are copied because the layer reader's map is freed on the next line. Layer
    // number 255 needs no entry, as scene_map_layer keeps it unchanged.
    if (const std::uint8_t* map = layer_read_map()) r.layers.assign(map, map + 255);
    layer_read_map_free();
  } else if (layer_table.count == 0 && !layer_table_reset()) {
    return 0;
  }
  // Only this one version code has the table here, hence the equality where the other tests use a
  // lower limit.
  if (r.code == kCodeLineStyles && !scene_read_line_styles(s, 0)) return 0;
  if (!read_subsections(s) || !read_model_unit(s, scale, scaled) || !read_versions(s)) return 0;
  if (r.code >= kCodeTagged && !scene_read_tagged_blocks(s, 1)) return 0;
  if (info) {
    // The code is stored as its distance from the oldest one, which fits a byte: 13637 less 13614
    // gives 23.
    info->format_code = static_cast<std::uint8_t>(r.code - SCENE_CODE_OLDEST);
    info->program_version[0] = static_cast<std::uint8_t>(r.writer_version[0]);
    info->program_version[1] = static_cast<std::uint8_t>(r.writer_version[1]);
  }
  Progress steps("Loading...", 5);
  steps.step(1);
  if (!scene_read_attr_data(s)) return 0;
  steps.step(2);
  if (!scene_read_pool(s)) return 0;
  steps.step(3);
  if (!scene_read_block_defs(s, "Load (1/2)")) return 0;
  if (r.code >= kCodeShapeTables && !read_shape_tables(s)) return 0;
  steps.step(4);
  // The matrix is filled only when *scaled is set, so it must not be passed on otherwise.
  if (!read_objects(s, list, slot, count, *scaled ? scale : nullptr)) return 0;
  steps.step(5);
  // The mark is cleared before the externals are loaded, and this waits until the body's own
  // objects are in the list.
  if (r.pending_externals) {
    r.pending_externals = 0;
    if (!scene_load_externals()) return 0;
  }
  if (r.code >= kCodeTagged && !scene_read_tagged_blocks(s, 0)) return 0;
  // The body is the end of the file: anything behind it means a length above was wrong.
  if (bfs_bytes_left(s) != 0) return scene_read_damaged(SCENE_PART_END);
  return 1;
}

}  // namespace scene_read_body_detail

int scene_read_body(BFS* stream, ENT_LIST* list, int slot, std::int32_t* count, std::uint8_t header_version,
                    SCENE_INFO* info) {
  using namespace scene_read_body_detail;
  *count = 0;
  // Saving leaves a fresh state, which would lose the code page flag that scene_load_file set for
  // this body, so it is carried across by hand.
  const int dos = scene_file_state.scene_reader.dos;
  SCENE_READER_STATE saved;
  scene_reader_state_save(&saved);
  scene_file_state.scene_reader.dos = dos;
  file_unit = program_unit();
  const std::int32_t code = scene_read_version_checked(stream);
  if (code < 0) {
    scene_reader_state_restore(&saved);
    return 0;
  }
  // Codes up to 13621 go to the old reader. The undo steps below are not run for them; only the
  // reader state is restored.
  if (code <= SCENE_CODE_OLDEST + 7) {
    scene_file_state.scene_reader.code = code;
    const int ok = scene_read_old_body(stream, list, slot, count, code, info);
    scene_reader_state_restore(&saved);
    return ok;
  }
  SCENE_READER_STATE& r = scene_file_state.scene_reader;
  r.code = scene_code_adjusted(code, header_version);
  r.mapping = 1;
  // Pool shapes and block definitions from these counts on belong to this load. The failure branch
  // frees from here, so the marks must be taken before any section is read.
  r.pool_base = solid_state.brep_streams.count;
  r.block_base = scene_state.block_table.count;
  const std::int32_t layer_base = layer_table.count;
  // The last object held before the load marks where the new ones begin; null means that the list
  // was empty and all of it is new.
  ENT_HEADER* last = list->last;
  MAT4 scale;
  bool scaled = false;
  int ok = read_sections(stream, list, slot, count, info, &scale, &scaled);
  // Bodies before 13637 have their extra data computed by the hook, which gets the first new
  // object as its starting point.
  if (ok && r.code < kCodeExtraRecord && scene_file_seams.compute_extra)
    scene_file_seams.compute_extra(list, slot, last ? last->links[slot].next : list->first);
  // The objects go first, then the block definitions and pool shapes that they can refer to.
  if (!ok) {
    drop_objects(list, slot, last);
    *count = 0;
    blockdef_free_from(r.block_base);
    brep_stream_free_from(r.pool_base);
    // Layers the file brought go with it; nothing of the load refers to them.
    if (layer_table.count > layer_base) {
      barr_truncate(&layer_table, layer_base);
      // The default layer may be one that was just cut off. With 5 layers before the load and a
      // default of 6, it falls back to 0.
      if (scene_state.ent_defaults.layer >= layer_base) scene_state.ent_defaults.layer = 0;
    }
  } else {
    scene_pool_release_load_refs(r.pool_base);
  }
  // Runs after success and failure alike, though not for old bodies or an unreadable version.
  if (scene_file_seams.draft_read_end) scene_file_seams.draft_read_end();
  // r refers to the global reader state, so restoring has to wait until pool_base and block_base
  // have been used.
  scene_reader_state_restore(&saved);
  return ok;
}

int scene_read_tagged_blocks(BFS* stream, int head) {
  using namespace scene_read_body_detail;
  const int takes = takes_file_settings();
  for (;;) {
    std::uint32_t length = 0;
    std::int16_t tag = 0;
    // Each block starts with a 4-byte length and a 2-byte tag. The closing block of length 0 has a
    // tag too, so the tag is read before the length is tested.
    if (!sf::get_u32(stream, &length) || !sf::get_i16(stream, &tag)) return 0;
    if (length == 0) return 1;
    if (!scene_read_room(stream, length, 1)) return 0;
    const std::uint64_t end = static_cast<std::uint64_t>(bfs_tell(stream)) + length;
    const auto hook = hook_get<HookSceneReadBlockFn>(head ? HOOK_READ_SCENE_VALUES : HOOK_READ_CONFIG_VALUES);
    int ok = 1;
    // Tag -1 holds parameter blocks, and the draft settings are known only in the tail. Anything
    // else goes to the hook, and only when the file's first version number equals the program's,
    // as the hook gets the raw bytes. If no branch takes the block, ok stays 1 and the bytes are
    // skipped.
    if (takes && tag == -1) {
      ok = param_blocks_read_tagged(stream, head ? 2 : 4, length);
      if (ok && head && scene_file_seams.views_settings_loaded) scene_file_seams.views_settings_loaded();
    } else if (tag == SCENE_TAG_DRAFT_SETTINGS && !head) {
      if (takes && scene_file_seams.draft_settings_read) ok = scene_file_seams.draft_settings_read(stream, length);
    } else if (takes && hook && scene_file_state.scene_reader.writer_version[0] == prog_version_numbers[0]) {
      ok = hook(stream, length, tag);
    }
    // The block ends where its length says: one its reader took ends there; a
    // block nobody reads is passed over.
    const int part = head ? SCENE_PART_HEAD_BLOCKS : SCENE_PART_TAIL_BLOCKS;
    if (!ok || bfs_tell(stream) > end) return scene_read_damaged(part);
    // Whatever the reader left is passed over: with the end at 150 and the stream at 130, 20 bytes
    // are skipped. A block nobody read is skipped whole.
    if (!skip(stream, end - bfs_tell(stream))) return 0;
  }
}

int scene_read_frames(BFS* stream, int keep) {
  struct Frame {
    char name[SCENE_FRAME_NAME_SIZE];
    MAT4 m;
  };
  std::uint16_t n = 0;
  if (!sf::get_u16(stream, &n) || !scene_read_room(stream, n, SCENE_FRAME_RECORD)) return 0;
  // Without both hooks, or with keep off, the records are still read, so that the stream moves
  // past them.
  const bool take = keep && scene_file_seams.frame_exists && scene_file_seams.frame_add;
  // Frames are gathered first and handed over after the loop, so a record that fails to read adds
  // none of them.
  std::vector<Frame> added;
  for (std::uint16_t i = 0; i < n; ++i) {
    // These four bytes lead each record and are not used.
    std::uint8_t link[4];
    Frame f;
    if (!bfs_read_exact(stream, 4, link) || !bfs_read_exact(stream, SCENE_FRAME_NAME_SIZE, f.name)) return 0;
    for (double& v : f.m.m)
      if (!sf::get_f64(stream, &v)) return 0;
    // The name is read at its full stored width and need not be terminated, so the last byte is
    // forced to zero before any comparison.
    f.name[SCENE_FRAME_NAME_SIZE - 1] = 0;
    // A name the program holds already (in any case), or that the file named
    // before, keeps its frame.
    const auto same = [&f](const Frame& g) { return plat::cp1251_equal_nocase(g.name, f.name); };
    if (take && !scene_file_seams.frame_exists(f.name) && std::none_of(added.begin(), added.end(), same))
      added.push_back(f);
  }
  // Each goes to the head of the list: the last first, so that the file's
  // frames stand in the file's order before those the program held.
  for (auto f = added.rbegin(); f != added.rend(); ++f)
    if (!scene_file_seams.frame_add(f->name, &f->m)) return 0;
  return 1;
}

int scene_read_ambient(BFS* stream, int keep) {
  float rgba[4];
  for (float& v : rgba) {
    // The bits are read as an integer and copied into the float, which keeps the exact value
    // without a numeric conversion.
    std::uint32_t bits = 0;
    if (!sf::get_u32(stream, &bits)) return 0;
    std::memcpy(&v, &bits, 4);
  }
  if (keep && scene_file_seams.ambient_set) scene_file_seams.ambient_set(rgba);
  return 1;
}

int scene_read_line_styles(BFS* stream, int skip_table) {
  std::uint32_t count = 0;
  // An entry takes 9 bytes, one for the line type and eight for the width, so 100 entries need 900
  // bytes left.
  if (!sf::get_u32(stream, &count) || count > 0xFFFF || !scene_read_room(stream, count, 9)) return 0;
  // Without the hook the limit is 256, which lets every value of the one-byte type through.
  const std::int32_t types = scene_file_seams.line_type_count ? scene_file_seams.line_type_count() : 256;
  std::vector<SCENE_LINE_STYLE> table;
  if (!skip_table) table.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    SCENE_LINE_STYLE e{};
    if (!sf::get_u8(stream, &e.line_type) || !sf::get_f64(stream, &e.width)) return 0;
    if (skip_table) continue;
    // The width test is written as a negation so that a NaN fails it as well.
    if (e.line_type >= types || !(e.width >= 1e-6)) {
      err_report_read_failure(scene_read_body_detail::kBadSection);
      return 0;
    }
    table.push_back(e);
  }
  // The reader's table is replaced only after every entry has passed.
  if (!skip_table) scene_file_state.scene_reader.line_styles = std::move(table);
  return 1;
}

int scene_seek_named_views(BFS* stream, std::uint8_t header_version) {
  std::int32_t code = 0;
  // Two limits apply: the raw code must be 13631 or later before more is read, and the adjusted
  // code must reach 13637 after the type names.
  if (!scene_read_version(stream, &code) || code < 13631) return 0;
  code = scene_code_adjusted(code, header_version);
  if (!scene_read_type_names(1, stream) || code < scene_read_body_detail::kCodeExtraRecord) return 0;
  if (!layer_table_skip(stream)) return 0;
  std::uint8_t count = 0;
  // The views are the third sub-section, so fewer than three means that there are none to find.
  if (!sf::get_u8(stream, &count) || count < 3) return 0;
  for (int i = 0; i < 2; ++i) {
    std::uint16_t length = 0;
    if (!sf::get_u16(stream, &length) || !scene_read_body_detail::skip(stream, length)) return 0;
  }
  std::uint16_t length = 0;
  // The stream is left just behind the length of the views' sub-section.
  return sf::get_u16(stream, &length);
}

int scene_load_file(const char* path, D_POINT* min, D_POINT* max, SCENE_INFO* info, const MAT4* transform,
                    ENT_LIST* destination, void* block, std::int32_t size) {
  using namespace scene_read_body_detail;
  scene_file_state.scene_default_report = 0;
  // Headless, Ctrl+C during the load latches the break instead of ending the program.
  const plat::UserBreakWatch watch;
  BFS stream{};
  // The header reader needs a record to fill even when the caller wants none. The guard below
  // frees this private one on each way out.
  SCENE_INFO* own = info ? nullptr : scene_info_new();
  SCENE_INFO* record = info ? info : own;
  struct Own {
    SCENE_INFO* p;
    ~Own() { vfree_if_set(p); }
  } own_guard{own};
  if (block) {
    if (!bfs_open_mem(&stream, block, size)) return 0;
  } else {
    std::strncpy(record->path, path ? path : "", sizeof record->path - 1);
    if (!path || !*path || !scene_file_readable(path)) {
      // A folder, FIFO or device is there, but no file to read.
      msg_show(path && scene_file_not_regular(path) ? SCENE_TXT_NOT_REGULAR : kUnreadable, path ? path : "", 0);
      return 0;
    }
    if (!bfs_open(&stream, path, 1)) return 0;
    // Pushed only after the file has opened, so the early returns above need no pop; the pop after
    // closing runs whether or not the load worked. Memory blocks do neither.
    scene_load_chain_push(path);
  }
  ENT_LIST loaded{};
  // The frames this file adds are told from those held now.
  if (scene_file_seams.frames_mark_loaded) scene_file_seams.frames_mark_loaded();
  SCENE_EXTENT_POINT lo{}, hi{};
  std::uint8_t version = 0;
  int ok = scene_read_header(&stream, &lo, &hi, record, &version);
  // The frame's cameras, kept before the body can read other files.
  std::uint8_t cameras[SCENE_FRAME_TABLE_SIZE];
  const int camera_count = ok ? scene_header_frame_table(cameras) : 0;
  if (ok) {
    // The path is written again because the header reader was given the record to fill.
    if (!block) std::strncpy(record->path, path, sizeof record->path - 1);
    D_POINT box[2] = {{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}};
    if (transform) box_transform_bounds(transform, &box[0], &box[1], &box[0], &box[1]);
    // The flag is set just for this body and put back afterwards, since the file being loaded may
    // be nested in another with a different code page.
    const int dos = scene_file_state.scene_reader.dos;
    scene_file_state.scene_reader.dos = record->dos_texts ? 1 : 0;
    std::int32_t count = 0;
    // The objects are gathered through link slot 1, and slot 0 takes them into the destination
    // below.
    ok = scene_read_body(&stream, &loaded, 1, &count, version, version < kHeaderWithInfo ? info : nullptr);
    scene_file_state.scene_reader.dos = dos;
    // A file whose settings are taken brings its cameras as it brings its named views.
    if (ok && camera_count && app_record && app_record->merge_load && scene_file_seams.construction_table_read)
      scene_file_seams.construction_table_read(cameras, camera_count);
    const double own_unit = program_unit();
    if (ok && file_unit != own_unit && own_unit > 0) {
      const double k = file_unit / own_unit;
      for (D_POINT& p : box) p = D_POINT{p.x * k, p.y * k, p.z * k};
    }
    if (min) *min = box[0];
    if (max) *max = box[1];
  }
  if (block) {
    // A stream that fails to close also fails the load.
    if (!bfs_close_mem(&stream, &block, &size)) ok = 0;
  } else if (!bfs_close(&stream)) {
    ok = 0;
  }
  if (!block) scene_load_chain_pop();
  if (ok && transform && scene_file_seams.frames_transform) scene_file_seams.frames_transform(transform);
  // Into the destination, in order; a failed transform fails the load.
  while (ENT_HEADER* e = loaded.first) {
    // The object leaves the local list before it joins the destination. Once ok is 0 the remaining
    // objects are still moved, but no longer transformed, so none is left in the local list.
    lst_remove_in_slot(1, &loaded, e);
    if (transform && ok && !obj_transform_tree(e, transform)) ok = 0;
    lst_append_in_slot(0, destination, e);
  }
  return ok;
}
