// What the sweep commands (extrusion, revolve, screw, pipe) share: the
// answers they remember for the life of the process, the guard that puts the
// input state back and takes the highlights away on every way out, the
// finishing step that hands the built body to the scene, the shape flags of
// a section or path curve, and the first straight segment of a curve.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/modelling/cons_preview.h"
#include "commands/modelling/modelling_state.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;
struct ENT_LIST;
struct OMOD_WALK;

// The remembered answers are in modelling_state (modelling_state.h).
// Puts every remembered sweep answer back to its start value.
void sweep_remembered_reset();

// One run of a sweep command. Made at the handler's start: saves the last
// entered point, clears the preview context (the modelling dialogue) and
// opens the undo step with the command number. On every way out (a thrown
// error included) the last point and the preview context come back, every
// object noted as picked is unhighlighted, and a step neither committed nor
// cancelled by then is cancelled.
class SweepGuard {
 public:
  explicit SweepGuard(std::int32_t command);
  ~SweepGuard();
  SweepGuard(const SweepGuard&) = delete;
  SweepGuard& operator=(const SweepGuard&) = delete;

  // Unhighlighted at the way out (or by unhighlight()).
  void note_picked(ENT_HEADER* object);
  // Every object of the list (link slot 1) as note_picked.
  void note_list(const ENT_LIST* list);
  // Unhighlights what was noted, now, and forgets it.
  void unhighlight();
  // Cancels the undo step; the result given back.
  int cancel(int result);
  // Commits the undo step.
  void commit();

 private:
  D_POINT last_;
  ModcmdDialogue dialogue_;
  std::vector<ENT_HEADER*> picked_;
};

// The finishing step of every sweep. Without a result the step is cancelled
// and 0 given back. Otherwise: the highlights go; the result is marked
// changed; with the delete-sources option on (modcmd_delete_sources) the
// sources (the members of the list, link slot 1, and extra; either may be
// null) are deleted in one redraw batch, except those with flag bit 0x0001,
// which stay and are redrawn; the result goes into the scene, is noted as
// added and stored in the macro's output variable; the step is committed.
// The list is emptied in any case. 3 when built is set, else 0 (the body a
// failing builder handed back is kept all the same).
int sweep_finish(SweepGuard* guard, ENT_HEADER* result, int built, ENT_LIST* sources, ENT_HEADER* extra);

// Empties a list of the command's (link slot 1) without touching its objects.
void sweep_list_clear(ENT_LIST* list);

// The shape flags of a section or path curve (CURVE_FLAT 0x0008, CURVE_CLOSED
// 0x0010, CURVE_SIMPLE 0x1000, as geo_curve_endpoints reports them): 1, or 0
// with message 12598 (the type number) for an object that is no curve.
int sweep_shape_flags(ENT_HEADER* object, std::uint16_t* flags);
// Single flags of sweep_shape_flags; 0 also for an object that is no curve.
int sweep_is_closed(ENT_HEADER* object);
int sweep_is_planar(ENT_HEADER* object);
int sweep_is_one_chain(ENT_HEADER* object);

// Object-walk visitor: the first segment of a Line (its two end points) or of
// a Spline (its first two points), in the walk's coordinates, into the two
// points at walk->user[0]; the int at walk->user[1] (when given) set to 1 and
// the walk stopped (2).
// Any other type: message 13004 with "pipe1_geo_scan", and 0.
int pipe1_geo_scan(ENT_HEADER* object, OMOD_WALK* walk);
// The first straight segment of the object (pipe1_geo_scan over it): 1 with
// its two points in out, else 0.
int pipe_first_segment(ENT_HEADER* object, D_POINT out[2]);
