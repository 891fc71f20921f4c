/*
 * Gives the selected objects one common pair of "OtdGr" and "OtdA" values and has the parametric
 * engine rebuild them. DecoratingCommand fills the selection; DecoratingRun turns each entry into
 * an object with a description (its owner, or a wrapped copy), gets the values once from the first
 * one, then writes them into the descriptions and rebuilds. The values travel as description text,
 * so reading, editing and writing share one line format. Replacements of scene objects go through
 * DecorChanges, whose two lists become the undo step at the end; a replacement made past it would
 * be missing from that step.
 */
#include "furniture/panels/decorate_command.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/templates.h"
#include "furniture/tobj/tobj_create.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_mark.h"
#include "commands/modelling/prim_solids.h"
#include "geom/model/o_extents.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "platform/text/numfmt.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr int kDecorPickText = 29452;  // 1 the prompt, 2 refused
constexpr int kDecorNoEngine = 5831;
const char kDecorLine1[] = "7777;Отделка длинномера";
const char kDecorLine2[] = "7777";
const char kDecorObjectName[] = "Листовая деталь";

// The description's lines (without the framing bytes); empty without one.
std::vector<std::string> description_lines(const ENT_HEADER* object) {
  std::string bytes;
  std::vector<std::string> lines;
  // Text that does not start with byte 1 counts as no description. Byte 1, "a", zero, "b", zero,
  // byte 1 gives the lines "a" and "b".
  if (!tobj_object_description(object, &bytes) || bytes.size() < 2 || bytes[0] != '\x01') return lines;
  std::size_t i = 1;
  // Byte 1 ends the text only where a line would start. A last line without its zero is dropped,
  // the lines before it stay.
  while (i < bytes.size() && bytes[i] != '\x01') {
    const std::size_t end = bytes.find('\0', i);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(i, end - i));
    i = end + 1;
  }
  return lines;
}

// The reverse of description_lines. An empty list gives two bytes 1, which read back as no lines.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string text = "\x01";
  for (const std::string& l : lines) text += l + '\0';
  return text + "\x01";
}

// False, with nothing written, when the description attribute has no definition.
bool set_description(ENT_HEADER* object, const std::string& text) {
  const std::int32_t definition = tobj_descr_definition();
  return definition && obj_set_attr(definition, object, text.data());
}

// The name of a parameter line "type;name=value[;flags]", and where its value starts.
std::string param_name(const std::string& line, std::size_t* value_at) {
  // In "23;OtdA=1111" semi is 2 and eq is 7, so the name is the 4 characters from 3, "OtdA", and
  // the value starts at 8.
  const std::size_t semi = line.find(';');
  const std::size_t eq = line.find('=');
  // A line of another form, such as "7777", gives an empty name and leaves *value_at alone, so
  // callers must test the name before they use the position.
  if (semi == std::string::npos || eq == std::string::npos || eq < semi) return {};
  *value_at = eq + 1;
  return line.substr(semi + 1, eq - semi - 1);
}

// The values given to a type-772 object: its three parameters set (replaced
// or added) and marked as entered, its head the finishing object's.
void set_finishing_params(std::vector<std::string>* lines, std::int32_t group, std::int32_t article) {
  if (lines->size() < 2) lines->resize(2);
  (*lines)[0] = plat::c_format("%d;%s", DECOR_OBJECT_TYPE, kDecorObjectName);
  // The article goes into two parameters: 1111 gives both "23;OtdA=1111" and "23;OtdF=1111", each
  // followed by the text of the local flag.
  const struct {
    const char* type;
    const char* name;
    std::int32_t value;
  } params[] = {{"156", "OtdGr", group}, {"23", "OtdA", article}, {"23", "OtdF", article}};
  for (const auto& p : params) {
    const std::string line = plat::c_format("%s;%s=%d%s", p.type, p.name, p.value, TObjFlagsText(TOBJ_FLAG_LOCAL));
    bool replaced = false;
    for (std::size_t i = 2; i < lines->size() && !replaced; ++i) {
      std::size_t at = 0;
      // The whole line is replaced, so the old type, spelling and flags of the parameter go with
      // the old value.
      if (text_cmp_nocase(param_name((*lines)[i], &at).c_str(), p.name) == 0) {
        (*lines)[i] = line;
        replaced = true;
      }
    }
    if (!replaced) lines->push_back(line);
  }
}

// Tells only that a description can be read, not that its text is well formed; a null object has
// none.
bool has_description(const ENT_HEADER* object) {
  std::string bytes;
  return object && tobj_object_description(object, &bytes);
}

