// The scene body in the order a reader takes it.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/app/hooks.h"
#include "core/scenefile/views.h"
#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "geom/model/o_model.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_write_io.h"
#include "scene/info/scene_stamp.h"
#include "scene/layers/layers.h"
#include "scene/objops/objops.h"
#include "scene/params/param_blocks.h"

SCENE_FILE_SEAMS scene_file_seams{};

namespace scene_body_detail {

int write_frames(SceneOut& out) {
  // Both seams are needed; with either one missing the section is still written, with a count of
  // 0.
  std::int32_t n = scene_file_seams.frame_count && scene_file_seams.frame_at ? scene_file_seams.frame_count() : 0;
  if (n < 0) n = 0;
  if (n > SCENE_FRAMES_MAX) {
    // The length is 16 bits: the first frames that fit go, the rest are named lost.
    msg_show(SCENE_TXT_FRAMES_DROPPED, std::to_string(n - SCENE_FRAMES_MAX).c_str(), 1);
    n = SCENE_FRAMES_MAX;
  }
  // The length covers the two bytes of the count and the records: 402 frames give 2 + 163 * 402 =
  // 65,528, while 403 would give 65,691 and overflow 16 bits.
  out.u16(static_cast<std::uint32_t>(2 + SCENE_FRAME_RECORD * n)).u16(static_cast<std::uint32_t>(n));
  for (std::int32_t i = 0; i < n && out.ok(); ++i) {
    char name[SCENE_FRAME_NAME_SIZE] = {};
    MAT4 m;
    // Identity and an empty name are what goes out if the seam leaves its arguments untouched.
    mat4_identity(&m);
    scene_file_seams.frame_at(i, name, &m);
    // Forces an end into the buffer, so the strlen below stays inside it even if the seam filled
    // it completely.
    name[SCENE_FRAME_NAME_SIZE - 1] = 0;
    char field[SCENE_FRAME_NAME_SIZE] = {};
    // Only the name: what the seam left behind its end stays out of the file.
    std::memcpy(field, name, std::strlen(name));
    out.u32(0).bytes(SCENE_FRAME_NAME_SIZE, field).matrix(m);
  }
  return out.ok() ? 1 : 0;
}

int write_ambient(SceneOut& out) {
  float rgba[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  if (scene_file_seams.ambient) scene_file_seams.ambient(rgba);
  // The length of the four 32-bit floats that follow; the values above stand when no seam replaces
  // them.
  out.u16(16);
  for (float v : rgba) out.f32(v);
  return out.ok() ? 1 : 0;
}

}  // namespace scene_body_detail

int scene_write_type_names(BFS* stream) {
  SceneOut out(stream);
  out.u32(static_cast<std::uint32_t>(omod_table.type_count));
  for (int i = 0; i < omod_table.type_count && out.ok(); ++i) out.counted(omod_table.names[i]);
  return out.ok() ? 1 : 0;
}

int scene_write_subsections(BFS* stream) {
  using namespace scene_body_detail;
  SceneOut out(stream);
  // The count of the sub-sections that follow: frames, ambient light and views.
  out.u8(3);
  if (!out.ok() || !write_frames(out) || !write_ambient(out)) return 0;
  return views_write(stream);
}

int scene_write_tagged_blocks(int head, BFS* stream) {
  SceneOut out(stream);
  // The registered parameter blocks always go as tag -1, even when none is registered.
  if (!param_blocks_write_tagged(stream, head ? 2 : 4, -1)) return 0;
  if (!head && scene_file_seams.draft_settings_write) {
    // Its length goes in once the content is written.
    const std::uint32_t start = out.tell();
    out.u32(0).u16(static_cast<std::uint16_t>(SCENE_TAG_DRAFT_SETTINGS));
    if (!out.ok() || !scene_file_seams.draft_settings_write(stream)) return 0;
    // The 6 takes off the block's own head, the 32-bit length and the 16-bit tag: with 100 bytes
    // of content the stream has moved 106 and 100 is stored.
    out.patch32(start, out.tell() - start - 6);
    if (!out.ok()) return 0;
  }
  const auto hook = hook_get<HookSceneBlocksFn>(head ? HOOK_WRITE_SCENE_VALUES : HOOK_WRITE_CONFIG_VALUES);
  if (hook && !hook(stream)) return 0;
  // As wide as a block head, so a reader meets length 0 with tag 0 where the next block would
  // begin.
  return out.zeros(6).ok() ? 1 : 0;
}

namespace scene_body_detail {

int write_objects(SceneOut& out, ENT_LIST* list, int slot, std::int32_t* count, const MAT4* before,
                  const MAT4* after) {
  // The count goes in once the records are written: a walk of its own to
  // count them first would cost as much as the memory of every object.
  const std::uint32_t count_at = out.tell();
  out.u32(0);
  scene_file_state.scene_default_report = 0;
  std::int32_t written = 0;
  for (ENT_HEADER* e = list->first; e && out.ok(); e = e->links[slot].next) {
    if (before) obj_transform_tree(e, before);
    const int ok = scene_write_object(out.stream(), e);
    // Undone before the result is looked at, so an object whose record failed still gets its place
    // back.
    if (after) obj_transform_tree(e, after);
    if (!ok) {
      // Carries the failure over to this writer, so the check at the end answers 0.
      out.fail();
      break;
    }
    ++written;
  }
  *count = written;
  out.patch32(count_at, static_cast<std::uint32_t>(written));
  return out.ok() ? 1 : 0;
}

// The order is fixed by the numbering as well as by the reader: marking comes before the attribute
// data, the pool and the block definitions, and the object records come after them because they
// refer to those numbers.
int write_sections(SceneOut& out, ENT_LIST* list, int slot, std::int32_t* count, const MAT4* before,
                   const MAT4* after, D_POINT extents[2]) {
  BFS* s = out.stream();
  const int whole = !scene_file_state.scene_saving_selection;
  // Ten characters, written without the terminating null.
  out.bytes(10, SCENE_BODY_HEADER).bytes(2, "17");
  if (!out.ok() || !scene_write_type_names(s) || !layer_table_save(s) || !scene_write_subsections(s)) return 0;
  const double unit = scene_file_seams.model_unit ? scene_file_seams.model_unit() : 1.0;
  out.f64(unit).u16(static_cast<std::uint32_t>(prog_version_numbers[0]));
  out.u16(static_cast<std::uint32_t>(prog_version_numbers[1]));
  if (!out.ok() || !scene_write_tagged_blocks(1, s)) return 0;
  SCENE_MEASURE measure{before, after, {}};
  // The type names, layers and head blocks are already in the stream here, so when an object
  // without extents ends the write, the caller is left with a partial body to discard.
  if (!scene_mark_used(list, slot, whole, extents ? &measure : nullptr)) return 0;
  if (extents) extents[0] = measure.box[0], extents[1] = measure.box[1];
  if (!scene_write_attr_data(s)) return 0;
  if (scene_file_seams.draft_write) {
    // The draft writer gets the running number itself, so its entries continue the numbering
    // shared with the attribute data.
    if (!scene_file_seams.draft_write(s, &scene_file_state.scene_marks.next_number)) return 0;
  } else if (!out.u32(0).ok()) {
    return 0;
  }
  if (!scene_write_pool(s)) return 0;
  scene_file_state.scene_writing_body = 1;
  std::int32_t unused = 0;
  scene_number_block_defs(whole, &unused);
  if (!scene_write_block_defs(s)) return 0;
  // Unused block definitions are only reported; the write goes on.
  if (unused > 0) err_report_read_failure(8);
  if (scene_file_seams.shape_tables_write) {
    if (!scene_file_seams.shape_tables_write(s)) return 0;
  } else if (!out.u32(0).u32(0).ok()) {
    return 0;
  }
  if (!write_objects(out, list, slot, count, before, after)) return 0;
  return scene_write_tagged_blocks(0, s);
}

}  // namespace scene_body_detail

// Wraps the sections so that the cleanup runs on success and failure alike: the writing flag is
// cleared and the marks are freed, after which the shared numbers can no longer be asked for. The
// count is handed out on failure too, as the number of records finished by then, or 0 if the
// objects were never reached.
int scene_write_body(BFS* stream, ENT_LIST* list, int slot, std::int32_t* count, const MAT4* before,
                     const MAT4* after, D_POINT extents[2]) {
  std::int32_t written = 0;
  SceneOut out(stream);
  const int ok = scene_body_detail::write_sections(out, list, slot, &written, before, after, extents);
  if (count) *count = written;
  scene_file_state.scene_writing_body = 0;
  scene_marks_free();
  return ok;
}
