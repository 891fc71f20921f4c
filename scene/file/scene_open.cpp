#include "scene/file/scene_open.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/filelib/compound.h"
#include "core/filelib/ziplib.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_read.h"
#include "scene/layers/layers.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

SCENE_OPEN_SEAMS scene_open_seams{};

namespace {

constexpr int kLoadFailed = 12654, kNoMember = 12529;
constexpr int kLoaded = 12570, kLoadedCount = 12573, kNewLayers = 12575, kNewHidden = 12648, kLoadLine = 13001;
constexpr std::size_t kLoadReportMax = 255;
// The single-precision value of 1e35 that marks empty extents.
constexpr double kEmptyExtent = static_cast<double>(1e35f);
constexpr char kMemberSeparator = '|';
// Library members are read whole into memory; a larger one is refused.
constexpr std::int32_t kMemberMax = 1 << 30;

// An axis thinner than the tolerance gets room on both sides, so that a lone
// point still gives a box the views can fit.
void widen_thin_axes(D_POINT* min, D_POINT* max) {
  double* lo[3] = {&min->x, &min->y, &min->z};
  double* hi[3] = {&max->x, &max->y, &max->z};
  for (int a = 0; a < 3; ++a)
    if (*hi[a] - *lo[a] < geo_tolerance) {
      *lo[a] -= 100 * geo_tolerance;
      *hi[a] += 100 * geo_tolerance;
    }
}

// Objects read into a scene that held some are new to it and marked changed;
// a scene read whole is as its file holds it, so that saving it again writes
// the same bytes.
void note_and_draw(ENT_HEADER* first, int draw, bool into_empty) {
  for (ENT_HEADER* e = first; e; e = e->links[0].next) {
    if (!into_empty) obj_set_modified(e);
    undo_note_added(e);
  }
  if (draw)
    for (ENT_HEADER* e = first; e; e = e->links[0].next) obj_draw_tree(e, 0);
}

void report(const char* path, std::int32_t loaded, std::int32_t visible0, std::int32_t hidden0) {
  // The texts come in one shared buffer: each is copied before the next.
  std::string line = txt_load(kLoaded);
  line += std::string(" ") + path + " ";
  line += txt_load(kLoadedCount);
  line += " " + std::to_string(loaded);
  std::int32_t visible = 0, hidden = 0;
  scene_layer_counts(&visible, &hidden);
  if (visible > visible0) {
    line += " ";
    line += txt_load(kNewLayers);
    line += " " + std::to_string(visible - visible0);
  }
  if (hidden > hidden0) {
    line += " ";
    line += txt_load(kNewHidden);
    line += " " + std::to_string(hidden - hidden0);
  }
  if (line.size() > kLoadReportMax) line.resize(kLoadReportMax);
  msg_show(kLoadLine, line.c_str(), 2);
}

bool looks_like_zip(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char head[4] = {};
  const bool zip = std::fread(head, 1, 4, f) == 4 && std::memcmp(head, "PK\3\4", 4) == 0;
  std::fclose(f);
  return zip;
}

// The member's bytes; false when the library or the member cannot be read.
// The block is the allocator's, as memory streams take theirs.
bool read_member(const std::string& library, const char* member, void** bytes, std::int32_t* size) {
  std::unique_ptr<CFileLibVRT> lib;
  if (looks_like_zip(library.c_str()))
    lib = std::make_unique<CZipFileLibVrt>();
  else
    lib = std::make_unique<CCompoundLibVrt>();
  if (!lib->Open(library.c_str(), "", "*.*", kMemberSeparator)) return false;
  bool ok = lib->OpenItem(member) != 0;
  const std::int32_t length = ok ? lib->GetLength() : -1;
  ok = ok && length > 0 && length <= kMemberMax;
  if (ok) {
    *bytes = VMalloc(length);
    ok = *bytes && lib->Read(*bytes, length) == length;
    *size = length;
  }
  lib->Close();
  return ok;
}

}  // namespace

