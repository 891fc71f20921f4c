/*
 * Answers which scene objects lie wholly inside a window of a view without testing every object. A
 * walk of the view's display list makes one boxed run per object record, and the boxes are packed
 * into a tree kept per view in view_index_state. view_window_objects gets that tree through
 * index_of, which builds it again when its stamps no longer match, and descends it for runs inside
 * the window. The tree only proposes candidates: each one is then checked against its record as it
 * stands, the object's own position in the view and rectf_pick_test.
 */
#include "render/views/view_index.h"

#include <algorithm>
#include <cmath>

#include "geom/model/scene_state.h"
#include "render/displist/displist.h"
#include "render/displist/dl_walk.h"
#include "render/views/view_pick.h"

VIEW_INDEX_STATE view_index_state;

namespace {

// Both the runs in a leaf and the children of an inner node, so one step width serves every level
// in pack.
constexpr int kLeafRuns = 16;
// An inverted box: the first point widened into it becomes both its minimum and its maximum.
constexpr float kEmptyMin = 3.0e38f, kEmptyMax = -3.0e38f;

// A position at a chunk's end is the next chunk's start.
BSTREAM_POS normal(BSTREAM_POS p) {
  // One place in the list can be written two ways, as the end of a chunk or the head of the next;
  // positions must take one form before same() compares them. The end of the last chunk has no
  // other form and stays.
  if (p.chunk && p.offset >= BSTREAM_CHUNK_SIZE && p.chunk->next) return {p.chunk->next, BSTREAM_HEAD};
  return p;
}

void widen(float box[4], float x, float y) {
  box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
}

// The runs of the list: each object record with what follows it up to the
// next one, as the window test reads them. False for a record the walk does
// not know.
bool read_runs(const BSTREAM& list, std::vector<VIEW_INDEX::Run>* runs) {
  runs->clear();
  // An empty list is readable: it gives no runs, and the window question is then answered with no
  // objects.
  if (!list.chunks.first) return true;
  bstream_reader_open({list.chunks.first, BSTREAM_HEAD});
  std::uint8_t payload[DL_PAYLOAD_MAX];
  // Null until the first object record, so geometry ahead of it widens no box.
  VIEW_INDEX::Run* run = nullptr;
  bool ok = true;
  for (;;) {
    BSTREAM_POS at;
    // Told before the code byte is read, so that the position kept in the run is that of the whole
    // record, code included.
    bstream_reader_tell(&at);
    std::uint8_t code = 0;
    bstream_read(1, &code);
    // Tested before the code indexes dl_payload_size.
    if (code >= DL_CODE_COUNT) {
      ok = false;
      break;
    }
    bstream_read(dl_payload_size[code], payload);
    if (code == DL_END) break;
    switch (code) {
      case DL_OBJECT:
        runs->push_back({{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax}, normal(at), dl_decode_object(payload).object});
        // Taken again after each push_back, because growth of the vector moves the runs.
        run = &runs->back();
        break;
      case DL_SEGGROUP: {
        const DlSegGroup g = dl_decode_seggroup(payload);
        if (g.count < 0) {
          ok = false;
          break;
        }
        // The group's own box stands for its items, which are then stepped over unread.
        if (run) widen(run->box, g.box[0], g.box[1]), widen(run->box, g.box[2], g.box[3]);
        bstream_read(static_cast<std::int32_t>(g.count) * DL_SEGITEM_SIZE, nullptr);
        break;
      }
      case DL_POINT:
        if (run) {
          const DlPoint d = dl_decode_point(payload);
          widen(run->box, d.x, d.y);
        }
        break;
      case DL_SEGMENT:
        if (run) {
          float s[4];
          dl_decode_segment(payload, s);
          widen(run->box, s[0], s[1]), widen(run->box, s[2], s[3]);
        }
        break;
      // The list goes on at the place the payload gives; the run stays open, so records after the
      // jump still count towards its object.
      case DL_CONTINUE:
        dl_reader_jump(payload);
        break;
      // Meshes and line sets widen nothing, but their trailing data must be skipped or its bytes
      // would be taken for record codes.
      case DL_MESH:
        bstream_read(static_cast<std::int32_t>(dl_mesh_trailing(dl_decode_mesh(payload))), nullptr);
        break;
      case DL_LINE_SET:
        bstream_read(static_cast<std::int32_t>(dl_lines_trailing(dl_decode_lineset(payload))), nullptr);
        break;
      default:
        break;
    }
    // The breaks above leave only the switch; this one ends the walk after a bad group count.
    if (!ok) break;
  }
  bstream_reader_reset();
  return ok;
}

// Packs the runs' boxes bottom up: leaves of runs in slices by x, each slice
// by y, then each level of consecutive nodes.
void pack(VIEW_INDEX& x) {
  // With 100 runs there are 7 leaves, so 3 slices of 48 runs: 0..47, 48..95 and 96..99. The leaves
  // become nodes 0..6 and their one parent, node 7, is the root.
  const auto n = static_cast<std::int32_t>(x.runs.size());
  x.order.resize(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) x.order[static_cast<std::size_t>(i)] = i;
  x.nodes.clear();
  if (n == 0) return;
  auto centre = [&x](std::int32_t i, int axis) {
    const float* b = x.runs[static_cast<std::size_t>(i)].box;
    // Twice the centre, which sorts the same as the centre. An empty box gives 0.
    return b[axis] + b[axis + 2];
  };
  std::sort(x.order.begin(), x.order.end(), [&](std::int32_t a, std::int32_t b) { return centre(a, 0) < centre(b, 0); });
  const std::int32_t leaves = (n + kLeafRuns - 1) / kLeafRuns;
  const auto slices = static_cast<std::int32_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
  const std::int32_t per_slice = slices * kLeafRuns;
  // A slice is a whole number of leaves long, so no leaf straddles two slices.
  for (std::int32_t s = 0; s < n; s += per_slice)
    std::sort(x.order.begin() + s, x.order.begin() + std::min(n, s + per_slice),
              [&](std::int32_t a, std::int32_t b) { return centre(a, 1) < centre(b, 1); });
  auto node_over = [](VIEW_INDEX::Node* node, const float* b) {
    node->box[0] = std::min(node->box[0], b[0]), node->box[1] = std::min(node->box[1], b[1]);
    node->box[2] = std::max(node->box[2], b[2]), node->box[3] = std::max(node->box[3], b[3]);
  };
  for (std::int32_t first = 0; first < n; first += kLeafRuns) {
    VIEW_INDEX::Node leaf{{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax}, first, std::min(kLeafRuns, n - first), true};
    for (std::int32_t k = first; k < first + leaf.count; ++k)
      node_over(&leaf, x.runs[static_cast<std::size_t>(x.order[static_cast<std::size_t>(k)])].box);
    x.nodes.push_back(leaf);
  }
  std::int32_t level = 0, count = static_cast<std::int32_t>(x.nodes.size());
  // 300 runs make leaves 0..18, then nodes 19 and 20 over 16 and 3 of them, then the root 21.
  while (count > 1) {
    for (std::int32_t first = level; first < level + count; first += kLeafRuns) {
      VIEW_INDEX::Node up{{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax}, first,
                          std::min(kLeafRuns, level + count - first), false};
      for (std::int32_t k = first; k < first + up.count; ++k) node_over(&up, x.nodes[static_cast<std::size_t>(k)].box);
      x.nodes.push_back(up);
    }
    level += count;
    count = static_cast<std::int32_t>(x.nodes.size()) - level;
  }
}

// The view's tree, made again when its list's records moved or an object
// they name was let go; null when the list cannot be read.
const VIEW_INDEX* index_of(int view) {
  VIEW_INDEX& x = view_index_state.views[view];
  const BSTREAM& list = views_state.view_array[view].display_list;
  if (!x.made || x.changes != displist_state.view_list_changes || x.live != scene_state.obj_live_count ||
      x.first_chunk != list.chunks.first || x.total != list.total) {
    // Stamped before the walk, so a list that cannot be read is not walked again until something
    // changes.
    x.made = true;
    x.changes = displist_state.view_list_changes;
    x.live = scene_state.obj_live_count;
    x.first_chunk = list.chunks.first;
    x.total = list.total;
    x.broken = !read_runs(list, &x.runs);
    // Only runs of objects in the scene now: a record may outlive its object.
    std::vector<const ENT_HEADER*> scene;
    for (const ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) scene.push_back(e);
    std::sort(scene.begin(), scene.end());
    // Compares pointer values only; the object a run names may be gone and must not be looked into
    // here.
    std::erase_if(x.runs, [&scene](const VIEW_INDEX::Run& r) {
      return !std::binary_search(scene.begin(), scene.end(), static_cast<const ENT_HEADER*>(r.object));
    });
    pack(x);
  }
  return x.broken ? nullptr : &x;
}

// Only the object's position is normalised here, as the run's was when it was stored.
bool same(const DL_POS& a, const BSTREAM_POS& b) {
  const BSTREAM_POS p = normal({static_cast<BSTREAM_CHUNK*>(a.chunk), a.offset});
  return p.chunk == b.chunk && p.offset == b.offset;
}

// The head of the list has no previous link, so it is recognised by the list's first pointer
// instead.
bool in_scene_list(const ENT_HEADER* e) {
  return !e->owner && (scene_state.scene_objects.first == e || e->links[0].prev != nullptr);
}

}  // namespace

