/*
 * Turns the engine's own-parameter table in tobj_state into scene objects, and rebuilds or finds
 * such objects. Creating and rebuilding share one path: tobj_build_own makes the product in its
 * own coordinates with drawing and journal off, then CalcBackupParameters runs while the article
 * consts are filled. Result 3 means success throughout; after any other result the objects added
 * since the start are destroyed. A new object is then moved into the user's frame, a rebuilt one
 * to the place of the old object.
 */
#include "furniture/tobj/tobj_create.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/app/hooks.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_types.h"
#include "input/select/sel_list.h"
#include "scene/attr/attr_defs.h"
#include "macro/request.h"
#include "ui/select/sel_prompt.h"
#include "furniture/tobj/tobj_build.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_edit.h"
#include "furniture/tobj/tobj_input.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_mark.h"
#include "furniture/tobj/tobj_rules.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "platform/text/numfmt.h"
#include "input/cursor_filter.h"
#include "render/draw/draw.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_coords.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

namespace {

constexpr std::int32_t kUndoCreate = 2028;

// Removes objects from the end of the scene list until keep remain. It relies on new objects
// standing behind the older ones, so keep must be the count taken just before the build.
void cr_destroy_from(std::int32_t keep) {
  while (scene_state.scene_objects.count > keep && scene_state.scene_objects.last)
    obj_destroy(scene_state.scene_objects.last, &scene_state.scene_objects);
}

// "gArticle" and "gArtPrompt" while the backup step runs; a const of another
// type is left alone.
void cr_article_consts(const char* article, const char* prompt) {
  static const char* const kNames[] = {"gArticle", "gArtPrompt"};
  // A prompt gets a trailing space, so "Desk" becomes "Desk ", while a null prompt gives an empty
  // text without one.
  const std::string values[] = {article ? article : "", prompt ? std::string(prompt) + " " : std::string()};
  for (int k = 0; k < 2; ++k) {
    if (!tobj_consts) return;
    const int c = TObjFindName(kNames[k], tobj_consts->names, tobj_consts->count, 0);
    // tobj_const_set would accept any text type for a text const, so the exact type 5 has to be
    // checked here.
    if (c < 0 || tobj_consts->types[c] != 5) continue;
    tobj_const_set(kNames[k], 5, values[k].c_str());
  }
}

// Empties the two consts after the backup step. Their earlier values are not brought back, so
// nothing of one article remains for the next object.
void cr_empty_article_consts() {
  for (const char* name : {"gArticle", "gArtPrompt"}) {
    if (!tobj_consts) return;
    const int c = TObjFindName(name, tobj_consts->names, tobj_consts->count, 0);
    if (c >= 0 && tobj_consts->types[c] == 5) tobj_const_set(name, 5, "");
  }
}

}  // namespace

void tobj_placement_frame(MAT4* out) { ucs_get_matrix_first(out); }

// Saves the override found, not a fixed default, so that nested scopes unwind to the state of the
// outer one.
TObjFrameIdentity::TObjFrameIdentity() : saved_override_(view_coords_state.coord_override) {
  view_coords_state.coord_override = COORD_MODE_WORLD;
}

TObjFrameIdentity::~TObjFrameIdentity() { view_coords_state.coord_override = saved_override_; }

// The frame_ member is set up before this body and undone after the destructor's body, so the
// world override surrounds the whole time that drawing is suppressed.
TObjBuildScope::TObjBuildScope() : saved_suppressed_(draw_state.suppressed) { draw_state.suppressed = 1; }

TObjBuildScope::~TObjBuildScope() { draw_state.suppressed = saved_suppressed_; }

// The build of the own-parameter table at a placement, the journal suspended;
// what it made, its result.
int tobj_build_own(const TObjPlacement& place, const char* article, ENT_HEADER** made) {
  *made = nullptr;
  TObjOwnParams& own = tobj_state->own;
  // The journal is started again below only if this call reports that it was running; a caller
  // that had already stopped it keeps it stopped.
  const int journal = undo_stop_journal();
  TObjBuildArgs a{};
  a.func = tobj_state->product_func;
  a.product = tobj_state->product_code;
  a.article = article ? article : "";
  // The caller table points into the own-parameter arrays without copying them, so they must stay
  // in place until the build returns.
  a.caller = TObjCallerTable{own.count, own.names, own.values, own.types, own.flags,
                             own.std_types, own.std_values, own.std_flags};
  a.place = place;
  a.new_object = made;
  int r = 0;
  {
    TObjBuildScope scope;
    r = TObjBuildProduct(a);
  }
  if (journal) undo_start_journal();
  return r;
}

