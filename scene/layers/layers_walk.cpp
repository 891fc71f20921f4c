// Objects and their layers: the queries walk an object with the layer or
// colour the walk resolves for each part. A part with a layer (or colour) of
// its own ends the descent into it; a part with none is descended into.

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "scene/layers/layers.h"

namespace {

// Walk results of the queries' callbacks besides 1 (descend) and 3 (done
// with this part): they end the whole walk.
constexpr int kLayerStopYes = 7;
constexpr int kLayerStopNo = 8;

// The callback state of one query.
struct LayerQuery {
  int layer;      // the layer asked about
  int common;     // -1 none yet, else the common value
  bool differ;
};

LayerQuery* layer_query_of(OMOD_WALK* w) { return reinterpret_cast<LayerQuery*>(w->user[0]); }

int walk_layer_query(ENT_HEADER* object, OmodVisitFn pre, LayerQuery* q) {
  OMOD_WALK w;
  omod_walk_init(&w);
  w.pre = pre;
  w.user[0] = reinterpret_cast<std::intptr_t>(q);
  return omod_walk_object(object, &w);
}

int pre_layer_used(ENT_HEADER*, OMOD_WALK* w) {
  if (w->layer == LAYER_NONE) return 1;
  return w->layer == layer_query_of(w)->layer ? kLayerStopYes : 3;
}

int pre_layer_locked(ENT_HEADER*, OMOD_WALK* w) {
  if (w->layer == LAYER_NONE) return 1;
  const LAYER_RECORD* r = layer_at(&layer_table, w->layer);
  return !r || r->lock ? kLayerStopYes : 3;
}

int pre_layer_hidden(ENT_HEADER*, OMOD_WALK* w) {
  if (w->layer == LAYER_NONE) return 1;
  return layer_get_state(w->layer) == 1 ? 3 : kLayerStopNo;
}

// Gathers the common value of the parts; the walk stops once they differ.
int note_common_value(LayerQuery* q, int value) {
  if (q->common == -1) {
    q->common = value;
  } else if (q->common != value) {
    q->differ = true;
    return kLayerStopNo;
  }
  return 3;
}

int pre_common_layer(ENT_HEADER*, OMOD_WALK* w) {
  return w->layer == LAYER_NONE ? 1 : note_common_value(layer_query_of(w), w->layer);
}

int pre_common_colour(ENT_HEADER*, OMOD_WALK* w) {
  return w->colour == COLOUR_BY_LAYER ? 1 : note_common_value(layer_query_of(w), w->colour);
}

int uniform_value(ENT_HEADER* object, OmodVisitFn pre) {
  LayerQuery q{0, -1, false};
  walk_layer_query(object, pre, &q);
  return q.differ ? -2 : q.common;
}

}  // namespace

int scene_layer_used(int index) {
  LayerQuery q{index, -1, false};
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    const int r = walk_layer_query(e, pre_layer_used, &q);
    if (r == kLayerStopYes || r == 0) return 1;
  }
  return 0;
}

int ent_on_flagged_layer(ENT_HEADER* object, int own_only) {
  if (!object) return 0;
  if (own_only) {
    if (object->layer == LAYER_NONE) return 0;
    const LAYER_RECORD* r = layer_at(&layer_table, object->layer);
    return r ? r->lock : 1;
  }
  LayerQuery q{0, -1, false};
  const int r = walk_layer_query(object, pre_layer_locked, &q);
  return r == kLayerStopYes || r == 0 ? 1 : 0;
}

ENT_HEADER* obj_if_unlocked(ENT_HEADER* object) {
  return object && ent_on_flagged_layer(object, 0) ? nullptr : object;
}

int ent_parts_all_hidden(ENT_HEADER* object) {
  if (!object) return 0;
  LayerQuery q{0, -1, false};
  const int r = walk_layer_query(object, pre_layer_hidden, &q);
  return r == 1 || r == 3 ? 1 : 0;
}

int ent_uniform_layer(ENT_HEADER* object) { return object ? uniform_value(object, pre_common_layer) : -1; }

int ent_uniform_color(ENT_HEADER* object) { return object ? uniform_value(object, pre_common_colour) : -1; }

int obj_put_on_named_layer(ENT_HEADER* object) {
  const int index = layer_add(txt_load(5389), scene_state.ent_defaults.colour, scene_state.ent_defaults.line_type,
                              scene_state.ent_defaults.line_scale, scene_state.ent_defaults.line_width);
  if (index >= 0 && object) object->layer = static_cast<std::uint8_t>(index);
  return index;
}

int layer_color_answer_check(double value) {
  if ((value >= 0 && value <= 239 && value == static_cast<int>(value)) || value == COLOUR_BY_LAYER) return 1;
  msg_show(12517, nullptr, 0);
  return 0;
}

void layer_in_use_refresh() {
  // One walk of the scene marks every layer met; an object that cannot be
  // walked counts for every layer, as scene_layer_used answers.
  bool used[256] = {};
  bool all = false;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e && !all; e = e->links[0].next) {
    OMOD_WALK w;
    omod_walk_init(&w);
    w.user[0] = reinterpret_cast<std::intptr_t>(used);
    w.pre = [](ENT_HEADER*, OMOD_WALK* walk) {
      if (walk->layer == LAYER_NONE) return 1;
      reinterpret_cast<bool*>(walk->user[0])[walk->layer & 0xFF] = true;
      return 3;
    };
    all = omod_walk_object(e, &w) == 0;
  }
  for (int i = 0; i < layer_table.count; ++i) layer_at(&layer_table, i)->in_use = all || used[i] ? 1 : 0;
}