void view_index_reset() { view_index_state = VIEW_INDEX_STATE{}; }

int view_window_objects(int view, const float c1[2], const float c2[2], std::vector<ENT_HEADER*>* out) {
  out->clear();
  if (view < 0 || view >= VIEW_COUNT) return 0;
  const VIEW_INDEX* x = index_of(view);
  if (!x) return 0;
  if (x->nodes.empty()) return 1;
  float low[2], high[2];
  rectf_from_corners(c1, c2, low, high);
  std::vector<std::int32_t> found;
  std::vector<std::int32_t> stack{static_cast<std::int32_t>(x->nodes.size()) - 1};
  while (!stack.empty()) {
    const VIEW_INDEX::Node& n = x->nodes[static_cast<std::size_t>(stack.back())];
    stack.pop_back();
    // Overlap is enough to go on, since a node sticking out of the window can still hold a run
    // that lies inside.
    if (n.box[2] < low[0] || n.box[0] > high[0] || n.box[3] < low[1] || n.box[1] > high[1]) continue;
    for (std::int32_t k = n.first; k < n.first + n.count; ++k) {
      if (!n.leaf) {
        stack.push_back(k);
        continue;
      }
      const std::int32_t r = x->order[static_cast<std::size_t>(k)];
      const float* b = x->runs[static_cast<std::size_t>(r)].box;
      // Edges count as inside: for a window of 0..10 a box of 2..10 passes and one of 2..11 does
      // not.
      if (low[0] <= b[0] && b[2] <= high[0] && low[1] <= b[1] && b[3] <= high[1]) found.push_back(r);
    }
  }
  // Run numbers follow the list, so sorting them undoes the tree's order.
  std::sort(found.begin(), found.end());
  const std::uint16_t passed = view_pick_passed_flags(&views_state.view_array[view]);
  for (std::int32_t r : found) {
    const VIEW_INDEX::Run& run = x->runs[static_cast<std::size_t>(r)];
    // The record as it stands now: flags change in place when an object is erased or hidden.
    std::uint8_t record[1 + 16];
    // One code byte and the 16 bytes of the object payload, read in place without the walking
    // reader.
    if (!bstream_read_at(run.at, sizeof record, record) || record[0] != DL_OBJECT) continue;
    const DlObject o = dl_decode_object(record + 1);
    if (o.object != run.object || (o.flags & passed)) continue;
    ENT_HEADER* e = o.object;
    // An object drawn again elsewhere in the list no longer points at this record, so the stale
    // run is dropped.
    if (!same(e->view_pos[view], run.at) || !in_scene_list(e)) continue;
    if (rectf_pick_test(c1, c2, e, view)) out->push_back(e);
  }
  return 1;
}
