/*
 * Asks for the sizes of nine kinds of solid through one shared dialog. Each public function hands
 * solid_run its fields in a fixed order and copies the values back only on 3; that order is also
 * the field numbering used by the callbacks. solid_run builds the items, lays them out, runs the
 * dialog and turns its result into 3, 2 or 0. For cone, pyramid and prism a callback recomputes
 * dependent fields as a field is left, and solid_ok_check tests the values at the first button.
 * The callbacks share one SolidDialog, reached through dlgbox_state.data.
 */
#include "commands/modelling/solid_dialogs.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "geom/kernel/vec.h"
#include "input/numtext.h"
#include "macro/cmdloop.h"
#include "ui/dialogs/dlgbox/dlgbox.h"
#include "ui/dialogs/dlgbox/dlgbox_layout.h"

namespace {

constexpr double kSolidPi = 3.14159265358979323846;
// Serves three measures: degrees in solid_angle_valid, radians in the test for a vertical side,
// and the plain limits of the band.
constexpr double kSolidAngleEps = 1e-6;
// The pyramid needs the most items: 4 radio buttons, 7 fields, the scale, 6 frames and 2 buttons,
// 20 in all. A kind with more has to be checked against this size.
constexpr int kSolidItems = 24;
constexpr int kSolidWidthChars = 10;

// The value is also passed to dlgbox_run as its second argument.
enum SolidKind { kSolidBox = 1, kSolidCylinder = 2, kSolidSphere = 3, kSolidCone = 4, kSolidTorus = 5, kSolidPrism = 6, kSolidPyramid = 7, kSolidEllipsoid = 8, kSolidBand = 9 };

struct SolidField {
  int label;
  // Chooses an integer item over a real one; the value travels as a double in both cases.
  bool whole;
  double value;
};

// One dialog's records and what its callbacks need.
struct SolidDialog {
  // The items and the header point into this object's own strings and array, so it must stay in
  // place, neither copied nor moved, until dlgbox_run has returned.
  int kind = 0;
  DLGBOX_ITEM items[kSolidItems];
  DLGBOX_HEADER h;
  std::string labels[kSolidItems];
  std::string title, scale_text;
  int radios = 0;  // cone and pyramid: items 0..3
  // Item index of the first value field, and the number of such fields. Behind four radio buttons
  // first is 4, so field 3 of the cone is item 7.
  int first = 0, fields = 0;
  int scale_item = 0, ok = 0;
  // The radio button whose size is computed from the others; 3 is the angle, matching the button
  // solid_run checks at the start.
  int radio_on = 3;

