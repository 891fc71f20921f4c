// The figure editor: a "PolyLine" figure unpacked into contours of world
// coordinate segments, edited with a bounded undo history and packed back
// into one figure record. Extra contours show as preview objects in a group
// of their own while the editor lives. One editor serves one edit.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/curves/spline.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// One segment. A spline's geometry owns its point lists: a copy copies them,
// so releasing a saved copy never touches the live segment's lists.
struct _PDOMAIN_ITEM {
  D_POINT start{};
  D_POINT middle{};  // line: midpoint; arc: the point at half the sweep; spline: zero
  D_POINT end{};
  std::int32_t tag = 0;
  std::uint8_t code = 0;
  std::int32_t kind = 0;  // 2 line, 4 arc, 10 spline
  union Geometry {
    LINE_DATA line;
    ARC_DATA arc;
    SPLINE_DATA spline;
    std::uint8_t bytes[419];
  } geometry{};
  std::int32_t position = 0;

  _PDOMAIN_ITEM() = default;
  _PDOMAIN_ITEM(const _PDOMAIN_ITEM& other);
  _PDOMAIN_ITEM(_PDOMAIN_ITEM&& other) noexcept;
  _PDOMAIN_ITEM& operator=(const _PDOMAIN_ITEM& other);
  _PDOMAIN_ITEM& operator=(_PDOMAIN_ITEM&& other) noexcept;
  ~_PDOMAIN_ITEM();

  static _PDOMAIN_ITEM Line(const D_POINT& a, const D_POINT& b);
  // Takes the arc record; middle from the half sweep.
  static _PDOMAIN_ITEM Arc(const ARC_DATA& arc);
};

struct _PDOMAIN_CONTOUR {
  std::vector<_PDOMAIN_ITEM> segments;
  ENT_HEADER* preview = nullptr;  // null for the first contour
  ENT_HEADER* source = nullptr;   // taken object (its flag 0x0002 set while taken)
  std::int32_t subtract = 0;
};

struct _PDOMAIN_UNDO {
  std::int32_t contour_added = 0;
  std::int32_t removed_index = 0;  // 0 none
  _PDOMAIN_CONTOUR removed;
  std::int32_t item_contour = -1;
  std::int32_t inserted_segment = -1;
  std::int32_t reinsert_at = -1;
  // Set: the saved segments go back each at its own position, in order
  // (a node deleted across the closing node of a contour).
  std::int32_t reinsert_own = 0;
  std::vector<_PDOMAIN_ITEM> saved;
};

struct _PDOMAIN_ADJ {
  std::int32_t kind = 0;
  D_POINT a{};
  D_POINT b{};
  D_POINT mid{};
  std::int16_t which = 0;  // 0 start, 1 end, 2 middle, 3 whole segment
  _PDOMAIN_ITEM* segment = nullptr;
};

// A pick square: world to view, and the half side in view units.
struct PDOMAIN_APERTURE {
  MAT4 to_view;
  double half;
};

struct D_AXIS {
  D_POINT point;
  D_POINT direction;
};

struct _PDOMAIN_VERTEX {
  D_POINT point;
  std::int32_t axis[2];
};

// What the running prompt's cursor callbacks draw from; each prompt fills
// what its callback reads before it asks.
struct PDOMAIN_PROMPT {
  // Drawing: the state (0 straight, 1 tangent arc, 2 tangent point, 3 and 4
  // a three-point arc's middle and end); picks: the pick mode.
  std::int32_t mode = 0;
  std::int32_t end_nearer = 0;  // a segment pick in mode 1: the end is nearer
  std::int32_t carry = 0;       // cursor points go onto the figure plane first
  std::int32_t show_all = 0;    // every working axis is drawn
  std::int32_t total = 1;       // the length prompt's value: the total, else an increment
  D_POINT current{}, tangent{}, middle{};
  D_POINT fixed{}, moving{};    // the length prompt's segment ends
  double number = 0;            // the length the cursor shows
  // The arc whose sweep the length prompt asks, and how.
  const _PDOMAIN_ITEM* segment = nullptr;
  std::int32_t end_moves = 1;
  std::int32_t by_length = 0;
  // The segment ends that follow the cursor (node moves and lengths).
  const std::vector<_PDOMAIN_ADJ>* adjacent = nullptr;
};

