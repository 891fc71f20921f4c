#include "furniture/tobj/tobj_create.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/tobj/tobj_build.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_mark.h"
#include "furniture/tobj/tobj_rules.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "platform/text/numfmt.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

TOBJ_REBUILD_SEAMS tobj_rebuild_seams;
int tobj_rebuild_mode = 0;

namespace {

constexpr std::int32_t kUndoCreate = 2028;

void cr_destroy_from(std::int32_t keep) {
  while (scene_state.scene_objects.count > keep && scene_state.scene_objects.last)
    obj_destroy(scene_state.scene_objects.last, &scene_state.scene_objects);
}

// "gArticle" and "gArtPrompt" while the backup step runs; a const of another
// type is left alone.
void cr_article_consts(const char* article, const char* prompt) {
  static const char* const kNames[] = {"gArticle", "gArtPrompt"};
  const std::string values[] = {article ? article : "", prompt ? std::string(prompt) + " " : std::string()};
  for (int k = 0; k < 2; ++k) {
    if (!tobj_consts) return;
    const int c = TObjFindName(kNames[k], tobj_consts->names, tobj_consts->count, 0);
    if (c < 0 || tobj_consts->types[c] != 5) continue;
    tobj_const_set(kNames[k], 5, values[k].c_str());
  }
}

void cr_empty_article_consts() {
  for (const char* name : {"gArticle", "gArtPrompt"}) {
    if (!tobj_consts) return;
    const int c = TObjFindName(name, tobj_consts->names, tobj_consts->count, 0);
    if (c >= 0 && tobj_consts->types[c] == 5) tobj_const_set(name, 5, "");
  }
}

}  // namespace

// The build of the own-parameter table at a placement, the journal suspended;
// what it made, its result.
int tobj_build_own(const TObjPlacement& place, const char* article, ENT_HEADER** made) {
  *made = nullptr;
  TObjOwnParams& own = tobj_state->own;
  const int journal = undo_stop_journal();
  TObjBuildArgs a{};
  a.func = tobj_state->product_func;
  a.product = tobj_state->product_code;
  a.article = article ? article : "";
  a.caller = TObjCallerTable{own.count, own.names, own.values, own.types, own.flags,
                             own.std_types, own.std_values, own.std_flags};
  a.place = place;
  a.new_object = made;
  const int r = TObjBuildProduct(a);
  if (journal) undo_start_journal();
  return r;
}

int TObjCreateFromTable(const TObjCreateArgs& args) {
  if (args.newObject) *args.newObject = nullptr;
  if (!tobj_state) return 0;
  if (!args.keepPartList) TObjClearPartList();
  TObjParseCalcStack(std::to_string(tobj_state->product_code).c_str());
  const std::int32_t before = scene_state.scene_objects.count;
  TObjPlacement place;
  tobj_placement_reset(&place);
  ENT_HEADER* made = nullptr;
  int r = tobj_build_own(place, args.articleName, &made);
  if (r == 3 && !made) {
    msg_show(13001,
             plat::c_format(txt_res_field(5851, 7), static_cast<int>(tobj_state->product_code), "TObj").c_str(), 0);
    r = 2;
  }
  if (r == 3 && made) {
    cr_article_consts(args.articleName, args.articlePrompt);
    D_POINT lo, hi;
    if (obj_extents(made, &lo, &hi)) scene_extents_add(&lo, &hi);
    TObjBackupRequest backup{made, tobj_state->product_code, tobj_state->own.count, tobj_state->own.names, 0, 1};
    r = CalcBackupParameters(backup, tobj_state->own.types, tobj_state->own.values);
    cr_empty_article_consts();
  }
  if (r != 3) {
    cr_destroy_from(before);
    made = nullptr;
  }
  if (r == 3 && made) {
    TObjMarkNewObject(args.articleName, made);
    if (args.addUndoStep) {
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

int TObjDescribeCurrent(ENT_HEADER* object) {
  if (!tobj_state || !object) return 3;
  const TObjOwnParams& own = tobj_state->own;
  double values[TOBJ_STD_COUNT] = {0, 0, 0, 0, 1, 0, 0};
  std::int32_t std_flags[TOBJ_STD_COUNT] = {};
  for (int k = 0; k < TOBJ_STD_COUNT; ++k) {
    const int i = TObjFindName(tobj_std_names[k], own.names, own.count, 0);
    if (i < 0 || !own.values[i] || tobj_type_is_text(own.types[i])) continue;
    values[k] = *static_cast<const double*>(own.values[i]);
    std_flags[k] = own.flags ? own.flags[i] : 0;
  }
  TObjWriteDescription(object, tobj_state->product_code, nullptr, own.count, own.names, own.values, own.types,
                       own.flags, values, values + 3, values[6], std_flags, own.std_types, own.std_values,
                       own.std_flags);
  return 3;
}