  double& real(int field) { return items[first + field].real_value; }
  int whole(int field) const { return items[first + field].int_value; }
  int item(int field) const { return first + field; }
};

// The header is not used: the object comes from the pointer given to dlgbox_run, so this holds
// only while that dialog runs.
SolidDialog& solid_of(DLGBOX_HEADER*) { return *static_cast<SolidDialog*>(dlgbox_state.data); }

// Shows the message, points the header at the item to mend and refuses.
int solid_refuse(SolidDialog& d, int message, int item) {
  msg_show(message, nullptr, 255);
  d.h.focus = dlgbox_i16(item);
  return 0;
}

void solid_redraw(SolidDialog& d, std::initializer_list<int> fields) {
  for (int f : fields) dlgbox_update_control(&d.items[d.item(f)]);
}

// The fields a radio button's size occupies (cone and pyramid).
std::vector<int> solid_radio_fields(const SolidDialog& d, int radio) {
  // In the cone each button has the one field of its own number. In the pyramid a radius is a
  // pair, circumradius and inradius, so button 1 covers fields 1 and 2 and the angle moves to
  // field 5.
  if (d.kind == kSolidCone) return {radio == 3 ? 3 : radio};
  switch (radio) {
    case 0: return {0};
    case 1: return {1, 2};
    case 2: return {3, 4};
    default: return {5};
  }
}

void solid_radio_disabling(SolidDialog& d, int radio, int disabled) {
  for (int f : solid_radio_fields(d, radio)) {
    DLGBOX_ITEM& it = d.items[d.item(f)];
    it.disabled = disabled;
    dlgbox_update_control(&it);
  }
}

int solid_radio_changed(DLGBOX_HEADER* header, int, int) {
  SolidDialog& d = solid_of(header);
  // The button now checked that is not the remembered one is the new choice. The old size is
  // opened for typing before the new one is closed, since the computed size must not be typed. No
  // value changes here; that waits until a field is left.
  for (int k = 0; k < d.radios; ++k)
    if (d.items[k].checked && k != d.radio_on) {
      solid_radio_disabling(d, d.radio_on, 0);
      d.radio_on = k;
      solid_radio_disabling(d, k, 1);
      break;
    }
  return 1;
}

// Both ends are excluded: at 0 or 180 degrees the side would lie flat, and the tangent used as a
// divisor would be 0.
bool solid_angle_valid(double degrees) { return degrees > kSolidAngleEps && degrees < 180 - kSolidAngleEps; }

// The size of the radio that is on, computed from the others (radii are the
// cone's radii or the pyramid's circumradii). 0 after a message.
int solid_recompute(SolidDialog& d, double* h, double* r1, double* r2, double* degrees) {
  // The angle is the one at the bottom edge, with tan(a) = h / (r1 - r2): below 90 degrees the
  // solid narrows upwards, above it widens.
  const double a = *degrees * kSolidPi / 180;
  const bool vertical = std::fabs(a - kSolidPi / 2) < kSolidAngleEps;
  switch (d.radio_on) {
    case 0:
      // A vertical side fits any height, so the typed one stays, but only if both radii agree.
      if (vertical) {
        if (std::fabs(*r1 - *r2) >= geo_tolerance) return solid_refuse(d, 12610, d.h.focus);
        return 1;
      }
      // Equal radii under a slanting side would give no height at all.
      if (std::fabs(*r1 - *r2) < geo_tolerance) return solid_refuse(d, 12610, d.h.focus);
      *h = std::tan(a) * std::fabs(*r1 - *r2);
      return 1;
    case 1:
    case 2: {
      // r1 is r2 plus the run of the side, r2 is r1 less that run; the sign lets one formula serve
      // both.
      double* target = d.radio_on == 1 ? r1 : r2;
      const double other = d.radio_on == 1 ? *r2 : *r1;
      const double sign = d.radio_on == 1 ? -1 : 1;
      double v = other;
      // From 90 degrees on the tangent is taken of the angle past the vertical. With h 5 and r1
      // 10, an angle of 45 degrees gives r2 = 10 - 5 = 5, and 135 degrees gives 10 + 5 = 15. A
      // vertical side keeps the other radius.
      if (!vertical) v = a >= kSolidPi / 2 ? other + sign * *h * std::tan(a - kSolidPi / 2) : other - sign * *h / std::tan(a);
      // A radius below zero means the sides meet before the full height; tiny negatives from
      // rounding pass.
      if (v < -1e-6) return solid_refuse(d, 12611, d.h.focus);
      *target = v;
      return 1;
    }
    // atan2 copes with equal radii and with a wider top: h 5 with radii 10 and 15 gives 135
    // degrees.
    default: *degrees = std::atan2(*h, *r1 - *r2) * 180 / kSolidPi; return 1;
  }
}

// Stores v into a real field when it moved by more than the tolerance.
void solid_store(SolidDialog& d, int field, double v) {
  // Smaller differences are rounding from the recomputation and must not disturb a number the user
  // typed.
  if (std::fabs(d.real(field) - v) > geo_tolerance) d.real(field) = v;
}

int cone_field_left(DLGBOX_HEADER* header, int, int) {
  SolidDialog& d = solid_of(header);
  // The focus still names the item being left, so this is its field number.
  const int left = d.h.focus - d.first;
  // The comma throws away the 0 of solid_refuse: these callbacks return 1 after a refusal too, and
  // the focus set by it stays on the field to mend.
  if (left == 0 && d.real(0) < geo_tolerance) return solid_refuse(d, 12528, d.h.focus), 1;
  if (left == 3 && !solid_angle_valid(d.real(3))) return solid_refuse(d, 12609, d.h.focus), 1;
  if (left == 4 && d.whole(4) < 3) return solid_refuse(d, 12561, d.h.focus), 1;
  if ((left == 1 || left == 2) && d.real(left) <= -geo_tolerance) return solid_refuse(d, 13202, d.h.focus), 1;
  // Worked on copies, so that a refusal in solid_recompute leaves the fields untouched.
  double h = d.real(0), r1 = d.real(1), r2 = d.real(2), deg = d.real(3);
  if (!solid_recompute(d, &h, &r1, &r2, &deg)) return 1;
  solid_store(d, 0, h), solid_store(d, 1, r1), solid_store(d, 2, r2), solid_store(d, 3, deg);
  solid_redraw(d, {0, 1, 2, 3});
  return 1;
}

int pyramid_field_left(DLGBOX_HEADER* header, int, int) {
  SolidDialog& d = solid_of(header);
  const int left = d.h.focus - d.first;
  const int n = d.whole(6);
  // Tested before anything else, since the cosine below is a divisor: with 2 sides it would be
  // practically 0, from 3 on it is at least 0.5.
  if (n < 3) return solid_refuse(d, 12613, d.item(6)), 1;
  // Ratio of inradius to circumradius in a regular polygon: with 4 sides about 0.7071, so a
  // circumradius of 10 goes with an inradius of 7.071.
  const double c = std::cos(kSolidPi / n);
  if (left >= 1 && left <= 4 && d.real(left) <= -geo_tolerance) return solid_refuse(d, 13202, d.h.focus), 1;
  if (left == 5 && !solid_angle_valid(d.real(5))) return solid_refuse(d, 12609, d.h.focus), 1;
  // The radius just typed leads and its partner follows, before the recomputation, which works
  // with circumradii only.
  if (left == 1 || left == 3) d.real(left + 1) = c * d.real(left);
  if (left == 2 || left == 4) d.real(left - 1) = d.real(left) / c;
  // A new number of sides keeps the circumradii and changes the inradii.
  if (left == 6) d.real(2) = c * d.real(1), d.real(4) = c * d.real(3);
  double h = d.real(0), r1 = d.real(1), r2 = d.real(3), deg = d.real(5);
  if (solid_recompute(d, &h, &r1, &r2, &deg)) {
    solid_store(d, 0, h), solid_store(d, 5, deg);
    // A radius that was computed takes its inradius along, so that the pair still fits the number
    // of sides.
    if (std::fabs(d.real(1) - r1) > geo_tolerance) d.real(1) = r1, d.real(2) = c * r1;
    if (std::fabs(d.real(3) - r2) > geo_tolerance) d.real(3) = r2, d.real(4) = c * r2;
  }
  // Runs after a refused recomputation as well, because the partner radii above may already have
  // changed.
  solid_redraw(d, {0, 1, 2, 3, 4, 5, 6});
  return 1;
}

int prism_field_left(DLGBOX_HEADER* header, int, int) {
  SolidDialog& d = solid_of(header);
  const int left = d.h.focus - d.first;
  const int n = d.whole(3);
  if (n < 3) return solid_refuse(d, 12613, d.item(3)), 1;
  const double c = std::cos(kSolidPi / n);
  // Fields 0 to 2 are the sizes; field 3, the number of sides, was tested above.
  if (left <= 2 && d.real(left) < geo_tolerance) return solid_refuse(d, 12528, d.h.focus), 1;
  // Leaving the circumradius or the number of sides sets the inradius, and leaving the inradius
  // sets the circumradius. With 6 sides an inradius of 8.66 gives a circumradius of about 10.
  if (left == 1 || left == 3) d.real(2) = c * d.real(1);
  else if (left == 2) d.real(1) = d.real(2) / c;
  solid_redraw(d, {1, 2});
  return 1;
}

// The OK checks of the first button: 3 to end, 0 to stay (after a message).
int solid_ok_check(DLGBOX_HEADER* header, int, int) {
  // Tests the fields again as a whole, since a field that was never left has not been through its
  // callback. The first failure decides the message and the field that gets the focus.
  SolidDialog& d = solid_of(header);
  const double tol = geo_tolerance;
  switch (d.kind) {
    case kSolidBox:
      // The absolute value is tested, so a box may have negative edges but no edge of zero.
      for (int f = 0; f < 3; ++f)
        if (std::fabs(d.real(f)) < tol) return solid_refuse(d, 12537, d.item(f));
      break;
    case kSolidCylinder:
      if (d.real(0) < tol) return solid_refuse(d, 12528, d.item(0));
      if (std::fabs(d.real(1)) < tol) return solid_refuse(d, 12528, d.item(1));
      if (d.whole(2) < 3) return solid_refuse(d, 12561, d.item(2));
      break;
    case kSolidSphere:
      if (d.real(0) < tol) return solid_refuse(d, 12528, d.item(0));
      if (d.whole(1) < 3) return solid_refuse(d, 12561, d.item(1));
      // One is enough for the sphere's second count, while torus and ellipsoid ask for 3.
      if (d.whole(2) < 1) return solid_refuse(d, 12614, d.item(2));
      break;
    case kSolidCone:
      if (d.real(0) < tol) return solid_refuse(d, 12528, d.item(0));
      // One radius may be zero, which gives a pointed cone; only both together are refused. The
      // pyramid follows the same rule with its circumradii.
      if (std::fabs(d.real(1)) < tol && std::fabs(d.real(2)) < tol) return solid_refuse(d, 12612, d.item(1));
      if (!solid_angle_valid(d.real(3))) return solid_refuse(d, 12609, d.item(3));
      if (d.whole(4) < 3) return solid_refuse(d, 12561, d.item(4));
      break;
    case kSolidTorus:
      if (d.real(0) < tol) return solid_refuse(d, 12528, d.item(0));
      if (d.real(1) < tol) return solid_refuse(d, 12528, d.item(1));
      if (d.whole(2) < 3) return solid_refuse(d, 12561, d.item(2));
      if (d.whole(3) < 3) return solid_refuse(d, 12614, d.item(3));
      break;
    case kSolidPrism:
      if (d.real(0) < tol) return solid_refuse(d, 12528, d.item(0));
      if (std::fabs(d.real(1)) < tol) return solid_refuse(d, 12528, d.item(1));
      if (std::fabs(d.real(2)) < tol) return solid_refuse(d, 12528, d.item(2));
      if (d.whole(3) < 3) return solid_refuse(d, 12613, d.item(3));
      break;
    case kSolidPyramid:
      if (d.real(0) < tol) return solid_refuse(d, 12528, d.item(0));
      if (std::fabs(d.real(1)) < tol && std::fabs(d.real(3)) < tol) return solid_refuse(d, 12612, d.item(1));
      if (!solid_angle_valid(d.real(5))) return solid_refuse(d, 12609, d.item(5));
      if (d.whole(6) < 3) return solid_refuse(d, 12613, d.item(6));
      break;
    case kSolidEllipsoid:
      for (int f = 0; f < 3; ++f)
        if (d.real(f) < tol) return solid_refuse(d, 12528, d.item(f));
      if (d.whole(3) < 3) return solid_refuse(d, 12561, d.item(3));
      if (d.whole(4) < 3) return solid_refuse(d, 12614, d.item(4));
      break;
    case kSolidBand: {
      // The limits run from -1 to 1, with a little slack for rounding.
      const auto in_range = [](double t) { return t >= -1 - kSolidAngleEps && t <= 1 + kSolidAngleEps; };
      if (d.real(0) < tol) return solid_refuse(d, 12528, d.item(0));
      if (!in_range(d.real(1))) return solid_refuse(d, 12626, d.item(1));
      if (!in_range(d.real(2))) return solid_refuse(d, 12626, d.item(2));
      // The two limits must differ, but their order is free: sphband_dialog sorts them afterwards.
      if (std::fabs(d.real(1) - d.real(2)) < kSolidAngleEps) return solid_refuse(d, 12627, d.item(2));
      if (d.real(3) < tol) return solid_refuse(d, 12528, d.item(3));
      if (d.whole(4) < 3) return solid_refuse(d, 12561, d.item(4));
      break;
    }
    default: break;
  }
  return 3;
}

// Lays the dialog out: the value column (beside the radio buttons when there
// are any), the scale, the edged frames round the radio rows, the buttons.
void solid_lay_out(SolidDialog& d, int frames_first) {
  dlgbox_layout(&d.h);
  // Leaves room for the column of radio buttons to the left of the values.
  const int x = d.radios ? DLGBOX_CHECK_WIDTH + 12 : 0;
  int y = dlgbox_stack_column(&d.h, 2, x, 0, 8, d.first, d.first + d.fields - 1);
  y = dlgbox_stack_column(&d.h, 0, x, y, 8, d.scale_item, d.scale_item);
  if (d.radios) {
    DLGBOX_RECT all{};
    // Measured once the values are stacked and before the frames get their places, so the right
    // edge is that of the contents.
    dlgbox_bounds(&d.h, &all);
    for (int k = 0; k < d.radios; ++k) {
      const DLGBOX_RECT& row = d.items[d.item(solid_radio_fields(d, k).front())].rect;
      DLGBOX_ITEM& radio = d.items[k];
      // Centres the button on its row; for the pyramid's pairs that is the row of the
      // circumradius.
      const int top = row.top + (row.bottom - row.top - DLGBOX_CHECK_WIDTH) / 2;
      radio.rect = {4, dlgbox_i16(top), dlgbox_i16(4 + DLGBOX_CHECK_WIDTH), dlgbox_i16(top + DLGBOX_CHECK_WIDTH)};
    }
    // Four radio groups, the count row and the scale row.
    std::vector<std::vector<int>> groups;
    // Makes six groups with the two added below, one for each of the six frame items solid_run set
    // aside; the numbers must stay equal.
    for (int k = 0; k < 4; ++k) {
      std::vector<int> items;
      for (int f : solid_radio_fields(d, k)) items.push_back(d.item(f));
      groups.push_back(items);
    }
    groups.push_back({d.item(d.fields - 1)});
    groups.push_back({d.scale_item});
    for (std::size_t g = 0; g < groups.size(); ++g) {
      // Starts beyond any real rectangle, so the first item of the group sets both edges.
      int top = 32767, bottom = -32767;
      for (int i : groups[g]) top = std::min<int>(top, d.items[i].rect.top), bottom = std::max<int>(bottom, d.items[i].rect.bottom);
      DLGBOX_ITEM& frame = d.items[frames_first + int(g)];
      frame.rect = {0, dlgbox_i16(top - 4), dlgbox_i16(all.right + 4), dlgbox_i16(bottom + 4)};
    }
  }
  dlgbox_place_range(&d.h, y + 8, 16, d.ok, d.ok + 1);
}

int solid_run(SolidDialog& d, int kind, int title, std::initializer_list<SolidField> fields, double scale, int focus_field,
        DlgboxValidate field_check) {
  d.kind = kind;
  d.title = txt_load(title);
  int i = 0;
  d.radios = kind == kSolidCone || kind == kSolidPyramid ? 4 : 0;
  for (; i < d.radios; ++i) {
    DLGBOX_ITEM& r = d.items[i];
    // Button 3 is checked to agree with radio_on; otherwise the first change would open the wrong
    // field.
    r.kind = DLGBOX_BUTTON, r.style = DLGBOX_RADIO, r.checked = i == 3, r.validate = &solid_radio_changed;
  }
  d.first = i;
  for (const SolidField& f : fields) {
    DLGBOX_ITEM& it = d.items[i];
    // Kept in the object, because the item stores only a pointer and the next txt_load reuses the
    // buffer.
    d.labels[i] = txt_load(f.label);
    it.label = d.labels[i].c_str();
    it.kind = f.whole ? DLGBOX_INT : DLGBOX_REAL;
    it.width_chars = kSolidWidthChars;
    it.decimals = num_length_decimals;
    if (f.whole) it.int_value = dlgbox_i16(static_cast<int>(f.value));
    else it.real_value = f.value;
    it.validate = field_check;
    ++i;
  }
  d.fields = i - d.first;
  char number[TEXT_NUMBER_SIZE];
  // One text at a time: a load reuses the buffer of the one before.
  d.scale_text = txt_load(15642);
  d.scale_text += kind == kSolidBand ? txt_load(15684) : "  1 : ";
  d.scale_text += num_text_default(scale, 1, number);
  // Cut to 79 characters before the item takes its pointer in the lines below.
  if (d.scale_text.size() > 79) d.scale_text.resize(79);
  d.scale_item = i;
  d.items[i].kind = DLGBOX_FRAME, d.items[i].frame_text = d.scale_text.c_str();
  ++i;
  const int frames_first = i;
  if (d.radios)
    for (int k = 0; k < 6; ++k, ++i) d.items[i].kind = DLGBOX_FRAME, d.items[i].edge = 1;
  d.ok = i;
  static constexpr std::int32_t kButtons[] = {17201, 17001};
  dlgbox_init_range(d.items, d.ok, 2, kButtons, d.ok);
  // Only the first button carries the check, so the dialog can be given up with values that would
  // be refused.
  d.items[d.ok].validate = &solid_ok_check;
  i += 2;
  d.h.title = d.title.c_str(), d.h.count = dlgbox_i16(i), d.h.items = d.items;
  d.h.focus = dlgbox_i16(d.item(focus_field));
  // The angle starts as the computed size and is closed for typing: field 3 in the cone, field 5
  // in the pyramid.
  if (d.radios) d.items[d.item(solid_radio_fields(d, 3).front())].disabled = 1;
  solid_lay_out(d, frames_first);
  const int r = dlgbox_run(&d.h, kind, &d);
  // Accepted either by the 3 of solid_ok_check or by an end on the first button. The second button
  // gives 2, a result of 2 gives 0 if cmd_check_break reports a break and 2 if not, and the rest
  // give 0.
  if (r == 3 || (r == 1 && d.h.focus == d.ok)) return 3;
  if (r == 1 && d.h.focus == d.ok + 1) return 2;
  if (r == 2) return cmd_check_break() ? 0 : 2;
  return 0;
}

std::int16_t solid_count(const SolidDialog& d, int field) { return dlgbox_i16(d.whole(field)); }

// The same formula as in solid_recompute, so the angle first shown agrees with later ones: height
// 5 with radii 10 and 5 gives 45 degrees.
double solid_cone_angle(double h, double r1, double r2) { return std::atan2(h, r1 - r2) * 180 / kSolidPi; }

}  // namespace

