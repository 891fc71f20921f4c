// The material of parametric panels from their parameters, and the cut step
// of "AddCutToPanel" products: a contour of the product's group cut into its
// panel.
#pragma once

#include <cstdint>
#include <string>

#include "geom/kernel/mat4.h"
#include "scene/panel/pnl_work.h"

struct ENT_HEADER;
struct CONTOUR;

struct TObjPanelMaterial {
  std::int32_t group;
  std::int32_t material;
  float main_value;
  float grain_angle;
  float property11;
  float band[4];
  float property23;
  float edge_a_main;
  float edge_a_11;
  float edge_f_main;
  float edge_f_11;
};

struct TOBJ_PANEL_SEAMS {
  // A stored property of a material: 1 with its kind (5 a number) and value.
  // Empty: no material has stored properties.
  int (*read_stored_value)(std::int32_t group, std::int32_t material, std::int32_t property, int* kind,
                           double* number, std::string* text) = nullptr;
  // Applies the material record to a new panel. Empty: the cut step rebuilds no panel.
  int (*panel_material)(ENT_HEADER* panel, const TObjPanelMaterial* record) = nullptr;
  // The construction record of a panel (a Panel object or a panel group),
  // owned by the caller until panel_info_free, and the panel's frame; null
  // when it cannot be read.
  void* (*panel_info_from_object)(ENT_HEADER* panel, MAT4* frame) = nullptr;
  // Adds the contour (its points in its own plane) as an operation placed by
  // the record; 0 when refused.
  int (*panel_info_add_item)(void* info, const CONTOUR* contour, const PNL_PLACE* place) = nullptr;
  // A new panel in the record's own frame (identity), or null.
  ENT_HEADER* (*panel_info_build)(void* info) = nullptr;
  void (*panel_info_free)(void* info) = nullptr;
};
extern TOBJ_PANEL_SEAMS tobj_panel_seams;

// Reads gCode, the material (PanMater in group 21, else PanMater1), PanDir,
// DVP, the stored properties, RefineA, RefineF and BandColor1..4 by name from
// number cells. 1, or 0 with *failed 0 for a missing name or the property id
// whose stored value is not a number.
int TObjGetPanelMaterialParams(TObjPanelMaterial* out, const char* work, int count, char* const* names,
                               void* const* values, int* failed);

// The contour's frame in the panel's: false when the contour does not lie
// parallel to the panel plane; else its position in the plane, its angle
// (radians) against the panel's x axis and whether it is seen from the
// panel's back (its y axis mirrored in the plane).
bool tobj_cut_place(const MAT4& contour, const MAT4& panel, double* x, double* y, double* angle,
                    bool* mirrored = nullptr);

// The cut step of "AddCutToPanel" products (any other reference: 3): the
// group's first panel (a Panel object or a panel group) rebuilt with the
// polyline after it cut in ("CutType" 1) or added (any other), then left the
// group's only member; 3, or 0 with the group as it was (13001
// "AddCutToPanel" while nothing fills the panel slots).
int TObjAddCutToPanel(const char* func, ENT_HEADER** new_object);