// Figure flags kept by the editor.
constexpr std::uint16_t PDOMAIN_REGION = 0x01;
constexpr std::uint16_t PDOMAIN_CLOSED = 0x20;
constexpr std::uint16_t PDOMAIN_KEPT = 0x40;
// Header flag of an object taken as a contour.
constexpr std::uint32_t PDOMAIN_TAKEN = 0x0002;

class PDomain {
 public:
  explicit PDomain(ENT_HEADER* source);
  ~PDomain();
  PDomain(const PDomain&) = delete;
  PDomain& operator=(const PDomain&) = delete;

  void SetRestricted(int restricted_) { restricted = restricted_; }
  void ClearContours();
  int AttachContourPreview(_PDOMAIN_CONTOUR& contour, const MAT4* frame);
  void RebuildPreview(int index);
  int RemoveContour(int index, int how);
  void SaveSegment(std::vector<_PDOMAIN_ADJ>* list, _PDOMAIN_ITEM* segment, int which, D_POINT* point_out,
                   int save);
  void CommitStep(int keep);
  void ResetStep();
  void FreeStep(_PDOMAIN_UNDO& step);
  int Undo();
  void FreeHistory();

  // Load and build.
  int LoadPDomain(const CONTOUR* record);
  int LoadContours(const CONTOUR* record, D_POINT* point_out, const MAT4* frame, int subtract, int record_steps);
  int AddContoursFromObject(ENT_HEADER* object, int subtract);
  int AddContourToBuilder(const _PDOMAIN_CONTOUR& contour);
  ENT_HEADER* MakeContourObject(const _PDOMAIN_CONTOUR& contour, const MAT4* frame);
  int BuildPDomain(int abort_on_error, CONTOUR* out, int* problem);
  int CommitToScene(CONTOUR* record);

  // Snapping to construction lines in the figure plane and their crossings.
  int AddVertex(const D_POINT& point, int axis1, int axis2);
  int AddAxis(const D_AXIS& axis, int vertex, int no_crossings);
  void RebuildBaseSnap(int show_all);
  void ResetSnap();
  void SnapToSegmentAxis(const _PDOMAIN_ITEM& segment);
  void RefreshSnap();
  _PDOMAIN_VERTEX* NextVertex(int* cursor);
  D_AXIS* NextAxis(int* cursor);
  // The point caught by the nearest vertex (kind 0) or working axis (kind 1)
  // strictly within the pick distance; 0 only when the view asks to stop.
  int SnapPoint(D_POINT* point, int draw, int* kind, int vertices_only);
  // The signed length from the reference end (moving when the value is an
  // increment, fixed when it is the total) to the cursor's foot on the
  // segment's line as the view shows it (point out); negative against the
  // fixed-to-moving sense. The foot snaps to vertices only; unsnapped it is
  // rounded to the linear snap step when rounding is asked. The At form
  // takes the view's world-to-view matrix.
  double ProjectedLength(const D_POINT& fixed, const D_POINT& moving, int total, const D_POINT& cursor,
                         D_POINT* out, int rounding, int* kind);
  double ProjectedLengthAt(const MAT4& to_view, const D_POINT& fixed, const D_POINT& moving, int total,
                           const D_POINT& cursor, D_POINT* out, int rounding, int* kind);
  // The pick distance from the current view (the pick square's side as a
  // world length); kept as it was without a view.
  void RefreshPickDistance();
  // The preview of every contour in preview slot 1 (with the node markers),
  // the source object redrawn in its own colours, the direction arrow.
  void DrawPDomain(int markers);
  // A picked segment highlighted; in pick mode 1 its nearer end marked (and
  // noted in the prompt). The view's may-continue answer.
  int DrawPickedSegment(const _PDOMAIN_ITEM& segment, const D_POINT& cursor);
  // The listed segments as they would follow the point (which as listed),
  // or with displacement set as they would move by it (whole ones too).
  void DrawAdjacent(const std::vector<_PDOMAIN_ADJ>& list, const D_POINT& point, int displacement = 0);
  // The working axes in slot 1: all, or those of one vertex.
  void DrawAxes(const _PDOMAIN_VERTEX* vertex);
  // The arc the drawing prompt would make to p (tangent, or through the
  // stored middle point); 0 when none.
  int DrawArcTo(const D_POINT& p, _PDOMAIN_ITEM* out) const;
  // A taken point's coordinates as a command-window line when the echo is on.
  static void EchoPoint(const D_POINT& p);
  // A point carried to the figure plane along the projection direction or
  // the normal; 0 when the line is parallel to the plane.
  int CarryToPlane(const D_POINT& point, D_POINT* out) const;

