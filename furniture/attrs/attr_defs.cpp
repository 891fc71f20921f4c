/*
 * Defines the table of furniture attributes and registers its rows with the core, keeping
 * definition numbers for the rows marked as held. AddModuleAttributes has to run before anything
 * reads through furn_attrs, because until then the handles are 0 and the label code takes 0 as no
 * value.
 */
#include "furniture/attrs/attr_defs.h"

#include "frame/registration/ui_register.h"
#include "scene/attr/attr_defs.h"

// A row belongs to the FurnAttr value equal to its position, so rows and enumerators must be
// added, removed or moved together. FA_Article is 3 and finds the fourth row: a text shown 25
// wide, at most 40 long, with its handle kept. XUnit is a number 9 wide with 2 decimals and no
// handle. A surplus row fails to compile, but a missing one would leave a zeroed row with a null
// name at the end.
const FURN_ATTR_ROW furn_attr_rows[FA_COUNT] = {
    {"ObjType", 29005, 1, 5, 0, true},         {"PlaceType", 29006, 1, 5, 0, true},
    {"AngleType", 29054, 1, 5, 0, false},      {"Article", 29007, 0, 25, 40, true},
    {"OldArticle", 29059, 0, 25, 40, true},    {"LongsType", 29009, 1, 5, 0, true},
    {"Position", 29008, 1, 5, 0, true},        {"UnicID", 29031, 1, 5, 0, true},
    {"NUnit", 29015, 1, 7, 0, true},           {"ULayers", 29016, 1, 7, 0, false},
    {"PorNumber", 29017, 1, 5, 0, true},       {"KarkasNumb", 29019, 1, 5, 0, true},
    {"AutoPlace", 29020, 1, 5, 0, true},       {"Contact", 29003, 1, 5, 0, true},
    {"UnitPos", 29032, 1, 5, 0, true},         {"ParentPos", 29033, 1, 5, 0, true},
    {"TopParentPos", 29034, 1, 5, 0, true},    {"DetailPos", 29035, 1, 5, 0, true},
    {"CommonPos", 29036, 1, 5, 0, true},       {"LevelPos", 29039, 1, 5, 0, true},
    {"FurnType", 29037, 0, 20, 20, true},      {"FurnKind", 29038, 0, 6, 6, true},
    {"ContBase", 29004, 1, 5, 0, true},        {"GapValue", 29030, 0, 40, 80, false},
    {"CutLine", 29012, 2, 0, 0, true},         {"CutType", 29029, 0, 40, 80, true},
    {"NoHide", 29021, 2, 0, 0, true},          {"CurveBand", 29062, 2, 0, 0, true},
    {"Length", 29011, 1, 5, 0, true},          {"XUnit", 29165, 1, 9, 2, false},
    {"YUnit", 29166, 1, 9, 2, false},          {"ZUnit", 29167, 1, 9, 2, false},
    {"UnitName", 29018, 0, 40, 150, true},     {"ElemName", 29024, 0, 40, 150, true},
    {"UnitCode", 29023, 0, 15, 35, true},      {"HoldName", 29049, 0, 40, 150, false},
    {"GroupID", 29163, 1, 7, 0, false},        {"PriceID", 29164, 1, 7, 0, true},
    {"Assembly", 29047, 1, 5, 0, false},       {"HoleType", 29061, 1, 5, 0, false},
    {"KonsCod", 29168, 0, 15, 35, false},      {"PropCod", 29169, 0, 15, 35, false},
    {"PUnit", 27170, 1, 7, 0, false},          {"P1", 29025, 1, 7, 0, false},
    {"P2", 29026, 1, 7, 0, false},             {"P3", 29027, 1, 7, 0, false},
    {"PanDir", 29028, 1, 7, 0, true},          {"EuroCut", 29063, 1, 7, 0, true},
    {"Facer_B", 29171, 1, 7, 0, false},        {"Facer_C", 29172, 1, 7, 0, false},
    {"Facer_D", 29173, 1, 7, 0, false},        {"Facer_E", 29174, 1, 7, 0, false},
    {"KBID", 29171, 1, 7, 0, false},           {"KCID", 29172, 1, 7, 0, false},
    {"KDID", 29173, 1, 7, 0, false},           {"KEID", 29174, 1, 7, 0, false},
    {"KID", 29022, 1, 7, 0, false},            {"ZUDCount", 29048, 1, 7, 0, true},
    {"PrimM", 29053, 3, 30, 80, true},         {"Automatic", 29055, 1, 5, 0, true},
    {"CutColl", 29057, 0, 40, 255, false},     {"FixID", 29475, 1, 7, 0, true},
    {"FixSide", 29476, 0, 1, 1, true},         {"Inbuilt", 29381, 3, 30, 255, false},
    {"Posit", 29058, 1, 5, 0, true},           {"ProtoParams", 29060, 3, 30, 80, false},
};

std::int32_t furn_attrs[FA_COUNT] = {};

void AddModuleAttributes() {
  constexpr int kFlags = 2;
  // One double serves as the default of both numbers and yes/no values, passed by address.
  const double zero = 0.0;
  for (int i = 0; i < FA_COUNT; ++i) {
    const FURN_ATTR_ROW& r = furn_attr_rows[i];
    // Texts start empty: no default value at all.
    const void* initial = (r.kind == 1 || r.kind == 2) ? &zero : nullptr;
    const int made = panel_add_number_item(r.name, r.caption, r.kind, r.width, r.size, kFlags, initial);
    // The result of the registration serves only as a success flag; the number itself is looked up
    // by name. Article is held, so entry 3 receives its number, while AngleType is registered too
    // but its entry 2 stays 0. A failed registration also leaves 0, and a second run overwrites
    // the whole array.
    furn_attrs[i] = made && r.held ? blk_find_by_name(r.name) : 0;
  }
}
