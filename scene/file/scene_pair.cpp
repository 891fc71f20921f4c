// The pair test of two object trees' bodies.
#include "scene/file/scene_pair.h"

#include <cstdint>
#include <vector>

#include "core/app/seams.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/brep_classify.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"

namespace {

// The bodies of the tree in walk order; Inserts are not entered.
void pair_collect_bodies(ENT_HEADER* e, std::vector<ENT_HEADER*>* out) {
  // A panel's body pointer is passed in unchecked, so a panel without a body ends here.
  if (!e) return;
  if (e->type == OT_BREP) {
    out->push_back(e);
    return;
  }
  // A panel keeps its body in its own data, outside the member list walked below, so it needs this
  // separate descent.
  if (e->type == OT_PANEL) pair_collect_bodies(ent_data_as<PANEL_DATA>(e)->body, out);
  if (ENT_LIST* members = omod_member_list(e))
    for (ENT_HEADER* m = members->first; m; m = m->links[0].next) pair_collect_bodies(m, out);
}

int pair_relation_seam(std::int32_t first, std::int32_t second) {
  // -1 stands for no answer: the object lookup is not set, or the pair test could not finish. A
  // number that resolves to null is caught by the null check in obj_tree_find_pair.
  if (!app_seams.mac_ref_object) return -1;
  auto* a = static_cast<ENT_HEADER*>(app_seams.mac_ref_object(first));
  auto* b = static_cast<ENT_HEADER*>(app_seams.mac_ref_object(second));
  int relation = 0;
  return obj_tree_find_pair(a, b, &relation) ? relation : -1;
}

}  // namespace

int obj_tree_find_pair(ENT_HEADER* a, ENT_HEADER* b, int* relation) {
  *relation = 0;
  if (!a || !b) return 0;
  std::vector<ENT_HEADER*> first, second;
  pair_collect_bodies(a, &first);
  pair_collect_bodies(b, &second);
  for (ENT_HEADER* x : first)
    for (ENT_HEADER* y : second) {
      // A body reached from both trees is not tested against itself.
      if (x == y) continue;
      ENT_LIST results{};
      // The touch test: 1 apart, 2 touching, 3 penetrating, 0 undecided.
      const int t = brep_boolean(x, y, 4, &results);
      // One undecided pair voids the whole answer, even a 2 found before it.
      if (t == 0) {
        *relation = 0;
        return 0;
      }
      if (t == 3) {
        *relation = 3;
        return 1;
      }
      // A touch is only noted, since a later pair may still penetrate.
      if (t == 2) *relation = 2;
    }
  // Trees without bodies also end here, with 1 and relation 0.
  return 1;
}

namespace {

// The states are the classifier's own: 0 inside, 1 outside, 2 on the surface.
int point_classify_seam(const double point[3], void* body, int* state) {
  const D_POINT p{point[0], point[1], point[2]};
  std::int32_t point_class = 0;
  // On failure *state stays as the caller had it.
  if (!brep_point_classify(&p, static_cast<ENT_HEADER*>(body), &point_class)) return 0;
  *state = point_class;
  return 1;
}

}  // namespace

void scene_pair_install() {
  app_seams.body_pair_relation = &pair_relation_seam;
  app_seams.body_point_classify = &point_classify_seam;
}
