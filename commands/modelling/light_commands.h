// The light commands: Light places one light, LightEdit edits the lights of
// the selected objects (one at a time or many together), DnmLight switches the
// live preview that renders the views with the edited lights while a point or
// a percentage is dragged. A light is a Light object's data or the light
// record another object carries; the commands work on copies and write them
// back at the end inside one undo step.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/model/o_light.h"

struct ENT_HEADER;

// One light met in the selection.
struct LIGHT_EDIT_ENTRY {
  ENT_HEADER* object = nullptr;
  std::int32_t key = 0;  // its number in the scene light table; 0 not rendered
  LIGHT_DATA edited{};
  LIGHT_DATA before{};
  int carried = 0;  // 1 the object carries it, 0 the object's own data
  std::uint32_t flags_before = 0;
  int hidden = 0;  // kept out of the views while its edited copy stands in
};

// What the commands keep while one runs; the remembered light and the live
// preview switch last until the process ends.
struct LIGHT_CMD_STATE {
  LIGHT_DATA working{};
  std::vector<LIGHT_EDIT_ENTRY> list;
  std::vector<LIGHT_BACKEND> preview;  // the edited state of the rendered lights
  std::vector<std::uint32_t> table_flags;  // of the rendered lights' table entries before the command
  float ambient_before[4] = {}, ambient_edited[4] = {};
  int ambient_changed = 0;
  int preview_started = 0;
  int remembered_set = 0;
  LIGHT_DATA remembered{};
  int live_preview = 0;
  int stage = 0;  // 0 position, 1 direction, 2 cone angle, 3 range, 4 axis length, 5 exponent
};
extern LIGHT_CMD_STATE light_cmd_state;

int cmd_light();
int cmd_lightedit();
int cmd_dnmlight();
void light_commands_set_handlers();

// What the option loop offers: the kinds present, whether some light is on
// and some off, and whether many lights are edited together.
struct LIGHT_OFFER {
  bool point = false, spot = false, directional = false;
  bool some_on = false, some_off = false;
  bool many = false;
};
// The loop's option list (ids, a disabled one negated, ended by the list end).
std::vector<std::int32_t> light_option_list(const LIGHT_OFFER& offer);

// Values measured from a point; 1, or 0 when the point gives none.
// The angle at the position between the axis and the point, at most pi/2.
int light_angle_from_point(const LIGHT_DATA* light, const D_POINT* point, double* angle);
// The exponent that halves the spot's intensity at that angle; 0 on the axis
// and at a right angle.
int light_exponent_from_point(const LIGHT_DATA* light, const D_POINT* point, double* exponent);
// Point lights: the distance from the position; others: along the axis, not below 0.
int light_distance_from_point(const LIGHT_DATA* light, const D_POINT* point, double* distance);

// The light table number of the object's light in the render list; 0 none.
std::int32_t light_is_rendered(ENT_HEADER* object);
