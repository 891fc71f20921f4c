/*
 * Reads a file of a chosen kind into the scene as one undo step. The kKinds table drives the
 * keywords, dialog filters, extensions and choice of reader, and the filter number kept in
 * import_settings is a 1-based index into it. The command asks for kind and file, the reader
 * appends to the scene's object list, and whatever follows the former last object is then moved to
 * world coordinates, measured, noted for undo and drawn. Except for frg, the readers are pointers
 * in import_kind_seams, and a kind whose pointer is null is refused before its file is opened.
 */
#include "commands/import/import_command.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/ftype.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/vec.h"
#include "geom/kernel/viewdef.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/solid/solid_state.h"
#include "macro/scanner.h"
#include "render/draw/draw.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_rec.h"
#include "scene/import/frg/frg.h"
#include "scene/import/frg/import_buffer.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/fileprompt.h"
#include "ui/prompts/yesno.h"

IMPORT_KIND_SEAMS import_kind_seams{};

namespace {

constexpr std::int32_t kImportWord = 1015;
constexpr int kKindPrompt = 15547, kFilePrompt = 15567, kCollectQuestion = 15568;
constexpr int kDefaultName = 5253, kNoMemory = 5287, kNotAvailable = 5367;
constexpr int kRead = 12570, kCount = 12572, kBlocks = 12575, kShow = 13001;
constexpr std::uint32_t kKindFlags = 1120;
constexpr int kPathSize = 260;
constexpr std::int32_t kGridKeyword = 17620;  // the vocabulary's "grid"
constexpr int kGridFilter = 32601;
constexpr int kReportSize = 127;
// The extents' empty values: the single-precision value of 1e35.
constexpr double kEmpty = 1.0000000409184788e35;

// One import kind. file_kind and filter_text are alternatives: the text is used only when
// file_kind is 0. asks_collect makes ask_kind follow the keyword with the collect question.
struct KindRow {
  std::int32_t keyword;
  int kind;
  int file_kind;  // its filter from the file kinds, or 0
  int filter_text;
  const char* ext;
  bool asks_collect;
};
// In the order of the filters.
constexpr KindRow kKinds[IMPORT_KIND_COUNT] = {
    {17216, IMPORT_FRG, 46, 0, ".frg", true},
    {17266, IMPORT_DXF, 42, 0, ".dxf", false},
    {17565, IMPORT_STL, 0, 5280, ".stl", false},
    {17207, IMPORT_PLT, 40, 0, ".plt", true},
    {17208, IMPORT_PIC, 39, 0, ".pic", true},
    {17267, IMPORT_EXCHANGE, 0, 5283, "", false},
    {17269, IMPORT_WMF, 38, 0, ".wmf", true},
    {17271, IMPORT_EXCHANGE_ENTITY, 0, 5387, ".igs", false},
    {kGridKeyword, IMPORT_GRID, 0, kGridFilter, ".txt", false},
};

// The kinds whose readers take the collect flag. The list has to agree with the asks_collect
// column of kKinds, or the question would be asked without effect.
bool collects(int kind) {
  return kind == IMPORT_PLT || kind == IMPORT_PIC || kind == IMPORT_FRG || kind == IMPORT_WMF;
}

// The reader of a kind over an open stream; -1 when no reader serves it.
std::int32_t run_reader(int kind, BFS* s, const char* path, ENT_LIST* list, int collect, const MAT4* scale) {
  const IMPORT_KIND_SEAMS& k = import_kind_seams;
  switch (kind) {
    case IMPORT_FRG:
      return frg_import_file(s, list, collect);
    case IMPORT_DXF:
      return k.dxf ? k.dxf(s, list) : -1;
    case IMPORT_STL:
      return k.stl ? k.stl(s, list, scale) : -1;
    case IMPORT_PLT:
      return k.plt ? k.plt(s, list, collect) : -1;
    case IMPORT_PIC:
      return k.pic ? k.pic(s, list, collect) : -1;
    case IMPORT_EXCHANGE:
      return k.exchange_count ? k.exchange_count(s, list) : -1;
    case IMPORT_WMF:
      return k.wmf ? k.wmf(path, list, collect) : -1;
    case IMPORT_EXCHANGE_ENTITY:
      return k.exchange_entity ? k.exchange_entity(s, list) : -1;
    case IMPORT_GRID:
      return k.grid ? k.grid(s, list) : -1;
    default:
      return -1;
  }
}

// Tells whether run_reader has a reader for the kind. Both switches must list the same kinds: one
// left out here is refused even when its reader is set.
bool served(int kind) {
  const IMPORT_KIND_SEAMS& k = import_kind_seams;
  switch (kind) {
    case IMPORT_FRG:
      return true;
    case IMPORT_DXF:
      return k.dxf != nullptr;
    case IMPORT_STL:
      return k.stl != nullptr;
    case IMPORT_PLT:
      return k.plt != nullptr;
    case IMPORT_PIC:
      return k.pic != nullptr;
    case IMPORT_EXCHANGE:
      return k.exchange_count != nullptr;
    case IMPORT_WMF:
      return k.wmf != nullptr;
    case IMPORT_EXCHANGE_ENTITY:
      return k.exchange_entity != nullptr;
    case IMPORT_GRID:
      return k.grid != nullptr;
    default:
      return false;
  }
}

// The core settings an import replaces by its own, put back at scope exit.
class ImportSettingsInPlace {
 public:
  ImportSettingsInPlace() : angle_(solid_state.geo_smooth_angle), rounding_(import_rounding) {
    solid_state.geo_smooth_angle = import_settings.angle;
    import_rounding.round = import_settings.round;
    import_rounding.decimals = import_settings.decimals;
  }
  ~ImportSettingsInPlace() {
    solid_state.geo_smooth_angle = angle_;
    import_rounding = rounding_;
  }
  // A copy would put the saved settings back a second time, perhaps over newer values.
  ImportSettingsInPlace(const ImportSettingsInPlace&) = delete;
  ImportSettingsInPlace& operator=(const ImportSettingsInPlace&) = delete;