  // Picking at a world point in the current view (the ...At forms take the
  // square). A node is where two segments meet (an open figure's ends too)
  // or, in pick mode 0, an arc's middle (arc out). Positions are filled in.
  int PickNode(const D_POINT& at, int mode, _PDOMAIN_ITEM** previous, _PDOMAIN_ITEM** next, int* contour,
               _PDOMAIN_ITEM** arc);
  int PickNodeAt(const PDOMAIN_APERTURE& square, const D_POINT& at, int mode, _PDOMAIN_ITEM** previous,
                 _PDOMAIN_ITEM** next, int* contour, _PDOMAIN_ITEM** arc);
  int PickSegment(const D_POINT& at, _PDOMAIN_ITEM** previous, _PDOMAIN_ITEM** segment, _PDOMAIN_ITEM** next,
                  int* contour);
  int PickSegmentAt(const PDOMAIN_APERTURE& square, const D_POINT& at, _PDOMAIN_ITEM** previous,
                    _PDOMAIN_ITEM** segment, _PDOMAIN_ITEM** next, int* contour);
  // The input's last point carried to the plane: 3; 1 (message 12625) when
  // it cannot be, 0 when the user breaks then.
  int ProjectToPlane();

  // Entry points and the option menu; the edits' prompts. Results as the
  // input request's: 3 done, 2 finished or cancelled, 6 an option chosen
  // (in inp_answer.chosen_id), 0 break.
  int EditPDomainByGeo(const CONTOUR* in, CONTOUR* out);
  int CreateNewPDomain(CONTOUR* out);
  // Draws one contour point by point: added 0 for the first contour of a new
  // figure, 1 for one added to the figure; 3 finished (editing goes on), 2
  // finished (the edit ends), 6 an option for the caller, 0 cancelled.
  int DrawContour(int added, int subtract);
  // The code new segments get (0 to 254; 12729 otherwise): 3, or the
  // prompt's result.
  int AskDefaultCode();
  // The figure taken from a picked curve (the first point's from-object
  // option): its plane, frame, flags and contours, the object marked taken
  // as the first new contour's source. 0 after a message.
  int TakeFigureFrom(ENT_HEADER* picked, int region, int subtract);
  // The figure plane through the point with the normal (the work plane's
  // when the normal is null), and its frame.
  void SetPlaneAt(const D_POINT& point);
  // A direction from a point: the point itself, or the point less the base
  // (given, or asked through the base-point option, which then replaces it).
  int AskDirection(const char* prompt, D_POINT* base, D_POINT* out);
  // The figure frame turned so its x axis points along a given direction.
  int SetPlaneXAxis();
  // The option menu; its check marks are cleared and the preview slot
  // restarted on every way out.
  int EditMenu(CONTOUR* out);
  int RunMenu(CONTOUR* out);
  // The option run with its check mark (undo and the projection direction
  // leave the marks as they are).
  int RunChecked(std::int32_t option);
  int RunOption(std::int32_t option);
  std::vector<std::int32_t> MenuList() const;
  int AskNode(const std::int32_t* options, const char* prompt, int mode, int* contour, int* previous, int* next,
              int* arc);
  // Pick mode: 1 the nearer end is shown (and noted), 2 the segment's code.
  int AskSegment(const std::int32_t* options, const char* prompt, int* contour, int* index, D_POINT* at,
                 int mode = 0);
  int MoveNodeFree();
  int ChangeSegmentLength();
  int DeleteNode();
  int MoveSegment();
  int ToggleArc();
  int SplitSegment();
  int SetSegmentCode();
  // The segment reshaped into an arc in the present arc mode (0 tangent at
  // the start, 1 at the end, 2 through a middle point): 3 replaced, 1 left as
  // it was (the prompt ended), 2/6/0 as the prompts.
  int ReshapeArc(int contour, int index);
  // The arc between a and b that the point makes in the present arc mode; 0 none.
  int ReshapedArc(const D_POINT& a, const D_POINT& b, const D_POINT& p, ARC_DATA* out) const;
  int SetProjectionDirection();
  // Contour options: contours added from picked curves (or drawn), a picked
  // contour after the first one removed.
  int AddContourFromObject(int subtract);
  int DeleteContour();
  // A contour after the first picked by a point on it: 3 with its index, 2
  // when the point is on none, else the prompt's result.
  int AskContour(const char* prompt, int* index, const std::int32_t* options, int first_too = 0);
  // A displacement in the figure plane: a point given from the base point
  // (its answer the displacement) or, after the two-points option, a base
  // point and a second point. 3 with it; 2, 0 and others as the prompts.
  int AskVector(const D_POINT& base, D_POINT* out);
  // The moves and copies of contours after the first, and a contour put into
  // the scene as a figure of its own (the edited figure keeps it).
  int MoveContour(int copy);
  int DetachContour();
  // Once the pick is made: the contour's copy shifted by the displacement
  // joins the figure (with the contour's cut flag) in one undo step, which
  // a move also takes the original away in; 1 done, 0 failed.
  int ApplyMoveContour(int index, const D_POINT& displacement, int copy);
  // The contour as a new scene figure in a scene undo step of its own (the
  // editor's command number); null when it cannot be built.
  ENT_HEADER* ApplyDetach(int index);
  // The middle of the contour's extents.
  D_POINT ContourMiddle(int index) const;

