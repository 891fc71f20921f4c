/*
 * Turns selected objects into a named block definition and places Inserts of definitions in the
 * scene. Creating a block moves the objects out of the scene into the definition and puts one
 * Insert where they stood; inserting asks for a name and then for points, with a temporary Insert
 * as preview. Both build their matrices from the user frame, where ucs_pair[0] leads from world to
 * user coordinates and ucs_pair[1] back. Once an undo step is open, every path out commits or
 * cancels it.
 */
#include "commands/modelling/block_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "scene/blocks/block_insert.h"
#include "scene/blocks/blockdefs.h"
#include "scene/blocks/selection.h"
#include "scene/objops/objgroup.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/onoff_prompt.h"
#include "ui/prompts/optlist.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/xform_preview.h"
#include "ui/select/sel_prompt.h"

// Seeds the next suggested name and is replaced once a definition has been created. It ends
// without a digit, so the first suggestion is this text followed by 1.
char block_last_name[256] = "\xC1\xEB\xEE\xEA_";

namespace {

constexpr std::int32_t kBlockCommand = 1010, kInsertCommand = 1011;
constexpr std::int32_t kBlockKwDone = 17002, kBlockKwAnother = 17275;
constexpr int kBlockPromptName = 15510, kBlockPromptBase = 15511, kBlockPromptObjects = 15512;
constexpr int kInsertPromptName = 15765, kInsertPromptPoint = 15766;
constexpr int kBlockMsgExists = 12566, kBlockMsgInternal = 13004;
// The name question's flags: a text, an empty answer, no counted block.
constexpr std::uint32_t kBlockNameFlags = 10592;
// Change codes told to the object-change handler.
constexpr int kChangeTakenOut = 2, kChangeBack = 16;

D_POINT ucs_origin_world() {
  const D_POINT zero{0, 0, 0};
  D_POINT o;
  ucs_point_by_global(&zero, &o);
  return o;
}

MAT4 translation(const D_POINT& v) {
  MAT4 m;
  mat4_identity(&m);
  mat4_translate(&m, &v);
  return m;
}

// An Insert's matrix for the world point p: the user frame moved to p.
MAT4 insert_matrix_at(const D_POINT& p) {
  const D_POINT o = ucs_origin_world();
  // The frame's own matrix comes first and the world shift after it, so the axes keep their
  // directions. With the frame's origin at (10,0,0) and p at (15,2,0) the shift is (5,2,0).
  MAT4 m = view_coords_state.ucs_pair[1];
  const MAT4 t = translation({p.x - o.x, p.y - o.y, p.z - o.z});
  mat4_premultiply(&m, &t);
  return m;
}

// The insert prompt's preview: an Insert of the definition at the user
// frame's origin, never in the scene, which the point prompt's preview moves
// to the cursor. Without it (no extents) the prompt shows nothing.
class InsertPreview {
 public:
  explicit InsertPreview(const char* name) {
    lst_init(&list_);
    std::int32_t index = 0;
    if (!blockdef_find(name, &index)) return;
    ENT_HEADER* shown = blockdef_make_insert(index, &view_coords_state.ucs_pair[1]);
    if (!shown) return;
    // Listed before the extents are tested, so the destructor also destroys the Insert when the
    // constructor gives up there.
    lst_append_in_slot(1, &list_, shown);
    D_POINT lo, hi;
    if (!list_extents_tr(&list_, nullptr, &lo, &hi)) return;
    inp_set_ref_points(&lo, &hi);
    xform_state.xform_base_point = ucs_origin_world();
    xform_state.xform_preview_mode = 1;
    xform_state.xform_first_call = 1;
    // The global state now points into this object, which must therefore outlive the prompt that
    // uses the callback.
    xform_state.xform_preview_list = &list_;
    ready_ = true;
  }
  ~InsertPreview() {
    // Clears the pointer only while it still refers to this list, so a preview set by someone else
    // is left in place.
    if (xform_state.xform_preview_list == &list_) xform_state.xform_preview_list = nullptr;
    while (ENT_HEADER* e = list_.first) {
      lst_remove_in_slot(1, &list_, e);
      e->links[1] = ENT_LINKS{};
      obj_destroy(e, nullptr);  // gives the definition its use back
    }
  }
  // A copy would hold the same entities and destroy them a second time, while the global pointer
  // would still refer to the first list.
  InsertPreview(const InsertPreview&) = delete;
  InsertPreview& operator=(const InsertPreview&) = delete;
  int (*callback() const)(int, int) { return ready_ ? &dyn_insert_preview : nullptr; }

