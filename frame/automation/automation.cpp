/*
 * Serves the main window and its panels to OLE Automation as a tree of IDispatch objects:
 * application, screen, panel collection, panel. A read points the shared g_out at a caller's
 * buffer, the object's member_get or item_get stores into it through the vobj_put_* functions,
 * which convert to the member's declared kind, and the bytes then become a VARIANT. A write turns
 * the VARIANT into that kind in a static buffer and passes it to member_set, which acts on the
 * frame host or runs a panel menu command. Panel objects are made on first request and live until
 * automation_shutdown.
 */
#include "frame/automation/automation.h"

#include "frame/automation/accessors.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/menus/menuid_tables.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/panel_store.h"
#include "frame/panels/panel_views.h"
#include "frame/settings_file/acf.h"
#include "frame/window/frame_host.h"
#include "geom/model/o_record.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_types.h"
#include "platform/com/classes.h"
#include "platform/types/wintypes.h"
#include "platform/ui/ui.h"
#include "scene/undo/undo.h"

namespace {

// Where reads store their values.
struct Output {
  // Null while no read is running; vobj_target_kind then answers 0, so a vobj_put_* call outside a
  // read stores nothing.
  void* buffer = nullptr;
  int size = 0;
  // Tells how the id given to the vobj_put_* functions is meant: as an item index from 0 when set,
  // as a member id otherwise.
  bool item_mode = false;
};
Output g_out;

// The one text buffer of variant_to_value and its numbers.
char g_text[VOBJ_TEXT_MAX + 1];
// The members share their bytes, so only the value converted last can be read.
union {
  std::uint8_t b;
  std::int16_t s;
  std::int32_t i;
  float f;
  double d;
} g_number;

// Owns the objects made by VPANELS::item_get; the panel records hold bare pointers to them.
std::vector<std::unique_ptr<VPANOBJECT>> g_panel_objects;
// Zero means that the class factory is not registered.
std::uint32_t g_cookie = 0;

// Sets the output for one read and puts the previous settings back after it.
class OutputScope {
 public:
  // Reads may nest, and without the saved copy an inner read would leave g_out pointing at its own
  // buffer for the rest of the outer one.
  OutputScope(void* buffer, int size, bool item_mode) : saved_(g_out) { g_out = {buffer, size, item_mode}; }
  ~OutputScope() { g_out = saved_; }
  OutputScope(const OutputScope&) = delete;
  OutputScope& operator=(const OutputScope&) = delete;