  // Node and segment edits. The listed segment ends follow the point (or
  // the drag origin plus the displacement), carried to the plane.
  int ModifyAllAdjacen(std::vector<_PDOMAIN_ADJ>& list, int displacement, const D_POINT& value);
  // The edits once their pick is made: each records one undo step and answers
  // 3 done, 1 a value to ask again, 0 refused. Segments by index in contour ci;
  // -1 for a missing neighbour.
  int ApplyNodeMove(int ci, int previous, int next, const D_POINT& target);
  int ApplyLength(int ci, int index, int end_moves, double value, int total, int arc_by_length);
  // The arc with the new sweep (radians, the sense kept), its fixed end
  // staying; the moving end's new place.
  void ArcWithSweep(const _PDOMAIN_ITEM& s, int end_moves, double sweep, ARC_DATA* out, D_POINT* moved) const;
  // The value a point gives an arc's length prompt: the sweep from the fixed
  // end to the point's direction about the centre, run the arc's way, as
  // the total or the change, in degrees or as a length; 0 at the centre.
  int ArcValueFromPoint(const _PDOMAIN_ITEM& s, int end_moves, int total, int by_length, const D_POINT& point,
                        double* value) const;
  int ApplyDeleteNode(int ci, int previous, int next);
  int ApplySplit(int ci, int index);
  int ApplyArcToLine(int ci, int index);
  int ApplyCode(int ci, int index, int code);
  // The arc in the figure plane through three world points; 0 when they give none.
  int ArcThrough(const D_POINT& a, const D_POINT& m, const D_POINT& b, ARC_DATA* out) const;
  // The segment after (step 1) or before (step -1) index in contour ci, across
  // the closing node of a closed figure; -1 none.
  int Neighbour(int ci, int index, int step) const;