void refuse() { msg_show(TXT_ID_BARE, txt_res_field(kDecorPickText, 2), 0); }

// What the run did to the scene, for its undo step.
struct DecorChanges {
  // Objects in removed are out of the scene but still alive, since the undo step needs them; those
  // in added stand in the scene.
  std::vector<ENT_HEADER*> removed, added;
  // The old object goes out of the scene, the new one takes its place
  // (linked here unless it is in the scene already). An old one this run
  // added itself is destroyed; any other is kept by the step.
  void replace(ENT_HEADER* old, ENT_HEADER* made, bool linked) {
    ENT_LIST& scene = scene_state.scene_objects;
    obj_erase(old);
    // The new object goes in while the old one is still linked, because the old one marks the
    // position; the other way round the place in the list would be lost.
    if (!linked) lst_insert_before(&scene, old, made);
    lst_remove(&scene, old);
    // An element e wrapped as g gives removed {e} and added {g}. When g is then rebuilt as n, g is
    // found in added and destroyed, which leaves removed {e} and added {n}: the undo step never
    // sees the object in between.
    bool ours = false;
    for (std::size_t i = 0; i < added.size() && !ours; ++i)
      if (added[i] == old) {
        added.erase(added.begin() + static_cast<std::ptrdiff_t>(i));
        ours = true;
      }
    if (ours)
      obj_destroy(old, nullptr);
    else
      removed.push_back(old);
    added.push_back(made);
    obj_draw_tree(made, 0);
  }
};

// A plain element wrapped into a finishing group that replaces it.
ENT_HEADER* wrap(ENT_HEADER* e, DecorChanges* changes) {
  // The group takes over the element's place type, starting from 4, the value edit_first also
  // gives its temporary object.
  double place_type = 4;
  elem_attr_get_number(e, "PlaceType", &place_type);
  MAT4 placement;
  mat4_identity(&placement);
  ENT_HEADER* first = e;
  if (e->type == OT_GROUP) {
    placement = ent_data_as<COMPOSITE_DATA>(e)->placement;
    first = ent_data_as<COMPOSITE_DATA>(e)->members.first;
  }
  // A copy: the element itself stays whole for the undo step.
  ENT_HEADER* body = nullptr;
  if (!first || !obj_copy_tree(first, &body, 0, nullptr) || !body) return nullptr;
  MAT4 to_own;
  // The body is moved back by the inverse placement here and the finished group is moved by the
  // placement below. With a shift of 100 along x, a body at 130 goes to 30 and returns to 130, so
  // it stays where it was while the group gets the frame of the old one.
  if (e->type == OT_GROUP && mat4_invert(&placement, &to_own)) obj_transform_tree(body, &to_own);
  ENT_LIST list{};
  lst_append(&list, body);
  ENT_HEADER* group = omod_group_take(&list);
  if (!group) {
    // No group was made, so the copied body still belongs to this function.
    obj_destroy_list(&list);
    return nullptr;
  }
  if (e->type == OT_GROUP) obj_transform_tree(group, &placement);
  elem_attr_set_number(group, "PlaceType", place_type);
  elem_attr_set_number(group, "ObjType", 2);
  set_description(group, DecorFinishingText(DECOR_DEFAULT_GROUP, DECOR_DEFAULT_ARTICLE));
  // The group was only just made and is not in the scene yet, so replace has to link it.
  changes->replace(e, group, false);
  return group;
}

// The engine rebuilds the object from its description; 1 when it was replaced.
bool rebuild(ENT_HEADER* m, DecorChanges* changes) {
  ENT_HEADER* made = nullptr;
  TObjCollectParts(m);
  void* saved_rebuilt = tobj_state->rebuilt;
  // The engine's state names the object being rebuilt for the length of the call; the former value
  // is put back afterwards.
  tobj_state->rebuilt = m;
  const int r = TObjRebuildObject(m, &made);
  tobj_state->rebuilt = saved_rebuilt;
  // The part list and query tables are cleared before the result is tested, so a failed rebuild
  // leaves nothing behind for the next object.
  TObjClearPartList();
  TObjFreeQueryTables();
  if (r != 3 || !made) return false;
  // This has to come before replace, which destroys m when this run added it.
  tobj_copy_missing_attributes(m, made);
  changes->replace(m, made, true);
  return true;
}

