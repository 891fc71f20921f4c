// Which kinds of scene objects are shown and which are drawn transparent: two
// switch tables of 22 rows (rows 4..21 are the user's), each row a kind of
// furniture or plain object, applied to the scene's object trees. The
// standard views keep a pair of tables each; the views replaced by a standard
// view are kept here to be put back.
//
// Kinds by row: 4 the room, 5 ObjType 0 standing (PlaceType not 1), 6 ObjType 0
// hanging (PlaceType 1), 7 + t long elements of kind t (0..9, ObjType 1 or 2),
// 16 ObjType 3 too, 17 ObjType 4, 18 other objects without ObjType (only while
// the limit count is at most 1), 19 dimensions and 20 texts (visibility only).
// Objects of no row keep their flags.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geom/kernel/viewdef.h"

struct ENT_HEADER;

constexpr int VIEW_FILTER_ROWS = 22;
constexpr int VIEW_FILTER_FIRST_ROW = 4;
using ViewSwitches = std::array<std::uint8_t, VIEW_FILTER_ROWS>;

// Object flag bits the tables drive.
constexpr std::uint32_t VIEW_FILTER_HIDDEN = 0x100;
constexpr std::uint32_t VIEW_FILTER_TRANSPARENT = 0x8000;

// A standard view of the module: its name and its own pair of tables.
struct StandardView {
  std::string name;
  ViewSwitches visibility{};
  ViewSwitches transparency{};
};

// What the module holds for the filters: the standard views (with the
// current one), the saved default visibility switches (none: the built-in
// defaults), the count that limits row 18, whether the data is there.
struct ViewModuleData {
  bool present = true;
  std::vector<StandardView> views;
  int current_view = 0;
  bool has_saved_defaults = false;
  ViewSwitches saved_defaults{};
  int other_row_limit = 0;
  // The module's screen scale: a fitted standard view's size is divided by it.
  double screen_scale = 1;
  // The standard-view command's number between runs (0: replace the active view).
  double view_number = 1;
};

// The process-wide filter state.
struct ViewFilterState {
  ViewSwitches visibility{};
  bool visibility_ready = false;
  ViewSwitches transparency{};
  bool transparency_ready = false;
  bool suppress_transparency = false;  // while a standard view is built
  // The view records a standard view replaced, with their perspective kind and
  // drawing flag.
  std::array<VIEW_PROJ, 4> saved_views{};
  std::array<bool, 4> view_saved{};
  std::array<std::int16_t, 4> saved_kind{};
  std::array<std::uint8_t, 4> saved_drawn{};
};
extern ViewFilterState view_filters;
extern ViewModuleData view_module;

// The row of an object in the visibility (transparency 0) or transparency
// table; -1 when the object is not filtered by it.
int ViewFilterRow(const ENT_HEADER* object, int transparency);

// Sets the chosen tables to their defaults and marks them ready; the
// visibility defaults also forget the saved views.
void ResetViewFilters(int visibility, int transparency);
// Sets or clears the hidden flag of the object and everything in it by the
// visibility table (NoHide 1 keeps the flag, a Contact above 0 hides).
void ApplyVisibility(ENT_HEADER* object);
// Sets or clears the transparent flag likewise by the transparency table
// (an object with a Contact attribute keeps it), and passes each change on
// to SetObjectTransparent unless suppressed.
void ApplyTransparency(ENT_HEADER* object);
// The object's render transparency: 0.8 on, 0 off, through the selection's
// object parameters.
void SetObjectTransparent(ENT_HEADER* object, int on);
// Both tables applied to every top object of the scene (visibility first).
void ApplyViewFiltersToScene(int visibility, int transparency);

// Puts view i's saved record back (with its perspective kind and drawing
// flag) and forgets it; nothing when it has none.
void RestoreViewRecord(int i);
// Puts back the first saved view record (with its perspective kind and drawing
// flag), resets both tables and applies visibility to the scene; nothing when
// the visibility table is not ready or no view was saved. 1 when a view came back.
int RestoreSavedView();
// The production export's pair: every object shown again and the saved view
// put back; then the tables not yet ready set to their defaults.
void ClearDisplayFilter();
void InitDisplayFilterDefaults();

// Fills and empties the export's seams of the two routines above.
void view_filters_install();
void view_filters_uninstall();