int box_dialog(double* x, double* y, double* z, double scale) {
  SolidDialog d;
  const int r = solid_run(d, kSolidBox, 15629, {{15639, false, *x}, {15640, false, *y}, {15641, false, *z}}, scale, 0, nullptr);
  // Written only on acceptance; after any other result the caller's sizes are as before.
  if (r == 3) *x = d.real(0), *y = d.real(1), *z = d.real(2);
  return r;
}

int cylinder_dialog(double* height, double* radius, std::int16_t* segments, double scale) {
  SolidDialog d;
  const int r = solid_run(d, kSolidCylinder, 15624,
                          {{15533, false, *height}, {16056, false, *radius}, {15550, true, double(*segments)}}, scale, 0,
                          nullptr);
  if (r == 3) *height = d.real(0), *radius = d.real(1), *segments = solid_count(d, 2);
  return r;
}

int sphere_dialog(double* radius, std::int16_t* count1, std::int16_t* count2, double scale) {
  SolidDialog d;
  const int r = solid_run(d, kSolidSphere, 15627, {{16056, false, *radius}, {15550, true, double(*count1)}, {15638, true, double(*count2)}},
                    scale, 0, nullptr);
  if (r == 3) *radius = d.real(0), *count1 = solid_count(d, 1), *count2 = solid_count(d, 2);
  return r;
}