 private:
  Output saved_;
};

// A bool takes 4 bytes because it is carried as a 32-bit integer. Text and objects give 0, which
// makes vobj_put_value refuse them; they have their own functions.
int kind_size(int kind) {
  switch (kind) {
    case VK_BYTE: return 1;
    case VK_SHORT: return 2;
    case VK_INT: case VK_FLOAT: case VK_BOOL: return 4;
    case VK_DOUBLE: case VK_CY: case VK_DATE: return 8;
    default: return 0;
  }
}

// A numeric kind's value as a VARIANT of its type.
plat::Variant numeric_variant(int kind, const void* value) {
  switch (kind) {
    case VK_BYTE: return plat::Variant::from_ui1(*static_cast<const std::uint8_t*>(value));
    case VK_SHORT: {
      // Copied byte by byte because `value` comes as a plain pointer with no promise of alignment.
      std::int16_t v;
      std::memcpy(&v, value, sizeof v);
      return plat::Variant::from_i2(v);
    }
    case VK_INT: {
      std::int32_t v;
      std::memcpy(&v, value, sizeof v);
      return plat::Variant::from_i4(v);
    }
    case VK_FLOAT: {
      float v;
      std::memcpy(&v, value, sizeof v);
      return plat::Variant::from_r4(v);
    }
    case VK_DOUBLE: {
      double v;
      std::memcpy(&v, value, sizeof v);
      return plat::Variant::from_r8(v);
    }
    default: return {};
  }
}

// A VARIANT of a numeric kind's type written as that kind's bytes.
bool store_numeric(int kind, const plat::Variant& v, void* out) {
  // `v` must already have the kind's own VARIANT type, as vobj_put_value arranges with
  // change_type; the casts here only pick the width and do not check the range.
  switch (kind) {
    case VK_BYTE: {
      const auto b = static_cast<std::uint8_t>(v.unsigned_integer());
      std::memcpy(out, &b, 1);
      return true;
    }
    case VK_SHORT: {
      const auto s = static_cast<std::int16_t>(v.integer());
      std::memcpy(out, &s, 2);
      return true;
    }
    case VK_INT: {
      const auto i = static_cast<std::int32_t>(v.integer());
      std::memcpy(out, &i, 4);
      return true;
    }
    case VK_FLOAT: {
      const auto f = static_cast<float>(v.real());
      std::memcpy(out, &f, 4);
      return true;
    }
    case VK_DOUBLE: {
      const double d = v.real();
      std::memcpy(out, &d, 8);
      return true;
    }
    default: return false;
  }
}

// A range test, so the numeric kinds must stay next to each other in the enumeration, and a kind
// placed between them would be treated as a number.
bool numeric_kind(int kind) { return kind >= VK_BYTE && kind <= VK_DOUBLE; }

bool nonzero(int kind, const void* value) {
  const int size = kind_size(kind);
  const auto* b = static_cast<const std::uint8_t*>(value);
  // Real numbers are compared as numbers, not byte by byte: -0.0 has its sign bit set and still
  // counts as zero.
  if (kind == VK_FLOAT) {
    float f;
    std::memcpy(&f, value, 4);
    return f != 0;
  }
  if (kind == VK_DOUBLE) {
    double d;
    std::memcpy(&d, value, 8);
    return d != 0;
  }
  for (int i = 0; i < size; ++i)
    if (b[i]) return true;
  return false;
}

// Pending window messages run after a write that acted.
void let_messages_run() { plat::ui().pump_events(1000); }

// The first record of the panel pictures.
std::int32_t panel_picture_group() {
  const BLIST_HEAD* images = panel_list(PANEL_LIST_IMAGES);
  return images ? images->first : 0;
}

PANEL* panel_of(std::int32_t index) { return panel_rec<PANEL>(index); }

// The i-th panel of the panel list (0-based), 0 when none.
std::int32_t nth_panel(int n) {
  const BLIST_HEAD* panels = panel_list(PANEL_LIST_PANELS);
  // `n` counts down as the links are followed: for n = 2 two panels are passed and the third is
  // returned. A negative n never reaches 0 and so runs off the end to the answer 0.
  for (std::int32_t i = panels ? panels->first : 0; i > 0; --n) {
    const PANEL* p = panel_of(i);
    if (!p) return 0;
    if (n == 0) return i;
    i = p->next;
  }
  return 0;
}

int panel_title(std::int32_t index, char* buffer, int size) {
  const PANEL* p = panel_of(index);
  if (!p || size < 1) return 0;
  // Emptied first, because whether a caption was written is judged below by the first character.
  buffer[0] = '\0';
  // A panel without a caption goes by its name.
  panel_caption(index, p, buffer, size);
  if (!buffer[0]) panel_name(index, p, buffer, size);
  return 1;
}

// A panel command of the view menu for one panel.
void run_panel_command(std::int32_t panel, std::int32_t command) {
  // The command routine receives only the command number and finds its panel through this context,
  // so it has to be set first.
  menuid_set_context_panel(panel);
  menuid_panel_view_routine(std::uint32_t(command));
  let_messages_run();
}

HRESULT put_param(const plat::DISPPARAMS* params, plat::VarType vt, plat::Variant* out, std::uint32_t* arg_err) {
  // A property write normally brings its value as the named argument DISPID_PROPERTYPUT. Named
  // arguments come first in rgvarg, so one index serves both arrays. Without that name the first
  // positional argument is taken.
  for (std::uint32_t i = 0; i < params->cNamedArgs; ++i)
    if (params->rgdispidNamedArgs && params->rgdispidNamedArgs[i] == plat::DISPID_PROPERTYPUT) {
      *out = plat::Variant();
      const HRESULT hr = params->rgvarg[i].change_type(vt, *out);
      if (FAILED(hr) && arg_err) *arg_err = i;
      return hr;
    }
  return plat::DispGetParam(params, 0, vt, out, arg_err);
}

// The line of Invoke's member 999: six numbers, the last one first.
HRESULT make_line(const plat::DISPPARAMS* params, std::uint32_t* arg_err) {
  if (!params || params->cArgs != 6) return DISP_E_BADPARAMCOUNT;
  double c[6];
  for (std::uint32_t p = 0; p < 6; ++p) {
    plat::Variant v;
    const HRESULT hr = plat::DispGetParam(params, p, plat::VT_R8, &v, arg_err);
    if (FAILED(hr)) return hr;
    // For the arguments 1, 2, 3, 4, 5, 6 this fills c with 6, 5, 4, 3, 2, 1, so the line runs from
    // (6, 5, 4) to (3, 2, 1).
    c[5 - p] = v.real();
  }
  const LINE_DATA line{{c[0], c[1], c[2]}, {c[3], c[4], c[5]}};
  // The undo step is opened before the entity is made and cancelled if none comes, so a failed
  // creation leaves no open step behind. The caller gets S_OK in both cases.
  undo_begin_step(9);
  ENT_HEADER* e = ent_create_in_scene(OT_LINE, &line);
  if (!e) {
    undo_cancel_step();
    return S_OK;
  }
  undo_note_added(e);
  undo_commit_step();
  return S_OK;
}

// The position of a letter is its band number; reading and writing VM_SIDEPR both rely on this
// order.
constexpr char kBandLetters[] = {'T', 'B', 'L', 'R'};

int band_of_letter(char c) {
  for (int b = 0; b < 4; ++b)
    if (kBandLetters[b] == c || kBandLetters[b] + ('a' - 'A') == c) return b;
  return -1;
}

}  // namespace

// ---- value lists ----

void DOCKTYPE_LIST::build(std::uint16_t style) {
  count_ = 0;
  // Takes the forbid flags as five neighbouring bits starting at PANEL_FORBID_TOP, bit p standing
  // for value p + 1. A style with only PANEL_FORBID_TOP set leaves the values 2, 3, 4 and 5.
  for (int p = 0; p <= 4; ++p)
    if (!(style & (PANEL_FORBID_TOP << p))) values_[count_++] = std::uint8_t(p + 1);
}

int DOCKTYPE_LIST::GetItemText(int i, char* buffer, int size) {
  if (i < 0 || i >= count_ || size < 1) return 0;
  // The values 1 to 5 select the texts 6077 to 6081, so an entry keeps its text even when
  // forbidden ones before it are left out.
  std::snprintf(buffer, std::size_t(size), "%s", txt_load(6076 + values_[i]));
  return 1;
}

const void* WST_LIST::GetItemPtr(int i) {
  // The value 4 is what screen_state gives for full screen. The array is static because callers
  // receive a pointer into it.
  static const std::uint8_t values[] = {1, 2, 3, 4};
  return i >= 0 && i < GetCount() ? &values[i] : nullptr;
}

int WST_LIST::GetItemText(int i, char* buffer, int size) {
  static const int texts[] = {12037, 12038, 12039, 12007};
  if (i < 0 || i >= GetCount() || size < 1) return 0;
  std::snprintf(buffer, std::size_t(size), "%s", txt_load(texts[i]));
  return 1;
}

