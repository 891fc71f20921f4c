/*
 * Builds the display text of an object. FurnitureObjectLabel first lets RoomPartLabel try the
 * object as part of the current room; on result 4 it reads the object's attributes and puts
 * together a position mark, an article and a name. Language texts supply the wording, and optional
 * hooks in furn_neighbours supply the room, the mark letters and the links. An empty hook just
 * drops its share of the label.
 */
#include "furniture/attrs/labels.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/frame/neighbours.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"

namespace {

// Cuts the text to 259 bytes so that the terminator fits; the caller's buffer must hold
// FURN_LABEL_SIZE bytes.
void put_label(char* label, const std::string& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), FURN_LABEL_SIZE - 1);
  std::memcpy(label, text.data(), n);
  label[n] = '\0';
}

// Item `item` of a language text with its "%d" (if any) replaced by n.
std::string item_with_number(int text, int item, int n) {
  std::string s = txt_res_field(text, item);
  const std::size_t at = s.find("%d");
  if (at != std::string::npos) s.replace(at, 2, std::to_string(n));
  return s;
}

int give(char* label, const std::string& text) {
  put_label(label, text);
  return 1;
}

// Only these three types have their data read as COMPOSITE_DATA, so other objects give null.
const ENT_LIST* members_of(const ENT_HEADER* object) {
  if (object->type != OT_GROUP && object->type != OT_PATH && object->type != OT_PANEL) return nullptr;
  return &ent_data_as<COMPOSITE_DATA>(object)->members;
}

// Starts at the owner, so an object is not inside itself, while nesting at any depth counts.
bool inside(const ENT_HEADER* object, const ENT_HEADER* room) {
  for (const ENT_HEADER* o = object->owner; o; o = o->owner)
    if (o == room) return true;
  return false;
}

// Attribute values of one object; a shared buffer serves every read.
class AttrReader {
 public:
  explicit AttrReader(const ENT_HEADER* object) : object_(object), buffer_(ATTR_VALUE_MAX + 1) {}
  double number(FurnAttr a, double fallback) {
    double v = 0;
    if (!read(a)) return fallback;
    std::memcpy(&v, buffer_.data(), sizeof v);
    return v;
  }
  std::string text(FurnAttr a) { return read(a) ? std::string(buffer_.data()) : std::string(); }

 private:
  // The first 8 bytes are cleared so that nothing of an earlier number or text shows through, and
  // the last byte ends a text of full length. An attribute whose handle is 0 counts as absent, so
  // the callers fall back to their default.
  bool read(FurnAttr a) {
    if (!furn_attrs[a]) return false;
    std::fill(buffer_.begin(), buffer_.begin() + 8, '\0');
    buffer_.back() = '\0';
    return obj_get_attr(furn_attrs[a], object_, buffer_.data()) != 0;
  }
  const ENT_HEADER* object_;
  std::vector<char> buffer_;
};

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

char letter(int index) {
  if (!furn_neighbours.position_letters) return '\0';
  const char* letters = furn_neighbours.position_letters();
  return letters ? letters[index] : '\0';
}

// Letter B with position 12 gives "B12"; without a letter there is no mark at all.
std::string mark_of(char c, int position) {
  if (!c) return std::string();
  return std::string(1, c) + std::to_string(position);
}

}  // namespace

// The blob starts with two little-endian 16-bit words. The first must be at least 2 for the
// second, the kind, to count: bytes 04 00 65 00 give kind 101.
int furn_record_kind(const ENT_HEADER* object) {
  const std::uint8_t* b = object ? object->blob : nullptr;
  if (!b || (b[0] | b[1] << 8) < 2) return -1;
  return static_cast<std::int16_t>(b[2] | b[3] << 8);
}