int TObjCreateFromTable(const TObjCreateArgs& args) {
  if (args.newObject) *args.newObject = nullptr;
  if (!tobj_state) return 0;
  if (!args.keepPartList) TObjClearPartList();
  // The calculation stack starts afresh with this product alone; product 42 gives the stack text
  // "42".
  TObjParseCalcStack(std::to_string(tobj_state->product_code).c_str());
  const std::int32_t before = scene_state.scene_objects.count;
  TObjPlacement place;
  tobj_placement_reset(&place);
  ENT_HEADER* made = nullptr;
  int r = tobj_build_own(place, args.articleName, &made);
  // A build that succeeds without an object is reported and turned into 2, which also sends it
  // through the cleanup below.
  if (r == 3 && !made) {
    msg_show(13001,
             plat::c_format(txt_res_field(5851, 7), static_cast<int>(tobj_state->product_code), "TObj").c_str(), 0);
    r = 2;
  }
  if (r == 3 && made) {
    cr_article_consts(args.articleName, args.articlePrompt);
    MAT4 frame;
    // The frame is read after the build scope has ended. Inside it the world override would hide
    // the user's coordinates and the product would stay at the world origin.
    tobj_placement_frame(&frame);
    obj_transform_tree(made, &frame);
    D_POINT lo, hi;
    if (obj_extents(made, &lo, &hi)) scene_extents_add(&lo, &hi);
    TObjBackupRequest backup{made, tobj_state->product_code, tobj_state->own.count, tobj_state->own.names, 0, 1};
    // The backup step works on the object already in its final place, and its result replaces that
    // of the build: a failure here removes the finished object again.
    r = CalcBackupParameters(backup, tobj_state->own.types, tobj_state->own.values);
    cr_empty_article_consts();
  }
  if (r != 3) {
    cr_destroy_from(before);
    // The object may just have been destroyed, so the pointer is dropped before the marking and
    // the output below can use it.
    made = nullptr;
  }
  if (r == 3 && made) {
    TObjMarkNewObject(args.articleName, made);
    if (args.addUndoStep) {
      // The build ran without the journal, so the finished object is entered here as one step,
      // which a single undo takes back.
      undo_begin_step(kUndoCreate);
      undo_note_added(made);
      obj_redraw_refresh(made);
      undo_commit_step();
    }
  }
  if (!args.keepPartList) TObjClearPartList();
  if (args.newObject) *args.newObject = made;
  return r;
}

namespace {

int cr_describe(ENT_HEADER* object, const char* article) {
  if (!tobj_state || !object) return 3;
  const TObjOwnParams& own = tobj_state->own;
  // The defaults are position 0, direction (0, 1, 0) and angle 0, the same values that
  // tobj_description_bytes leaves out. A parameter that is missing, empty or of a text type keeps
  // its default.
  double values[TOBJ_STD_COUNT] = {0, 0, 0, 0, 1, 0, 0};
  std::int32_t std_flags[TOBJ_STD_COUNT] = {};
  for (int k = 0; k < TOBJ_STD_COUNT; ++k) {
    const int i = TObjFindName(tobj_std_names[k], own.names, own.count, 0);
    if (i < 0 || !own.values[i] || tobj_type_is_text(own.types[i])) continue;
    values[k] = *static_cast<const double*>(own.values[i]);
    std_flags[k] = own.flags ? own.flags[i] : 0;
  }
  TObjWriteDescription(object, tobj_state->product_code, article, own.count, own.names, own.values, own.types,
                       own.flags, values, values + 3, values[6], std_flags, own.std_types, own.std_values,
                       own.std_flags);
  return 3;
}

}  // namespace

int TObjDescribeCurrent(ENT_HEADER* object) { return cr_describe(object, nullptr); }

int TObjApplyParams(ENT_HEADER* object) {
  std::string bytes;
  TObjDescrHead head;
  int error = 0;
  // The article is read from the old description before cr_describe overwrites it. Without a
  // readable description, or with no article in it, the new one names none.
  const bool named = tobj_object_description(object, &bytes) && tobj_descr_parse_head(bytes.data(), &head, &error) &&
                     !head.article.empty();
  return cr_describe(object, named ? head.article.c_str() : nullptr);
}