 private:
  double angle_;
  IMPORT_ROUNDING rounding_;
};

// The filters as one dialog filter; empty when a text is missing.
std::string build_filters() {
  std::string filter;
  for (const KindRow& k : kKinds) filter += k.file_kind ? ftype_filter_one(k.file_kind) : std::string(txt_load(k.filter_text));
  filter += '|';
  return filter;
}

// Sets *filter to the row number of the chosen keyword and gives 3. An empty answer gives 3 as
// well but leaves *filter alone, so the kind remembered by the caller stands. Other answers are
// passed back for the caller to end on.
int ask_kind(int* filter) {
  std::int32_t keys[IMPORT_KIND_COUNT + 1];
  for (int i = 0; i < IMPORT_KIND_COUNT; ++i) keys[i] = kKinds[i].keyword;
  keys[IMPORT_KIND_COUNT] = IDLIST_END;
  const std::string prompt = txt_load(kKindPrompt);
  const int r = req_ask(keys, keys, prompt.c_str(), kKindFlags);
  if (r == REQ_EMPTY) return 3;
  if (r != REQ_KEYWORD) return r;
  for (int i = 0; i < IMPORT_KIND_COUNT; ++i)
    if (kKinds[i].keyword == inp_answer.chosen_id) {
      *filter = i + 1;
      if (!kKinds[i].asks_collect) return 3;
      // The question works on a copy, so a cancelled answer leaves the remembered setting as it
      // was.
      int collect = import_settings.collect;
      const std::string question = txt_load(kCollectQuestion);
      const int a = req_ask_yes_no(&collect, question.c_str(), 0, 0, 0, nullptr, 0);
      if (a != 3) return a;
      import_settings.collect = collect;
      return 3;
    }
  return 0;
}

// Identity with a factor on each axis whose scale is not 1. The axes are numbered from 1 in the
// call: scales 2, 1, 1 make a single call, for axis 1 with factor 2.
void scale_matrix(MAT4* m) {
  mat4_identity(m);
  for (int axis = 0; axis < 3; ++axis)
    if (import_settings.scale[axis] != 1.0) mat4_scale_axis(m, axis + 1, import_settings.scale[axis]);
}

// The new objects from `after` on (null: the whole list) moved into world
// coordinates; their joint box. Stops at the first that fails.
void place_new_objects(ENT_HEADER* after, D_POINT box[2]) {
  MAT4 to_world;
  ucs_get_matrix_second(&to_world);
  // The box starts inside out, so that the first point added sets both corners. With no new
  // objects it stays that way, which later code recognises by low being above high.
  box[0] = {kEmpty, kEmpty, kEmpty};
  box[1] = {-kEmpty, -kEmpty, -kEmpty};
  for (ENT_HEADER* e = after ? after->links[0].next : scene_state.scene_objects.first; e; e = e->links[0].next) {
    D_POINT lo, hi;
    if (!obj_transform_tree(e, &to_world) || !obj_extents(e, &lo, &hi)) break;
    box_extend(&lo, box);
    box_extend(&hi, box);
  }
}

// An axis with almost no extent gets 10 on either side, so that a flat drawing still has depth: z
// from 0 to 0 becomes -10 to 10. The first test leaves an inside-out empty box unchanged.
void widen_thin_axes(D_POINT box[2]) {
  double* lo = &box[0].x;
  double* hi = &box[1].x;
  for (int i = 0; i < 3; ++i)
    if (hi[i] >= lo[i] && hi[i] - lo[i] < geo_tolerance) {
      lo[i] -= 10;
      hi[i] += 10;
    }
}

void fit_views(const D_POINT box[2]) {
  for (VIEW_REC& v : views_state.view_array) {
    if (!(v.flags & VIEW_MEMBER)) continue;
    int moved = 0;
    view_fit_box(&v.proj, &box[0], &box[1], &moved);
  }
  view_mark_all_views();
}

void report(const char* path, std::int32_t count, std::int32_t blocks) {
  std::string text = txt_load(kRead);
  text += ' ';
  text += path;
  text += ' ';
  text += txt_load(kCount);
  text += ' ';
  text += std::to_string(count);
  if (blocks > 0) {
    text += ' ';
    text += txt_load(kBlocks);
    text += ' ';
    text += std::to_string(blocks);
  }
  // The text is cut at the end, so a very long path can push the counts out of the message.
  if (text.size() > kReportSize) text.resize(kReportSize);
  msg_show(kShow, text.c_str(), 2);
}

}  // namespace