// The editor on the first object: 3 with the values it gave.
int edit_first(ENT_HEADER* m, std::int32_t* group, std::int32_t* article, DecorChanges* changes, bool* direct) {
  // Values found in the object override the defaults passed in, so the editor opens with what the
  // object has now.
  decor_read_values(m, group, article);
  *direct = decor_object_type(m) != DECOR_OBJECT_TYPE;
  ENT_LIST& scene = scene_state.scene_objects;
  ENT_HEADER* temporary = nullptr;
  // A type-772 object is edited through a temporary group that carries just the finishing text,
  // and gets the values later in the run. An object of any other type goes to the editor itself
  // and is replaced by what the editor makes.
  if (!*direct) {
    // A box of the object's extents in its own frame stands for it while editing.
    D_POINT lo{}, hi{};
    const MAT4* placement = m->type == OT_GROUP ? &ent_data_as<COMPOSITE_DATA>(m)->placement : nullptr;
    MAT4 to_own;
    mat4_identity(&to_own);
    if (placement) mat4_invert(placement, &to_own);
    // Measured through the inverse placement, the box follows the object's own axes: a 2000 by 600
    // board turned by 45 degrees still gives 2000 by 600, not about 1838 both ways. Failure
    // returns 0, which ends the run like a cancelled editor.
    if (!obj_extents_tr(m, &lo, &hi, &to_own)) return 0;
    const D_POINT size{hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    ENT_HEADER* box = solid_make_box(&size, &lo, nullptr);
    if (!box) return 0;
    box->flags2 = static_cast<std::uint16_t>(box->flags2 | 0x100);
    ENT_LIST list{};
    lst_append(&list, box);
    temporary = omod_group_take(&list);
    if (!temporary) {
      obj_destroy_list(&list);
      return 0;
    }
    if (placement) obj_transform_tree(temporary, placement);
    elem_attr_set_number(temporary, "PlaceType", 4);
    elem_attr_set_number(temporary, "ObjType", 2);
    set_description(temporary, DecorFinishingText(*group, *article));
    lst_append(&scene, temporary);
  }
  // The editor works on a copy of its own; what it gives stands in the scene.
  ENT_HEADER* made = nullptr;
  const int r = TObjEditAndReplace(temporary ? temporary : m, 2, &made);
  // The answer comes back only as text in the made object, so it is read before that object is
  // destroyed below.
  if (r == 3 && made) decor_read_values(made, group, article);
  if (temporary) {
    // Neither object is entered in the changes, so undo knows nothing of them. Both are still
    // linked, hence the scene list is passed to obj_destroy; made is null when the editor gave
    // nothing.
    for (ENT_HEADER* gone : {made, temporary}) {
      if (!gone) continue;
      obj_erase(gone);
      obj_destroy(gone, &scene);
    }
  } else if (r == 3 && made) {
    changes->replace(m, made, true);
  }
  return r;
}

// The selection moved into a work list, unhighlighted.
std::vector<ENT_HEADER*> take_selection() {
  std::vector<ENT_HEADER*> work;
  // The selection is chained through links[1], the scene through links[0]. The chain is copied
  // first because sel_remove changes it.
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) work.push_back(e);
  for (ENT_HEADER* e : work) {
    sel_remove(e, nullptr, 1);
    obj_unhighlight_redraw(e);
  }
  return work;
}

}  // namespace

std::string DecorFinishingText(std::int32_t group, std::int32_t article) {
  return join_lines({kDecorLine1, kDecorLine2, plat::c_format("156;OtdGr=%d", group),
                     plat::c_format("23;OtdA=%d", article)});
}

std::int32_t decor_object_type(const ENT_HEADER* object) {
  std::string bytes;
  if (!object || !tobj_object_description(object, &bytes)) return -1;
  TObjDescrHead head;
  int error = 0;
  // A description whose head cannot be parsed also gives -1.
  return tobj_descr_parse_head(bytes.c_str(), &head, &error) ? head.product : -1;
}

int decor_read_values(const ENT_HEADER* object, std::int32_t* group, std::int32_t* article) {
  const std::vector<std::string> lines = description_lines(object);
  // Without the two head lines nothing is read and both values stay as they were.
  if (lines.size() < 2) return 0;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::size_t at = 0;
    const std::string name = param_name(lines[i], &at);
    std::int32_t* target = text_cmp_nocase(name.c_str(), "OtdGr") == 0  ? group
                           : text_cmp_nocase(name.c_str(), "OtdA") == 0 ? article
                                                                         : nullptr;
    // atof stops at the ";" before the flags, so "23;OtdA=1111;..." gives 1111. A value that is no
    // number gives 0, and a name that occurs twice keeps its last value.
    if (target) *target = static_cast<std::int32_t>(std::atof(lines[i].c_str() + at));
  }
  return 1;
}

