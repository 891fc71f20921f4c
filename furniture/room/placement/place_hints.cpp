#include "furniture/room/placement/place_hints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/seams.h"
#include "furniture/frame/neighbours.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/room/placement/placement_seams.h"
#include "furniture/room/room_object.h"
#include "furniture/state/module_state.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/util/module_utils.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_req.h"
#include "macro/run.h"
#include "macro/value.h"
#include "render/aux/aux_draw.h"
#include "scene/attr/attr_defs.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"

int placement_auto_number = 0;
ENT_HEADER* placement_pick_owner = nullptr;
int placement_pick_marker = 0;

namespace {

// Place type 1, place type 0, then the long-element kinds 0..9.
const char kLetters[] = "ВНСКПОЕЦЖБРД";

const ENT_LIST* hint_members(const ENT_HEADER* e) {
  return e && e->type == OT_GROUP ? &ent_data_as<COMPOSITE_DATA>(e)->members : nullptr;
}

bool has_unic(const ENT_HEADER* e, int* value) {
  double v = 0;
  if (!furn_attr_number(e, FA_UnicID, &v)) return false;
  *value = static_cast<int>(v);
  return true;
}

void drop_unic(ENT_HEADER* e) { obj_set_attr(furn_attrs[FA_UnicID], e, nullptr); }

std::string hint_trimmed(const char* s) {
  std::string t(s);
  const std::size_t a = t.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  return t.substr(a, t.find_last_not_of(" \t") - a + 1);
}

// Item `item` of a text with its "%c" and "%d" filled.
std::string position_mark(char letter, int number) {
  std::string s = txt_res_field(29464, 5);
  const std::size_t c = s.find("%c");
  if (c != std::string::npos) s.replace(c, 2, std::string(1, letter));
  const std::size_t d = s.find("%d");
  if (d != std::string::npos) s.replace(d, 2, std::to_string(number));
  return s;
}

char letter_at(int index) {
  const char* letters = furn_neighbours.position_letters ? furn_neighbours.position_letters() : kLetters;
  if (!letters || index < 0 || index >= static_cast<int>(std::strlen(letters))) return '?';
  return letters[index];
}

// The attribute's value as text: a list (0x01, entries ended by NUL, 0x01)
// gives its entries line by line.
bool attr_text(const ENT_HEADER* e, const char* name, std::string* out, bool* list) {
  const std::int32_t def = blk_find_by_name(name);
  if (!def) return false;
  std::string buffer(ATTR_VALUE_MAX + 2, '\0');
  if (!obj_get_attr(def, e, buffer.data())) return false;
  *list = buffer[0] == '\x01';
  if (!*list) {
    *out = buffer.c_str();
    return true;
  }
  out->clear();
  for (std::size_t i = 1; i < buffer.size() && buffer[i] != '\x01';) {
    const std::string entry = buffer.c_str() + i;
    if (!out->empty()) *out += "\r\n";
    *out += entry;
    i += entry.size() + 1;
  }
  return true;
}

bool number_attr(const ENT_HEADER* e, const char* name, double* v) {
  return attr_number_by_def(blk_find_by_name(name), e, v) != 0;
}

std::string furniture_hint(const ENT_HEADER* e) {
  std::string text;
  const int place_type = GetPlaceTypeAttr(e);
  static const char* const names[] = {"Position", "CatIDT", "Article", "OtkrT", "PriceT", "UnitName"};
  for (const char* name : names) {
    const bool is_position = std::strcmp(name, "Position") == 0;
    if (is_position) {
      double v = 0;
      if (!number_attr(e, name, &v)) continue;
      if (place_type == 0 || place_type == 1) {
        if (!text.empty()) text += "\r\n";
        text += position_mark(letter_at(place_type == 1 ? 0 : 1), static_cast<int>(v));
      }
      continue;
    }
    std::string value;
    bool list = false;
    if (!attr_text(e, name, &value, &list)) continue;
    if (list) {
      if (!text.empty()) text += "\r\n";
      text += value;
      continue;
    }
    value = hint_trimmed(value.c_str());
    if (value.empty()) continue;
    const bool blank = std::strcmp(name, "OtkrT") == 0 || std::strcmp(name, "PriceT") == 0;
    if (!text.empty()) text += blank ? " " : "\r\n";
    if (std::strcmp(name, "Article") == 0) {
      text += std::string(txt_load(5846)) + " " + value + "  ";
      static const int items[8] = {0, 1, 2, -1, -1, 3, 4, -1};
      if (place_type >= 0 && place_type < 8 && items[place_type] >= 0) text += txt_res_field(29464, items[place_type]);
    } else {
      text += value;
    }
  }
  if (text.empty()) {
    text = txt_res_field(29465, 4);
    if (place_type >= 0 && place_type <= 7) text += txt_res_field(29465, 5 + place_type);
  }
  return text;
}

std::string hint_of(const ENT_HEADER* e) {
  std::string text;
  const int marker = placement_seams.element_code ? placement_seams.element_code(e) : 0;
  if (marker == '=' || marker == '>') {
    std::string number, name;
    bool list = false;
    attr_text(e, "KarkasNumb", &number, &list);
    attr_text(e, "ElemName", &name, &list);
    text = txt_res_field(29322, 24) + number + " " + name;
  } else {
    switch (GetObjType(e)) {
      case 0: text = furniture_hint(e); break;
      case 1: {
        const int kind = GetLongsType(e);
        const int position = GetPositionAttr(e);
        if (position >= 0 && kind >= 0 && kind <= 8) {
          text = position_mark(letter_at(2 + kind), position) + "\r\n";
          text += txt_res_field(29310, kind) + std::string("\r\n");
          double length = 0;
          if (furn_attr_number(e, FA_Length, &length))
            text += std::string(txt_res_field(29465, 0)) + " " + std::to_string(std::lround(length));
        }
        break;
      }
      case 2: text = txt_res_field(29465, 1); break;
      case 3:
      case 5: {
        std::string article, unit;
        bool list = false;
        if (!attr_text(e, "Article", &article, &list)) article = txt_res_field(29236, 8);
        text = std::string(txt_load(5846)) + " " + article + "\r\n";
        if (attr_text(e, "UnitName", &unit, &list)) text += unit;
        break;
      }
      case 4: {
        const int position = GetPositionAttr(e);
        if (position >= 0) text = position_mark('\xC0', position) + "\r\n";
        text += std::string(txt_res_field(29465, 2)) + "\r\n";
        std::string unit;
        bool list = false;
        if (attr_text(e, "UnitName", &unit, &list)) text += unit;
        break;
      }
      default: break;
    }
  }
  if (text.empty()) {
    const int place_type = GetPlaceTypeAttr(e);
    text = txt_res_field(29465, 3);
    if (place_type >= 0 && place_type <= 7) text += txt_res_field(29465, 5 + place_type);
    std::string descr;
    const std::int32_t def = tobj_descr_definition();
    std::string buffer(ATTR_VALUE_MAX + 2, '\0');
    if (def && obj_get_attr(def, e, buffer.data())) {
      const char* first = buffer[0] == '\x01' ? buffer.c_str() + 1 : buffer.c_str();
      text += std::string("\r\n") + first;
    }
  }
  return text + "\r\n";
}

// Walks the object's parts for MarkAuxiliaryParts.
void mark_parts(ENT_HEADER* e) {
  const bool keep = furn_attr_truth(e, FA_NoHide) != 0;
  if (!keep) {
    double contact = 0;
    if ((furn_attr_number(e, FA_Contact, &contact) && contact > 0) || e->type == OT_TEXT || e->type == OT_DIM)
      e->flags |= ENT_HIDDEN;
  }
  if (const ENT_LIST* m = hint_members(e))
    for (ENT_HEADER* p = m->first; p; p = p->links[0].next) mark_parts(p);
}

void auto_number(ENT_HEADER* object) {
  if (placement_auto_number && object && IsFurnitureObject(object)) TallyObjectKind(object);
}

void ensure_unique_ids(ENT_HEADER* first) { EnsureUniqueUnicIDs(first); }

std::int32_t largest_unic_id() {
  int largest = 0;
  const auto take = [&largest](const ENT_HEADER* e) {
    int id = 0;
    if (has_unic(e, &id) && id > largest) largest = id;
  };
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    take(e);
    if (GetObjType(e) == 2)
      if (const ENT_LIST* m = hint_members(e))
        for (ENT_HEADER* p = m->first; p; p = p->links[0].next) take(p);
  }
  return largest;
}

