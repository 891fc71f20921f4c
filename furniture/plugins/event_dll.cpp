/*
 * Loads a plug-in library named in the options and routes catalogue calls to its functions. Create
 * and Init prepare one item per event, Load fills in the path, the library and the function
 * pointers, and BindEvents then points table slots at the EventForward functions. Those reach the
 * plug-in only through furn_module_state.furn_event_dll, so that pointer must hold the loaded
 * object before a bound slot can reach it. The connected flag in the same object gates the events
 * other than open.
 */
#include "furniture/plugins/event_dll.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>

#include "core/alloc/alloc.h"
#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/objects/dbhelp.h"
#include "core/params/uniptab.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/catmem.h"
#include "furniture/options/option_records.h"
#include "furniture/plugins/include/ordel/event_plugin.h"
#include "furniture/state/module_state.h"
#include "macro/dll_builtins.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

// The block crosses to plug-ins as the header lays it out.
static_assert(sizeof(OrdelNumPar) == sizeof(_NumUniPar) && sizeof(OrdelStrPar) == sizeof(_StrUniPar) &&
              sizeof(OrdelOidPar) == sizeof(_OidUniPar) && sizeof(OrdelDbBlock) == sizeof(DB_PARAM_BLOCK));
// Equal sizes would still let two fields of one width trade places, so the offsets of arrays,
// answer counts and values are pinned too.
static_assert(offsetof(OrdelDbBlock, nums) == offsetof(DB_PARAM_BLOCK, nums) &&
              offsetof(OrdelDbBlock, ans_num_count) == offsetof(DB_PARAM_BLOCK, ans_num_count) &&
              offsetof(OrdelDbBlock, ans_oids) == offsetof(DB_PARAM_BLOCK, ans_oids) &&
              offsetof(OrdelNumPar, value) == offsetof(_NumUniPar, Value) &&
              offsetof(OrdelOidPar, oid) == offsetof(_OidUniPar, Oid));

namespace {

constexpr std::int32_t kGroup = 4;

// The pointer is put into an otherwise zeroed table and only the given slot is asked for in the
// copy, so the zeros beside it are not meant for OBdbFunc. A null f empties the slot; an unlisted
// slot returns before the copy.
void set_slot(int slot, DbBlockFn f) {
  OBDB_FUNCS one{};
  switch (slot) {
    case DB_OPEN: one.pOpen = f; break;
    case DB_CLOSE: one.pClose = f; break;
    case DB_PICK_FILES: one.pPickFiles = f; break;
    case DB_ORDER: one.pOrder = f; break;
    case DB_ART_EXPORT: one.pArtExport = f; break;
    case DB_ENGINE: one.pEngine = f; break;
    default: return;
  }
  obdb_slot_copy(OBdbFunc, slot, &one);
}

void mark(int slot, bool served) {
  if (furn_module_state.furn_state) furn_module_state.furn_state->served[slot] = served ? 1 : 0;
}

bool connected() { return furn_module_state.furn_event_dll && furn_module_state.furn_event_dll->connected; }

int forward_connected(int event, DB_PARAM_BLOCK* b) {
  return connected() ? furn_module_state.furn_event_dll->Call(event, b) : 0;
}

}  // namespace

std::string plugin_path_of(const std::string& stored) {
  if (stored.empty()) return std::string();
  const std::string native = plat::path_to_native(stored);
  const std::string base(plat::path_file_name(native));
  // For a stored "mods/hooks.dll" the base "hooks.dll" differs from the whole path, so the dropped
  // folder is journalled; a bare "hooks.dll" passes without a note.
  if (base != native) {
    const std::string note = "Модуль событий: папка пути \"" + stored + "\" не используется, берётся \"" + base + "\"";
    jou_append(note.c_str(), 1, 0);
  }
  // Tested after the folder is dropped, since a path such as "mods/.." leaves a base that names a
  // folder and not a library.
  if (base.empty() || base == "." || base == "..") return std::string();
  return mac_plugin_folder() + plat::shared_object_name(plat::cp1251_to_utf8(base));
}

EventDll* EventDll::Create() {
  auto* d = new EventDll();
  d->Init();
  return d;
}

