// The body stream table: per body geometry, the pieces of one or more "BRep"
// objects in stream form (mode 0, one after the other) in chunks of a chunked
// byte stream. Objects refer to an entry by its index; the entry lives while
// any object uses it.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/containers/bstream.h"
#include "geom/kernel/vec.h"
#include "geom/solid/solid_state.h"

// Kinds of shape. Kinds 1 to 9 are primitive bodies (geom/surface/prim_make.h)
// and keep their parameters in `extra` as a blob: a 16-bit length, the run of
// dimension doubles, the face bytes. A box keeps no pieces: the walk makes it
// from its blob. The other primitives keep their pieces beside the blob.
enum : std::int16_t {
  BREP_KIND_PIECES = 0,
  BREP_KIND_BOX = 1,
  BREP_KIND_PRIM_LAST = 9,
};
// The box's blob: length 30, x, y and z sizes, six face bytes.
constexpr int BREP_BOX_BLOB_SIZE = 2 + 24 + 6;
// Said when a shape would get more users than its count holds.
constexpr int BREP_TXT_TOO_MANY_USERS = 30181;

struct BREP_TREE;

struct BREP_STREAM {
  std::int32_t refs;    // objects using it; 0 a free entry
  std::int16_t kind;
  std::int16_t spare1;
  std::int16_t pieces;
  std::int16_t spare2;
  void* extra;          // freed with the entry (VFree)
  LST_HEAD chunks;      // the pieces' chunks
  LST_HEAD chunks2;     // freed with the entry when count2 > 0
  std::int16_t count2;
  BREP_TREE* tree;      // the point test's accelerator (geom/solid/brep_tree.h); freed with the entry
};

// Takes the entry into the first free slot, else appends it, with refs 1; its index in *index.
int brep_stream_add(const BREP_STREAM* entry, std::int32_t* index);
// Null for a free entry or an index out of range.
BREP_STREAM* brep_stream_at(std::int32_t index);
// One more user; 0 for a bad index, and 0 with a message when the shape
// has as many users as its count holds.
int brep_stream_add_ref(std::int32_t index);
// The last user frees the chunks and extra and clears the entry; 0 for a bad index.
int brep_stream_release(std::int32_t index);
int brep_stream_free_from(std::int32_t first);
void brep_stream_free_all();

// The sizes and face bytes of a box shape (zeros where its blob is short); 0
// when the entry is none or no box.
int brep_box_params(const BREP_STREAM* entry, D_POINT* size, std::uint8_t faces[6]);
