// The project's units table "Custom": a dBase table in the module folder with
// one row per furniture unit and per component of a placed catalogue set,
// numbered by NUnit, each naming its parent (ULayers) and, once linked, its
// top unit (UpUnit) and whether it is a node (Uzel). Outside programs read it
// beside the project; the production export fills it.
//
// The table is reached through the database library's dBase folders on a
// connection of its own per call; every value goes into its statement as a
// bound value, so texts are stored as given (an apostrophe stays one).
//
// Scope: nonzero takes the scene's objects, zero the selection, in list
// order. A furniture unit is an object with UnitCode, or an ObjType of at
// most 9 (HasAttrOrSmallValue).
//
// Failures are shown where they happen (29457, the lines of text 29459) and
// answered 0; a missing engine or options connection answers 1 having done
// nothing.
#pragma once

#include <vector>

struct ENT_HEADER;
struct OMOD_WALK;

// The objects of a scope, in list order.
std::vector<ENT_HEADER*> units_scope(int scope);

// Every object below a furniture unit with a parametric-object description
// gets the description's product number as its ProductKod (registered as a
// number attribute when missing). 1, or 0 when a description does not read.
int AssignProductCodes();
int AssignProductCodeStep(ENT_HEADER* object, OMOD_WALK* walk);

// Appends the components of every placed set of the scope (its CatID and
// Article) to the units table of the module folder, numbered on from the
// largest NUnit in it, each with its set's NUnit as ULayers. 1, or 0.
int FillUnitsTable(int scope);
// The same on the dBase file at path (Windows-1251): its folder, the table
// its name without extension.
int FillUnitsTableAt(const char* path, int scope);

// Links the rows of the table file (Windows-1251 path): Uzel 1 for rows that
// some row names as parent, else 0; UpUnit the NUnit of the top unit; then
// the long elements of the scope get their export name, price id and sizes.
// A cycle of ULayers fails. 1, or 0.
int LinkUnitsTable(const char* path, int scope);

// Fills the production export's slots of the units table and the product
// codes (module start-up).
void units_install();