// Walks the room's members in list order, so the number in a label is the rank among its like and
// shifts when an earlier member is added or removed.
int RoomPartLabel(ENT_HEADER* object, char* label) {
  ENT_HEADER* room = furn_neighbours.current_room ? furn_neighbours.current_room() : nullptr;
  if (!room || !object) return 4;
  if (object == room) return give(label, txt_res_field(29234, 0));
  if (!inside(object, room)) return 4;
  const ENT_LIST* members = members_of(room);
  if (!members) return 4;
  int wall_number = 0;
  for (ENT_HEADER* m = members->first; m; m = m->links[0].next) {
    const int kind = furn_record_kind(m);
    if (kind == 101) {
      ++wall_number;
      if (m == object) return give(label, item_with_number(29234, 3, wall_number));
      const ENT_LIST* parts = members_of(m);
      // Declared per wall, so the numbering of parts starts again at 1 in each wall.
      int counters[4] = {};
      for (ENT_HEADER* p = parts ? parts->first : nullptr; p; p = p->links[0].next) {
        const int part_kind = furn_record_kind(p);
        // A part without a record kind is passed over even when it is the object asked for, which
        // then ends in result 4.
        if (part_kind < 0) continue;
        if (part_kind == 102) {
          if (p != object) continue;
          const int cls = furn_neighbours.room_part_class ? furn_neighbours.room_part_class(p) : 0;
          if (cls >= 1) return give(label, txt_res_field(29235, cls - 1));
          continue;
        }
        // The place in this array selects both the counter and the text item. The second part of
        // kind 106 in a wall has k = 1 and a count of 2, so it takes item 5 with the number 2.
        const int counted[] = {103, 106, 109, 111};
        const int* at = std::find(std::begin(counted), std::end(counted), part_kind);
        if (at != std::end(counted)) {
          const int k = static_cast<int>(at - counted);
          ++counters[k];
          if (p == object) return give(label, item_with_number(29234, 4 + k, counters[k]));
        } else if (p == object) {
          return give(label, txt_res_field(29234, 8));
        }
      }
    } else if (m == object) {
      const int item = kind == 114 ? 1 : kind == 116 ? 2 : 9;
      return give(label, txt_res_field(29234, item));
    }
  }
  // Also reached for objects nested deeper than a wall's direct parts: they lie inside the room
  // but match no step of the walk.
  return 4;
}

int FurnitureObjectLabel(ENT_HEADER* object, int, char* label) {
  const int room = RoomPartLabel(object, label);
  if (room != 4) return room;
  std::string prefix;
  if (furn_neighbours.is_blob61 && furn_neighbours.is_blob61(object)) prefix = txt_res_field(29492, 0);
  else if (furn_neighbours.is_blob62 && furn_neighbours.is_blob62(object)) prefix = txt_res_field(29492, 1);
  // From here on a result of 4 leaves an empty string in the caller's buffer.
  label[0] = '\0';

  // -1 marks a missing type, since 0 is a valid value for each of the three.
  int position = 0, obj_type = -1, place_type = -1, longs_type = -1;
  std::string article, unit_name, elem_name, furn_type;
  if (object->attr_set) {
    AttrReader a(object);
    position = static_cast<int>(a.number(FA_Position, 0));
    article = a.text(FA_Article);
    obj_type = static_cast<int>(a.number(FA_ObjType, -1));
    place_type = static_cast<int>(a.number(FA_PlaceType, -1));
    longs_type = static_cast<int>(a.number(FA_LongsType, -1));
    unit_name = a.text(FA_UnitName);
    elem_name = a.text(FA_ElemName);
    furn_type = a.text(FA_FurnType);
  }
  // A unit name or an article alone does not make a furniture object; one of these three must be
  // present, or only the prefix can be shown.
  if (obj_type == -1 && furn_type.empty() && elem_name.empty()) {
    if (prefix.empty()) return 4;
    return give(label, prefix);
  }

  std::string mark;
  // Position 0 means no mark, except for type 2, which takes its position from the linked object.
  if (position != 0 || obj_type == 2) {
    switch (obj_type) {
      case 0:
        // The first two letters are swapped against the place type: type 1 uses letter 0 and type
        // 0 uses letter 1.
        if (place_type == 0 || place_type == 1) mark = mark_of(letter(place_type == 1 ? 0 : 1), position);
        break;
      case 1:
        // Letters 2 to 11 belong to types 0 to 9, so type 3 at position 7 gives letter 5 followed
        // by 7. The range check keeps the index within those twelve.
        if (longs_type >= 0 && longs_type <= 9) mark = mark_of(letter(2 + longs_type), position);
        break;
      case 2: {
        ENT_HEADER* link =
            furn_neighbours.parametric_first_link ? furn_neighbours.parametric_first_link(object) : nullptr;
        if (!link) break;
        AttrReader l(link);
        const int link_longs = static_cast<int>(l.number(FA_LongsType, -1));
        const int link_position = static_cast<int>(l.number(FA_Position, 0));
        if (link_longs >= 0 && link_longs <= 9) mark = mark_of(letter(2 + link_longs), link_position);
        // Replaces the object's own article, even when the link has none.
        article = l.text(FA_Article);
        break;
      }
      case 4:
        mark = mark_of('A', position);
        break;
      default:
        break;
    }
  }
  std::string text;
  article = trimmed(article);
  // The mark appears only together with an article; without one the text starts from the name.
  if (!article.empty()) text = mark + " " + txt_res_field(5846, 0) + article;
  std::string name = trimmed(unit_name);
  if (name.empty()) name = elem_name;
  if (!name.empty()) text += " " + name;
  else if (!prefix.empty()) text += " " + prefix;
  if (text.empty()) return 4;
  return give(label, text);
}
