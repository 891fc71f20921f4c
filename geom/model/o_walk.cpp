/*
 * Walks objects and their contents and hands the drawable elements to the callbacks of an
 * OMOD_WALK. omod_walk_object copies the enclosing walk, resolves the attributes against it and
 * calls the type's handler; the container handlers call back into it for their members, while
 * bodies are read piece by piece into the shared record solid_state.cntr_work. Results 1 and 3 let
 * a list go on, others end it and are passed up. Transforms and the insert chain point into the
 * callers' stack frames, so a callback must not keep them.
 */
#include "geom/model/o_walk.h"

#include <climits>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"

static std::int32_t walk_depth = 0;

namespace {

// The blocks being walked above a node: a chain through the handlers' frames.
struct InsertChain {
  std::int32_t block;
  const InsertChain* up;
};

// Tied to the scope, so the many early returns of omod_walk_object all undo the count.
struct DepthGuard {
  DepthGuard() { ++walk_depth; }
  ~DepthGuard() { --walk_depth; }
};

// 3 means this object was skipped, as omod_walk_object answers for a hidden one; its siblings are
// still visited.
bool continues(int r) { return r == 1 || r == 3; }

// Visits a list from first in slot 0; next taken before each visit.
int walk_list(ENT_HEADER* first, OMOD_WALK* w, bool backwards = false) {
  for (ENT_HEADER* m = first; m;) {
    ENT_HEADER* next = backwards ? m->links[0].prev : m->links[0].next;
    const int r = omod_walk_object(m, w);
    if (!continues(r)) return r;
    m = next;
  }
  // A skipped member does not show here: a list whose members all gave 3 still answers 1, as does
  // an empty one.
  return 1;
}

// T · M, the transform of the enclosing level applied after the object's own.
void compose(const OMOD_WALK* w, const MAT4* own, MAT4* out) {
  *out = *own;
  if (w->transform) mat4_premultiply(out, w->transform);
}

void reset_shape(CNTR* r) {
  r->type = CNTR_TYPE_WIRE;
  r->nf = 0;
  r->nr = 0;
}

int call_element(ENT_HEADER* object, OMOD_WALK* w, void*) { return w->element ? w->element(object, w) : 1; }

// Loads piece n of the body into the work record.
int load_piece(const BREP_STREAM* entry, OMOD_WALK* w) {
  // A box body is rebuilt from its parameters, so the stream position is not used.
  if (entry->kind == BREP_KIND_BOX) {
    D_POINT size;
    std::uint8_t faces[6];
    brep_box_params(entry, &size, faces);
    return cntr_make_box(&size, faces);
  }
  // The position reached is saved before the reset, so the next call continues with the following
  // piece.
  bstream_reader_open(w->stream_pos);
  const int ok = cntr_stream_get(solid_state.cntr_work);
  bstream_reader_tell(&w->stream_pos);
  bstream_reader_reset();
  return ok;
}

// Edges alone are wanted only in mode 1: always with ENT_EDGES_ONLY, and with ENT_EDGES_SEL only
// while hidden is set.
bool edges_only(const OMOD_WALK* w) {
  return w->mode == 1 && ((w->flags & ENT_EDGES_ONLY) || (w->hidden && (w->flags & ENT_EDGES_SEL)));
}

// The record omod_walk_init gives: copied whole, which is cheaper than
// clearing it and setting the fields (the walk starts per object).
OMOD_WALK initial_walk() {
  OMOD_WALK w{};
  // These values mean "not decided yet"; omod_walk_object replaces them from the layer or the
  // object.
  w.colour = COLOUR_BY_LAYER;
  w.line_type = LAYER_NONE;
  w.layer = LAYER_NONE;
  w.mark = -1;
  return w;
}
const OMOD_WALK kInitialWalk = initial_walk();

}  // namespace

int omod_walk_init(OMOD_WALK* walk) {
  *walk = kInitialWalk;
  return 255;
}

int omod_walk_default(ENT_HEADER* object, OMOD_WALK* walk) {
  return walk->element ? walk->element(object, walk) : 1;
}

// Follows the colour rule of omod_walk_object for an object with nothing around it: a definite
// layer colour wins, otherwise the object's own is taken.
std::uint8_t omod_walk_top_colour(const ENT_HEADER* object) {
  std::uint8_t colour = COLOUR_BY_LAYER, line_type = LAYER_NONE, extra = 0;
  float width = 0;
  if (object->layer != LAYER_NONE && model_seams.layer_apply_defaults)
    model_seams.layer_apply_defaults(object->layer, &colour, &line_type, &width, &extra);
  return colour == COLOUR_BY_LAYER || colour == COLOUR_BY_BLOCK ? object->colour : colour;
}

