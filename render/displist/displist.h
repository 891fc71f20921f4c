// Writing, reading and keeping the display lists: one list a view (2D records
// in the view's drawing coordinates) and the render list (3D records for the
// OpenGL views). The drawing walk records each object between begin and end;
// its header keeps where the object starts in every list, so one object can
// be replayed, picked or erased without walking the rest.
//
// Writers answer 1, or 0 when a list could not grow (what was written stays).
// Everything here belongs to the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/bstream.h"
#include "geom/kernel/vec.h"
#include "geom/kernel/viewdef.h"
#include "render/displist/dl_format.h"

struct OMOD_WALK;
struct VIEW_REC;
struct FSM_MESH;
struct DL_PROGRESS;

// What recording asks of later layers; an empty slot does nothing.
struct DISPLIST_SEAMS {
  // Around an object's render-list records: the per-part material entries
  // and the mesh builder's per-object state (begin), the gathered entries
  // replacing those kept with the object (end). The materials' part, not
  // built; empty: nothing.
  void (*object5_begin)(ENT_HEADER* object) = nullptr;
  void (*object5_end)(ENT_HEADER* object) = nullptr;
  // The renderer's cached state of the lists, stale after a compaction (the
  // render list's size order, draw_fill_seams).
  void (*cache_clear)() = nullptr;
};
extern DISPLIST_SEAMS displist_seams;

// The object's walk flags as header draw flags.
std::uint16_t displist_draw_flags(std::uint32_t walk_flags);

// Recording one object.
int displist_begin_object(ENT_HEADER *object, std::uint8_t colour, int highlight, std::uint8_t weight,
                          std::uint32_t walk_flags);
int displist_begin_nested(ENT_HEADER *object, std::uint8_t colour, std::uint32_t walk_flags);
int displist5_begin_object(ENT_HEADER *object, const OMOD_WALK *walk);
int displist_end_object(ENT_HEADER *object);
int displist_element_ref(void *element, std::int16_t index);
int displist_insert_begin(ENT_HEADER *insert);
int displist_insert_end();
// One segment list (points as x, y).
int displist_segments_begin(BSTREAM *list);
int displist_segments_add(BSTREAM *list, std::int16_t attribute, const float p1[2], const float p2[2]);
int displist_segments_end(BSTREAM *list);
// One boxed group in the render list; the drawing code widens its boxes with
// every position it records (transformed: box A, own: box B).
int displist5_box_begin();
int displist5_box_end();
void displist5_box_widen(const float transformed[3], const float own[3]);
// A section mark (0 start, 1 end): the section drawing shows the segments
// between the two in its own colour.
int displist_section(BSTREAM *list, int end);
// Writes DL_END and stands before it, so the next record overwrites it.
int displist_put_end(BSTREAM *list);
// 3D records of the render list.
int displist5_point3(std::int32_t style, const float p[3]);
int displist5_line3(const float p1[3], const float p2[3]);
int displist5_light(int redraw, std::int32_t number);

// Whole lists.
void displist_reset(BSTREAM *list);
// slot 0..3 the view, 4 the render list. 0 after a broken record.
int displist_compact(BSTREAM *list, int slot);
int displist_close_pass();
// Frees the render list's chunks (shutdown).
void displist5_free();
// The view whose list this is, or -1.
int displist_view_of(const BSTREAM *list);
// A stored position: null, or one in a live chunk of the list (else null). A
// position with a serial also needs the chunk's: a chunk freed and another
// allocated at its address does not pass.
BSTREAM_POS displist_live_pos(const BSTREAM *list, DL_POS position);
// The position to keep for p, with its chunk's serial.
inline DL_POS dl_pos_of(BSTREAM_POS p) { return {p.chunk, p.offset, p.chunk ? p.chunk->serial : 0u}; }