int cone_dialog(double* height, double* bottom_radius, double* top_radius, std::int16_t* segments, double scale) {
  SolidDialog d;
  // The angle is shown but not handed back, since height and radii already determine it.
  const int r = solid_run(d, kSolidCone, 15623,
                    {{15533, false, *height}, {15620, false, *bottom_radius}, {15621, false, *top_radius},
                     {15622, false, solid_cone_angle(*height, *bottom_radius, *top_radius)}, {15550, true, double(*segments)}},
                    scale, 0, &cone_field_left);
  if (r == 3) *height = d.real(0), *bottom_radius = d.real(1), *top_radius = d.real(2), *segments = solid_count(d, 4);
  return r;
}

int torus_dialog(double* radius1, double* radius2, std::int16_t* count1, std::int16_t* count2, double scale) {
  SolidDialog d;
  const int r = solid_run(d, kSolidTorus, 15628,
                    {{15527, false, *radius1}, {15528, false, *radius2}, {15550, true, double(*count1)},
                     {15638, true, double(*count2)}},
                    scale, 0, nullptr);
  if (r == 3) *radius1 = d.real(0), *radius2 = d.real(1), *count1 = solid_count(d, 2), *count2 = solid_count(d, 3);
  return r;
}

int prism_dialog(double* height, double* circumradius, double* inradius, std::int16_t* sides, double scale) {
  SolidDialog d;
  // The inradius comes from the caller as it is, and prism_field_left matches the pair only once a
  // field is left.
  const int r = solid_run(d, kSolidPrism, 15625,
                    {{15533, false, *height}, {15619, false, *circumradius}, {15618, false, *inradius},
                     {15632, true, double(*sides)}},
                    scale, 0, &prism_field_left);
  if (r == 3) *height = d.real(0), *circumradius = d.real(1), *inradius = d.real(2), *sides = solid_count(d, 3);
  return r;
}

