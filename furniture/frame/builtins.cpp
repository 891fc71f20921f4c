/*
 * Adds the furniture module's functions to the macro language by handing one static table to the
 * command registry. A row ties a number and a script name to the handler that carries it out, and
 * the handlers themselves live with the furniture code they serve. Many rows share a handler, so a
 * change in one, such as elem_slot_builtin, can reach several script functions. The numbers are
 * neither sorted nor unique: 1247 and 1248 stand once with pan6_builtin and once with
 * prof6_builtin, so a number alone does not identify a row.
 */
#include "furniture/frame/builtins.h"

#include <iterator>

#include "frame/commands/cmdreg.h"
#include "furniture/builtins/elem_slots.h"
#include "furniture/builtins/panel_params.h"
#include "furniture/builtins/panel_walk.h"
#include "furniture/builtins/profile_params.h"
#include "furniture/catalogue/engine_builtin.h"
#include "furniture/elements/param_set_builtins.h"
#include "furniture/frame/model_builtins.h"
#include "furniture/frame/type_builtins.h"
#include "furniture/room/commands/room_builtins.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_macro.h"
#include "macro/builtins.h"
#include "macro/script_builtins.h"

namespace {

// The module's listed built-ins; their families come with the module's functions.
BUILTIN_ROW kApplication[] = {
    {1213, "GetLongLen", 1, &elem_slot_builtin, 0, 0, {0, 0}},
    {1215, "GetLngMatN", -2, &elem_slot_builtin, 0, 0, {0, 0}},
    {1223, "GetLongsAI", 2, &elem_slot_builtin, 0, 0, {0, 0}},
    {1224, "SetLongsAI", 4, &elem_slot_builtin, 0, 0, {0, 0}},
    {1216, "KonstrMod", 1, &ProductionTableBuiltin, 0, 0, {0, 0}},
    {157, "ChangePInfo", 3, &change_pinfo_builtin, 0, 0, {0, 0}},
    {445, "gettobjprm", 1, &tobj_macro_builtin, 0, 0, {0, 0}},
    {446, "gettobjbyid", 3, &tobj_macro_builtin, 0, 0, {0, 0}},
    {447, "gettobjpval", 3, &tobj_macro_builtin, 0, 0, {0, 0}},
    {448, "getsubsts", 2, &tobj_macro_builtin, 0, 0, {0, 0}},
    {532, "IsStdPrm", 1, &tobj_param_builtin, 0, 0, {0, 0}},
    {533, "GetStdPrm", 1, &tobj_param_builtin, 0, 0, {0, 0}},
    {534, "GetValPrm", 1, &tobj_param_builtin, 0, 0, {0, 0}},
    {1225, "GetBentProf", 1, &elem_slot_builtin, 0, 0, {0, 0}},
    {1226, "SetBentProf", 1, &elem_slot_builtin, 0, 0, {0, 0}},
    {1227, "GetSetPrmCur", 4, &param_set_builtin, 0, 0, {0, 0}},
    {1228, "GetSetPrmObj", 5, &param_set_builtin, 0, 0, {0, 0}},
    {1229, "GetProfShift", -1, &elem_slot_builtin, 0, 0, {0, 0}},
    {1230, "GetRoomInfo", 0, &room_info_builtin, 0, 0, {0, 0}},
    {1231, "GetWallInfo", 2, &room_info_builtin, 0, 0, {0, 0}},
    {1233, "GetWindInfo", 3, &room_info_builtin, 0, 0, {0, 0}},
    {1232, "SetJ7Grp", 1, &group_table_builtin, 0, 0, {0, 0}},
    {1239, "BanJ7Grp", 1, &group_table_builtin, 0, 0, {0, 0}},
    {1235, "GetGuides", 0, &room_setting_text_builtin, 0, 0, {0, 0}},
    {1236, "GetCutting", 0, &room_setting_text_builtin, 0, 0, {0, 0}},
    {1237, "GetCutData", 0, &room_setting_text_builtin, 0, 0, {0, 0}},
    {1238, "GetFReport", 0, &room_setting_text_builtin, 0, 0, {0, 0}},
    {1240, "BeginPanel", -2, &panel_walk_builtin, 0, 0, {0, 0}},
    {1241, "EndPanel", 0, &panel_walk_builtin, 0, 0, {0, 0}},
    {1242, "GetNContPan", 1, &panel_walk_builtin, 0, 0, {0, 0}},
    {1243, "GetPanelEl", 4, &panel_walk_builtin, 0, 0, {0, 0}},
    {1244, "GetPanElWrk", -4, &panel_walk_builtin, 0, 0, {0, 0}},
    {1246, "OBEngine", 3, &ob_engine_builtin, 0, 0, {0, 0}},
    {1247, "SetPan6Par", 2, &pan6_builtin, 0, 0, {0, 0}},
    {1248, "GetPan6Par", 2, &pan6_builtin, 0, 0, {0, 0}},
    {1247, "SetProf6Par", 2, &prof6_builtin, 0, 0, {0, 0}},
    {1248, "GetProf6Par", 2, &prof6_builtin, 0, 0, {0, 0}},
    {1250, "Renumerate", -1, &renumerate_builtin, 0, 0, {0, 0}},
    {1251, "GetYADSubst", 1, &yad_subst_builtin, 0, 0, {0, 0}},
    {1252, "SetYADSubst", 2, &yad_subst_builtin, 0, 0, {0, 0}},
    {1253, "GetFurnType", 2, &furn_type_builtin, 0, 0, {0, 0}},
};
}  // namespace

// Hands over the whole table in a single call and keeps no state of its own. It has to run while
// registration is open, and the script names become known to the macro language only through it.
void furn_register_builtins() {
  // The count comes from the array itself, so a new row needs no other edit. The table has static
  // storage, which keeps its address valid for the whole run should the registry hold on to it.
  cmdreg_register_table(REG_FUNCTIONS, kApplication, static_cast<std::int32_t>(std::size(kApplication)));
}
