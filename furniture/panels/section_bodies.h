// Section bodies of panels: the named edge treatments of bands, butts and
// drawn sections, found by name and made only when no treatment of that
// name exists; section outlines read from small scene files; the current
// panel of the panel built-ins.
//
// Band and edge treatments are named "material#colour#width#thickness", butt
// treatments "BUTT<kind>#a#b#c#d" (numbers with at most three decimals, no
// trailing zeros), drawn sections by their file's name. Failures answer 0 or
// null silently unless a line says otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "furniture/panels/panel_desc.h"
#include "furniture/panels/section_files.h"

struct CONTOUR;
struct ENT_HEADER;

// Treatment kinds (the panel registries' body classes).
enum : std::int32_t { SECTION_BUTT = 1, SECTION_BAND = 2 };

// A number as the treatment names write it: at most three decimals, C locale.
std::string section_number_text(double value);
// "material#colour#width#thickness".
std::string section_body_name(std::int32_t material, std::int32_t colour, double width, double thickness);

// The band treatment of the material and colour for a panel of the
// thickness: the material's drawn section (its section file, through the
// material seam) when it has one, else a thickness by width rectangle (the
// profile material's width, or the width given). Its id, 0 when it cannot
// be made.
std::int32_t GetSectionBody(std::int32_t material, std::int32_t colour, double width, double thickness);
// The butt treatment: kind 1 rounded (shape 503: c, 2b, 0), 2 bevelled
// (shape 1006; c in degrees), 3 rectangular (shape 1005: d, b, c); its
// 28-byte joint record holds a (a + 0.5 for kind 3), b for kind 2 and the
// mode word 0x20000000 | (mode & 0xFF) << 8. 0 for any other kind.
std::int32_t butt_section_body(std::int32_t kind, double a, double b, double c, double d, std::int32_t mode);
// The section outline of a treatment made from a drawn section file: the one
// of that name, else the file's outline placed, turned half round and
// mirrored, registered under the name. 1 with a new allocation in out.
int section_body_contour(const char* name, CONTOUR* out);

// The section treatment of a profile material's section file (named by the
// file): the existing one unless section_force_rebuild is set, else the
// file's outline placed, turned a quarter back and mirrored across x. Its id;
// without a file, or when it cannot be made, message 29482 and -1.
std::int32_t profile_section_body(std::int32_t material);
extern int section_force_rebuild;

// Where a panel's thickness and section come from: 1 the material's section
// file holds one curve, 2 it holds one other object, 100 neither (no file, a
// missing one, or more objects).
enum : std::int32_t { PANEL_SOURCE_CURVE = 1, PANEL_SOURCE_OBJECT = 2, PANEL_SOURCE_CATALOGUE = 100 };
// The material, its source kind, and from them the thickness and section:
// a curve gives the thickness of its outline's height, an object its height
// in z and becomes the working record's section body, the catalogue its sheet
// thickness (16 when it has none); an outline without height then takes the
// sheet's third size, or 600. Returns 1.
int PanelDescSetMaterial(PanelDesc* d, std::int32_t material);

// The edge of a panel item's outline on one side: the length of its pieces
// on that side, and the band ids (first and second) and assignment kind of
// the last band treatment on it (0, 0, 1 without one). Always -1, as the
// panel built-ins expect.
int panel_edge_info(PanelDesc* panel, std::int32_t item, std::int32_t side, std::int32_t* id1, std::int32_t* id2,
                    std::int32_t* flags, double* length);

// Moves the operations placed on a side (1, 3, 5, 7) along it by x; points
// (mode 9) move with side 1 along x and with side 3 along y.
void panel_shift_items(PanelDesc* panel, std::int32_t side, double x);
// The items of the panel's operations placed by values (not the outline,
// drawn contours or slots; the bend is a treatment): their count, the first capacity ids
// into ids.
std::int32_t panel_list_draft_items(PanelDesc* panel, std::int32_t* ids, std::int32_t capacity);

// The current panel of the panel built-ins and whether it is loaded.
int panel_buffer_loaded();
void panel_buffer_release();
// Loads the object's panel description into the buffer: the outline item,
// or -1 when the object is no panel group.
std::int32_t panel_buffer_load(ENT_HEADER* object);
extern PanelDesc panel_buffer;
// A fresh current panel, loaded: a rectangle of 1000 by 1000, 16 thick. Its
// outline item, or -1 when the outline cannot be made.
std::int32_t panel_buffer_new();
// The outline again from its parameters: through its shape's generator when
// one is registered, else as a stored contour of its corners. 1, or 0 for a
// free outline or one that cannot be made.
int PanelDescRebuildOutline(PanelDesc* d);
