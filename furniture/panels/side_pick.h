// Picking one side of a panel or one end of a profile: while the cursor
// moves the side or end under it is shown and a short text beside the cursor
// names it (the side's name with its butts, band materials and fixings, or
// the end with its trim and cut); the prompts that ask for them and the picks
// a macro makes at a given point.
//
// Prompt results are the input request's (3 picked, 6 an option, 0 break or
// a panel or profile that does not read). Main thread only: the hover state
// is module state, valid during one prompt.
#pragma once

#include <cstdint>
#include <string>

#include "furniture/elements/profile_desc.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;
struct CONTOUR;
struct PanelDesc;

// What the side and end texts show besides the name; set by the command that
// asks.
struct PANEL_SIDE_SWITCHES {
  int butts = 0;     // the butts on the side
  int edging = 0;    // the materials of the band on it
  int fixings = 0;   // the fixings on it
  int end_data = 0;  // a profile end's trim and cut
};
extern PANEL_SIDE_SWITCHES panel_side_switches;

// The side's name: a rectangle's own sides 1..8 by their place, other kinds
// by number; the outline of another shape; any other item's side by its
// item and kind.
std::string SideNameText(const PanelDesc* panel, std::int32_t code);
// The lines the switches add, each starting "\r\n".
std::string SideInfoText(PanelDesc* panel, std::int32_t code);
// Name and information drawn beside the cursor at (x, y).
int SideOverlayText(int x, int y, PanelDesc* panel, std::int32_t code);

// The draw callback of the side prompt: the side under the cursor previewed
// and named. Returns whether the redraw may go on.
int SideHover(int x, int y);
// Asks for a side of the panel (a group with a tag-61 blob) until one is hit
// or the question ends; placement, outline (freed by the caller) and
// thickness are handed back, the side code into *code on 3.
int SidePickPrompt(const char* prompt, ENT_HEADER* panel, const std::int32_t* options, MAT4* placement,
                   CONTOUR* outline, double* thickness, std::int32_t* code);
// The side at view point (x, y), shown and named when highlight is set: 1
// with its code, 0 none.
int SideHitForMacro(double x, double y, ENT_HEADER* panel, std::int32_t* code, int highlight);

// The hover of an object pick (the selection request's candidate filter):
// when the pass offers one object (kind 1), its side or end under the cursor
// (screen pixels x, y) is shown and named. Never refuses the candidate.
int SideMacroHover(int x, int y, void* candidates, int kind);
int ProfileEndMacroHover(int x, int y, void* candidates, int kind);

// The profile's path by its kind with both end trims; 1 or 0.
int ProfilePath(const ProfileDesc* d, RailPath* path);
// The path placed by the profile object's matrix (a quarter turn about y
// first, but for an arc by radius), drawn as rubber segments: 1, or 0 when
// the profile does not read.
int ProfilePreview(ENT_HEADER* profile, RailPath* path, MAT4* matrix);
// The end of the placed path nearer the point in the view plane: 1 with
// *end 0 (first) or 1 (last); 0 with *end -1 when both are as near.
int NearerProfileEnd(const MAT4* matrix, const RailPath& path, const D_POINT* world, std::int32_t* end);
// The end's name and, with the switch, its trim and cut.
std::string ProfileEndText(const ProfileDesc* d, std::int32_t end);
int ProfileEndOverlay(int x, int y, const ProfileDesc* d, std::int32_t end);
int ProfileEndHover(int x, int y);
int ProfileEndPickPrompt(const char* prompt, ENT_HEADER* profile, const std::int32_t* options, std::int32_t* end);
int ProfileEndHitForMacro(double x, double y, ENT_HEADER* profile, std::int32_t* end, int highlight);
