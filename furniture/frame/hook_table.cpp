/*
 * Ties hook slots to the routines that serve them and copies the result into app_hooks. A row
 * names either a routine linked in directly or an entry of furn_later_slots, and that entry is
 * read when furn_fill_hooks runs, not when a hook is called. Owners must therefore store their
 * routines first, or call furn_fill_hooks again afterwards.
 */
#include "furniture/frame/hook_table.h"

#include <iterator>

#include "core/app/seams.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/attrs/labels.h"
#include "furniture/frame/module_info.h"
#include "furniture/frame/neighbours.h"
#include "furniture/frame/vocabulary.h"
#include "furniture/state/module_life.h"
#include "furniture/state/module_state.h"

// Starts with null entries; one still null at filling time makes its slot null.
FURN_LATER_SLOTS furn_later_slots{};

namespace {

// The cast drops the signature, so the compiler no longer checks that a routine fits its slot;
// whoever calls through the table must cast back to the routine's real type.
template <typename F>
HookFn fn(F f) {
  return reinterpret_cast<HookFn>(f);
}

void no_work() {}

// Tests furn_neighbours at each call, so unlike the later slots this routine may be set after the
// table is filled; until then the call does nothing.
void group_members(ENT_HEADER* group, ENT_HEADER* first) {
  if (furn_neighbours.group_members) furn_neighbours.group_members(group, first);
}

FURN_LATER_SLOTS& l = furn_later_slots;

// Each row has exactly one of routine and later set. With both null, furn_fill_hooks would read
// through a null pointer; with both set, routine would win.
const FURN_SLOT_ROW kRows[] = {
    {HOOK_INIT_MODULE, fn(&ModuleStateInit), nullptr, "module state"},
    {HOOK_EXIT_MODULE, fn(&ModuleShutdown), nullptr, "module state"},
    {HOOK_PRODUCT_INFO, fn(&ProductInfo), nullptr, "product information"},
    {HOOK_REGISTER_TABLES, fn(&ModuleRegisterTables), nullptr, "module start-up"},
    {HOOK_ADD_MENU_COMMANDS, nullptr, &l.add_menu_commands, "toolbars, menus and module commands"},
    {HOOK_ADD_PANELS, nullptr, &l.add_panels, "toolbars, menus and module commands"},
    {HOOK_ADD_OBJECT_TYPES, nullptr, &l.room_type_register, "module utility routines"},
    {HOOK_AFTER_OBJECT_TYPES, fn(&no_work), nullptr, "module start-up (empty routine)"},
    {HOOK_ADD_KIND_NAMES, nullptr, &l.add_kind_names, "small module callbacks"},
    {HOOK_ADD_TYPE_OPERATIONS, nullptr, &l.room_type_operations, "module utility routines"},
    {HOOK_ADD_STORED_VALUES, fn(&AddModuleStoredValues), nullptr, "module state"},
    {HOOK_ADD_ATTRIBUTES, fn(&AddModuleAttributes), nullptr, "attribute definitions"},
    {HOOK_VIEW_LIST_BUTTON1, nullptr, &l.print_layout, "printing"},
    {HOOK_VIEW_LIST_BUTTON2, nullptr, &l.print_preview, "printing"},
    {HOOK_MORE_SETTINGS, fn(&ModuleSettingsList), nullptr, "module state"},
    {HOOK_MORE_COLOUR_SETTINGS, fn(&ModuleColourSettings), nullptr, "module state"},
    {HOOK_RESOLVE_PICK, nullptr, &l.resolve_pick, "small module callbacks"},
    {HOOK_BEFORE_FRAME, fn(&CheckRunningInstance), nullptr, "module state"},
    {HOOK_BEFORE_WORK, fn(&StartModuleWork), nullptr, "module state"},
    {HOOK_AFTER_FRAME_CLOSED, fn(&EndModuleWork), nullptr, "module state"},
    // A 0 from either is reported and aborts the new scene (no fatal error).
    {HOOK_BEFORE_NEW_SCENE, fn(&BeforeNewScene), nullptr, "module state"},
    {HOOK_AFTER_NEW_SCENE, fn(&AfterNewScene), nullptr, "module state"},
    {HOOK_AFTER_SCENE_LOAD, fn(&AfterSceneLoad), nullptr, "module state"},
    {HOOK_AFTER_SCENE_APPEND, fn(&AfterSceneAppend), nullptr, "module state"},
    {HOOK_OBJECT_BLOCK_READ, nullptr, &l.object_block_read, "panels and machining"},
    {HOOK_FILTER_OBJECT, nullptr, &l.filter_room, "small module callbacks"},
    {HOOK_MATERIAL_INFO, nullptr, &l.material_info, "furniture catalogue"},
    {HOOK_MATERIAL_FILES_LOAD, nullptr, &l.material_files_load, "furniture catalogue"},
    {HOOK_MATERIAL_FILES_STORE, nullptr, &l.material_files_store, "room defaults"},
    {HOOK_INTERFACE_READY, nullptr, &l.register_mappers, "small module callbacks"},
    {HOOK_WINDOW_TITLE, nullptr, &l.window_title, "small module callbacks"},
    {HOOK_OBJECT_LABEL, fn(&FurnitureObjectLabel), nullptr, "object labels"},
    {HOOK_PARAM_OBJECT_QUERY, nullptr, &l.param_object_query, "parametric objects"},
    {HOOK_OBJECT_INSERTED, nullptr, &l.count_inserted, "small module callbacks"},
    {HOOK_TREE_FILL, nullptr, &l.tree_fill, "furniture structure tree"},
    {HOOK_FATAL_ERROR, nullptr, &l.keep_log_on_fatal, "protocol and module log"},
    {HOOK_PARAM_OBJECT_BUILT, nullptr, &l.param_object_built, "parametric objects"},
};
// Adding or removing a row means changing this number too. It does not catch a slot listed twice,
// where the lower row would win.
static_assert(std::size(kRows) == 37);

}  // namespace

const FURN_SLOT_ROW* furn_slot_rows(int* count) {
  *count = static_cast<int>(std::size(kRows));
  return kRows;
}

void furn_fill_hooks() {
  // Overwrites the slot even with null: the HOOK_TREE_FILL row has no routine, so the slot gets
  // whatever tree_fill holds now.
  for (const FURN_SLOT_ROW& r : kRows) app_hooks[r.slot] = r.routine ? r.routine : *r.later;
  // No row covers this slot, so an earlier value would otherwise stay.
  app_hooks[HOOK_ABOUT_BOX] = nullptr;
  app_seams.group_members_hook = &group_members;
}
