// A view's objects by where they lie: the top-level objects of its display
// list, each with the box of what the window test reads of it there (its
// points, segments and segment groups' boxes), in a packed tree. The tree is
// made on the first question after the list's records moved
// (displist_state.view_list_changes) and answers which objects a window may
// hold, so that a window selection tests those alone.
//
// Main thread only. The tree keeps objects of the scene list only, and is
// made again once an object's display is discarded (as a freed object's is).
// The records are read again at each answer: an object whose record picking
// passes over (erased, hidden) is not given, nor one whose drawing in the
// view is no longer that record.
#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/bstream.h"
#include "geom/model/o_model.h"
#include "render/views/view_rec.h"

struct VIEW_INDEX {
  struct Run {
    float box[4];       // xmin, ymin, xmax, ymax; empty when nothing in it is tested
    BSTREAM_POS at;     // the object record
    ENT_HEADER* object;
  };
  struct Node {
    float box[4];
    std::int32_t first, count;  // a leaf's runs in order, else its children in nodes
    bool leaf;
  };
  bool made = false;
  bool broken = false;  // the list holds a record the walk does not know
  std::uint32_t changes = 0;
  std::int32_t live = 0;  // scene_state.obj_live_count when made: a freed object's record may still name it
  const void* first_chunk = nullptr;
  std::int32_t total = 0;
  std::vector<Run> runs;  // in list order
  std::vector<std::int32_t> order;
  std::vector<Node> nodes;  // the root last
};

struct VIEW_INDEX_STATE {
  VIEW_INDEX views[VIEW_COUNT];
};
extern VIEW_INDEX_STATE view_index_state;
// Drops every view's tree.
void view_index_reset();

// The objects of the scene list that the window (two corners in the view's
// coordinates) holds in the view, as rectf_pick_test answers for each, in the
// order the view's list holds them: 1 with *out filled, 0 when the list
// cannot be read this way (a view outside 0..3, a record the walk does not
// know) and the caller must test object by object.
int view_window_objects(int view, const float c1[2], const float c2[2], std::vector<ENT_HEADER*>* out);
