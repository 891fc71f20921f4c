/*
 * Makes the system attribute definitions from a fixed table, through the caller's add function,
 * and builds the table of object kinds from the core's entries and those a hook adds. Both results
 * live in sys_attrs_state. The first build of the kinds gathers them in a temporary array, because
 * their number is unknown until the hook has run, then copies and sorts them; a later build writes
 * straight into the existing table. obj_kind_add serves both ways and chooses by g_collecting.
 */
#include "scene/attr/sys_attrs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/containers/barr.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "scene/attr/attr_defs.h"

SYS_ATTRS_STATE sys_attrs_state{};

namespace {

constexpr int kLocalNameText = 5810;
constexpr std::int32_t kRegistrationFatal = 401;

struct SysAttrRow {
  const char* name;  // null: the text kLocalNameText
  std::int16_t title;
  std::uint8_t type;
  std::uint8_t width;
  std::uint16_t decimals;
  std::uint8_t flags;
  double fallback;  // types 1 and 2 only
};

// Rows must stay in the order of SysAttr, because the definition numbers are stored by row index:
// row 14, "$Mass", is SYS_ATTR_MASS. Flags 0x22 combine ATTR_FLAG_SYSTEM and ATTR_FLAG_LIST. Names
// have room for 12 characters, which "$AddRendInfo" uses up.
constexpr SysAttrRow kRows[SYS_ATTR_COUNT] = {
    {"$Density", 5370, ATTR_NUMBER, 10, 3, 0x22, 1000},
    {"$Material", 5376, ATTR_NUMBER, 10, 3, 0x22, 0},
    {"$TScaleU", 5371, ATTR_NUMBER, 10, 3, 0x22, 1},
    {"$TScaleV", 5372, ATTR_NUMBER, 10, 3, 0x22, 1},
    {"$TShiftU", 5373, ATTR_NUMBER, 10, 3, 0x22, 0},
    {"$TShiftV", 5374, ATTR_NUMBER, 10, 3, 0x22, 0},
    {"$TAngle", 5375, ATTR_NUMBER, 10, 3, 0x22, 0},
    {"$TSmooth", 5377, ATTR_YESNO, 4, 0, 0x22, 1},
    {"$TMix", 5378, ATTR_NUMBER, 10, 3, 0x22, 3},
    {"$UVType", 5379, ATTR_NUMBER, 10, 3, 0x22, 0},
    {"$TMult", 5380, ATTR_YESNO, 10, 3, 0x22, 1},
    {"$LookNum", 5006, ATTR_NUMBER, 10, 3, 0x22, 0},
    {"$Lamps", 5007, ATTR_NUMBER, 10, 3, 0x22, 5},
    {"$ProtoInfo", 5381, ATTR_LINES, 30, 255, 0x02, 0},
    {"$Mass", 5382, ATTR_NUMBER, 10, 3, 0x02, 0},
    {"$XCMass", 5383, ATTR_NUMBER, 10, 3, 0x02, 0},
    {"$YCMass", 5384, ATTR_NUMBER, 10, 3, 0x02, 0},
    {"$ZCMass", 5385, ATTR_NUMBER, 10, 3, 0x02, 0},
    {"$Layer", 5386, ATTR_TEXT, 30, 255, 0x02, 0},
    {"$AddRendInfo", 5390, ATTR_NUMBER, 10, 0, 0x02, 0},
    {"$PolyAttr", 5391, ATTR_NUMBER, 10, 0, 0x22, 0},
    {nullptr, 5805, ATTR_LINES, 30, 255, 0x02, 0},
    {"$PreWare", 5417, ATTR_LINES, 30, 255, 0x02, 0},
};

constexpr OBJ_KIND kCoreKinds[] = {{-1, 5388}, {400, 12667}, {401, 12668}, {402, 12701}};

// The first build collects here; a later one writes into the table.
BARR g_collected{};
bool g_collecting = false;

}  // namespace

void sys_attr_defs_register(SysAttrAddFn add) {
  for (int i = 0; i < SYS_ATTR_COUNT; ++i) {
    const SysAttrRow& row = kRows[i];
    // The name is copied out: making the definition loads its title through the same text buffer.
    char name[ATTR_NAME_MAX + 1];
    text_copy_term(name, row.name ? row.name : txt_load(kLocalNameText), sizeof name);
    const double fallback = row.fallback;
    const bool numeric = row.type == ATTR_NUMBER || row.type == ATTR_YESNO;
    // Yes/no rows pass their default as a double too. A fallback of 0 is still a default for these
    // types; only texts and text lists get null.
    if (!add(name, row.title, row.type, row.width, row.decimals, row.flags, numeric ? &fallback : nullptr))
      sys_fatal_error(kRegistrationFatal, nullptr);
    // The add function reports only success, so the number is looked up by the same, possibly
    // shortened, name.
    sys_attrs_state.sys_attr_defs[i] = blk_find_by_name(name);
  }
}