 private:
  ENT_LIST list_{};
  bool ready_ = false;
};

// The new name: the suggestion on an empty answer; a name in use is refused
// with 12566 and asked again (a macro's answer stops). 3 with the name.
int ask_new_name(const char* suggested, char* name) {
  for (;;) {
    req_reset();
    req_set_prompt(txt_load(kBlockPromptName));
    req_set_default_text(suggested);
    req_set_flags(kBlockNameFlags);
    const int r = req_run();
    if (r == REQ_EMPTY)
      std::snprintf(name, 256, "%s", suggested);
    else if (r == REQ_STRING)
      std::snprintf(name, 256, "%s", req_answer_text());
    else
      return r;
    std::int32_t index = 0;
    // An empty name ends with 0 without a lookup; a name not yet in use is accepted with 3.
    if (!*name || !blockdef_find(name, &index)) return *name ? 3 : 0;
    msg_show(kBlockMsgExists, name, 0);
    if (cmd_check_break() || r == REQ_STRING) return 0;
  }
}

}  // namespace

// Splits off the trailing digits, adds one and joins the parts again: "Part9" gives "Part10".
// Leading zeros are dropped, so "A007" gives "A8". A null name counts as empty and gives "1".
void block_name_next(const char* last, char* out, std::size_t size) {
  const std::string name = last ? last : "";
  std::size_t digits_at = name.size();
  while (digits_at > 0 && name[digits_at - 1] >= '0' && name[digits_at - 1] <= '9') --digits_at;
  // The number plus one, on the digits themselves: no width limit.
  std::string number = name.substr(digits_at);
  std::size_t first = number.find_first_not_of('0');
  // No digits at all and nothing but zeros both count as 0, so "A" and "A000" each give "A1".
  number = first == std::string::npos ? "0" : number.substr(first);
  int carry = 1;
  for (std::size_t i = number.size(); i-- > 0 && carry;) {
    const int d = number[i] - '0' + carry;
    number[i] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  // A carry left over means that all digits were 9: 99 has become 00 and gets its leading 1 here,
  // making 100.
  if (carry) number.insert(number.begin(), '1');
  std::string prefix = name.substr(0, digits_at);
  const std::size_t room = size > 0 ? size - 1 : 0;
  // When the result is too long, the prefix gives way only if it fills the room alone, leaving one
  // place for a digit; the number then keeps its last digits. With size 6, "abc99" has room for 5
  // characters and becomes "abc00".
  if (prefix.size() + number.size() > room) {
    if (prefix.size() >= room) prefix.resize(room > 0 ? room - 1 : 0);
    number = number.substr(number.size() - (room - prefix.size()));
  }
  std::snprintf(out, size, "%s%s", prefix.c_str(), number.c_str());
}

int cmd_block() {
  int r = sel_pick_objects_prompt(txt_load(kBlockPromptObjects));
  if (r != 3) return r;
  r = inp_get_point(0, 1, nullptr, nullptr, txt_load(kBlockPromptBase), nullptr);
  if (r != 3 && r != REQ_EMPTY) {
    sel_unhighlight_all();
    return r;
  }
  // An empty answer takes the last point as the base.
  const D_POINT base =
      r == 3 ? D_POINT{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]} : inp_point_state.last_point;
  char suggested[256], name[256];
  block_name_next(block_last_name, suggested, sizeof suggested);
  r = ask_new_name(suggested, name);
  if (r != 3) {
    sel_unhighlight_all();
    return r;
  }
  // S: to the base point, then into user coordinates.
  const D_POINT o = ucs_origin_world();
  // Shifting by origin minus base brings the base point onto the user frame's origin, so it
  // becomes (0,0,0) in the definition. Origin (10,0,0) and base (12,3,0) give the shift (-2,-3,0).
  MAT4 s = translation({o.x - base.x, o.y - base.y, o.z - base.z});
  mat4_premultiply(&s, &view_coords_state.ucs_pair[0]);
  MAT4 back;
  // The inverse later places the Insert so that the objects appear where they were. It is computed
  // before any object leaves the scene.
  if (!mat4_invert(&s, &back)) return 0;

  ENT_LIST taken;
  lst_init(&taken);
  // The objects are needed again after sel_empty, so they are copied out of the selection list
  // first, in its order.
  std::vector<ENT_HEADER*> objects;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) objects.push_back(e);
  obj_redraw_batch_begin();
  for (ENT_HEADER* e : objects) {
    obj_clear_mark_flags(e);
    obj_erase(e);
    lst_remove_in_slot(0, &scene_state.scene_objects, e);
  }
  sel_empty();
  for (ENT_HEADER* e : objects) {
    // The scene list and this one both use link slot 0, so an object must have left the scene list
    // before it is appended here.
    lst_append_in_slot(0, &taken, e);
    obj_notify_change(e, kChangeTakenOut);
  }
  obj_redraw_batch_end();

  std::int32_t index = BLOCKDEF_APPEND;
  undo_begin_step(kBlockCommand);
  undo_note_blocks_added();
  if (!blockdef_create(&taken, name, &s, 0, &index)) {
    undo_cancel_step();
    obj_redraw_batch_begin();
    // Starts again from the head each time, because returning an object to the scene reuses its
    // slot 0 links.
    while (ENT_HEADER* e = taken.first) {
      lst_remove_in_slot(0, &taken, e);
      obj_add_to_scene(e);
      obj_notify_change(e, kChangeBack);
    }
    obj_redraw_batch_end();
    return 0;
  }
  obj_redraw_batch_begin();
  undo_note_block_made(index, &s);
  // Stored only after the definition exists, so an abandoned or failed attempt doesn't advance the
  // suggestion.
  std::snprintf(block_last_name, sizeof block_last_name, "%s", name);
  ENT_HEADER* insert = blockdef_find_by_key(name, &back);
  if (!insert) {
    obj_redraw_batch_end();
    // The definition already exists here, so its step is committed even though the command answers
    // 0.
    undo_commit_step();
    return 0;
  }
  obj_set_modified(insert);
  obj_add_to_scene(insert);
  undo_note_added(insert);
  obj_redraw_batch_end();
  undo_commit_step();
  return 3;
}