void import_command_install() { cmd_set_handler(kImportWord, &cmd_import); }

// Gives the number of items read, or the total of the collected elements. A kind without a reader,
// a file that does not open and a reader's negative answer all give 0. The shared import_elements
// buffer is emptied before reading and again after it, so that nothing carries over into the next
// import.
std::int32_t import_file_by_kind(int kind, const char* path, ENT_LIST* list, int collect, const MAT4* scale) {
  if (!served(kind)) {
    msg_show(kNotAvailable, nullptr, 0);
    return 0;
  }
  import_elements_reset(&import_elements);
  BFS s{};
  // The wmf reader takes the path instead of a stream, so for that kind no stream is opened here
  // or closed below.
  if (kind != IMPORT_WMF && !bfs_open(&s, path, 1)) return 0;
  const std::int32_t read = run_reader(kind, kind == IMPORT_WMF ? nullptr : &s, path, list, collect, scale);
  if (kind != IMPORT_WMF) bfs_close(&s);
  // Without collected elements the reader's own count is the answer.
  if (!(collect && collects(kind) && import_elements.count > 0)) {
    import_elements_reset(&import_elements);
    return read < 0 ? 0 : read;
  }
  // What is still in the buffer becomes one more object at the end of the list. The total has to
  // be read before the reset that follows.
  if (ENT_HEADER* frame = import_flush_elements(&import_elements, import_elements.count)) lst_append(list, frame);
  const std::int32_t total = import_elements.total;
  import_elements_reset(&import_elements);
  return total;
}