// Leaves a wire without faces, so the element callback draws edges only; mark 2 is the "neither"
// value of BREP_DATA::open.
void omod_walk_reset_shape(OMOD_WALK* walk) {
  if (solid_state.cntr_work) reset_shape(solid_state.cntr_work);
  walk->mark = 2;
}

CNTR* omod_walk_piece_record() { return solid_state.cntr_work; }

// Attributes are resolved first, then the handler is looked up, then mode 1 applies its display
// rules. Answers 0 when the type has no handler and 3 when the object is hidden.
int omod_walk_object(ENT_HEADER* object, OMOD_WALK* enclosing) {
  if (!object) return 1;
  const DepthGuard depth;
  // Working on a copy keeps this object's settings from reaching its siblings.
  OMOD_WALK w = *enclosing;
  const OMOD_WALK& p = *enclosing;
  w.type = object->type;
  w.flag_word = object->flags2;
  w.flags = object->flags;
  w.object = object;
  if (w.layer == LAYER_NONE) w.layer = object->layer;
  // Tests p.layer because w.layer may just have been filled: the layer defaults apply once, at the
  // outermost object that has a layer.
  if (p.layer == LAYER_NONE && object->layer != LAYER_NONE && model_seams.layer_apply_defaults)
    model_seams.layer_apply_defaults(object->layer, &w.colour, &w.line_type, &w.width, &w.extra);
  if (w.colour == COLOUR_BY_LAYER || w.colour == COLOUR_BY_BLOCK) w.colour = object->colour;
  if (w.mode == 1 && (object->flags2 & ENT2_MARKER)) w.marker = 1;
  if (w.line_type == LAYER_NONE) w.line_type = object->line_type;
  // Zero means unset. Set scales multiply down the levels: 2 on a group and 0.5 on its member give
  // 1.
  if (w.width == 0)
    w.width = object->line_scale;
  else if (object->line_scale != 0)
    w.width *= object->line_scale;
  if (w.extra == 0) w.extra = object->line_width;
  std::int32_t flag = 0;
  const int closure = omod_object_closure(object, &flag);
  w.mark = static_cast<std::int16_t>(closure);
  // With closure -1 the draw switch inherited from the enclosing level stays.
  if (closure != -1) w.draw_switch = flag;
  // A walk may bring its own handler row, which then replaces the method table's walk row at all
  // levels.
  const OmodCell* row = w.row ? w.row : omod_method_row(omod_ops.omod_op_walk);
  const auto handler = row && omod_type_valid(w.type) ? omod_handler<OmodWalkFn>(row[w.type]) : nullptr;
  if (!handler) {
    err_report_read_failure(2);
    return 0;
  }
  // Reversals cancel in pairs: a reversed path inside a reversed path runs forwards again.
  w.flag_word ^= p.flag_word & (ENT2_REVERSED_PATH | ENT2_REVERSED);
  if (w.mode == 1) {
    // Only the bits in 0xF200 come down from the enclosing object; the other flags are the
    // object's own.
    w.flags = object->flags | (p.flags & 0xF200u);
    if (omod_walk_hides(w.flags, w.hidden, object->layer)) return 3;
    if (scene_state.walk_box_display_off) w.flags &= ~ENT_BOX_DISPLAY;
    if (edges_only(&w)) w.draw_switch = 0;
    MAT4 placement;
    D_POINT box[2];
    // Box display draws the object's box in place of its contents, so the handler is not called on
    // this branch.
    if ((w.flags & ENT_BOX_DISPLAY) && omod_object_instance(object, &placement, box)) {
      if (w.colour == COLOUR_BY_LAYER || w.colour == COLOUR_BY_BLOCK) w.colour = scene_state.ent_defaults.colour;
      w.draw_switch = edges_only(&w) ? 0 : 1;
      if (w.pre)
        if (const int r = w.pre(object, &w); r != 1) return r;
      if (w.element) {
        // The box record is made from a size alone, so it is moved to the minimum corner before
        // placement and enclosing transform apply. A box from (1,1,0) to (4,3,2) has size (3,2,2)
        // and shift (1,1,0).
        MAT4 b = placement;
        MAT4 shift;
        mat4_identity(&shift);
        mat4_translate(&shift, &box[0]);
        mat4_premultiply(&shift, &b);
        b = shift;
        if (w.transform) mat4_premultiply(&b, w.transform);
        const D_POINT size = {box[1].x - box[0].x, box[1].y - box[0].y, box[1].z - box[0].z};
        if (!cntr_work_acquire()) return 0;
        const int built = cntr_make_box(&size, nullptr);
        int r = 0;
        const MAT4* outer = w.transform;
        if (built) {
          w.transform = &b;
          w.mark = 0;
          if (w.hidden && (w.flags & ENT_EDGES_SEL)) w.flags |= ENT_EDGES_ONLY;
          if (edges_only(&w)) omod_walk_reset_shape(&w);
          w.stream_pos = BSTREAM_POS{};
          scene_state.walk_first_piece = scene_state.walk_last_piece = 1;
          const std::int32_t type = w.type;
          // The element callback sees the box as a body of one piece; type and transform are put
          // back before post gets the walk.
          w.type = OT_BREP;
          r = w.element(object, &w);
          w.type = type;
          w.transform = outer;
          scene_state.walk_first_piece = scene_state.walk_last_piece = 0;
        }
        // Released before r is tested, so a failed build or a stopping callback also gives the
        // work record back.
        cntr_work_release();
        if (r != 1) return r;
      }
      return w.post ? w.post(object, &w) : 1;
    }
    // In mode 1 simple types other than inserts bypass pre and post.
    if (typeset_test(&omod_table.simple_types, w.type) && w.type != OT_INSERT) return handler(object, &w);
  }
  // A pre result of 3 skips only this object, contents and post included; other results than 1
  // also stop the enclosing list.
  if (w.pre)
    if (const int r = w.pre(object, &w); r != 1) return r;
  scene_state.walk_first_piece = 1;
  if (const int r = handler(object, &w); r != 1) return r;
  return w.post ? w.post(object, &w) : 1;
}

