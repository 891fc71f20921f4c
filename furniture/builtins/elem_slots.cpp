/*
 * Answers the macro codes that read or change one of the default element descriptions, the one
 * g_slot points at. elem_slot_builtin first serves the codes that need no slot, then fetches the
 * current description and hands it to slot_code, which picks a helper by code. Helpers such as
 * ends_get answer -1 for a failed argument, which slot_code turns into a plain 0, while their own
 * 0 means that the element kind does not fit and still reaches the macro as a number. After a
 * successful writing code the slot is copied over the template of the same number.
 */
#include "furniture/builtins/elem_slots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "core/app/mac_errors.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/catalogue/requests.h"
#include "furniture/builtins/builtin_args.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/profile_section.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/options/option_records.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/state/long_state.h"
#include "macro/obj_refs.h"

namespace slots {

constexpr int kSlots = 10, kRangeText = 29370, kNoNameText = 29470;
// 0-based index into both the default descriptions and the templates. Codes 1204 and 1212 move it,
// and 1203 shows it to macros counted from 1.
int g_slot = 0;

// The i32 id of a catalogue object id (its last four bytes).
std::int32_t id_of(const ObjId& id) {
  std::int32_t v = 0;
  std::memcpy(&v, id.data() + 16, 4);
  return v;
}
// Replaces the last four bytes and leaves the leading 16 as they were.
void set_id(ObjId* id, std::int32_t v) { std::memcpy(id->data() + 16, &v, 4); }

// The material id of each kind (the profile for kinds 2 and 3).
ObjId* material_of(ElemDesc* d) {
  switch (d->kind) {
    case ELEM_PANEL: return &d->panel.material;
    case ELEM_PROFILE:
    case ELEM_BENT_PROFILE: return &d->profile.profile;
    case ELEM_BALUSTRADE: return &d->rail.material;
    // Callers test for this null: 1206 then sets the element id alone, and 1211 leaves its sizes
    // at 0.
    default: return nullptr;
  }
}

// End 0 is the start, another number the finish. The null for panels and other kinds is how
// ends_get and ends_set learn that an element has no ends.
ElemEnd* end_of(ElemDesc* d, int end) {
  if (d->kind == ELEM_PROFILE || d->kind == ELEM_BENT_PROFILE) return end ? &d->profile.finish : &d->profile.start;
  if (d->kind == ELEM_BALUSTRADE) return end ? &d->rail.finish : &d->rail.start;
  return nullptr;
}

// Side codes cross the macro interface swapped 2 <-> 4.
std::int32_t map_side(std::int32_t code) { return code == 2 ? 4 : code == 4 ? 2 : code; }
// Array argument k (1..4) -> corner record.
constexpr int kCornerOfArray[4] = {2, 3, 0, 1};

// The bent values of kind 4 in the macro's order: dims 7, 8, 9, then 0..6.
constexpr int kRailOrder[10] = {7, 8, 9, 0, 1, 2, 3, 4, 5, 6};

// A panel gives sizes[3] before sizes[2], the crossed order that ends_set takes back. For the
// other kinds an end without a mitre reads as angle 0, whatever angle is still stored.
double ends_get(ElemDesc* d, const MacArr& a) {
  if (d->kind == ELEM_PANEL)
    return a.put(1, 0) && a.put(2, 0) && a.put(3, d->panel.sizes[3]) && a.put(4, d->panel.sizes[2]) ? 4 : -1;
  const ElemEnd* s = end_of(d, 0);
  const ElemEnd* f = end_of(d, 1);
  if (!s) return 0;
  return a.put(1, s->mitre ? s->angle : 0) && a.put(2, f->mitre ? f->angle : 0) && a.put(3, 0) && a.put(4, 0) ? 4 : -1;
}

double ends_set(ElemDesc* d, const MacArr& a) {
  double v[4] = {};
  if (d->kind == ELEM_PANEL) {
    // All four elements are read before the panel changes, so a bad array leaves it untouched. The
    // first two must be numbers although a panel does not keep them.
    for (int i = 0; i < 4; ++i)
      if (!a.get(i + 1, &v[i])) return -1;
    d->panel.sizes[3] = v[2], d->panel.sizes[2] = v[3];
    return 4;
  }
  if (!end_of(d, 0)) return 0;
  if (!a.get(1, &v[0]) || !a.get(2, &v[1])) return -1;
  for (int e = 0; e < 2; ++e) {
    ElemEnd* end = end_of(d, e);
    // An angle of practically 0 switches the mitre off and leaves the stored angle alone; ends_get
    // then reports 0 because it looks at the mitre first.
    end->mitre = std::fabs(v[e]) < 1e-7 ? 0 : 1;
    if (end->mitre) end->angle = angle_reduce(v[e]);
  }
  return 2;
}

// Codes 1209 (read) and 1210 (write) over the corner records.
double sides(ElemDesc* d, bool write, MAC_REF* args, int count) {
  double read = 0;
  for (int k = 0; k < std::min(count, 4); ++k) {
    MacArr a;
    if (!a.take(args[k])) return -1;
    if (!write && d->kind != ELEM_PANEL) continue;
    ElemCornerCut& cut = d->panel.corners[kCornerOfArray[k]].cut;
    // The array's size decides how much is exchanged. Five elements or more carry the type and
    // four values, fewer carry the type and three, and then the corner's fourth value is not
    // touched.
    const int values = a.size() >= 5 ? 4 : 3;
    if (!write) {
      bool ok = a.put(1, map_side(cut.type));
      for (int i = 0; i < values && ok; ++i) ok = a.put(2 + i, cut.v[i]);
      if (!ok) return -1;
      continue;
    }
    // Read in full before the corner is written, so a failing array does not leave its own corner
    // half changed.
    double v[5] = {};
    for (int i = 0; i <= values; ++i)
      if (!a.get(1 + i, &v[i])) return -1;
    cut.type = map_side(static_cast<std::int32_t>(v[0]));
    for (int i = 0; i < values; ++i) cut.v[i] = v[1 + i];
    read += values + 1;
  }
  // Writing answers how many elements were used, for example 5 + 4 = 9 for one array of five and
  // one of four. Reading answers 8 however many arrays came.
  return write ? read : 8;
}

// Codes 1221 (write) and 1222 (read): face codes, face second codes, corner
// codes, corner second codes; a code's set flag follows the code.
double codes(ElemDesc* d, bool write, MAC_REF* args) {
  // The arguments are taken before the kind is tested, so one that is no array fails the call for
  // every element kind.
  MacArr a[4];
  for (int k = 0; k < 4; ++k)
    if (!a[k].take(args[k])) return -1;
  if (d->kind != ELEM_PANEL) return 0;
  for (int i = 0; i < 4; ++i) {
    ElemAttach* at[2] = {&d->panel.sides[i].attach, &d->panel.corners[i].attach};
    for (int g = 0; g < 2; ++g) {
      ObjId* ids[2] = {&at[g]->profile, &at[g]->colour};
      for (int h = 0; h < 2; ++h) {
        // g picks face or corner and h the first or second code, so g = 1 and h = 1 give index 3,
        // the fourth argument with the corners' second codes.
        const MacArr& arr = a[2 * g + h];
        if (!write) {
          if (!arr.put(i + 1, id_of(*ids[h]))) return -1;
          continue;
        }
        double v = 0;
        if (!arr.get(i + 1, &v)) return -1;
        set_id(ids[h], static_cast<std::int32_t>(v));
        // Only the first code drives the flag: above 0 sets it, 0 or less clears it, and the other
        // flag bits are kept.
        if (h == 0) at[g]->flags = static_cast<std::uint8_t>(v > 0 ? at[g]->flags | ATTACH_PROFILE : at[g]->flags & ~ATTACH_PROFILE);
      }
    }
  }
  return 4;
}

// Element 1 of a balustrade is dims[7], element 4 is dims[0] and element 11 the run form. A
// straight profile answers 0 here, although bent_set accepts one.
double bent_get(ElemDesc* d, const MacArr& a) {
  if (d->kind == ELEM_BENT_PROFILE) {
    for (int i = 0; i < 3; ++i)
      if (!a.put(i + 1, d->profile.arc[i])) return -1;
    return 3;
  }
  if (d->kind != ELEM_BALUSTRADE) return 0;
  for (int i = 0; i < 10; ++i)
    if (!a.put(i + 1, d->rail.dims[kRailOrder[i]])) return -1;
  return a.put(11, d->rail.run_form) ? 11 : -1;
}

double bent_set(ElemDesc* d, const MacArr& a) {
  double v[11] = {};
  if (d->kind == ELEM_PROFILE || d->kind == ELEM_BENT_PROFILE) {
    for (int i = 0; i < 3; ++i)
      if (!a.get(i + 1, &v[i])) return -1;
    std::copy(v, v + 3, d->profile.arc);
    d->profile.length = v[0];
    // The third value chooses the kind anew, so writing can turn a straight profile into a bent
    // one and back: 45 makes it bent, 0.5 straight. The length is set along with arc[0], so
    // length_of answers alike for both.
    d->kind = std::fabs(v[2]) > 1 ? ELEM_BENT_PROFILE : ELEM_PROFILE;
    return 3;
  }
  if (d->kind != ELEM_BALUSTRADE) return 0;
  for (int i = 0; i < 11; ++i)
    if (!a.get(i + 1, &v[i])) return -1;
  // The first three values (dims 7, 8 and 9) are stored as given. From the fourth on, a value of 0
  // or less means "keep the old one".
  for (int i = 0; i < 10; ++i)
    if (i < 3 || v[i] > 1e-7) d->rail.dims[kRailOrder[i]] = v[i];
  d->rail.run_form = static_cast<std::int32_t>(v[10]);
  return 11;
}

// A balustrade's length is dims[7], the same value bent_get gives as element 1. Kinds not listed
// answer 0.
double length_of(const ElemDesc& d) {
  switch (d.kind) {
    case ELEM_PANEL: return d.panel.sizes[0];
    case ELEM_PROFILE: return d.profile.length;
    case ELEM_BENT_PROFILE: return d.profile.arc[0];
    case ELEM_BALUSTRADE: return d.rail.dims[7];
    default: return 0;
  }
}

// GetLongsAI / SetLongsAI: the kind's text; null after reporting a bound.
MAC_REF long_kind_text(int code, MAC_REF* args) {
  const std::string label = code == 1223 ? "GetLongsAI(type,item)" : "SetLongsAI(type,item,save,text)";
  double kind = 0, item = 0, save = 0;
  char text[MAC_STRING_MAX + 1] = {};
  // Code 1223 brings two arguments only; the test on the code keeps args[2] and args[3] from being
  // read for it.
  const bool ok = mac_get_number(args[0], &kind) && mac_get_number(args[1], &item) &&
                  (code == 1223 || (mac_get_number(args[2], &save) && mac_get_string_arg(args[3], text)));
  if (!ok) return 0;
  // The bounds are tested before truncation, so 10.5 is refused while 1.5 passes as kind 1, index
  // 0. When both numbers are wrong, the report names the kind.
  if (kind < 1 || kind > 10 || item < 0 || item > 2) {
    const bool kind_wrong = kind < 1 || kind > 10;
    const std::string bounds = kind_wrong ? " 1..10" : " 0..2";
    builtin_report(label + bounds, kRangeText, kind_wrong ? 0 : 1);
    return 0;
  }
  FURN_OPTIONS* options = furn_options_session_edit();
  const int k = static_cast<int>(kind) - 1, t = static_cast<int>(item);
  if (code == 1223) {
    // The buffer starts zeroed and strncpy stops one byte short of its end, so the text stays
    // terminated. Without an options session the answer is an empty text, not a failure.
    char out[MAC_STRING_MAX + 1] = {};
    if (options) std::strncpy(out, options->long_kinds.items[k].text[t].c_str(), MAC_STRING_MAX);
    return mac_set_result(MAC_STRING, out);
  }
  if (!options) return mac_number_result(0);
  LongKindList& kinds = options->long_kinds;
  if (t == 0) kinds.SetText1(k, text);
  else if (t == 1) kinds.SetText2(k, text);
  else kinds.SetText3(k, text);
  // Without the save argument the new text stays in the options held in memory.
  if (save != 0) kinds.Save();
  return mac_number_result(1);
}

// Gives the material id in the first variable, the long element's name in the second if there is
// one, and the material's name as the result.
MAC_REF long_material_names(ElemDesc* d, MAC_REF* args, int count) {
  std::string long_name, material_name;
  OID long_id{}, material_id{};
  double id = 0;
  if (DbBridgeGetLongMaterialNames(*d, &long_name, &long_id, &material_name, &material_id)) {
    // A negative id is a long element's: the material is the one it links to.
    const std::int32_t n = db_oid_number(material_id);
    // An id of 0 or more is used as it is; a negative one needs the catalogue, and without it the
    // macro gets 0.
    id = n >= 0 ? n : catmem_catalogue ? catmem_catalogue->Resolve(n) : 0;
  } else {
    long_name = txt_res_field(kNoNameText, 0);
    material_name.clear();
  }
  if (!mac_store_value(args[0], MAC_NUMBER, &id)) return 0;
  char text[MAC_STRING_MAX + 1] = {};
  std::strncpy(text, long_name.c_str(), MAC_STRING_MAX);
  if (count > 1 && !mac_store_value(args[1], MAC_STRING, text)) return 0;
  // strncpy fills the rest of the buffer with zeros, so no tail of a longer element name stays
  // behind a shorter material name.
  std::strncpy(text, material_name.c_str(), MAC_STRING_MAX);
  return mac_set_result(MAC_STRING, text);
}

double profile_shift(ElemDesc* d, MAC_REF* args, int count) {
  double angle = 0, flag = 1;
  if ((count > 0 && !mac_get_number(args[0], &angle)) || (count > 1 && !mac_get_number(args[1], &flag))) return -1;
  const OID material = ElemDescMaterial(*d);
  double width = 0, second = 0, third = 0;
  DbBridgeGetProfileSizes(&material, &width, &second, &third);
  // The angle's sign picks the section size and a flag of 0 swaps the choice. With sizes 40 and 20
  // and an angle whose tangent is -0.5, flag 1 gives 0.5 * 20 = 10 and flag 0 gives 0.5 * 40 = 20.
  const bool second_size = flag != 0 ? angle > -1e-7 : angle < -1e-7;
  return std::tan(std::fabs(angle)) * (second_size ? second : third);
}

// 1211: the main sizes of the slot's material into variables 1 and 2, the
// second and third section sizes of a profile into 3 and 4; a drawn
// section's file name as the result.
MAC_REF long_sizes(ElemDesc* d, MAC_REF* args, int count) {
  // The first two arguments receive values, so a temporary there is refused as a type error. The
  // arguments are released on this path because nothing later will use them.
  for (int k = 0; k < 2; ++k)
    if (mac_ref_kind(args[k]) == MAC_KIND_TEMP) {
      for (int i = 0; i < count; ++i) mac_release_temp(args[i]);
      mac_set_error(MAC_ERR_TYPE, "GETLONGSFILE");
      return 0;
    }
  DB_LONG_INFO long_info{};
  const OID long_id = oid_of(d->element);
  DbBridgeGetLongById(&long_info, &long_id);
  const ObjId* material = material_of(d);
  const OID id = material ? oid_of(*material) : OID{};
  DB_MATERIAL_INFO m{};
  // Sizes that are not found stay 0 and are still stored, so the macro's variables do not keep old
  // numbers.
  double sizes[4] = {};
  char file[MAC_STRING_MAX + 1] = {};
  if (material && DbBridgeGetMaterial(&m, &id, 1)) {
    if (m.kind == 1) {
      DB_SHEET_DETAILS sheet{};
      if (DbBridgeGetSheetMaterial(&sheet, &id)) sizes[0] = sheet.d2, sizes[1] = sheet.d3;
    } else if (m.kind == 2) {
      double width = 0;
      DbBridgeGetProfileSizes(&id, &width, &sizes[2], &sizes[3]);
      DB_PROFILE_DETAILS profile{};
      if (DbBridgeGetProfile(&profile, &id)) {
        sizes[0] = profile.sizes[0], sizes[1] = profile.sizes[1];
        // A file name is given for profile type 1; otherwise the result is an empty text.
        if (profile.type == 1) std::snprintf(file, sizeof file, "%.255s", profile.file_name);
      }
    }
  }
  for (int k = 0; k < std::min(count, 4); ++k)
    if (!mac_store_value(args[k], MAC_NUMBER, &sizes[k])) return 0;
  return mac_set_result(MAC_STRING, file);
}

// 1212: an element's description into the slot of its type.
double slot_from(MAC_REF argument) {
  std::uint8_t tag = 0;
  if (!mac_get_type_tag(argument, &tag)) return -1;
  if (tag != MAC_OBJECT) {
    double x = 0;
    if (!mac_get_number(argument, &x)) return -1;
    // A number below 1 in magnitude, such as 0, empties the current slot and answers 1. Other
    // numbers change nothing and answer 0.
    if (std::fabs(x) >= 1) return 0;
    ElemDescFree(elem_slot_desc());
    return 1;
  }
  ENT_HEADER* object = mac_ref_arg(argument);
  ElemDesc read;
  if (!object || !ElemDescFromObject(object, &read, 0)) return 0;
  // The slot must change before elem_slot_desc is asked, so that the element lands in the slot of
  // its own sub-kind. A sub-kind of 12 is held to slot 9.
  g_slot = std::clamp(read.sub_kind, 0, kSlots - 1);
  ElemDesc* d = elem_slot_desc();
  // Frees what the slot held before the new description is moved over it.
  ElemDescFree(d);
  *d = std::move(read);
  return 1;
}

// A slot the built-ins wrote is taken by its sub-kind's template at once, as
// a reloaded defaults record would give it: the next element of that
// sub-kind is made from what was set. The element command's options choose
// the current sub-kind.
void template_follows() {
  // g_slot is read after the code has run, so for 1212 this is the template of the newly chosen
  // slot.
  ElemDesc& t = furn_long_state.templates[g_slot];
  ElemDescFree(&t);
  ElemDescCopy(&t, *elem_slot_desc());
  t.editing = 0;
}

// The codes that change the current slot's description.
bool writes_slot(int code) {
  // A new code that changes the slot has to be listed here, or its template keeps the old
  // description. 1204 is absent because it only moves the current slot.
  switch (code) {
    case 1206: case 1208: case 1210: case 1212: case 1220: case 1221: case 1226: return true;
    default: return false;
  }
}

double array_code(int code, ElemDesc* d, MAC_REF argument) {
  MacArr a;
  if (!a.take(argument)) return -1;
  switch (code) {
    case 1207: return ends_get(d, a);
    case 1208: return ends_set(d, a);
    case 1219:
    case 1220:
      if (d->kind != ELEM_PANEL) return 0;
      for (int i = 0; i < 4; ++i) {
        if (code == 1219 && !a.put(i + 1, d->panel.sides[i].value)) return -1;
        if (code == 1220 && !a.get(i + 1, &d->panel.sides[i].value)) return -1;
      }
      return 4;
    case 1225: return bent_get(d, a);
    default: return bent_set(d, a);
  }
}

// The codes over the current slot's description.
int slot_code(int code, int count, MAC_REF* args, ElemDesc* d) {
  double x = 0;
  switch (code) {
    case 1203: return mac_number_result(g_slot + 1);
    case 1204:
      if (!mac_get_number(args[0], &x)) return 0;
      // A macro's 3 becomes slot 2, 0 becomes slot 0, 20 becomes slot 8 and a non-finite number
      // slot 0. The answer is this 0-based number, while 1203 counts from 1.
      g_slot = static_cast<int>(std::clamp(std::isfinite(x) ? x - 1 : 0, 0.0, 8.0));
      return mac_number_result(g_slot);
    case 1205: return mac_number_result(id_of(d->element));
    case 1206: {
      if (!mac_get_number(args[0], &x)) return 0;
      const auto n = static_cast<std::int32_t>(x);
      set_id(&d->element, n);
      // The material gets the negated id, the mark of a long element's id: 57 gives element 57 and
      // material -57, which long_material_names resolves to the linked material.
      if (ObjId* m = material_of(d)) set_id(m, -n);
      return mac_number_result(n);
    }
    case 1209:
    case 1210: {
      const double r = sides(d, code == 1210, args, count);
      return r < 0 ? 0 : mac_number_result(r);
    }
    case 1211: return long_sizes(d, args, count);
    case 1212: {
      const double r = slot_from(args[0]);
      return r < 0 ? 0 : mac_number_result(r);
    }
    case 1215: return long_material_names(d, args, count);
    case 1221:
    case 1222: {
      const double r = codes(d, code == 1221, args);
      return r < 0 ? 0 : mac_number_result(r);
    }
    case 1229: {
      const double r = profile_shift(d, args, count);
      return r < 0 ? 0 : mac_number_result(r);
    }
    case 1207:
    case 1208:
    case 1219:
    case 1220:
    case 1225:
    case 1226: {
      const double r = array_code(code, d, args[0]);
      return r < 0 ? 0 : mac_number_result(r);
    }
    default: return 0;  // the rows that are not this family's
  }
}

}  // namespace slots