int import_options_hook() { return import_kind_seams.options_dialog ? import_kind_seams.options_dialog() : 0; }

int cmd_import() {
  const std::string filters = build_filters();
  // A remembered number outside the table falls back to the first kind, since filter - 1 indexes
  // kKinds below.
  int filter = import_settings.filter >= 1 && import_settings.filter <= IMPORT_KIND_COUNT ? import_settings.filter : 1;
  int r = ask_kind(&filter);
  if (r != 3) return r;
  const char* exts[IMPORT_KIND_COUNT + 1];
  for (int i = 0; i < IMPORT_KIND_COUNT; ++i) exts[i] = kKinds[i].ext;
  exts[IMPORT_KIND_COUNT] = nullptr;
  // No folder remembered yet: the current one, so that the report names the file whole.
  std::string folder = import_settings.folder;
  // The file name is joined directly to the folder, so a resolved folder without a closing slash
  // gets one.
  if (folder.empty() && path_resolve(".", folder) && folder.back() != '/') folder += '/';
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s%s", folder.c_str(), txt_load(kDefaultName));
  const std::string prompt = txt_load(kFilePrompt);
  r = inp_file_name_prompt(&filter, 0, path, prompt.c_str(), exts, 0, 0, filters.c_str());
  if (r != 3) return r;
  import_settings.filter = filter;
  path_folder_of(path, import_settings.folder);
  // Looked up only now, because the file prompt also receives the filter and may have changed the
  // kind.
  const KindRow& row = kKinds[filter - 1];
  MAT4 scale;
  scale_matrix(&scale);

  undo_begin_step(kImportWord);
  const std::int32_t blocks_before = scene_state.block_table.count;
  const bool was_empty = scene_state.scene_objects.first == nullptr;
  // The tail before reading marks the border: objects after it are new. Null means that the scene
  // was empty and the whole list is new.
  ENT_HEADER* last = scene_state.scene_objects.last;
  std::int32_t count;
  {
    // The block ends right after the read, so that placing and drawing below work with the
    // restored smoothing angle and rounding.
    const ImportSettingsInPlace in_place;
    count = import_file_by_kind(row.kind, path, &scene_state.scene_objects, row.asks_collect && import_settings.collect,
                                &scale);
  }
  D_POINT box[2];
  place_new_objects(last, box);
  widen_thin_axes(box);
  if (was_empty) scene_extents_clear();
  scene_extents_add(&box[0], &box[1]);
  // Views are refitted only when the scene was empty, so an import into existing work does not
  // move them. The x test fails for the inside-out box left when nothing was placed.
  if (was_empty && box[0].x <= box[1].x) fit_views(box);
  bool drawn = true;
  // A separate walk, because place_new_objects may stop early while each new object still has to
  // be noted for undo. A failed drawing is remembered and does not end the loop.
  for (ENT_HEADER* e = last ? last->links[0].next : scene_state.scene_objects.first; e; e = e->links[0].next) {
    undo_note_added(e);
    if (!obj_place_and_draw(e)) drawn = false;
  }
  undo_commit_step();
  // Only the growth of the block table is reported: 5 blocks before and 8 after give 3.
  const std::int32_t blocks = scene_state.block_table.count - blocks_before;
  report(path, count, blocks);
  // A file that brought only blocks still counts as a success.
  if (!drawn || (count == 0 && blocks == 0)) return 0;
  return 3;
}
