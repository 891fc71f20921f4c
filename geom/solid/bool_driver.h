// The solid-operation driver's engine: one run over the pieces of two
// operands (their contour sets filled by the caller, the object model's
// brep_boolean), the faces cut along each other, kept or dropped by the
// operation, and the kept faces made into result bodies through the body
// maker slot.
//
// One run at a time: the run object owns the hooks of the polygon record,
// both sets (temporary files), the working length tolerance and everything
// else the run allocates, and gives all of it back when it goes out of
// scope, whatever ended the run.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/app/seam_override.h"
#include "geom/kernel/vec.h"
#include "geom/solid/bool_section.h"
#include "geom/solid/cntr_set.h"
#include "geom/solid/solid_state.h"

struct ENT_LIST;

class BoolRun {
 public:
  // Takes the run; active() tells whether it got it (a run already going
  // refuses, and so does a walk holding the work record).
  explicit BoolRun(int op);
  ~BoolRun();
  BoolRun(const BoolRun&) = delete;
  BoolRun& operator=(const BoolRun&) = delete;

  bool active() const { return owner_; }
  static bool running();
  // The bytes both sets' temporary files held at the end of the last run that made them.
  static std::int64_t last_file_bytes();

  // The working length tolerance from the union of the boxes; put back at the end.
  void set_tolerance(const D_POINT box_a[2], const D_POINT box_b[2]);
  // Installs the neighbour-array hooks of the set files and of growth (put
  // back as they were at the end); the stream hooks stay empty, as the
  // bodies' streams carry no neighbour items.
  void install_hooks();

  int op() const { return op_; }
  // Makes both sets (their files in $TMPDIR, unlinked at once). 1, or 0.
  int open_sets();
  // The two sets (1 A, 2 B), initialised by the run.
  CNTR_SET* set(int operand) { return operand == 1 ? &set_a_ : &set_b_; }
  BOOL_BODY& body(int operand) { return operand == 1 ? a_ : b_; }

  // Reads the pieces of both sets into flat faces. 1, or 0.
  int load_bodies();
  // Cuts the faces of both operands along each other and classifies every
  // part (progress 5033 and 5035). 1, 0 on failure, 2 on a user break.
  int cut_and_classify();
  // Operation 3 on the piece records themselves: every piece of A crossed
  // with each piece of B whose box meets its box (the record-level pair
  // intersection), the segments kept once each (progress 5033). 1, 0 on
  // failure, 2 on a user break.
  int section_by_pieces();
  // Operation 3: the section segments, each once.
  const std::vector<BOOL_SEG>& section() const { return section_; }
  // Operation 4: 1 apart, 2 touching, 3 penetrating or one inside the other.
  int test_result() const;
  // The kept parts made into bodies appended to the list, one per outer
  // shell, a cavity shell with the shell around it; each body's pieces are
  // numbered from first_id (13502 past 32767). The number of bodies, -1 on
  // failure (bodies appended before stay: the caller destroys them).
  int collect_result(ENT_LIST* list, std::int16_t first_id);

  // Counts of what the cut made (for the tests).
  std::int32_t cut_faces() const { return cut_faces_; }

 private:
  int op_;
  bool owner_ = false;
  CNTR_SET set_a_{}, set_b_{};
  bool sets_open_ = false;
  // The neighbour hooks while the run's pieces go through the set files.
  std::optional<SeamOverride<CNTR_HOOKS>> hooks_;
  int saved_dedupe_ = 0;
  int (*saved_break_)() = nullptr;
  CNTR* record_ = nullptr;  // pieces are read through it
  CNTR* record_b_ = nullptr;  // B's piece beside A's in the pair intersection
  std::optional<GeoToleranceScope> tolerance_;
  BOOL_BODY a_, b_;
  // Kept parts, both operands, B's already reversed in a difference.
  std::vector<BOOL_FACE> kept_;
  std::vector<BOOL_SEG> section_;
  // The points every cut part is made of (made by cut_and_classify).
  std::optional<BOOL_SNAP> snap_;
  // Side classes met: [operand - 1][class].
  int classes_[2][4] = {};
  std::int32_t cut_faces_ = 0;
  bool contact_ = false;
};

// Kept faces (scene coordinates, outward) made into bodies appended to the
// list as collect_result makes them, at the working length tolerance. The
// number of bodies, -1 on failure (bodies appended before stay).
int bool_collect_result(const std::vector<BOOL_FACE>& kept, ENT_LIST* list, std::int16_t first_id);

// The touch test over the side classes the parts of both operands took
// ([operand - 1][class]): 3 when a part lies inside the other body or on its
// surface facing the same way, else 2.
int bool_test_touch(const int classes[2][4]);