const char* position_letters() { return PlacementPositionLetters(); }

}  // namespace

const char* PlacementPositionLetters() { return kLetters; }

int ObjectHintText(ENT_HEADER* const* objects, int count, char* buffer, int size) {
  if (count != 1 || !objects || !objects[0] || size < 1) return 0;
  const std::string text = hint_of(objects[0]);
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return 1;
}

int PlacementHintDisplay(int x, int y, void* candidates, int count) {
  char text[PLACE_HINT_SIZE];
  if (!ObjectHintText(static_cast<ENT_HEADER* const*>(candidates), count, text, sizeof text)) return 1;
  const int offset = inp_pick_aperture() / 2 + 3;
  view_draw_text_current(x + offset, y + offset, 0, 10, text);
  return 1;
}

ENT_HEADER* FurnitureRootFilter(ENT_HEADER* part) {
  for (ENT_HEADER* e = part; e; e = e->owner) {
    if (IsRoomObject(e) || !IsFurnitureObject(e) || GetObjType(e) < 0) continue;
    ENT_HEADER* result = nullptr;
    if (GetObjType(e) == 1) {
      result = e;
      while (result->owner) result = result->owner;
    } else {
      const int place_type = GetPlaceTypeAttr(e);
      if (place_type == 5 || place_type == 6) {
        if (!e->owner || !e->owner->owner) result = e;
      } else if (!e->owner) {
        result = e;
      }
    }
    if (!result) return nullptr;
    placement_pick_owner = result->owner;
    return result;
  }
  return nullptr;
}