int EventDll::Init() {
  connected = 0;
  // Must match the length of kCodes. Load and Call take a zero count or an empty item list as not
  // initialised, so after Unload, Init has to run again before Load can succeed.
  count = 6;
  items.clear();
  for (std::int32_t code : kCodes) items.push_back(BE_ITEM{code, std::string(), nullptr});
  path.clear();
  lib = plat::DynLib();
  return 1;
}

// Gives 1 even when no library ends up loaded; 0 means no items or a failed table read. The names
// are kept without a library too, so Save can write them back and DescribeRows can list their
// events as not found.
int EventDll::Load() {
  if (count == 0 || items.empty()) return 0;
  lib = plat::DynLib();
  CUniParTable paths;
  if (!furn_options_read_group(&paths, kGroup, 1, true)) return 0;
  // Should several rows carry ParCode 1, each replaces the library of the one before, so the last
  // one stands.
  for (const _StrUniPar& r : paths.str_list) {
    if (r.ParCode != 1) continue;
    path = r.Text;
    const std::string file = plugin_path_of(path);
    lib = file.empty() ? plat::DynLib() : plat::DynLib::load_path(file);
    using VersionFn = std::int32_t (*)();
    // Checked before any event function is looked up: a refused library is replaced by an empty
    // one, and the lookups below then give null.
    const auto version = lib.own_function<VersionFn>("OrdelEventPluginVersion");
    if (lib && (!version || version() != ORDEL_EVENT_PLUGIN_VERSION_MAJOR)) {
      const std::string note = "Модуль событий " + path + ": нет отметки версии или версия другая";
      jou_append(note.c_str(), 1, 0);
      lib = plat::DynLib();
    }
  }
  CUniParTable names;
  if (!furn_options_read_group(&names, kGroup, 2, true)) return 0;
  for (const _StrUniPar& r : names.str_list) {
    for (BE_ITEM& item : items) {
      if (item.code != r.ParCode) continue;
      item.name = r.Text;
      item.function = lib ? lib.own_function<DbBlockFn>(r.Text) : nullptr;
    }
  }
  return 1;
}

int EventDll::BindEvents() {
  if (!lib || items.empty()) return 0;
  for (const BE_ITEM& item : items) {
    const bool found = item.function != nullptr;
    switch (item.code) {
      // These two go in together: EventSetConnected raises the connected flag, without which the
      // forwarders of events 1, 4, 15, 19 and 20 answer 0 and do not reach the plug-in.
      case 0:
        set_slot(DB_OPEN, found ? &EventForward0 : nullptr);
        OBdbFunc.pSetConnected = found ? &EventSetConnected : nullptr;
        mark(DB_OPEN, found);
        mark(DB_SET_CONNECTED, found);
        break;
      // Unlike the other events, a missing function here leaves the slot and its mark as they were
      // instead of clearing them.
      case 4:
        if (found) {
          set_slot(DB_PICK_FILES, &EventForward4);
          mark(DB_PICK_FILES, true);
        }
        break;
      case 1: set_slot(DB_CLOSE, found ? &EventForward1 : nullptr); mark(DB_CLOSE, found); break;
      case 15: set_slot(DB_ORDER, found ? &EventForward15 : nullptr); mark(DB_ORDER, found); break;
      case 19: set_slot(DB_ART_EXPORT, found ? &EventForward19 : nullptr); mark(DB_ART_EXPORT, found); break;
      case 20: set_slot(DB_ENGINE, found ? &EventForward20 : nullptr); mark(DB_ENGINE, found); break;
      default: break;
    }
  }
  return 1;
}

// A missing function gives 0, as does a list emptied by Unload, so the caller cannot tell either
// from a function that answered 0.
int EventDll::Call(int event, DB_PARAM_BLOCK* argument) {
  if (count == 0 || items.empty()) return 0;
  for (const BE_ITEM& item : items) {
    if (item.code != event || !item.function) continue;
    try {
      return item.function(argument);
    } catch (...) {
      char text[700];
      std::snprintf(text, sizeof text, "Ошибка обращения к %s.\nОшибка выполнения функции %s", path.c_str(),
                    item.name.c_str());
      msg_show(13001, text, 255);
      return -1;
    }
  }
  return 0;
}

