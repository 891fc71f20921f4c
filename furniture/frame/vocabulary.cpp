// The module's vocabulary of the command language: its command words and
// prompt keywords, registered under the holder "Application".
#include "furniture/frame/vocabulary.h"

#include "furniture/frame/builtins.h"

#include <iterator>

#include "core/msg/msg.h"
#include "frame/commands/vocabulary.h"
#include "furniture/catalogue/article_tree.h"
#include "furniture/frame/neighbours.h"
#include "furniture/frame/scrambled.h"
#include "furniture/forms/vitrina_forms.h"
#include "furniture/model/artexport.h"
#include "furniture/model/cut_command.h"
#include "furniture/panels/panel_command.h"
#include "furniture/panels/profile_command.h"
#include "furniture/room/placement/place_hints.h"
#include "furniture/room/smart/smart_command.h"
#include "furniture/views/view_commands.h"

namespace {

// The room commands reach their routines through the neighbours' table.
template <std::int32_t Number>
int room_command() {
  // The command number is a template argument, so each room word in the table can hold a plain
  // function pointer without parameters that still knows which command it serves: ObMove holds
  // room_command<7013>, which passes 7013 on. The pointer in furn_neighbours is tested at the
  // moment of the call and not at registration, so it may be filled in after the words are
  // registered.
  if (furn_neighbours.room_command) return furn_neighbours.room_command(Number);
  // Without a room routine the user sees message 5367 and the command gives 0, in place of a call
  // through a null pointer. The room words are registered in either case, so this branch is what
  // keeps them usable as words while nothing serves them.
  msg_show(5367, nullptr, 0);
  return 0;
}

// The module's command words; their routines come with the module's commands.
CMD_RECORD furn_commands[] = {
    {7001, "proba1", 6, 0, 0, nullptr, 0},
    {7011, "ObCreate", 4, 0, 0, &room_command<7011>, 0},
    {7012, "ObDelete", 5, 0, 0, &room_command<7012>, 0},
    {7013, "ObMove", 5, 0, 0, &room_command<7013>, 0},
    {7017, "ObToggle", 5, 0, 0, &room_command<7017>, 0},
    {7014, "ObRendering", 5, 0, 0, &room_command<7014>, 0},
    {7015, "ObEdit", 4, 0, 0, &room_command<7015>, 0},
    {7016, "ObDefault", 5, 0, 0, &room_command<7016>, 0},
    {7049, "smart", 3, CM_ED, 0, &SmartCommand, 0},
    {7077, "SetPosition", 6, CM_ED, 0, &SetPositionCommand, 0},
    {7056, "ordcomment", 6, CM_ED, 0, nullptr, 0},
    {7071, "ordposition", 6, CM_ED, 0, nullptr, 0},
    {7074, "ordcount", 8, CM_ED, 0, nullptr, 0},
    {7063, "lcmove", 5, CM_ED, 0, nullptr, 0},
    {7050, "obase", 2, 0, 0, nullptr, 0},
    {7051, "long_length", 4, CM_ED, 0, nullptr, 0},
    {7052, "longcreate", 6, 0, 0, nullptr, 0},
    {7064, "longsjoining", 8, 0, 0, nullptr, 0},
    {7053, "drawlongs", 8, 0, 0, nullptr, 0},
    {7059, "stdviews", 6, 0, 0, &StandardViewsCommand, 0},
    {7058, "vifilter", 5, 0, 0, &ViewFilterCommand, 0},
    {7057, "trfilter", 5, 0, 0, &TransparencyFilterCommand, 0},
    {7054, "change", 6, 0, 0, &furn_cmd_change, 0},
    {7055, "cutdraft", 4, 0, 0, nullptr, 0},
    {7060, "cutting", 7, 0, 0, &CuttingExportCommand, 0},
    {7061, "mobjdisplay", 8, 0, 0, nullptr, 0},
    {7062, "artexport", 9, 0, 0, &ArtExport, 0},
    {7065, "tobjservice", 5, 0, 0, &TObjServiceCommand, 0},
    {7066, "fixing", 3, 0, 0, nullptr, 0},
    {7075, "holes", 5, 0, 0, nullptr, 0},
    {7068, "LoadFR", 6, 0, 0, nullptr, 0},
    {7070, "OBPanel", 6, 0, 0, &CmdObPanel, 0},
    {7073, "OBProfile", 6, 0, 0, &CmdObProfile, 0},
    {7072, "decorating", 5, 0, 0, nullptr, 0},
    {7076, "obget", 5, 0, 0, nullptr, 0},
    {7078, "ObInfo", 3, 0, 0, nullptr, 0},
};

// The module's prompt keywords.
KEYWORD_RECORD furn_keywords[] = {
    kw(28501, "left", 4),
    kw(28502, "right", 4),
    kw(28520, "AnglePrev", 6),
    kw(28521, "point", 5),
    kw(28522, "byX", 3),
    kw(28523, "byY", 3),
    kw(28524, "angle", 3),
    kw(28525, "endAddWall", 7),
    kw(28527, "stRoom", 6),
    kw(28526, "Room", 4),
    kw(28528, "wall", 4),
    kw(28529, "door", 4),
    kw(28530, "window", 4),
    kw(28531, "bay", 3),
    kw(28532, "lug", 3),
    kw(28534, "node", 4),
    kw(28536, "floor", 4),
    kw(28537, "ceiling", 4),
    kw(28535, "parallel", 5),
    kw(28569, "noedging", 5),
    kw(28560, "edging", 6),
    kw(28571, "copy", 1),
    kw(28572, "move", 4),
    kw(28573, "replace", 1),
    kw(28574, "edit", 1),
    kw(28575, "delete", 1),
    kw(28576, "smart", 1),
    kw(28634, "nocont", 6),
    kw(28635, "cont", 4),
    kw(28665, "island", 4),
    kw(28636, "fixlev", 6),
    kw(28637, "nofixlev", 6),
    kw(28638, "setxlev", 6),
    kw(28577, "free", 1),
    kw(28615, "mvto", 4),
    kw(28614, "mvup", 4),
    kw(28578, "rotate", 1),
    kw(28616, "aroundgap", 5),
    kw(28579, "asproto", 5),
    kw(28580, "asmacro", 5),
    kw(28640, "putpos", 6),
    kw(28581, "common", 1),
    kw(28582, "user", 1),
    kw(28583, "default", 1),
    kw(28584, "material", 1),
    kw(28585, "long_length", 1),
    kw(28586, "guide", 1),
    kw(28587, "mapping", 2),
    kw(28588, "list", 1),
    kw(28589, "calculate", 1),
    kw(28590, "print", 1),
    kw(28591, "options", 1),
    kw(28592, "state", 1),
    kw(28593, "import", 1),
    kw(28594, "export", 1),
    kw(28595, "refresh", 1),
    kw(28596, "cornice", 1),
    kw(28597, "top_profile", 1),
    kw(28598, "bottom_profile", 1),
    kw(28599, "wall_panel", 1),
    kw(28600, "repellent", 1),
    kw(28601, "desktop", 1),
    kw(28602, "balustrade", 1),
    kw(28603, "railing", 1),
    kw(28604, "socle", 1),
    kw(28606, "incut", 1),
    kw(28611, "panmark", 6),
    kw(28612, "pblmark", 6),
    kw(28610, "desktune", 6),
    kw(28655, "editincut", 6),
    kw(28652, "parincut", 4),
    kw(28625, "delincut", 4),
    kw(28653, "moveincut", 5),
    kw(28654, "edgeincut", 5),
    kw(28605, "pedestal", 1),
    kw(28627, "endright", 4),
    kw(28628, "endleft", 4),
    kw(28629, "cutfront", 4),
    kw(28630, "cutback", 4),
    kw(28631, "cutangle", 4),
    kw(28632, "moveorto", 5),
    kw(28656, "moveback", 5),
    kw(28646, "simple", 4),
    kw(28647, "byradius", 5),
    kw(28648, "byfilet", 5),
    kw(28617, "cut0", 4),
    kw(28618, "cut1", 4),
    kw(28619, "cut2", 4),
    kw(28620, "cut3", 4),
    kw(28621, "cut4", 4),
    kw(28622, "cut5", 4),
    kw(28623, "cut6", 4),
    kw(28624, "cut7", 4),
    kw(28609, "addobject", 1),
    kw(28607, "cover", 1),
    kw(28608, "byobjects", 1),
    kw(28633, "bend", 4),
    kw(28641, "FJ7", 3),
    kw(28642, "FCUT", 4),
    kw(28643, "ACUT", 4),
    kw(28515, "edit", 4),
    kw(28516, "default", 3),
    kw(28517, "select", 4),
    kw(28518, "default", 3),
    kw(28639, "set", 3),
    kw(28644, "parameter", 3),
    kw(28645, "CAttribute", 3),
    kw(28691, "furn", 3),
    kw(28692, "fas", 3),
    kw(28693, "mat", 3),
    kw(28697, "box", 3),
    kw(28694, "all", 3),
    kw(28695, "sel", 3),
    kw(28696, "hang", 3),
    kw(28698, "shsos", 3),
    kw(28699, "shpar", 3),
    kw(28649, "exactly", 3),
    kw(28650, "delall", 5),
    kw(28651, "delauto", 5),
    kw(28663, "delall", 5),
    kw(28664, "delauto", 5),
    kw(28657, "AutoPosition", 5),
    kw(28658, "CutBack", 4),
    kw(28659, "FixPosition", 4),
    kw(28660, "ZoneGravitaion", 6),
    kw(28661, "OnGravitation", 4),
    kw(28662, "OffGravitation", 5),
    kw(28613, "Panel", 5),
    kw(28626, "Profile", 5),
    kw(28666, "Niche", 5),
    kw(28519, "separately", 5),
    kw(28541, "together", 5),
    kw(28538, "fix", 3),
    kw(28539, "butt", 4),
    kw(28540, "band", 4),
    kw(28542, "angle", 5),
};

}  // namespace