ENT_HEADER* ElementOrPrototypeFilter(ENT_HEADER* part) {
  if (!part) return nullptr;
  ENT_HEADER* top = part;
  while (top->owner) top = top->owner;
  placement_pick_marker = 0;
  if (placement_seams.is_prototype_object && placement_seams.is_prototype_object(top)) {
    placement_pick_marker = 1;
    return top;
  }
  const int code = placement_seams.element_code ? placement_seams.element_code(top) : 0;
  if (code == '=' || code == '>') {
    placement_pick_marker = code == '=' ? 3 : 4;
    return top;
  }
  return nullptr;
}

int MarkAuxiliaryParts(ENT_HEADER* object) {
  if (!object) return 0;
  mark_parts(object);
  return 1;
}

void EnsureUniqueUnicIDs(ENT_HEADER* after) {
  std::unordered_map<int, ENT_HEADER*> seen;
  seen.reserve(static_cast<std::size_t>(std::max<std::int32_t>(scene_state.obj_live_count, 16)));
  bool needed = false;
  auto check = [&](ENT_HEADER* e) {
    int id = 0;
    if (has_unic(e, &id)) {
      if (id <= 0 || seen.count(id)) {
        drop_unic(e);
        needed = true;
      } else {
        seen[id] = e;
        if (id > furn_module_state.furn_unique_counter) furn_module_state.furn_unique_counter = id;
      }
    } else if (IsFurnitureObject(e)) {
      needed = true;
    }
  };
  ENT_HEADER* first = after ? after->links[0].next : scene_state.scene_objects.first;
  for (ENT_HEADER* e = first; e; e = e->links[0].next) {
    check(e);
    if (GetObjType(e) == 2)
      if (const ENT_LIST* m = hint_members(e))
        for (ENT_HEADER* p = m->first; p; p = p->links[0].next)
          if (IsFurnitureObject(p)) check(p);
  }
  if (!needed) return;
  for (ENT_HEADER* e = first; e; e = e->links[0].next) {
    int id = 0;
    const bool numbered = has_unic(e, &id);
    if (!numbered && IsFurnitureObject(e)) {
      furn_attr_set_number(e, FA_UnicID, NextUnicID());
    } else if (numbered && GetObjType(e) == 2) {
      if (const ENT_LIST* m = hint_members(e))
        for (ENT_HEADER* p = m->first; p; p = p->links[0].next)
          if (IsFurnitureObject(p) && !has_unic(p, &id)) furn_attr_set_number(p, FA_UnicID, NextUnicID());
    }
  }
  msg_show(13001, txt_res_field(29463, 3), 2);
}

int SetPositionCommand() {
  int value = placement_auto_number ? 1 : 0;
  const std::string prompt = txt_res_field(29491, 0);
  const int r = req_ask_yes_no(&value, prompt.c_str(), 0, 0, 0, nullptr, 0);
  if (r != 3) return r;
  placement_auto_number = value ? 1 : 0;
  const double out = placement_auto_number;
  return mac_store_output_value(MAC_NUMBER, &out) ? 3 : 0;
}

int SmartInspect() {
  if (mac_is_running()) {
    msg_show(13145, nullptr, 0);
    return 0;
  }
  for (;;) {
    SEL_REQ_SAVE saved;
    sel_request_save(&saved);
    sel_reset_request();
    sel_req.root_finder = &ElementOrPrototypeFilter;
    sel_set_pick_filter(&PlacementHintDisplay);
    static const std::int32_t options[] = {17603, 0};
    ENT_HEADER* picked = nullptr;
    const int r = inp_pick_object_ex(0, txt_load(16299), options, &picked);
    const int marker = placement_pick_marker;
    sel_request_restore(&saved);
    if (r == 6) continue;  // an option asks again
    if (!picked) return r;
    if (marker == 1) return RebuildFromPrototype(picked, 1);
    if (marker == 3 || marker == 4) {
      if (!placement_seams.element_edit) {
        msg_show(5367, nullptr, 0);
        return 0;
      }
      return placement_seams.element_edit(picked, marker);
    }
    return r;
  }
}