ENT_HEADER* DecorOwnerFinder(ENT_HEADER* picked) {
  if (!picked) return nullptr;
  if (ENT_HEADER* element = PickLongElement(picked)) return element;
  ENT_HEADER* top = obj_root(picked);
  return top && decor_object_type(top) == DECOR_OBJECT_TYPE ? top : nullptr;
}

int DecoratingRun() {
  std::unordered_map<const ENT_HEADER*, std::size_t> place;
  // Numbers the objects 0, 1, 2 and so on in scene order. This must happen before the first
  // replacement, while the old objects are still in the list.
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) place.emplace(e, place.size());
  std::vector<ENT_HEADER*> work = take_selection();
  DecorChanges changes;
  // Each entry is rewritten in place: to its owner, to the group that wraps it, or to null when it
  // was refused or could not be wrapped. The second loop skips the nulls.
  for (ENT_HEADER*& e : work) {
    if (e->owner) {
      ENT_HEADER* owner = e->owner;
      if (has_description(owner)) {
        e = owner;
      } else {
        refuse();
        e = nullptr;
      }
    } else if (!has_description(e)) {
      e = wrap(e, &changes);
    }
  }
  // Stays 3 when no entry is left to edit, as with an empty selection.
  int result = 3;
  std::int32_t group = DECOR_DEFAULT_GROUP, article = DECOR_DEFAULT_ARTICLE;
  bool first = true;
  for (ENT_HEADER* m : work) {
    if (!m) continue;
    if (first) {
      first = false;
      bool direct = false;
      result = edit_first(m, &group, &article, &changes, &direct);
      // Leaves the loop but not the function, so wrapping already done still reaches the undo step
      // below.
      if (result != 3) break;
      if (direct) continue;
    }
    const std::vector<std::string> before = description_lines(m);
    if (decor_object_type(m) == DECOR_OBJECT_TYPE) {
      // A type-772 object keeps its other parameters; any other description is replaced whole by
      // the finishing text.
      std::vector<std::string> lines = before;
      set_finishing_params(&lines, group, article);
      set_description(m, join_lines(lines));
    } else {
      set_description(m, DecorFinishingText(group, article));
    }
    // An object the engine cannot rebuild keeps the description it had.
    if (!rebuild(m, &changes)) set_description(m, join_lines(before));
  }
  // The first replacement always puts an old object in removed, so an empty list means that
  // nothing was replaced and no step is needed.
  if (!changes.removed.empty()) {
    // The step appends what it returns, so it notes the old objects in the
    // order they stood in and the new ones in the order they stand in now:
    // wrapping comes before editing and rebuilding, which would turn it over.
    const auto rank = [&](const ENT_HEADER* e) {
      // An object that was not in the scene at the start ranks behind all the others; the stable
      // sort keeps such objects in the order they were replaced.
      const auto it = place.find(e);
      return it == place.end() ? place.size() : it->second;
    };
    std::stable_sort(changes.removed.begin(), changes.removed.end(),
                     [&](const ENT_HEADER* a, const ENT_HEADER* b) { return rank(a) < rank(b); });
    undo_begin_step(DECORATING_COMMAND);
    std::unordered_set<ENT_HEADER*> added(changes.added.begin(), changes.added.end());
    // Erasing from the set notes each object once, in scene order. What remains was not met in the
    // scene list and is noted by the next loop.
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
      if (added.erase(e)) undo_note_added(e);
    for (ENT_HEADER* e : changes.added)
      if (added.count(e)) undo_note_added(e);
    for (ENT_HEADER* e : changes.removed) undo_note_removed(e);
    undo_commit_step();
  }
  return result;
}

int DecoratingCommand() {
  // rebuild uses tobj_state without a test, so the command must stop here when there is none.
  if (!tobj_state) {
    msg_show(TXT_ID_BARE, txt_res_field(kDecorNoEngine, 0), 0);
    return 0;
  }
  SEL_REQ_SAVE saved;
  sel_request_save(&saved);
  sel_reset_request();
  sel_req.allowed_types = OMOD_TYPESET{};
  typeset_add(&sel_req.allowed_types, OT_BREP);
  typeset_add(&sel_req.allowed_types, OT_GROUP);
  sel_req.root_finder = &DecorOwnerFinder;
  const int r = inp_select_objects_default(txt_res_field(kDecorPickText, 1));
  // Put back before the answer is looked at, so a cancelled prompt also leaves the former request
  // in force.
  sel_request_restore(&saved);
  if (r != 3) return r;
  return DecoratingRun();
}

void decorate_command_install() { cmd_set_handler(DECORATING_COMMAND, &DecoratingCommand); }
