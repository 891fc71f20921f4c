// The drawing views of a project: the module's list of named views, the
// dialog that picks the views of the saved set, the loop that shows them one
// after another (plan views get position labels on their long elements) and
// writes each as a Windows metafile beside the project (".W" and the view's
// running number), and the removal of the labels ("Automatic" objects).
//
// The view set-up, the views' rules, their own display and the metafile
// export are reached through furn_elem_seams.views; while those slots are
// empty every view is taken as the current view shows it and no metafile is
// written (message 5367).
// Whatever a run changes (drawing defaults, text style, the module's scale,
// the coordinate frame, the current view's parameters) is put back before
// BuildProjectViews returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/elements/position_numbers.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;

constexpr double VIEW_CLIP_NONE = 1e35;

// One named view of the list.
struct ProjectViewEntry {
  std::string name;
  std::string macro;                   // a view drawn by a macro: skipped here, but counted
  std::uint8_t frame[2][22] = {};      // the two coordinate-frame blocks
  std::uint8_t keep_frame = 0;         // the frame at the start of the run instead
  std::uint8_t window = 0;             // 1 the current view's window, 0 the view's own display and clip
  D_POINT direction{};                 // all within the angle tolerance: the current view's direction
  std::uint8_t projection = 0;         // 0 plain: a plan view gets labels
  std::uint8_t selected = 0;           // belongs to the saved set
  double clip[4] = {VIEW_CLIP_NONE, 0, 0, 0};
};

// The module's view list and the values its runs use.
struct ProjectViewList {
  std::vector<ProjectViewEntry> entries;
  int current = 0;
  double picture_size[2] = {0, 0};  // the metafile's picture size
  int render_option = 0;            // the export record's render option for the run
  double scale = 1;                 // the module's drawing scale value
  std::uint8_t frame[2][22] = {};   // the coordinate frame while no frame slot is filled
};
extern ProjectViewList project_views;

// The record dialog of the views (title 29175): one check per entry, set as
// it is selected. 3 with the checks written back, 0 cancelled.
int SelectProjectViews();
// Shows the view `start`, or with -1 every selected view in order, writing
// each one's metafile. all_objects: the view rules run over the scene (1) or
// the selection (0); items: the long elements whose plan labels are made;
// remove_labels: the labels of a single view go again. 1, or 0 when a
// metafile could not be written.
int BuildProjectViews(int start, int all_objects, const PositionKeyList& items, const char* project_path,
                      int remove_labels);
// The metafile path: the project path with ".W" and the number as extension.
std::string ViewMetafilePath(const char* project_path, int number);
// Writes the current view into the metafile of that number; the exporter's
// result, not 0 when written (then said with 12560 and the path).
int WriteViewMetafile(int window, const char* project_path, int number);
// Destroys every scene object that carries "Automatic".
void DeleteAutomaticObjects();
// The plan label of a long element (kind letter and number) placed beside
// its box: flat when the box is at least as wide as deep, else turned. The
// label carries "Automatic" = entry. The new text, or null.
ENT_HEADER* PlaceViewLabel(const PositionKeyItem& item, int entry, double text_height, double scale);