// Works as a bracket: the holder is set, everything of the module is registered, and the holder is
// set back. There is no early return between the two settings, and a new registration that belongs
// to the module has to go inside them.
void furn_register_tables() {
  // The holder is a setting of the registry and not an argument of the calls below, so it must be
  // in place before the first table goes in.
  cmdreg_set_holder(HOLDER_APPLICATION);
  // The row count comes from the array itself, so a command can be added or dropped without
  // touching this line. Rows with a null routine are registered as well: the word is known
  // although this table gives it nothing to run. The rows are not in number order, so nothing may
  // search the array by halving.
  cmdreg_register_table(REG_COMMANDS, furn_commands, static_cast<std::int32_t>(std::size(furn_commands)));
  // A keyword's text does not identify it: "edit" stands under 28574 and 28515, "default" under
  // 28583, 28516 and 28518, "angle" under 28524 and 28542. The number tells such rows apart, so
  // code that handles an answer must compare numbers and not words.
  cmdreg_register_table(REG_KEYWORDS, furn_keywords, static_cast<std::int32_t>(std::size(furn_keywords)));
  furn_register_builtins();
  // The range begins above the keyword table, whose numbers run from 28501 to 28699. A prompt text
  // numbered 28701 or higher therefore cannot collide with a keyword row, and a new keyword should
  // keep below that limit.
  text_range_register(28701, 29000);
  // Puts the neutral holder back, so that tables registered later by other code are not counted as
  // this module's.
  cmdreg_set_holder(HOLDER_UNKNOWN);
}

// The plain vocabulary goes in first and the scrambled one second. The second call starts with the
// holder already back at HOLDER_UNKNOWN, so it cannot count on the setting made inside
// furn_register_tables.
void ModuleRegisterTables() {
  furn_register_tables();
  furn_register_scrambled();
}