namespace {

// The kept drawing properties of an object's header.
struct CrLook {
  std::uint8_t layer, colour, line_type, line_width;
  float line_scale;
};

CrLook cr_look(const ENT_HEADER* e) { return CrLook{e->layer, e->colour, e->line_type, e->line_width, e->line_scale}; }

void cr_give_look(ENT_HEADER* e, const CrLook& look) {
  e->layer = look.layer;
  e->colour = look.colour;
  e->line_type = look.line_type;
  e->line_width = look.line_width;
  e->line_scale = look.line_scale;
}

// Only a group carries COMPOSITE_DATA with a placement, so cr_matrix may be called only after this
// test.
bool cr_keeps_matrix(const ENT_HEADER* e) { return e->type == OT_GROUP; }

const MAT4* cr_matrix(ENT_HEADER* e) { return &ent_data_as<COMPOSITE_DATA>(e)->placement; }

}  // namespace

// The new group put where the old one stands: its own placement taken back,
// then the old one's matrix.
void tobj_take_place(ENT_HEADER* made, ENT_HEADER* old) {
  if (!cr_keeps_matrix(made) || !cr_keeps_matrix(old)) return;
  MAT4 back;
  // With the new group at x=5 and the old one at x=20, the inverse brings the new one to 0 and the
  // old matrix takes it to 20. If the matrix cannot be inverted, only the second move is made.
  if (mat4_invert(cr_matrix(made), &back)) obj_transform_tree(made, &back);
  const MAT4 old_matrix = *cr_matrix(old);
  obj_transform_tree(made, &old_matrix);
}

std::string tobj_attr_text(const char* name, const ENT_HEADER* e) {
  const std::int32_t definition = blk_find_by_name(name);
  std::vector<char> value(ATTR_VALUE_MAX + 1, '\0');
  // An unknown attribute and one the object lacks both give an empty text, which callers cannot
  // tell from an empty value.
  if (!definition || !obj_get_attr(definition, e, value.data())) return {};
  return value.data();
}

// Builds a replacement beside the old object from the own-parameter table. The old object stays in
// the scene and no undo step is opened here; both are left to the caller.
int TObjRebuildObject(ENT_HEADER* object, ENT_HEADER** new_object) {
  if (new_object) *new_object = nullptr;
  if (!tobj_state || !object) return 0;
  const CrLook look = cr_look(object);
  if (!TestTObj(object, 3)) return 0;
  TObjPlacement place;
  tobj_placement_reset(&place);
  const TObjOwnParams& own = tobj_state->own;
  // The slots follow the order of tobj_std_names: three for the position, three for the direction,
  // then the angle. A parameter not found leaves the value from tobj_placement_reset.
  double* slots[TOBJ_STD_COUNT] = {&place.position[0], &place.position[1], &place.position[2], &place.direction[0],
                                   &place.direction[1], &place.direction[2], &place.angle};
  for (int k = 0; k < TOBJ_STD_COUNT; ++k) {
    const int i = TObjFindName(tobj_std_names[k], own.names, own.count, 0);
    if (i < 0 || !own.values[i] || tobj_type_is_text(own.types[i])) continue;
    *slots[k] = *static_cast<const double*>(own.values[i]);
    place.std_flags[k] = own.flags[i];
  }
  const std::int32_t before = scene_state.scene_objects.count;
  const std::string article = tobj_attr_text("Article", object);
  ENT_HEADER* made = nullptr;
  int r = tobj_build_own(place, article.c_str(), &made);
  if (r == 3 && made) {
    cr_article_consts(article.c_str(), nullptr);
    TObjBackupRequest backup{made, tobj_state->product_code, own.count, own.names, 0, 1};
    r = CalcBackupParameters(backup, own.types, own.values);
    cr_empty_article_consts();
  }
  if (r != 3) {
    cr_destroy_from(before);
    return r;
  }
  // Place and look are passed on only when the build added exactly one object to the scene list.
  // In other cases the result may still be 3 while *new_object stays null, so callers must check
  // both.
  if (made && scene_state.scene_objects.count == before + 1) {
    tobj_take_place(made, object);
    cr_give_look(made, look);
    if (new_object) *new_object = made;
  }
  return r;
}

ENT_HEADER* TObjFindOwner(ENT_HEADER* entity) {
  if (!entity) return nullptr;
  ENT_HEADER* root = entity;
  while (root->owner) root = root->owner;
  ENT_HEADER* found = TestTObj(root, 0) ? root : nullptr;
  // The stack is emptied whichever way the test goes, so a caller cannot count on one it had set
  // up before.
  TObjClearCalcStack();
  return found;
}

ENT_HEADER* TObjOwnerPickFilter(ENT_HEADER* entity) {
  ENT_HEADER* owner = TObjFindOwner(entity);
  // An empty text covers both a missing attribute and an empty one; either makes the pick fail in
  // these modes.
  if (owner && (tobj_rebuild_mode == 2 || tobj_rebuild_mode == 3) && tobj_attr_text("Article", owner).empty())
    return nullptr;
  return owner;
}