void obj_kind_add(std::int32_t code, std::int32_t title) {
  const OBJ_KIND kind{code, title};
  if (g_collecting) {
    // Outside the first build an entry beyond the capacity is dropped without notice.
    if (barr_append(&g_collected, &kind)) ++sys_attrs_state.obj_kinds.count;
  } else if (sys_attrs_state.obj_kinds.entries &&
             sys_attrs_state.obj_kinds.count < sys_attrs_state.obj_kinds.capacity) {
    sys_attrs_state.obj_kinds.entries[sys_attrs_state.obj_kinds.count++] = kind;
  }
}

int obj_kinds_build() {
  sys_attrs_state.obj_kinds.count = 0;
  // A missing entry array marks the first build, so a failed build or obj_kinds_free makes the
  // next call a first build again.
  const bool first = sys_attrs_state.obj_kinds.entries == nullptr;
  if (first) {
    barr_init(&g_collected, sizeof(OBJ_KIND));
    g_collecting = true;
  }
  for (const OBJ_KIND& k : kCoreKinds) obj_kind_add(k.code, k.title);
  if (auto hook = hook_get<HookVoidFn>(HOOK_ADD_KIND_NAMES)) hook();
  if (!first) {
    // The capacity drops to what this pass filled in, so a later build cannot hold more entries
    // than this one.
    sys_attrs_state.obj_kinds.capacity = sys_attrs_state.obj_kinds.count;
    return 1;
  }
  g_collecting = false;
  const std::int32_t n = g_collected.count;
  const bool complete = n == sys_attrs_state.obj_kinds.count && n > 0;
  if (complete) {
    sys_attrs_state.obj_kinds.entries =
        static_cast<OBJ_KIND*>(VMalloc(n * static_cast<std::int32_t>(sizeof(OBJ_KIND))));
    for (std::int32_t i = 0; i < n; ++i) barr_get(&g_collected, i, &sys_attrs_state.obj_kinds.entries[i]);
  }
  barr_free(&g_collected);
  if (!complete) {
    // Adding raised the count while no entry array exists, so it goes back to 0 to match.
    sys_attrs_state.obj_kinds.count = 0;
    return 0;
  }
  sys_attrs_state.obj_kinds.capacity = n;
  std::sort(sys_attrs_state.obj_kinds.entries, sys_attrs_state.obj_kinds.entries + n,
            [](const OBJ_KIND& a, const OBJ_KIND& b) { return obj_kind_compare(&a, &b) < 0; });
  // The markers lie outside the indices 0 to n - 1, so a set can mix both. With n = 4 they are 5
  // and 6, and the default set is 6, 0, 1, 2, 3.
  sys_attrs_state.obj_kinds.markers[0] = n + 1;
  sys_attrs_state.obj_kinds.markers[1] = n + 2;
  sys_attrs_state.obj_kinds.default_set.assign(1, n + 2);
  for (std::int32_t i = 0; i < n; ++i) sys_attrs_state.obj_kinds.default_set.push_back(i);
  return 1;
}

void obj_kinds_free() {
  if (sys_attrs_state.obj_kinds.entries) VFree(sys_attrs_state.obj_kinds.entries);
  barr_free(&g_collected);
  g_collecting = false;
  // Clears the entry pointer along with the counts, so the freed array cannot be reached and the
  // next build allocates anew.
  sys_attrs_state.obj_kinds = OBJ_KIND_TABLE{};
}

char* obj_kind_title(std::int32_t index, char* buffer, int size) {
  if (size <= 0) return buffer;
  buffer[0] = '\0';
  if (index >= 0 && index < sys_attrs_state.obj_kinds.count)
    text_copy_term(buffer, txt_load(sys_attrs_state.obj_kinds.entries[index].title), size);
  return buffer;
}

int obj_kind_compare(const OBJ_KIND* a, const OBJ_KIND* b) {
  // Both titles are copied into strings because txt_load reuses its text buffer, and the second
  // load could overwrite the first title.
  const std::string x = txt_load(a->title);
  const std::string y = txt_load(b->title);
  const int c = std::strcmp(x.c_str(), y.c_str());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
