#include "furniture/room/replace_forms.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "furniture/attrs/attr_defs.h"
#include "furniture/forms/vitrina_forms.h"
#include "furniture/model/prod_tables.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/replace.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"

namespace replace_forms_detail {

// One replacement record per walk of the driver, and the part the pick
// procedures are asked about (their argument lists do not carry it).
std::map<const VITRINA_REPLACEMENT*, ReplaceWalk> g_walks;
VITRINA_REPLACEMENT* g_item = nullptr;
ENT_HEADER* g_part = nullptr;

// The request of the find exports for the current part.
VITRINA_FIND request_of(const ENT_HEADER* part, char* article, int size) {
  VITRINA_FIND r{};
  if (!furn_attr_text(part, FA_Article, article, size)) article[0] = '\0';
  r.article = article;
  const int sizes[3] = {FA_XUnit, FA_YUnit, FA_ZUnit};
  for (int i = 0; i < 3; ++i) {
    double v = 0;
    r.size[i] = furn_attr_number(part, sizes[i], &v) ? v : 0;
  }
  double price = 0;
  r.price_id = furn_attr_number(part, FA_PriceID, &price) ? static_cast<std::int32_t>(price) : 0;
  return r;
}

bool find(VITRINA_FIND* r) {
  auto fn = g_item ? reinterpret_cast<VitrinaFindFn>(g_item->find) : nullptr;
  return fn && g_part && fn(r);
}

int pick_furniture(const char*, char* model, char*, const char*, std::int32_t* price, std::int32_t*, std::int32_t*,
                   std::int32_t*, std::int32_t) {
  char article[64];
  VITRINA_FIND r = request_of(g_part, article, sizeof article);
  if (!find(&r)) return 0;
  if (r.code) *price = r.code;
  if (!r.file[0]) return 1;
  std::snprintf(model, REPLACE_TEXT, "%s", r.file);
  return 2;
}

int pick_material(const char*, const char*, std::int32_t* price, std::int32_t*, std::int32_t*, std::int32_t*,
                  std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t) {
  char article[64];
  VITRINA_FIND r = request_of(g_part, article, sizeof article);
  if (!find(&r)) return 0;
  if (r.code) *price = r.code;
  return 1;
}

// A panel's material: the find export's code is the new material.
int pick_panel(const char*, const char*, const char*, std::int32_t* material, std::int32_t*, std::int32_t*,
               std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t) {
  char article[64];
  VITRINA_FIND r = request_of(g_part, article, sizeof article);
  if (!find(&r)) return 0;
  if (r.code) *material = r.code;
  return 1;
}

int pick_facade(const char*, char* file, double, double, double, const char*, std::int32_t* price, std::int32_t,
                std::int32_t) {
  char article[64];
  VITRINA_FIND r = request_of(g_part, article, sizeof article);
  if (!find(&r) || !r.file[0]) return 0;
  if (r.code) *price = r.code;
  std::snprintf(file, REPLACE_TEXT, "%s", r.file);
  return 1;
}

ENT_HEADER* pick_box(ReplaceWalk*, ENT_HEADER* object) {
  if (!g_item) return nullptr;
  VITRINA_REPLACEMENT one = *g_item;
  one.old_object = object;
  return VitrinaReplaceBox(&one);
}

ReplaceWalk& walk_of(VITRINA_REPLACEMENT* item) {
  auto found = g_walks.find(item);
  if (found != g_walks.end()) return found->second;
  ReplaceWalk& rw = g_walks[item];
  ReplaceWalkInit(&rw);
  rw.kind = item->kind;
  rw.folder = vitrina_catalogue_folder;
  rw.module_folder = rw.folder + "/";
  rw.argument = item->switch_b;
  rw.extra = item->unit71;
  static void* const kPicks[] = {reinterpret_cast<void*>(&pick_furniture), reinterpret_cast<void*>(&pick_material),
                                 reinterpret_cast<void*>(&pick_facade), nullptr};
  rw.pick = item->kind >= 0 && item->kind < 4 ? kPicks[item->kind] : nullptr;
  if (item->kind == 1) rw.second = reinterpret_cast<void*>(&pick_panel);
  rw.box = &pick_box;
  return rw;
}

void drop(const VITRINA_REPLACEMENT* item) {
  auto found = g_walks.find(item);
  if (found == g_walks.end()) return;
  for (ENT_LIST& l : found->second.targets) obj_destroy_list(&l);
  g_walks.erase(found);
}

// The new tree handed to the driver and the record dropped.
void finish(VITRINA_REPLACEMENT* item, ReplaceWalk& rw) {
  ENT_HEADER* made = rw.targets.front().first;
  if (made) {
    lst_remove(&rw.targets.front(), made);
    item->collected.push_back(VITRINA_COLLECTED{made, MAT4{}, 0});
  }
  drop(item);
}

template <typename Handler>
int run(ENT_HEADER* object, OMOD_WALK* walk, Handler handler, bool leaving) {
  auto* item = reinterpret_cast<VITRINA_REPLACEMENT*>(walk->user[0]);
  if (!item) return 0;
  // A walk that failed before its end may have left a record under this address.
  if (!leaving && object == item->old_object) drop(item);
  ReplaceWalk& rw = walk_of(item);
  VITRINA_REPLACEMENT* outer_item = g_item;
  ENT_HEADER* outer_part = g_part;
  g_item = item;
  g_part = object;
  walk->user[0] = reinterpret_cast<std::intptr_t>(&rw);
  const int r = handler(object, walk);
  walk->user[0] = reinterpret_cast<std::intptr_t>(item);
  g_item = outer_item;
  g_part = outer_part;
  // The unit itself is done when its end is met, or at once when it was not descended into.
  if (object == item->old_object && (leaving || r != 1 || object->type != OT_GROUP)) finish(item, rw);
  return r;
}

int walk_enter(ENT_HEADER* object, OMOD_WALK* walk) { return run(object, walk, &ReplaceStep, false); }
int walk_leave(ENT_HEADER* object, OMOD_WALK* walk) { return run(object, walk, &CloseGroupStep, true); }

// A box's catalogue parts are its facades and class 72 parts; those moved
// into the new box are copies (the old box goes with its own).
void box_parts(std::vector<ENT_HEADER*>* out, ENT_HEADER* object, std::vector<ENT_HEADER*>* move_in) {
  CollectFacades(out, object, move_in);
}

// The found box takes the old one's place as a box replacement does.
int fit_box(ENT_HEADER* old_object, ENT_HEADER** made, const VITRINA_BOX_RESULT*, double, const char* file) {
  if (!made || !*made) return 0;
  MAT4 shift;
  mat4_identity(&shift);
  return PlaceReplacement(old_object, *made, &shift, 3, file);
}

// The standards form reads the picked units as the production table of the selection.
int unit_table(const std::vector<ENT_HEADER*>&, const char* path) { return WriteUnitOutTable(path, 0); }

void number_units(ENT_HEADER* object) { RenumberUnitsInObject(object); }

}  // namespace replace_forms_detail

void replace_forms_install() {
  vitrina_seams.walk_enter = &replace_forms_detail::walk_enter;
  vitrina_seams.walk_leave = &replace_forms_detail::walk_leave;
  vitrina_seams.apply_entries = &ApplyPickedNames;
  vitrina_seams.number_units = &replace_forms_detail::number_units;
  vitrina_seams.write_unit_table = &replace_forms_detail::unit_table;
  vitrina_seams.collect_box_parts = &replace_forms_detail::box_parts;
  vitrina_seams.is_box_part = &UnitCodeIsFacade;
  vitrina_seams.fit_object = &replace_forms_detail::fit_box;
}

void replace_forms_uninstall() { vitrina_seams = VITRINA_SEAMS{}; }
