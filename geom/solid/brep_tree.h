// A body's point-in-body accelerator: its faces and vertices as the walk
// loads them (planes from cntr_check, ends of uses in ring order), with a
// bounding-volume tree over their boxes in the y-z plane, the shadow the +x
// ray of the point test is cast across. It answers what the walk would answer
// from the few faces and vertices whose boxes lie near the ray; a vertex near
// the ray (which makes the walk turn the model) is left to the walk.
//
// The tree belongs to a body stream entry (BREP_STREAM::tree), is made on the
// first test of a body that uses the entry and freed with the entry; its key
// says what it was made from, and a key that no longer matches means it is
// made again.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/kernel/vec.h"
#include "geom/solid/cntr.h"

struct BREP_TREE_KEY {
  const void* chunks = nullptr;  // the entry's first chunk
  const void* extra = nullptr;
  std::int16_t kind = 0;
  std::int16_t pieces = 0;
  bool reversed = false;  // the walk turned the pieces over
  double t = 0;           // the length tolerance the planes were checked under
  bool operator==(const BREP_TREE_KEY&) const = default;
};

struct BREP_TREE {
  struct Face {
    CNTR_PLANE plane;
    std::int32_t first;  // index of its first end in ends
    std::int32_t uses;
    std::int32_t piece;
  };
  struct Node {
    double lo[2], hi[2];  // y, z
    std::int32_t first;   // a leaf's first item in order, else the left child (the right follows it)
    std::int32_t count;   // items of a leaf, 0 for an inner node
  };
  BREP_TREE_KEY key;
  bool usable = true;  // false: a piece failed its check or a ring is broken
  std::vector<D_POINT> ends;
  std::vector<Face> faces;
  std::vector<D_POINT> verts;
  std::vector<D_POINT> piece_box;  // lo, hi per piece
  // Items are faces (0 .. faces-1) and vertices (faces ..); order lists them leaf by leaf.
  std::vector<std::int32_t> order;
  std::vector<Node> nodes;
};

BREP_TREE* brep_tree_new(const BREP_TREE_KEY& key);
// Takes a checked piece (planes made) into the tree; false, and the tree
// unusable, when a face's ring is broken.
bool brep_tree_add_piece(BREP_TREE* tree, const CNTR* r);
// Makes the tree over what the pieces gave.
void brep_tree_finish(BREP_TREE* tree);
// 1 with *point_class set (0 inside, 1 outside, 2 on, as the point test numbers them), 0 when a vertex lies near
// the ray and the walk must answer. q is in the body's coordinates, t the tolerance of the key.
int brep_tree_classify(const BREP_TREE* tree, const D_POINT* q, double t, std::int32_t* point_class);
void brep_tree_free(BREP_TREE* tree);