int EventDll::Unload() {
  // The items go first so that no function pointer outlives the library.
  items.clear();
  count = 0;
  path.clear();
  const bool was = lib.loaded();
  lib = plat::DynLib();  // nothing relies on the library going away
  return was ? 1 : 0;
}

// The rows use the keys Load reads: the path under second key 1, the function names under second
// key 2 with the event as code. Must run before Unload, which empties both.
int EventDll::Save(int all) {
  CUniParTable t;
  t.AddStrValues(kGroup, 1, 0, 1, path.c_str(), 0);
  for (const BE_ITEM& item : items)
    if (all || !item.name.empty()) t.AddStrValues(kGroup, 2, 0, item.code, item.name.c_str(), 0);
  furn_options_write_group(&t, kGroup, 0, true);
  return 1;
}

void EventRowCaption(char* out, int size, int encoded_id) {
  if (!out || size <= 0) return;
  // Each field is copied before the next is taken: they share one text.
  const std::string what = txt_res_field(29345, 4);
  const std::string event = txt_res_field(28754, encoded_id / 2);
  const std::string found = txt_res_field(29345, encoded_id % 2 ? 5 : 6);
  std::snprintf(out, static_cast<std::size_t>(size), "%s '%s'%s", what.c_str(), event.c_str(), found.c_str());
}

void EventDll::DescribeRows(int* n, PROP_DESC** rows) const {
  const int total = static_cast<int>(items.size()) + 1;
  auto* out = static_cast<PROP_DESC*>(VMalloc(static_cast<std::int32_t>(sizeof(PROP_DESC)) * total));
  prop_desc_init(&out[0], 0, 13981, 0, 0, 0, 0, 29345, 0, nullptr, 0, 0, 0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Event 15 with a function gives 15 * 2 + 1 = 31; EventRowCaption gets the event back as 31 /
    // 2 = 15 and reads the odd remainder as found.
    const int id = items[i].code * 2 + (items[i].function ? 1 : 0);
    prop_desc_init(&out[i + 1], 0, 29345, 0, 0, 0, 0, 0, 0, reinterpret_cast<void*>(&EventRowCaption), 0, id, 0);
  }
  *n = total;
  *rows = out;
}

void EventDllFree() {
  if (!furn_module_state.furn_event_dll) return;
  furn_module_state.furn_event_dll->Unload();
  delete furn_module_state.furn_event_dll;
  // Forwarders may still sit in OBdbFunc; each tests this pointer and answers 0 once it is null.
  furn_module_state.furn_event_dll = nullptr;
}

// Open is not gated on the connected flag, as it has to work before there is a connection. The
// catalogue memory hook runs first, even without a plug-in object.
int EventForward0(DB_PARAM_BLOCK* b) {
  if (cat_memory.open) cat_memory.open();
  return furn_module_state.furn_event_dll ? furn_module_state.furn_event_dll->Call(0, b) : 0;
}

int EventForward1(DB_PARAM_BLOCK* b) {
  if (cat_memory.close) cat_memory.close();
  if (!connected()) return 0;
  // Lowered before the call, so the connection counts as closed even when the plug-in's function
  // throws and Call answers -1.
  furn_module_state.furn_event_dll->connected = 0;
  return furn_module_state.furn_event_dll->Call(1, b);
}

int EventForward4(DB_PARAM_BLOCK* b) { return forward_connected(4, b); }
int EventForward15(DB_PARAM_BLOCK* b) { return forward_connected(15, b); }
int EventForward19(DB_PARAM_BLOCK* b) { return forward_connected(19, b); }
int EventForward20(DB_PARAM_BLOCK* b) { return forward_connected(20, b); }

// Hands back the former value of the flag, or 0 when there is no plug-in object to hold it.
int EventSetConnected(int value) {
  if (!furn_module_state.furn_event_dll) return 0;
  const std::int32_t previous = furn_module_state.furn_event_dll->connected;
  furn_module_state.furn_event_dll->connected = value;
  return previous;
}
