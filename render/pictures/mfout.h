// A view written as a Windows metafile: its lines, optionally collected
// first and merged where they lie on top of each other, drawn with pens
// into a metafile in memory and saved plain or with the placeable header.
// The view's display list is replayed into the output callbacks here
// (mfout_seams.replay, filled at start-up with mfout_replay_view).
#pragma once

#include <cstdint>
#include <vector>

#include "geom/kernel/vp2.h"

struct ENT_HEADER;
struct ENT_LIST;
struct VIEW_REC;

// One collected line: state 0 new, 1 merged into another, 2 kept.
struct MFOUT_SEGMENT {
  std::uint8_t state = 0;
  std::uint8_t colour = 0;
  std::uint8_t style = 0;
  std::int32_t object = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct MFOUT_STATE {
  int device_kind = 0;  // 6 while a metafile is drawn
  int going = 0;
  std::int16_t last_end[2] = {-1, -1};
  bool has_pen = false;
  std::uint8_t pen_colour = 0, pen_width = 0;
  double width_scale = 1;
  double tolerance = 0;
  std::uint8_t current_colour = 0, current_style = 0;
  bool monochrome = false;
  // Merge options: only lines of the same colour, style, object. The export
  // slot's file options: the placeable header, the border.
  bool same_colour = false, same_style = false, same_object = false;
  bool placeable = false, frame = false;
  std::vector<MFOUT_SEGMENT> horizontal, vertical, oblique;
  // The output: the world window onto (0, 0)-(width, height), and the records.
  VP2_MAP map{};
  int width = 0, height = 0;
  std::vector<std::uint8_t> records;
  int pen_object = -1;  // the metafile's object slot of the pen
};
extern MFOUT_STATE mfout_state;

struct MFOUT_SEAMS {
  // Replays the view's display list (colour argument 240) into the three
  // callbacks below; mfout_replay_view at start-up. Empty: the export
  // writes a picture without lines.
  void (*replay)(const VIEW_REC* view, const VP2_MAP* window, void (*line)(const VP2_MAP*, double, double, double, double),
                 void (*colour)(int), void (*style)(int)) = nullptr;
};
extern MFOUT_SEAMS mfout_seams;

// 1 when the file was written. The device rectangle is fitted to the world
// window's aspect; a device value beyond +-32767 or an empty window is told
// (13001 with 5175) and nothing is written.
int mfout_export_view(const char* path, const VIEW_REC* view, const double wmin[2], const double wmax[2],
                      const int dorigin[2], const int dcorner[2], int monochrome, int merge, int placeable, int frame);

// The plain replay of the view's display list with the three callbacks as
// its line, colour and width hooks; the replay's hooks are put back after.
void mfout_replay_view(const VIEW_REC* view, const VP2_MAP* window,
                       void (*line)(const VP2_MAP*, double, double, double, double), void (*colour)(int),
                       void (*style)(int));
// The 2D export's metafile output (slot_export_metafile, kind 6; other kinds
// are not written here: 0): file, view number, the world window's corners
// (null: the view's window), the output's origin and size in pixels (null:
// the view's device size), monochrome (flag b) and merge (the collect
// switch). The file options are those of mfout_state. 1 written.
int mfout_export_slot(int kind, const char* path, int view, const double* window_min, const double* window_max,
                      const double* origin, const double* size, int flag_b, int collect, std::int32_t* count);
// Fills mfout_seams, and the metafile export slot when nothing fills it yet.
void mfout_install();

// The collection pass: clipped to the window, short lines dropped, sorted
// into the three lists; then mfout_merge.
void mfout_collect_line(const VP2_MAP* window, double x0, double y0, double x1, double y1);
void mfout_merge();
// The output callbacks.
void mfout_line(const VP2_MAP* window, double x0, double y0, double x1, double y1);
void mfout_set_pen(int colour, int width);
void mfout_set_width(int width);
void mfout_set_colour(int colour);
// The set-up records: the anisotropic mapping, window origin (0, 0) and
// extents the picture's width and height.
void mfout_begin_records();
// The closing records: the frame when asked (a one-unit black pen round the
// picture), then the pen deleted.
void mfout_end_records(int frame);
// The metafile's bytes (18-byte header, the records, the end record).
std::vector<std::uint8_t> mfout_metafile_bytes();
// Writes the metafile, with the placeable header of the rectangle first when
// asked (its values x 1270 / 2540, 1270 units an inch). 1 written.
int mfout_write_file(const int rect[4], const std::vector<std::uint8_t>& metafile, const char* path, int placeable);

// The layer the drawing exports write the current object on.
struct DRAW_EXPORT_STATE {
  int layer = 0;
};
extern DRAW_EXPORT_STATE draw_export_state;
// The layer of the object's topmost owner (the object itself outside any
// composite), 0 when that owner has none.
void export_set_layer_of(const ENT_HEADER* object);