void WST_LIST::GetImages(int i, std::int16_t* normal, std::int16_t* selected) {
  // Runs parallel to the values and texts above: entry i means the same state in all three arrays.
  static const int pictures[] = {20, 22, 21, 9};
  *normal = *selected = -1;
  if (i < 0 || i >= GetCount()) return;
  *normal = *selected = std::int16_t(panel_image_index(panel_picture_group(), pictures[i]));
}

// ---- the output of reads ----

int vobj_target_kind(VOBJECT* object, std::int32_t id) {
  // Every vobj_put_* call goes through this check, so an id the object does not have at the moment
  // has kind 0 and nothing is written for it.
  if (!g_out.buffer || !object) return 0;
  if (!g_out.item_mode) return object->member_kind(id);
  if (!object->is_collection()) return 0;
  // The cast depends on is_collection being true only for classes derived from VCOLLECTION.
  auto* c = static_cast<VCOLLECTION*>(object);
  return id >= 0 && id < c->item_count() ? c->item_kind(id) : 0;
}

// `s` is the kind of the value passed in and `t` the kind the member declares. The result is the
// number of bytes stored, 0 when nothing was written.
int vobj_put_value(VOBJECT* object, std::int32_t id, int s, const void* value) {
  const int t = vobj_target_kind(object, id);
  const int size = kind_size(t);
  // The size is that of the target kind, so the buffer is checked against what will be written and
  // not against what came in.
  if (!t || !value || size == 0 || size > g_out.size) return 0;
  auto* out = g_out.buffer;
  if (s == t && numeric_kind(s)) {
    std::memcpy(out, value, std::size_t(size));
    return size;
  }
  // Any nonzero pattern becomes exactly 1, so whoever reads the buffer finds only 0 or 1.
  if (s == VK_BOOL && t == VK_BOOL) {
    const std::int32_t one = nonzero(s, value) ? 1 : 0;
    std::memcpy(out, &one, 4);
    return 4;
  }
  if (numeric_kind(s) && numeric_kind(t)) {
    plat::Variant converted;
    // Going through a VARIANT leaves rounding and range checks to change_type; when it refuses,
    // the buffer stays untouched.
    if (FAILED(numeric_variant(s, value).change_type(vt_of_kind(t), converted))) return 0;
    return store_numeric(t, converted, out) ? size : 0;
  }
  if (s == VK_BOOL && numeric_kind(t)) {
    const bool on = nonzero(s, value);
    switch (t) {
      case VK_BYTE: {
        const std::uint8_t b = on ? 0xFF : 0;  // true is -1 in a byte
        std::memcpy(out, &b, 1);
        return 1;
      }
      case VK_SHORT: {
        const std::int16_t v = on ? 1 : 0;
        std::memcpy(out, &v, 2);
        return 2;
      }
      case VK_INT: {
        const std::int32_t v = on ? 1 : 0;
        std::memcpy(out, &v, 4);
        return 4;
      }
      case VK_FLOAT: {
        const float v = on ? 1.0f : 0.0f;
        std::memcpy(out, &v, 4);
        return 4;
      }
      // Only VK_DOUBLE can get here, since `t` is known to be numeric and the other four kinds
      // have their own cases.
      default: {
        const double v = on ? 1.0 : 0.0;
        std::memcpy(out, &v, 8);
        return 8;
      }
    }
  }
  if (numeric_kind(s) && t == VK_BOOL) {
    const std::int32_t one = nonzero(s, value) ? 1 : 0;
    std::memcpy(out, &one, 4);
    return 4;
  }
  return 0;
}

int vobj_put_byte(VOBJECT* object, std::int32_t id, std::uint8_t value) {
  return vobj_put_value(object, id, VK_BYTE, &value);
}
int vobj_put_bool(VOBJECT* object, std::int32_t id, int value) {
  const std::int32_t v = value ? 1 : 0;
  return vobj_put_value(object, id, VK_BOOL, &v);
}
int vobj_put_int(VOBJECT* object, std::int32_t id, std::int32_t value) {
  return vobj_put_value(object, id, VK_INT, &value);
}

int vobj_put_text(VOBJECT* object, std::int32_t id, const char* text) {
  if (vobj_target_kind(object, id) != VK_TEXT || !text || g_out.size < 1) return 0;
  return text_copy_term(static_cast<char*>(g_out.buffer), text, g_out.size);
}

int vobj_put_object(VOBJECT* object, std::int32_t id, VOBJECT* value) {
  if (vobj_target_kind(object, id) != VK_OBJECT || g_out.size < int(sizeof value)) return 0;
  // The bare pointer is stored without a reference being taken; variant_from_value takes one when
  // it builds the VARIANT.
  std::memcpy(g_out.buffer, &value, sizeof value);
  return 4;
}

int vobj_get_item(VCOLLECTION* collection, int index, void* buffer, int size) {
  if (!collection) return 0;
  // With item mode on, the id that item_get passes to the vobj_put_* functions is read as an
  // index.
  OutputScope scope(buffer, size, true);
  return collection->item_get(index, buffer, size);
}

int vobj_get_member(VOBJECT* object, std::int32_t id, void* buffer, int size) {
  if (!object) return 0;
  OutputScope scope(buffer, size, false);
  return object->member_get(id, buffer, size);
}

// ---- VARIANTs ----