int pyramid_dialog(double* height, double* bottom_circumradius, double* top_circumradius, std::int16_t* sides,
                   double scale) {
  SolidDialog d;
  // Below 3 sides the cosine has no use here, so 1 is taken and the inradii first show the same
  // values as the circumradii.
  const double c = *sides >= 3 ? std::cos(kSolidPi / *sides) : 1;
  const int r = solid_run(d, kSolidPyramid, 15626,
                    {{15533, false, *height}, {15634, false, *bottom_circumradius}, {15633, false, c * *bottom_circumradius},
                     {15636, false, *top_circumradius}, {15635, false, c * *top_circumradius},
                     {15622, false, solid_cone_angle(*height, *bottom_circumradius, *top_circumradius)},
                     {15632, true, double(*sides)}},
                    scale, 0, &pyramid_field_left);
  // Fields 2, 4 and 5 follow from the others and are not returned.
  if (r == 3) *height = d.real(0), *bottom_circumradius = d.real(1), *top_circumradius = d.real(3), *sides = solid_count(d, 6);
  return r;
}

int ellipsoid_dialog(double* a, double* b, double* c, std::int16_t* count1, std::int16_t* count2, double scale) {
  SolidDialog d;
  const int r = solid_run(d, kSolidEllipsoid, 15675,
                    {{15672, false, *a}, {15673, false, *b}, {15674, false, *c}, {15550, true, double(*count1)},
                     {15638, true, double(*count2)}},
                    scale, 0, nullptr);
  if (r == 3) *a = d.real(0), *b = d.real(1), *c = d.real(2), *count1 = solid_count(d, 3), *count2 = solid_count(d, 4);
  return r;
}

int sphband_dialog(double* radius, double* lower, double* upper, double* approximation, std::int16_t* count,
                   double scale) {
  SolidDialog d;
  const int r = solid_run(d, kSolidBand, 15676,
                    {{15677, false, *radius}, {15681, false, *lower}, {15682, false, *upper},
                     {15549, false, *approximation}, {15550, true, double(*count)}},
                    scale, 0, nullptr);
  if (r == 3) {
    *radius = d.real(0), *lower = d.real(1), *upper = d.real(2), *approximation = d.real(3), *count = solid_count(d, 4);
    // The limits may be typed in either order: 0.5 and -0.5 come back as lower -0.5 and upper 0.5.
    if (*upper < *lower) std::swap(*lower, *upper);
  }
  return r;
}