int omod_walk_chain(int all, int slot, ENT_HEADER* first, int mode, OmodVisitFn pre, OmodVisitFn element,
                    OmodVisitFn post) {
  OMOD_WALK model;
  omod_walk_init(&model);
  model.mode = mode;
  model.pre = pre;
  model.element = element;
  model.post = post;
  return omod_walk_chain_with(all, slot, first, &model);
}

// With all 0 only the first object is visited; slot picks the links to follow, whereas member
// lists use slot 0.
int omod_walk_chain_with(int all, int slot, ENT_HEADER* first, const OMOD_WALK* model) {
  for (ENT_HEADER* e = first; e;) {
    // Read before the visit, so a callback may unlink e itself.
    ENT_HEADER* next = all ? e->links[slot].next : nullptr;
    OMOD_WALK w = *model;
    const int r = omod_walk_object(e, &w);
    if (!continues(r)) return r;
    e = next;
  }
  return 1;
}

int omod_walk_path(ENT_HEADER* object, OMOD_WALK* walk) {
  const ENT_LIST& m = ent_data_as<PATH_DATA>(object)->members;
  // Mode 3 takes the members in stored order, whatever the reversal bit says.
  const bool backwards = walk->mode != 3 && (walk->flag_word & ENT2_REVERSED_PATH);
  return walk_list(backwards ? m.last : m.first, walk, backwards);
}

int omod_walk_group(ENT_HEADER* object, OMOD_WALK* walk) {
  return walk_list(ent_data_as<COMPOSITE_DATA>(object)->members.first, walk);
}

// A block that holds an instance of itself is refused, not walked for ever.
int omod_walk_insert(ENT_HEADER* object, OMOD_WALK* walk) {
  const auto* data = ent_data_as<INSERT_DATA>(object);
  BLOCK_DEF* block = block_at(data->block);
  if (!block) return 0;
  const auto* chain = static_cast<const InsertChain*>(walk->inserts);
  // If block 5 inserts 7 and 7 inserts 5, the chain at the inner insert is 7, 5, so the second 5
  // is found and the walk ends with 0.
  for (const InsertChain* c = chain; c; c = c->up)
    if (c->block == data->block) {
      msg_show(13004, "omod_walk_insert", 0);
      return 0;
    }
  const InsertChain here{data->block, chain};
  MAT4 m;
  compose(walk, &data->placement, &m);
  OMOD_WALK w = *walk;
  // m and here live in this frame, which outlasts the member walk below.
  w.transform = &m;
  w.inserts = &here;
  ++w.level;
  return walk_list(block->members.first, &w);
}