plat::VarType vt_of_kind(int kind) {
  switch (kind) {
    case VK_BYTE: return plat::VT_UI1;
    case VK_SHORT: return plat::VT_I2;
    case VK_INT: return plat::VT_I4;
    case VK_FLOAT: return plat::VT_R4;
    case VK_DOUBLE: return plat::VT_R8;
    case VK_BOOL: return plat::VT_BOOL;
    case VK_CY: return plat::VT_CY;
    case VK_DATE: return plat::VT_DATE;
    case VK_TEXT: return plat::VT_BSTR;
    case VK_OBJECT: return plat::VT_DISPATCH;
    // VT_ERROR stands for "no such type"; both write paths test for it and refuse the member.
    default: return plat::VT_ERROR;
  }
}

int variant_from_value(int kind, const void* value, plat::Variant* out) {
  // Past this check the result is emptied first, so a value that cannot be converted leaves an
  // empty VARIANT and not the old content.
  if (!out || !value) return 0;
  *out = plat::Variant();
  if (numeric_kind(kind)) {
    *out = numeric_variant(kind, value);
    return 1;
  }
  switch (kind) {
    case VK_BOOL:
      *out = plat::Variant::from_bool(nonzero(VK_BOOL, value));
      return 1;
    case VK_TEXT: {
      const std::u16string wide = plat::dispatch_name(static_cast<const char*>(value));
      // The limit counts UTF-16 units after the conversion; a longer text is refused, not cut.
      if (wide.size() > 256) return 0;
      try {
        *out = plat::Variant::from_text(wide);
      } catch (const std::bad_alloc&) {
        return 0;
      }
      return 1;
    }
    case VK_OBJECT: {
      VOBJECT* object = nullptr;
      std::memcpy(&object, value, sizeof object);
      plat::IDispatch* dispatch = nullptr;
      if (!object || FAILED(object->QueryInterface(plat::IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return 0;
      *out = plat::Variant::from_dispatch(dispatch);
      // QueryInterface added a reference that is given back here, so the VARIANT has to hold one
      // of its own.
      dispatch->Release();
      return 1;
    }
    default: return 0;
  }
}

// The result points into g_text or g_number and holds only until the next call, so it must be used
// at once. The VARIANT must already have been changed to the kind's type. Kinds without a case,
// objects among them, give null.
const void* variant_to_value(const plat::Variant& value, int kind) {
  switch (kind) {
    case VK_BOOL:
      g_number.i = value.integer() != 0 ? 1 : 0;
      return &g_number.i;
    case VK_TEXT: {
      const BSTR s = value.bstr();
      g_text[0] = '\0';
      // A null BSTR means an empty text in Automation, which the cleared buffer already holds.
      // Longer texts are limited to the size of g_text.
      if (s) text_copy_term(g_text, plat::dispatch_name_text(s).c_str(), sizeof g_text);
      return g_text;
    }
    case VK_BYTE: g_number.b = static_cast<std::uint8_t>(value.unsigned_integer()); return &g_number.b;
    case VK_SHORT: g_number.s = static_cast<std::int16_t>(value.integer()); return &g_number.s;
    case VK_INT: g_number.i = static_cast<std::int32_t>(value.integer()); return &g_number.i;
    case VK_FLOAT: g_number.f = static_cast<float>(value.real()); return &g_number.f;
    case VK_DOUBLE: g_number.d = value.real(); return &g_number.d;
    default: return nullptr;
  }
}

// ---- VOBJECT ----

HRESULT VOBJECT::QueryInterface(const plat::IID& iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // Both interfaces are answered with the same pointer, as COM expects when it compares objects by
  // their IUnknown.
  if (iid != plat::IID_IUnknown && iid != plat::IID_IDispatch) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<plat::IDispatch*>(this);
  return S_OK;
}

HRESULT VOBJECT::GetTypeInfoCount(std::uint32_t* count) {
  // A count of 0 tells clients that there is no type information, so they have to find members by
  // name through GetIDsOfNames.
  if (count) *count = 0;
  return S_OK;
}

HRESULT VOBJECT::GetTypeInfo(std::uint32_t, plat::LCID, plat::ITypeInfo** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

// A class overrides only what it supports; the 0 from these defaults means that the member is
// absent or the request was refused.
int VOBJECT::member_kind(std::int32_t) { return 0; }
int VOBJECT::member_info(std::int32_t, VMEMBER_INFO*) { return 0; }
int VOBJECT::member_get(std::int32_t, void*, int) { return 0; }
int VOBJECT::member_set(std::int32_t, const void*) { return 0; }
int VOBJECT::member_action(std::int32_t) { return 0; }

HRESULT VOBJECT::GetIDsOfNames(const plat::IID& iid, const OLECHAR* const* names, std::uint32_t count,
                               plat::LCID, plat::DISPID* ids) {
  if (iid != plat::IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (count == 0) return S_OK;
  if (!names || !ids) return E_INVALIDARG;
  const std::string name = plat::dispatch_name_text(names[0]);
  std::uint32_t resolved = 0;
  if (name.size() <= 256) {
    // Item and Line are matched before the registered names, Item on collections only and Line on
    // the other objects only. Case does not matter.
    if (is_collection() && text_cmp_nocase(name.c_str(), "Item") == 0) {
      ids[0] = VM_ITEM;
      resolved = 1;
    } else if (!is_collection() && text_cmp_nocase(name.c_str(), "Line") == 0) {
      ids[0] = VM_LINE;
      resolved = 1;
    } else {
      // Only the ids the object lists at this moment are compared, so a panel option that its
      // style lacks does not resolve even though its name is registered.
      for (int i = 0, n = member_count(); i < n && !resolved; ++i) {
        const std::int32_t id = member_id(i);
        const AUTONAME_RECORD* record = autoname_find(id);
        if (record && record->name && text_cmp_nocase(name.c_str(), record->name) == 0) {
          ids[0] = id;
          resolved = 1;
        }
      }
    }
  }
  if (resolved == 1 && count == 1) return S_OK;
  // Named arguments are not taken.
  for (std::uint32_t i = resolved; i < count; ++i) ids[i] = plat::DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT VOBJECT::Invoke(plat::DISPID id, const plat::IID& iid, plat::LCID, std::uint16_t flags,
                        plat::DISPPARAMS* params, plat::Variant* result, plat::EXCEPINFO*, std::uint32_t* arg_err) {
  // The low four bits are the method, get, put and put-by-reference flags; anything above them is
  // refused.
  if (flags & ~0xF) return E_INVALIDARG;
  if (iid != plat::IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  const std::uint32_t args = params ? params->cArgs : 0;
  // Method calls and property reads share one branch, because clients may set both flags for an
  // expression such as Item(1).
  if (flags & (plat::DISPATCH_METHOD | plat::DISPATCH_PROPERTYGET)) {
    // Aligned to 8 because the same bytes may hold a double or an object pointer.
    alignas(8) std::uint8_t buffer[VOBJ_BUFFER];
    if (id == VM_ITEM) {
      if (!is_collection()) return DISP_E_MEMBERNOTFOUND;
      auto* c = static_cast<VCOLLECTION*>(this);
      plat::Variant arg;
      const HRESULT hr = plat::DispGetParam(params, 0, plat::VT_I4, &arg, arg_err);
      if (FAILED(hr)) return hr;
      // Callers count from 1 and the collection from 0: Item(1) is index 0, and Item(0) turns into
      // -1 and is not found.
      const int index = int(arg.integer()) - 1;
      if (index < 0 || index >= c->item_count()) return DISP_E_MEMBERNOTFOUND;
      const int kind = c->item_kind(index);
      if (!kind) return DISP_E_MEMBERNOTFOUND;
      if (!vobj_get_item(c, index, buffer, VOBJ_BUFFER)) return DISP_E_BADVARTYPE;
      // A caller that wants no result still has the item read, so failures are reported either
      // way.
      if (result && !variant_from_value(kind, buffer, result)) return DISP_E_MEMBERNOTFOUND;
      return S_OK;
    }
    if (id == VM_LINE && !is_collection()) return make_line(params, arg_err);
    if (args != 0) return DISP_E_BADPARAMCOUNT;
    const int kind = member_kind(id);
    if (!kind || !vobj_get_member(this, id, buffer, VOBJ_BUFFER)) return DISP_E_MEMBERNOTFOUND;
    if (result && !variant_from_value(kind, buffer, result)) return DISP_E_MEMBERNOTFOUND;
    return S_OK;
  }
  // This also turns away null params, which count as 0 arguments, so put_param can use the pointer
  // without a test.
  if (args != 1) return DISP_E_BADPARAMCOUNT;
  const int kind = member_kind(id);
  if (!kind) return DISP_E_MEMBERNOTFOUND;
  VMEMBER_INFO info{};
  if (kind == VK_OBJECT || !member_info(id, &info) || info.read_only || vt_of_kind(kind) == plat::VT_ERROR)
    return DISP_E_BADVARTYPE;
  plat::Variant value;
  const HRESULT hr = put_param(params, vt_of_kind(kind), &value, arg_err);
  if (FAILED(hr)) return hr;
  // The value sits in a shared static buffer, so it goes to member_set straight away.
  const void* converted = variant_to_value(value, kind);
  if (!converted || !member_set(id, converted)) return DISP_E_BADVARTYPE;
  return S_OK;
}

HRESULT vobj_property_get(void* object, std::int32_t property, plat::Variant* value) {
  auto* o = static_cast<VOBJECT*>(object);
  if (!o) return DISP_E_MEMBERNOTFOUND;
  if (!value) return E_POINTER;
  // Follows the same read path as Invoke, but here a value that was read and cannot be put into a
  // VARIANT is reported as a bad type.
  alignas(8) std::uint8_t buffer[VOBJ_BUFFER];
  const int kind = o->member_kind(property);
  if (!kind || !vobj_get_member(o, property, buffer, VOBJ_BUFFER)) return DISP_E_MEMBERNOTFOUND;
  return variant_from_value(kind, buffer, value) ? S_OK : DISP_E_BADVARTYPE;
}

HRESULT vobj_property_put(void* object, std::int32_t property, const plat::Variant* value) {
  auto* o = static_cast<VOBJECT*>(object);
  if (!o) return DISP_E_MEMBERNOTFOUND;
  if (!value) return E_POINTER;
  const int kind = o->member_kind(property);
  if (!kind) return DISP_E_MEMBERNOTFOUND;
  VMEMBER_INFO info{};
  if (kind == VK_OBJECT || !o->member_info(property, &info) || info.read_only || vt_of_kind(kind) == plat::VT_ERROR)
    return DISP_E_BADVARTYPE;
  plat::Variant converted;
  // Converted into a separate VARIANT because the caller's value is const; the error of a failed
  // conversion is passed on unchanged.
  if (const HRESULT hr = value->change_type(vt_of_kind(kind), converted); FAILED(hr)) return hr;
  const void* stored = variant_to_value(converted, kind);
  return stored && o->member_set(property, stored) ? S_OK : DISP_E_BADVARTYPE;
}

// ---- collections ----

int VONLYCOUNTCOLLECTION::member_info(std::int32_t id, VMEMBER_INFO* info) {
  if (id != VM_COUNT || !info) return 0;
  *info = {1, 1, 0, nullptr};
  return 1;
}

int VONLYCOUNTCOLLECTION::member_get(std::int32_t id, void*, int) {
  return id == VM_COUNT ? vobj_put_int(this, id, item_count()) : 0;
}

// ---- application and factory ----

int VAPPLICATION::member_info(std::int32_t id, VMEMBER_INFO*) { return id == VM_SCREEN ? 1 : 0; }

int VAPPLICATION::member_get(std::int32_t id, void*, int) {
  return id == VM_SCREEN ? vobj_put_object(this, id, &vobj_screen()) : 0;
}

HRESULT VAPPL_CF::QueryInterface(const plat::IID& iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (iid != plat::IID_IUnknown && iid != plat::IID_IClassFactory) return E_NOINTERFACE;
  ++count_;
  *out = static_cast<plat::IClassFactory*>(this);
  return S_OK;
}

HRESULT VAPPL_CF::CreateInstance(plat::IUnknown*, const plat::IID& iid, void** out) {
  // No new object is made: clients get the one static application object and therefore share its
  // state.
  VAPPLICATION& app = vobj_application();
  const HRESULT hr = app.QueryInterface(iid, out);
  app.Release();
  return hr;
}

// ---- the screen ----

namespace {

constexpr std::int32_t kScreenMembers[] = {VM_VISIBLE, VM_WINDOW_STATE, VM_LEFT, VM_TOP, VM_WIDTH, VM_HEIGHT,
                                           VM_SIDEPR, VM_PANELS};

int screen_state() {
  FrameHost& host = frame_host();
  const int state = host.frame_show_state();
  // An unreadable state is handed on before full screen is looked at, so 4 is answered only when
  // the state could be read.
  if (state == 0) return 0;
  return host.full_screen() ? 4 : state;
}

}  // namespace

int VSCREENOBJECT::member_count() { return int(std::size(kScreenMembers)); }
std::int32_t VSCREENOBJECT::member_id(int index) {
  return index >= 0 && index < member_count() ? kScreenMembers[index] : -1;
}
VOBJECT* VSCREENOBJECT::parent() { return &vobj_application(); }

int VSCREENOBJECT::member_kind(std::int32_t id) {
  switch (id) {
    case VM_VISIBLE: return VK_BOOL;
    case VM_WINDOW_STATE: return VK_BYTE;
    case VM_LEFT: case VM_TOP: case VM_WIDTH: case VM_HEIGHT: return VK_INT;
    case VM_SIDEPR: return VK_TEXT;
    case VM_PANELS: return VK_OBJECT;
    default: return 0;
  }
}

int VSCREENOBJECT::member_info(std::int32_t id, VMEMBER_INFO* info) {
  if (!info || !member_kind(id)) return 0;
  *info = {0, 1, 0, nullptr};
  switch (id) {
    case VM_WINDOW_STATE: info->editor = 4, info->values = &vobj_window_states(); break;
    // Position and size can be changed only in state 2, so the answer depends on the window at the
    // moment of asking. member_set makes the same test.
    case VM_LEFT: case VM_TOP: case VM_WIDTH: case VM_HEIGHT: info->read_only = screen_state() != 2; break;
    case VM_PANELS: info->has_object = 1; break;
    default: break;
  }
  return 1;
}

int VSCREENOBJECT::member_get(std::int32_t id, void*, int) {
  FrameHost& host = frame_host();
  const plat::UiRect r = host.frame_rect();
  switch (id) {
    case VM_VISIBLE: return vobj_put_bool(this, id, host.frame_visible() ? 1 : 0);
    case VM_WINDOW_STATE: {
      const int state = screen_state();
      // State 0 makes the read fail, as it is none of the values the list offers.
      return state ? vobj_put_byte(this, id, std::uint8_t(state)) : 0;
    }
    case VM_LEFT: return vobj_put_int(this, id, r.left);
    case VM_TOP: return vobj_put_int(this, id, r.top);
    case VM_WIDTH: return vobj_put_int(this, id, r.right - r.left);
    case VM_HEIGHT: return vobj_put_int(this, id, r.bottom - r.top);
    case VM_SIDEPR: {
      char letters[5] = "";
      const std::int32_t* order = dock_band_order_value();
      // With the order 2, 0, 1, 3 the text is "LTBR". A number outside 0 to 3 shows as '?', and
      // the fifth character stays as the terminator.
      for (int i = 0; i < 4; ++i) letters[i] = order[i] >= 0 && order[i] < 4 ? kBandLetters[order[i]] : '?';
      return vobj_put_text(this, id, letters);
    }
    case VM_PANELS: return vobj_put_object(this, id, &vobj_panels());
    default: return 0;
  }
}

int VSCREENOBJECT::member_set(std::int32_t id, const void* value) {
  FrameHost& host = frame_host();
  const int state = screen_state();
  if (!value || state == 0) return 0;  // the placement cannot be read
  switch (id) {
    case VM_VISIBLE: {
      std::int32_t on;
      std::memcpy(&on, value, 4);
      // Compared as truth values, so a request for the present state does nothing.
      if ((on != 0) != host.frame_visible()) {
        let_messages_run();
        host.show_frame(on != 0);
      }
      return 1;
    }
    case VM_WINDOW_STATE: {
      const int wanted = *static_cast<const std::uint8_t*>(value);
      // State 4, full screen, can be read and appears in the list but is refused here.
      if (wanted < 1 || wanted > 3) return 0;
      if (wanted != state) {
        host.set_frame_show_state(wanted);
        let_messages_run();
      }
      return 1;
    }
    case VM_LEFT: case VM_TOP: case VM_WIDTH: case VM_HEIGHT: {
      if (state != 2) return 0;
      std::int32_t v;
      std::memcpy(&v, value, 4);
      plat::UiRect r = host.frame_rect();
      const int width = r.right - r.left, height = r.bottom - r.top;
      // Moving keeps the size: with edges at 50 and 650, a left of 100 gives 100 and 700. Changing
      // the width or height keeps the left top corner in place.
      if (id == VM_LEFT) r.left = v, r.right = v + width;
      if (id == VM_TOP) r.top = v, r.bottom = v + height;
      if (id == VM_WIDTH) r.right = r.left + v;
      if (id == VM_HEIGHT) r.bottom = r.top + v;
      host.set_frame_rect(r);
      let_messages_run();
      return 1;
    }
    case VM_SIDEPR: {
      const char* text = static_cast<const char*>(value);
      // Characters after the fourth are ignored.
      if (std::strlen(text) < 4) return 0;
      std::int32_t order[4];
      bool seen[4] = {};
      for (int i = 0; i < 4; ++i) {
        const int band = band_of_letter(text[i]);
        // Four known letters without a repeat name each band once; "TTLR" fails at its second
        // letter. The order goes to a local array first, so a bad text leaves the old one in
        // force.
        if (band < 0 || seen[band]) return 0;
        seen[band] = true;
        order[i] = band;
      }
      dock_band_order_set(order);
      // Runs after the new order is stored, so that the panels are laid out by it.
      panels_rebuild_all();
      return 1;
    }
    default: return 0;
  }
}

int VSCREENOBJECT::member_action(std::int32_t id) {
  if (id != VM_PANELS) return 0;
  // Clears the context panel so that the command does not act on one left from an earlier call.
  menuid_set_context_panel(0);
  menuid_panel_view_routine(1363);
  return 1;
}

// ---- the panels ----

VOBJECT* VPANELS::parent() { return &vobj_screen(); }

int VPANELS::item_count() {
  const BLIST_HEAD* panels = panel_list(PANEL_LIST_PANELS);
  return panels ? panels->count : 0;
}

int VPANELS::item_name(int index, char* buffer, int size) {
  const std::int32_t panel = nth_panel(index);
  return panel ? panel_title(panel, buffer, size < 256 ? size : 256) : 0;
}

int VPANELS::item_get(int index, void*, int) {
  const std::int32_t panel = nth_panel(index);
  PANEL* p = panel_of(panel);
  if (!p) return 0;
  // A panel met before answers with the same object, so clients asking twice get the same pointer.
  if (p->automation) return vobj_put_object(this, index, static_cast<VOBJECT*>(p->automation));
  if (p->handler) {
    // A handler panel may offer an object of its own, kept by it.
    VOBJECT* own = nullptr;
    try {
      p->handler(panel, PANEL_REQ_AUTOMATION, reinterpret_cast<std::intptr_t>(&own), 0);
    } catch (...) {
      // The handler may have set the pointer before throwing, so it is dropped and an ordinary
      // object is made below.
      own = nullptr;
    }
    // The handler's own object is not noted in the record, so the handler is asked again on the
    // next read.
    if (own) return vobj_put_object(this, index, own);
  }
  std::unique_ptr<VPANOBJECT> made = p->handler ? std::make_unique<VPANOBJECT>(panel) : std::make_unique<VTBOBJECT>(panel);
  VPANOBJECT* object = made.get();
  // The object gets its owner before the record is given the bare pointer.
  g_panel_objects.push_back(std::move(made));
  // Cast to VOBJECT first because that is the type the pointer is read back as above.
  p->automation = static_cast<VOBJECT*>(object);
  return vobj_put_object(this, index, object);
}

// ---- one panel ----

int VPANOBJECT::members(std::int32_t* ids) {
  // Callers pass room for 16 ids, and at most 10 are written: four fixed ones, four single options
  // and the two caption ones. A new member has to fit in their arrays.
  int n = 0;
  for (std::int32_t id : {VM_NAME, VM_VISIBLE, VM_LOCKED, VM_DOCKING}) ids[n++] = id;
  const PANEL* p = panel_of(panel_);
  // An object whose panel is gone still lists the four fixed members, but member_get and
  // member_set refuse them.
  if (!p) return n;
  if (p->root) ids[n++] = VM_SHOW_FLAT;
  if (p->style & PANEL_HAS_IMAGE) ids[n++] = VM_SHOW_ICONS;
  if (p->style & PANEL_HAS_SUBMENU) ids[n++] = VM_SHOW_ARROWS;
  if (p->style & PANEL_HAS_TIP) ids[n++] = VM_SHOW_HINTS;
  if (p->style & PANEL_HAS_LABEL) ids[n++] = VM_SHOW_CAPT, ids[n++] = VM_SHOW_CAPT_DN;
  return n;
}

int VPANOBJECT::member_count() {
  std::int32_t ids[16];
  return members(ids);
}

std::int32_t VPANOBJECT::member_id(int index) {
  std::int32_t ids[16];
  const int n = members(ids);
  return index >= 0 && index < n ? ids[index] : -1;
}

VOBJECT* VPANOBJECT::parent() { return &vobj_panels(); }

int VPANOBJECT::member_kind(std::int32_t id) {
  std::int32_t ids[16];
  const int n = members(ids);
  // Searching the current list gives an option the panel lacks kind 0, which closes it to both
  // reading and writing.
  for (int i = 0; i < n; ++i)
    if (ids[i] == id) return id == VM_NAME ? VK_TEXT : id == VM_DOCKING ? VK_BYTE : VK_BOOL;
  return 0;
}

int VPANOBJECT::member_info(std::int32_t id, VMEMBER_INFO* info) {
  if (!info || !member_kind(id)) return 0;
  *info = {id == VM_NAME ? 1 : 0, 1, 0, nullptr};
  if (id == VM_DOCKING) {
    const PANEL* p = panel_of(panel_);
    // Built anew on each request from the panel's present style. The list belongs to this object,
    // so the pointer handed out shows the latest build.
    docks_.build(p ? p->style : std::uint16_t(PANEL_FORBID_ALL));
    info->editor = 4;
    info->values = &docks_;
  }
  return 1;
}

int VPANOBJECT::member_get(std::int32_t id, void*, int) {
  const PANEL* p = panel_of(panel_);
  if (!p || !member_kind(id)) return 0;
  // The low four bits hold the dock side from 0 and the higher bits the options. For 0x0412 the
  // docking value is 3, and the panel is locked (0x0400) and flat (0x0010).
  const std::uint16_t w = p->placement;
  switch (id) {
    case VM_NAME: {
      char title[256] = "";
      panel_title(panel_, title, sizeof title);
      return vobj_put_text(this, id, title);
    }
    case VM_VISIBLE: return vobj_put_bool(this, id, panel_is_visible(panel_));
    case VM_LOCKED: return vobj_put_bool(this, id, w & 0x0400);
    case VM_DOCKING: return vobj_put_byte(this, id, std::uint8_t((w & 0x0F) + 1));
    case VM_SHOW_FLAT: return vobj_put_bool(this, id, w & 0x0010);
    case VM_SHOW_ICONS: return vobj_put_bool(this, id, w & 0x0080);
    case VM_SHOW_ARROWS: return vobj_put_bool(this, id, w & 0x0200);
    case VM_SHOW_HINTS: return vobj_put_bool(this, id, w & 0x0040);
    // Two bits serve both caption members: 0x0020 turns captions on and 0x0100 picks which of the
    // two is meant. 0x0120 makes this one true, 0x0020 alone the next, and without 0x0020 both are
    // false.
    case VM_SHOW_CAPT: return vobj_put_bool(this, id, (w & 0x0020) && (w & 0x0100));
    case VM_SHOW_CAPT_DN: return vobj_put_bool(this, id, (w & 0x0020) && !(w & 0x0100));
    default: return 0;
  }
}

int VPANOBJECT::member_set(std::int32_t id, const void* value) {
  if (!value || !panel_of(panel_) || !member_kind(id)) return 0;
  // An exception from a panel command must not pass through the COM call, so it ends as an
  // ordinary refusal.
  try {
    if (id == VM_DOCKING) {
      const int v = *static_cast<const std::uint8_t*>(value);
      if (v < 1 || v > 5) return 0;
      // The values 1 to 5 give the commands 1352 to 1356, which lie between the lock command 1351
      // and the first display option 1357.
      run_panel_command(panel_, 1351 + v);
      return 1;
    }
    std::int32_t on;
    std::memcpy(&on, value, 4);
    if (id == VM_VISIBLE) {
      if ((on != 0) != (panel_is_visible(panel_) != 0)) {
        panel_set_visible(panel_, on != 0);
        let_messages_run();
      }
      return 1;
    }
    static const struct {
      std::int32_t id, command;
    } kSwitches[] = {{VM_LOCKED, 1351}, {VM_SHOW_FLAT, 1357}, {VM_SHOW_ICONS, 1358}, {VM_SHOW_ARROWS, 1362},
                     {VM_SHOW_HINTS, 1359}, {VM_SHOW_CAPT, 1360}, {VM_SHOW_CAPT_DN, 1361}};
    for (const auto& s : kSwitches) {
      if (s.id != id) continue;
      // The command switches the option: it runs only when the value differs.
      alignas(8) std::uint8_t now[8] = {};
      // Reads the present value through the normal path; the scope inside restores g_out
      // afterwards. The 4 bytes of a bool fit in `now`.
      if (!vobj_get_member(this, id, now, sizeof now)) return 0;
      std::int32_t current;
      std::memcpy(&current, now, 4);
      if ((current != 0) != (on != 0)) run_panel_command(panel_, s.command);
      return 1;
    }
  } catch (...) {
    return 0;
  }
  // VM_NAME ends here, having no command in the table, so the name cannot be written.
  return 0;
}

// ---- the static objects and the class table ----

VAPPLICATION& vobj_application() {
  // Built at first use, so the objects can refer to one another as parent and member whatever the
  // order in which they are first asked for.
  static VAPPLICATION app;
  return app;
}
VSCREENOBJECT& vobj_screen() {
  static VSCREENOBJECT screen;
  return screen;
}
VPANELS& vobj_panels() {
  static VPANELS panels;
  return panels;
}
VAPPL_CF& vobj_class_factory() {
  static VAPPL_CF factory;
  return factory;
}
WST_LIST& vobj_window_states() {
  static WST_LIST list;
  return list;
}

int automation_register() {
  // A second call counts as success and does not register the factory again.
  if (g_cookie) return 1;
  const auto clsid = plat::guid_from_text(AUTOMATION_CLSID_TEXT);
  if (!clsid) return 0;
  return SUCCEEDED(plat::CoRegisterClassObject(*clsid, &vobj_class_factory(), plat::CLSCTX_LOCAL_SERVER, &g_cookie))
             ? 1
             : 0;
}

void automation_shutdown() {
  // Revoked before the panel objects go, so no new client can reach them through the factory
  // during the clean-up.
  if (g_cookie) plat::CoRevokeClassObject(g_cookie);
  g_cookie = 0;
  // The panels' records may outlive their objects: they forget them first.
  const BLIST_HEAD* panels = panel_list(PANEL_LIST_PANELS);
  for (std::int32_t i = panels ? panels->first : 0; i > 0;) {
    PANEL* p = panel_of(i);
    if (!p) break;
    p->automation = nullptr;
    i = p->next;
  }
  // Destroys the objects only now, when no record in the list points at them any more.
  g_panel_objects.clear();
}