int RebuildFromPrototype(ENT_HEADER* object, int keep) {
  std::string info;
  bool list = false;
  if (!object || !attr_text(object, "$ProtoInfo", &info, &list) || !list) {
    msg_show(13384, nullptr, 0);
    return 0;
  }
  // Entries: the library file, then the prototype number.
  const std::size_t end = info.find("\r\n");
  const std::string library = info.substr(0, end);
  const int number = end == std::string::npos ? 0 : std::atoi(info.c_str() + end + 2);
  ENT_HEADER* made = placement_seams.prototype_rebuild
                         ? placement_seams.prototype_rebuild(object, library.c_str(), number, keep)
                         : nullptr;
  if (!made) {
    msg_show(13384, nullptr, 0);
    return 0;
  }
  if (placement_seams.unit_substitute) placement_seams.unit_substitute(made);
  double v = 0;
  if (furn_attr_number(object, FA_Position, &v)) furn_attr_set_number(made, FA_Position, v);
  if (furn_attr_number(object, FA_UnicID, &v)) furn_attr_set_number(made, FA_UnicID, v);
  made->layer = object->layer;
  MarkAuxiliaryParts(made);
  if (!obj_delete_from_scene(object)) return 0;
  return 3;
}

ENT_HEADER* TreeFilterByValue(ENT_HEADER* part, std::int32_t definition, int value) {
  for (ENT_HEADER* e = part; e; e = e->owner) {
    double v = 0;
    if (attr_number_by_def(definition, e, &v) && static_cast<int>(v) == value) return e;
  }
  return nullptr;
}

ENT_HEADER* TreeFilterByIds(ENT_HEADER* part, const std::int32_t* ids, int count) {
  const std::int32_t def = blk_find_by_name("TObjID");
  for (ENT_HEADER* e = part; e; e = e->owner) {
    double v = 0;
    if (!attr_number_by_def(def, e, &v)) continue;
    for (int i = 0; i < count; ++i)
      if (ids[i] == static_cast<std::int32_t>(v)) return e;
  }
  return nullptr;
}

ENT_HEADER* TreeFilterByText(ENT_HEADER* part, std::int32_t definition) {
  std::string buffer(ATTR_VALUE_MAX + 2, '\0');
  if (!part || !obj_get_attr(definition, part, buffer.data()) || hint_trimmed(buffer.c_str()).empty()) return nullptr;
  int id = 0;
  if (!has_unic(part, &id)) return nullptr;
  const std::int32_t descr = tobj_descr_definition();
  for (ENT_HEADER* e = part->owner; e; e = e->owner)
    if (descr && obj_get_attr(descr, e, buffer.data())) return e;
  return nullptr;
}

void TreeItemClearReference(void** reference, int kind, void* value) {
  if (reference && kind == 2 && *reference == value) *reference = nullptr;
}

void PlacementStartHook() { PlacementStateOpen(); }

void PlacementNewSceneHook() {
  PlacementStateOpen();
  furn_module_state.furn_unique_counter = 0;
  const ROOM_PARAMS* room = furn_defaults ? &furn_defaults->room : nullptr;
  place_run.hang_level = room && room->hang_count > 0 && room->hang_levels ? room->hang_levels[0] : 1700;
}

void PlacementReleaseHook() { PlacementStateRelease(); }

void placement_install() {
  furn_neighbours.ensure_unique_ids = &ensure_unique_ids;
  furn_neighbours.largest_unic_id = &largest_unic_id;
  furn_neighbours.smart_init = &PlacementNewSceneHook;
  furn_neighbours.smart_free = &PlacementReleaseHook;
  furn_neighbours.position_letters = &position_letters;
  furn_neighbours.auto_number = &auto_number;
  // The fixing command's prompt shows this hint and takes a pick to the furniture object owning it.
  furn_elem_seams.fixing.hover_info = &PlacementHintDisplay;
  furn_elem_seams.fixing.pick_owner = &FurniturePickFilter;
}

void placement_uninstall() {
  furn_neighbours.ensure_unique_ids = nullptr;
  furn_neighbours.largest_unic_id = nullptr;
  furn_neighbours.smart_init = nullptr;
  furn_neighbours.smart_free = nullptr;
  furn_neighbours.position_letters = nullptr;
  furn_neighbours.auto_number = nullptr;
  furn_elem_seams.fixing.hover_info = nullptr;
  furn_elem_seams.fixing.pick_owner = nullptr;
}