void scene_layer_counts(std::int32_t* visible, std::int32_t* hidden) {
  *visible = *hidden = 0;
  for (int i = 0; i < layer_table.count; ++i) {
    const LAYER_RECORD* layer = layer_at(&layer_table, i);
    if (!layer || layer->skip) continue;
    ++*(layer->state == 1 ? hidden : visible);
  }
}

int scene_read_into(const char* path, SCENE_INFO* info, const MAT4* transform, int draw, const void* memory,
                    std::int32_t size) {
  std::int32_t visible0 = 0, hidden0 = 0;
  scene_layer_counts(&visible0, &hidden0);
  const std::int32_t count0 = scene_state.scene_objects.count;
  ENT_HEADER* last0 = scene_state.scene_objects.last;
  const bool was_empty = count0 == 0;
  if (was_empty) {
    scene_state.scene_extents[0] = D_POINT{kEmptyExtent, kEmptyExtent, kEmptyExtent};
    scene_state.scene_extents[1] = D_POINT{-kEmptyExtent, -kEmptyExtent, -kEmptyExtent};
  }
  D_POINT box[2] = {{kEmptyExtent, kEmptyExtent, kEmptyExtent}, {-kEmptyExtent, -kEmptyExtent, -kEmptyExtent}};
  scene_file_state.scene_load_failed = !scene_load_file(path, &box[0], &box[1], info, transform,
                                                        &scene_state.scene_objects, const_cast<void*>(memory), size);
  if (scene_file_state.scene_load_failed) msg_show(kLoadFailed, path, 0);
  const std::int32_t loaded = scene_state.scene_objects.count - count0;
  if (loaded != 0) {
    widen_thin_axes(&box[0], &box[1]);
    scene_extents_add(&box[0], &box[1]);
    if (was_empty && scene_open_seams.views_fit_scene) scene_open_seams.views_fit_scene();
    ENT_HEADER* first = was_empty ? scene_state.scene_objects.first : last0->links[0].next;
    if (was_empty && scene_open_seams.title_mark) scene_open_seams.title_mark(0);
    if (scene_file_state.scene_load_report) note_and_draw(first, draw, was_empty);
  }
  // A load that failed brought nothing: it is told as a failure only.
  if (scene_file_state.scene_load_report && !scene_file_state.scene_load_failed)
    report(path, loaded, visible0, hidden0);
  return 3;
}

int maclib_load_info(const char* path, int replace, const MAT4* matrix, int draw, void*) {
  SCENE_INFO* info = replace ? scene_file_state.scene_info_current : nullptr;
  const MAT4* transform = replace ? nullptr : matrix;
  // A file that becomes the scene brings its own settings: its named views,
  // ambient light, layers' attributes and parameter blocks.
  struct MergeLoad {
    std::int32_t was = 0;
    bool set = false;
    explicit MergeLoad(int on) {
      if (!on || !app_record) return;
      was = app_record->merge_load;
      app_record->merge_load = 1;
      set = true;
    }
    ~MergeLoad() {
      if (set) app_record->merge_load = was;
    }
    MergeLoad(const MergeLoad&) = delete;
    MergeLoad& operator=(const MergeLoad&) = delete;
  } merge(replace);
  const char* cut = std::strchr(path, kMemberSeparator);
  if (!cut) return scene_read_into(path, info, transform, draw, nullptr, 0);
  void* bytes = nullptr;
  std::int32_t size = 0;
  const bool read = read_member(std::string(path, static_cast<std::size_t>(cut - path)), cut + 1, &bytes, &size);
  int r = 0;
  scene_file_state.scene_load_failed = !read;
  if (read)
    r = scene_read_into(path, info, transform, draw, bytes, size);
  else
    msg_show(kNoMember, path, 0);
  vfree_if_set(bytes);
  return r;
}
