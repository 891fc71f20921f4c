/*
 * Moves values between program variables and a property pad, driven by a table of rows.
 * FillFieldpadFromTable adds the properties with the variables' values, and ReadFieldpadToTable
 * later writes the pad's values back into the same variables. Both take a row's kind from kind_of
 * and address its property by category and caption, so the captions must not change in between,
 * and two rows sharing that pair would ask for the same value.
 */
#include "furniture/props/prop_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/text/resfield.h"
#include "fieldpad/fieldpad_host.h"

namespace {

// The two shown kinds are put on the pad but not read back; kNone gets no property at all.
enum class Kind { kNone, kText, kShownText, kString, kShownString, kDouble, kInt32, kInt16, kInt8, kFlag, kChoice };

Kind kind_of(std::int32_t type) {
  switch (type) {
    case 0: return Kind::kText;
    case 1: case 2: return Kind::kDouble;
    case 3: case 4: case 7: return Kind::kInt32;
    case 5: case 8: return Kind::kInt16;
    case 6: case 9: return Kind::kInt8;
    case 11: return Kind::kString;
    case 12: return Kind::kShownString;
    case 13: case 15: case 16: case 17: return Kind::kNone;
    case 14: return Kind::kFlag;
    case 19: case 20: case 21: case 23: case 24: case 25: return Kind::kChoice;
    default: return Kind::kShownText;  // 10, 18, 22 and every type outside 0..25
  }
}

// The byte width of a choice's index.
int choice_width(std::int32_t type) {
  // Both runs of types step through 1, 2 and 4 bytes: 19 and 23 give k = 0 and one byte, 20 and 24
  // two, 21 and 25 four. Meant for kChoice types only.
  const int k = (type >= 23 ? type - 23 : type - 19);
  return k == 0 ? 1 : k == 1 ? 2 : 4;
}

// Returns a copy, since the text behind txt_res_field is shared between calls. Id 0 or a missing
// text gives an empty string.
std::string text_field(int id, int n) {
  const char* text = id ? txt_res_field(id, n) : nullptr;
  return text ? text : "";
}

std::vector<std::string> choice_items(const PROP_ROW& row) {
  std::vector<std::string> items;
  // From type 23 on, list is a pointer to the entries' text; below that it is a text id whose
  // fields are the entries. The type therefore has to be tested before list is used.
  if (row.type >= 23) {
    const auto* text = reinterpret_cast<const char*>(row.list);
    if (text) text_split(text, "~", items, 0);
    return items;
  }
  const int id = static_cast<int>(row.list);
  const int n = id ? txt_res_field_count(id) : 0;
  for (int i = 0; i < n; ++i) items.push_back(text_field(id, i));
  return items;
}

// The narrow widths are signed, so a byte of 0xFF comes back as -1. The variable must not be null.
std::int32_t read_index(const void* variable, int width) {
  if (width == 1) return *static_cast<const std::int8_t*>(variable);
  if (width == 2) return *static_cast<const std::int16_t*>(variable);
  return *static_cast<const std::int32_t*>(variable);
}

// Whether the value differs from what the variable held.
template <typename T>
bool store(void* variable, T value) {
  // The value is written even when equal. The comparison is exact, so a double that differs in its
  // last bit counts as changed.
  T old;
  std::memcpy(&old, variable, sizeof old);
  std::memcpy(variable, &value, sizeof value);
  return old != value;
}

// Clamps instead of wrapping: 300 for an int8 becomes 127, where a plain cast would give 44.
template <typename T>
T narrowed(std::int32_t v) {
  return static_cast<T>(std::clamp<std::int32_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// The comparison comes after narrowing: with 127 held in one byte, an entered 300 is stored as 127
// and reported as no change.
bool store_index(void* variable, int width, std::int32_t index) {
  if (width == 1) return store(variable, narrowed<std::int8_t>(index));
  if (width == 2) return store(variable, narrowed<std::int16_t>(index));
  return store(variable, index);
}

// Callers pass the variable's current value as fallback, so an integer or choice whose new value
// does not convert stays as it was.
std::int32_t int_of(const plat::Variant& v, std::int32_t fallback) {
  const auto i = v.to_int32();
  return i ? i.value : fallback;
}

}  // namespace

// What list means depends on type: the buffer size for type 0, a text id for choices 19 to 21, a
// pointer to the entries' text for 23 to 25, a help text id for PROP_STRING with ButtonOpen.
// Pointers are stored as given, so the variable and any text must outlive the row. Both indices
// and owner1 have to fit 16 bits.
PROP_ROW* prop_row_init(PROP_ROW* row, int type, std::intptr_t list, int button, int reserved,
                        std::intptr_t caption_source, int caption_index, int category_id, int category_index,
                        void* variable, int watch, int owner0, int owner1) {
  row->owner0 = owner0;
  row->owner1 = static_cast<std::int16_t>(owner1);
  row->type = type;
  row->list = list;
  row->button = button;
  row->owner2 = reserved;
  row->caption_source = caption_source;
  row->caption_index = static_cast<std::int16_t>(caption_index);
  row->category_id = category_id;
  row->category_index = static_cast<std::int16_t>(category_index);
  row->variable = variable;
  row->watch = watch;
  return row;
}

std::string PropRowCategory(const PROP_ROW& row) { return text_field(row.category_id, row.category_index); }

std::string PropRowCaption(const PROP_ROW& row) {
  // The sign of the index decides how caption_source is read: from 0 up it is a text id, below 0 a
  // function called with that index. A null function gives an empty caption.
  if (row.caption_index >= 0) return text_field(static_cast<int>(row.caption_source), row.caption_index);
  std::string caption;
  if (const auto fn = reinterpret_cast<PROP_CAPTION_FN>(row.caption_source)) fn(caption, row.caption_index, 0);
  return caption;
}

void FillFieldpadFromTable(fieldpad::CFieldpad& pad, const PROP_ROW* table, int count) {
  if (!table) return;
  for (int i = 0; i < count; ++i) {
    const PROP_ROW& row = table[i];
    const Kind kind = kind_of(row.type);
    if (kind == Kind::kNone) continue;
    const std::string category = PropRowCategory(row), caption = PropRowCaption(row);
    // A row may have no variable; it then shows 0, off, empty text or the first choice.
    const void* v = row.variable;
    plat::Variant value;
    switch (kind) {
      case Kind::kDouble: value = plat::Variant::from_r8(v ? *static_cast<const double*>(v) : 0); break;
      case Kind::kInt32: value = plat::Variant::from_i4(v ? read_index(v, 4) : 0); break;
      case Kind::kInt16: value = plat::Variant::from_i4(v ? read_index(v, 2) : 0); break;
      case Kind::kInt8: value = plat::Variant::from_i4(v ? read_index(v, 1) : 0); break;
      case Kind::kFlag: value = plat::Variant::from_bool(v && read_index(v, 4) != 0); break;
      case Kind::kString:
      case Kind::kShownString:
        value = fieldpad::CFieldpad::text(v ? *static_cast<const std::string*>(v) : std::string());
        break;
      case Kind::kChoice: {
        const std::vector<std::string> items = choice_items(row);
        // The property is added with its list of entries and the chosen one set afterwards; the
        // continue below skips the common AddProperty, which would add it again.
        pad.AddProperty(category.c_str(), caption.c_str(), fieldpad::CFieldpad::choices(items), "", 0, true);
        if (!items.empty()) {
          const std::int32_t k = v ? read_index(v, choice_width(row.type)) : 0;
          // An index outside the list shows the nearest entry: with 3 items, 7 shows the last and
          // -1 the first, while the variable keeps its value. The list must not be empty here, or
          // the upper bound would fall to -1, below the lower one.
          const std::size_t at = std::size_t(std::clamp<std::int32_t>(k, 0, std::int32_t(items.size()) - 1));
          pad.SetValue(category.c_str(), caption.c_str(), fieldpad::CFieldpad::text(items[at]));
        }
        continue;
      }
      default: {
        // A character buffer: its text up to the buffer's size when the type gives one.
        const auto* buffer = static_cast<const char*>(v);
        std::string text;
        // Without a size the text is read up to its zero, so such a buffer must be terminated.
        if (buffer) text = kind == Kind::kText && row.list > 0 ? std::string(buffer, strnlen(buffer, std::size_t(row.list)))
                                                               : std::string(buffer);
        value = fieldpad::CFieldpad::text(text);
        break;
      }
    }
    pad.AddProperty(category.c_str(), caption.c_str(), value, "", row.button, true);
    if (row.type == PROP_STRING && row.button == fieldpad::ButtonOpen)
      pad.SetHelpValue(category.c_str(), caption.c_str(),
                       fieldpad::CFieldpad::text(text_field(static_cast<int>(row.list), 0)));
  }
}

// Gives 1 for any table, changed or not; a null table gives 0 and leaves *changed unwritten. The
// changed pointer itself may be null.
int ReadFieldpadToTable(fieldpad::CFieldpad& pad, const PROP_ROW* table, int count, int* changed) {
  if (!table) return 0;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const PROP_ROW& row = table[i];
    const Kind kind = kind_of(row.type);
    if (kind == Kind::kNone || kind == Kind::kShownText || kind == Kind::kShownString || !row.variable) continue;
    const plat::Variant value = pad.GetValue(PropRowCategory(row).c_str(), PropRowCaption(row).c_str());
    void* v = row.variable;
    bool differs = false;
    switch (kind) {
      case Kind::kText: {
        // The buffer keeps its terminator: at most size - 1 characters come back.
        const std::size_t size = row.list > 0 ? std::size_t(row.list) : 0;
        // Without a size there is no telling how much fits, so the buffer is left alone.
        if (!size) break;
        std::string text = fieldpad::CFieldpad::text_of(value);
        // With a size of 8, a text of 12 characters is cut to 7, and the copy below adds the
        // terminator as the eighth byte.
        if (text.size() > size - 1) text.resize(size - 1);
        auto* buffer = static_cast<char*>(v);
        differs = std::string(buffer, strnlen(buffer, size)) != text;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        break;
      }
      case Kind::kString: {
        auto& s = *static_cast<std::string*>(v);
        const std::string text = fieldpad::CFieldpad::text_of(value);
        differs = s != text;
        s = text;
        break;
      }
      case Kind::kDouble: {
        const auto d = value.to_double();
        // A value that does not convert to a number leaves the variable untouched.
        if (d) differs = store(v, d.value);
        break;
      }
      case Kind::kInt32: differs = store_index(v, 4, int_of(value, read_index(v, 4))); break;
      case Kind::kInt16: differs = store_index(v, 2, int_of(value, read_index(v, 2))); break;
      case Kind::kInt8: differs = store_index(v, 1, int_of(value, read_index(v, 1))); break;
      // Nonzero is stored as 1, so a variable that held 5 becomes 1 and counts as changed.
      case Kind::kFlag: differs = store_index(v, 4, int_of(value, read_index(v, 4)) != 0 ? 1 : 0); break;
      case Kind::kChoice: {
        // An empty value (no entry chosen) leaves the index as it was.
        const int width = choice_width(row.type);
        if (!value.is_empty()) differs = store_index(v, width, int_of(value, read_index(v, width)));
        break;
      }
      default: break;
    }
    // The row's value is already stored by now; watch only decides whether its change is reported
    // to the caller.
    if (differs && row.watch) any = true;
  }
  if (changed) *changed = any ? 1 : 0;
  return 1;
}