  std::int32_t restricted = 0;
  std::uint8_t default_code = 0;
  std::int32_t plane_set = 0;
  std::int32_t create_mode = 0;
  ENT_HEADER* source_object = nullptr;
  std::vector<_PDOMAIN_CONTOUR> contours;
  ENT_HEADER* preview_group = nullptr;
  std::uint16_t flags = 0;
  MAT4 local_to_world{};
  MAT4 world_to_local{};
  D_POINT plane_normal{};
  double plane_offset = 0;
  std::int32_t use_projection = 0;
  D_POINT projection_direction{};
  std::int32_t modified = 0;
  std::uint8_t contour_colour = 0;
  std::uint8_t cut_colour = 0;
  std::uint8_t arc_mode = 2;
  std::vector<_PDOMAIN_UNDO> history;  // oldest first
  std::int32_t undo_depth = 10;
  _PDOMAIN_UNDO step;
  std::vector<D_AXIS> base_axes;
  std::vector<D_POINT> base_points;
  std::vector<D_AXIS> axes;
  std::vector<_PDOMAIN_VERTEX> vertices;
  std::int32_t show_all_axes = 0;
  std::int32_t mirrored = 0;
  PDOMAIN_PROMPT context;
  // The kind of the last prompt's end as the prompt loops note it; 8 a
  // cancel that ends the command.
  std::int32_t last_token_kind = 0;
  // The world length of the pick aperture, which the cursor callbacks keep.
  double pick_distance = 0;
  // The base of relative input and of displacements.
  D_POINT drag_origin{};

 private:
  void ReleaseContour(_PDOMAIN_CONTOUR& contour);
  void UnhookPreview(ENT_HEADER* preview);
  void DestroyPreview(ENT_HEADER* preview);
  void GroupChanged();
};

// The editor an entry point runs, for the cursor callbacks; null between calls.
extern PDomain* pdomain_running;
// The cursor callbacks of the editor's prompts (screen position in; the
// view's may-continue answer): the length prompt, the free node move, the
// contour-pick and first-point prompts, the drawing prompt; the segment and
// node picks.
int pdomain_snap_draw_cb(int x, int y);
int pdomain_node_snap_cb(int x, int y);
int pdomain_plane_snap_cb(int x, int y);
int pdomain_draw_snap_cb(int x, int y);
int pdomain_segment_pick_cb(int x, int y);
// The arc length prompt's: the arc up to the cursor.
int pdomain_arc_length_cb(int x, int y);
// The arc reshape's: the arc the cursor would make between the context's ends.
int pdomain_reshape_cb(int x, int y);
// The segment move's: the listed segments moved by the cursor less the drag origin.
int pdomain_move_cb(int x, int y);
int pdomain_node_pick_cb(int x, int y);
// Edits a "PolyLine" object in place; 0 (message 5233) for another type.
int EditPolyLineObject(ENT_HEADER* object);
// The "EditPDomain" command: picks a figure and edits it.
int cmd_editpdomain();
// The command handler and the figure type's editor cell, at module start.
void pdomain_install();

// A segment's points along its curve: a line's ends, an arc's chords at the
// given precision, a spline's samples; 0 when it cannot be had.
int pdomain_spline_points(const SPLINE_DATA& data, std::vector<D_POINT>* out);
int pdomain_segment_chain(const _PDOMAIN_ITEM& segment, double precision, std::vector<D_POINT>* out);

// Header flags of a figure object from its record's flag word.
void pdomain_set_object_flags(ENT_HEADER* object, std::uint16_t record_flags);