// Each pass of the outer loop handles one block name in its own undo step; the inner loop adds an
// Insert per point until the prompt returns something other than a point.
int cmd_insert() {
  const std::int32_t keys[] = {kBlockKwDone, kBlockKwAnother, IDLIST_END};
  for (;;) {
    char name[256] = "";
    int r = inp_block_name_prompt(txt_load(kInsertPromptName), name, 1, 0);
    if (r != 3) return r;
    std::int32_t index = 0;
    const BLOCK_DEF* def = blockdef_find(name, &index) ? block_at(index) : nullptr;
    if (!def) {
      msg_show(kBlockMsgInternal, "c_insert()", 0);
      return 0;
    }
    undo_begin_step(kInsertCommand);
    bool another = false;
    // Lives for one pass of the outer loop, so its temporary Insert is destroyed before the next
    // name is asked or when the command returns.
    const InsertPreview preview(name);
    for (;;) {
      r = inp_get_point(0, 0, keys, keys, txt_load(kInsertPromptPoint), preview.callback());
      if (r != 3) break;
      const MAT4 m = insert_matrix_at({inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]});
      ENT_HEADER* insert = blockdef_find_by_key(name, &m);
      if (!insert) {
        undo_cancel_step();
        return 0;
      }
      obj_set_modified(insert);
      obj_add_to_scene(insert);
      undo_note_added(insert);
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kBlockKwAnother) another = true;
    if (r == REQ_DONE || r == REQ_EMPTY || (r == REQ_KEYWORD && inp_answer.chosen_id == kBlockKwDone)) {
      undo_commit_step();
      return 3;
    }
    // Any other ending cancels the step with all Inserts placed under the current name. Those of
    // earlier names stay, since their steps were committed.
    if (!another) {
      undo_cancel_step();
      return r;
    }
    undo_commit_step();
  }
}

void block_commands_set_handlers() {
  cmd_set_handler(kBlockCommand, &cmd_block);
  cmd_set_handler(kInsertCommand, &cmd_insert);
}