// The mesh buffers records are read into and written from.
constexpr int DL_MESH_MAX_POSITIONS = 250;
constexpr int DL_MESH_MAX_NORMALS = 452;
constexpr int DL_MESH_MAX_CORNERS = 500;
constexpr int DL_MESH_MAX_EDGES = 402;
constexpr int DL_MESH_MAX_CANDIDATES = 400;
constexpr int DL_MESH_MAX_PARTS = 256;
struct DL_MESH_BUF {
  std::uint8_t flags = 0;
  int n_pos = 0, n_norm = 0, n_corner = 0, n_tri = 0, n_edge = 0, n_cand = 0, n_part = 0;
  float pos[DL_MESH_MAX_POSITIONS][3];
  float norm[DL_MESH_MAX_NORMALS][3];
  std::uint16_t corner_pos[DL_MESH_MAX_CORNERS];
  std::uint16_t corner_norm[DL_MESH_MAX_CORNERS];
  float uv[DL_MESH_MAX_CORNERS][2];
  std::vector<std::uint16_t> tri;       // three corners each
  std::vector<std::uint16_t> tri_norm;  // one normal each
  std::uint16_t edge[DL_MESH_MAX_EDGES][2];
  std::uint16_t cand[DL_MESH_MAX_CANDIDATES][2];
  std::uint16_t cand_faces[DL_MESH_MAX_CANDIDATES][2];
  std::uint8_t part_tag[DL_MESH_MAX_PARTS];
  std::uint32_t part_count[DL_MESH_MAX_PARTS];
};
extern DL_MESH_BUF dl_mesh;
// The items of one segment list.
struct DL_SEG_BUF {
  float box[4] = {1e35f, 1e35f, -1e35f, -1e35f};
  std::vector<DlSegItem> items;
};
extern DL_SEG_BUF dl_segs;
// The mesh builder's buffers as a mesh record (capacities kept; 0 beyond them).
int dl_mesh_from_fsm(const FSM_MESH &mesh);

// Reading: the reader stands after the record's payload (header).
int displist_read_mesh(const std::uint8_t *header);
int displist_write_mesh(BSTREAM *list);
int displist_read_mesh_edges(const std::uint8_t *header);
int displist_read_lines(const std::uint8_t *header);
int displist_write_lines(BSTREAM *list, std::uint8_t kind_flags);
int displist_read_segments(const std::uint8_t *header);
int displist_write_segments(BSTREAM *list);
// Skip the arrays after a mesh, line-set and segment-list header.
void cntr_stream_reserve(const std::uint8_t *header);
void seg_stream_reserve(const std::uint8_t *header);
void item18_stream_reserve(const std::uint8_t *header);

// The projection the replay and the silhouettes use: the 3 x 4 view matrix,
// perspective with eye distance and eye, and the clipping planes.
struct DL_PROJECTION {
  double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  int perspective = 0;
  double eye_distance = 0;
  D_POINT eye{};
  int plane_count = 0;
  double planes[VIEW_PLANES_MAX][4] = {};
};
void dl_projection_from_view(const VIEW_REC *view);

// Settings the replays read.
struct DL_REPLAY_SETTINGS {
  std::uint16_t skip_mask = 260;      // header draw flags sharing a bit: skipped
  std::uint8_t weight_threshold = 1;  // weights above it draw thick
  int thick_width = 3;                // pixels
  int pattern_cell = 0;               // highlight pattern cell; 0 or less none
};

// The display lists' process-wide state: recording and the replays.
struct DISPLIST_STATE {
  // The render list, its mode (0 off: nothing is written; starts at 2) and the
  // list writers use: the render list, or what a view-image capture stands in.
  BSTREAM displist5{};
  int displist5_mode = 2;
  BSTREAM *displist5_target = &displist5;
  // A view-image capture runs: positions are not stored, nothing compacts.
  int capture_active = 0;
  // Set around the selection's redraw: headers get draw flag 0x40.
  int selection_redraw = 0;
  // Where a resumable replay stopped (owned by the view code; null: none).
  DL_PROGRESS *progress = nullptr;
  // The current colour of the driver lines (244: 245 in the current view, 246
  // elsewhere).
  std::uint8_t line_colour = 7;
  // A view replay runs; the fast replay's pixels (0: fast mode off); replays locked.
  int replay_running = 0;
  std::uint16_t fast_pixels = 0;
  int replay_locked = 0;
  // The two options of the 2D export pages that allow curve recovery: for any
  // object, and for the pieces of paths. Off until those pages fill them.
  int recover_curves = 0;
  int recover_path_curves = 0;
  // The projection the replay and the silhouettes use, and the replays' settings.
  DL_PROJECTION projection;
  DL_REPLAY_SETTINGS replay_settings;
  // Counts what moves records of the views' lists (an object recorded, a list
  // reset or compacted) or lets an object they name go (its display
  // discarded): what is kept of a list's records holds while it stays.
  std::uint32_t view_list_changes = 0;
};
extern DISPLIST_STATE displist_state;
// Back to the state at start; the render list is emptied.
void displist_state_reset();

// Appends the candidates whose two faces disagree to the drawn edges.
void mesh_silhouette_edges();

// Error codes: 200 broken list, 201, 202 inserts nested too deep.
void cntr_error_message(int code);