double angle_reduce(double angle) {
  // The bound keeps the loop below to a few steps. 3.5 goes through 1.929 to 0.358, and -2 becomes
  // -0.429.
  if (!std::isfinite(angle) || std::fabs(angle) >= 4 * std::numbers::pi) return 0;
  while (std::fabs(angle) >= std::numbers::pi / 2) angle -= std::copysign(std::numbers::pi / 2, angle);
  return angle;
}

int elem_slot_current() { return slots::g_slot; }
// The pointer follows g_slot, so one fetched before 1204 or 1212 still means the former slot.
ElemDesc* elem_slot_desc() { return furn_defaults ? &furn_defaults->long_defaults[slots::g_slot] : nullptr; }
// Only the number goes back to 0; the descriptions belong to the room defaults and stay.
void elem_slot_reset() { slots::g_slot = 0; }

int elem_slot_builtin(int code, int count, void* arguments) {
  using namespace slots;
  MAC_REF* args = mac_args(arguments);
  // These two work on the options alone, so they come before the slot is fetched and also run
  // while no defaults are loaded.
  if (code == 1223 || code == 1224) return long_kind_text(code, args);
  if (code == 1213) {
    ENT_HEADER* object = mac_ref_arg(args[0]);
    ElemDesc read;
    if (!object || !ElemDescFromObject(object, &read, 0)) return 0;
    const double length = length_of(read);
    // The description was made for this question alone and is freed once the length is taken.
    ElemDescFree(&read);
    return mac_number_result(length);
  }
  ElemDesc* d = elem_slot_desc();
  if (!d) {
    // No helper will take the arguments on this path, so their temporaries are released here.
    for (int i = 0; i < count; ++i) mac_release_temp(args[i]);
    return 0;
  }
  const int r = slot_code(code, count, args, d);
  if (r && writes_slot(code)) template_follows();
  return r;
}