// Serves types whose data begins with their matrix. The outer transform is restored because post
// still gets this walk and m is gone by then.
int omod_walk_matrix_elem(ENT_HEADER* object, OMOD_WALK* walk) {
  if (!walk->element) return 1;
  MAT4 m;
  MAT4 own;
  std::memcpy(&own, ent_data(object), sizeof own);
  compose(walk, &own, &m);
  const MAT4* outer = walk->transform;
  walk->transform = &m;
  const int r = walk->element(object, walk);
  walk->transform = outer;
  return r;
}

int omod_walk_panel(ENT_HEADER* object, OMOD_WALK* walk) {
  const auto* d = ent_data_as<PANEL_DATA>(object);
  // Only mode 2 visits the body, ahead of the members.
  if (walk->mode == 2 && d->body) {
    const int r = omod_walk_object(d->body, walk);
    if (r != 1) return r;
  }
  return walk_list(d->members.first, walk);
}

int omod_walk_brep(ENT_HEADER* object, OMOD_WALK* walk) {
  if (!walk->element) return 1;
  return omod_walk_body_parts(object, object, walk, nullptr, &call_element);
}

// Pieces and matrix come from body, while the callback is given object, so one object can show
// another's body. The caller's walk is changed in place during the loop.
int omod_walk_body_parts(ENT_HEADER* object, ENT_HEADER* body, OMOD_WALK* walk, void* argument,
                         OmodPieceFn piece) {
  const auto* data = ent_data_as<BREP_DATA>(body);
  const std::int32_t saved_type = walk->type;
  const std::uint32_t saved_flags = walk->flags;
  const std::int16_t saved_mark = walk->mark;
  walk->type = OT_BREP;
  walk->mark = data->open;
  MAT4 m;
  compose(walk, &data->xform, &m);
  walk->transform = &m;
  const BREP_STREAM* entry = brep_stream_at(data->stream);
  // Used on each exit. The transform becomes null, since m dies with this frame, so the caller
  // must set it again before walking on with this record.
  auto finish = [&](int r) {
    walk->flags = saved_flags;
    walk->type = saved_type;
    walk->mark = saved_mark;
    walk->transform = nullptr;
    walk->stream_pos = BSTREAM_POS{};
    return r;
  };
  if (!entry) return finish(0);
  if (!cntr_work_acquire()) return finish(0);
  walk->stream_pos = BSTREAM_POS{entry->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
  scene_state.walk_first_piece = 1;
  scene_state.walk_last_piece = 0;
  // Folds the hidden case into ENT_EDGES_ONLY, so callbacks need to test one flag; finish restores
  // the flags.
  if (walk->mode == 1 && walk->hidden && (walk->flags & ENT_EDGES_SEL)) walk->flags |= ENT_EDGES_ONLY;
  const bool edges = edges_only(walk);
  int r = 1;
  // A piece result of 3 ends this body's pieces too, though the enclosing list goes on.
  for (int i = 0; i < entry->pieces && r == 1; ++i) {
    if (!load_piece(entry, walk)) {
      r = 0;
      break;
    }
    // Must come before the reset below, which turns the record into a wire that this test would
    // pass over.
    if ((walk->flag_word & ENT2_REVERSED) && solid_state.cntr_work->type != CNTR_TYPE_WIRE)
      cntr_reverse(solid_state.cntr_work, 1);
    if (i == entry->pieces - 1) scene_state.walk_last_piece = 1;
    if (edges) omod_walk_reset_shape(walk);
    r = piece(object, walk, argument);
    // Cleared after each piece: three pieces see first/last as 1/0, 0/0 and 0/1, a single piece
    // 1/1.
    scene_state.walk_first_piece = scene_state.walk_last_piece = 0;
  }
  cntr_work_release();
  return finish(r);
}

// Moves an array to a new zero-filled block and frees the old one. Growing 3 entries of 8 bytes to
// 5 copies 24 bytes and leaves 16 zero. On null the old block is not freed and still belongs to
// the caller.
void* mem_regrow(std::int32_t old_count, std::int32_t new_count, std::int32_t size, void* old_block) {
  // The product is taken in 64 bits, as 100000 entries of 30000 bytes would overflow an int.
  if (new_count <= 0 || size <= 0 || static_cast<long long>(new_count) * size > INT_MAX) return nullptr;
  const std::int32_t bytes = new_count * size;
  auto* block = static_cast<std::uint8_t*>(VMalloc(bytes));
  std::memset(block, 0, bytes);
  if (old_block) {
    const long long keep = static_cast<long long>(old_count < new_count ? old_count : new_count) * size;
    if (keep > 0) std::memcpy(block, old_block, static_cast<std::size_t>(keep));
    VFree(old_block);
  }
  return block;
}
