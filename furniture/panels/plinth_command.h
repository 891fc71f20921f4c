// The plinth frame under picked floor cabinets: BuildPlinth asks for the
// cabinets and builds the frame as a furniture object tree (plinth_builder),
// held as CurrentPlinth; SupplyPlinth turns that tree into one group of
// catalogue profile bodies among the element command's new objects and
// releases it.
//
// Only groups and bodies with ObjType 0 whose lowest z is at most 400 count
// as floor cabinets; a corner unit is one with an AngleType. Nothing here
// reports: a profile id that names no catalogue profile makes no body.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "furniture/panels/furn_objects.h"

struct ENT_HEADER;

// The frame's height above the floor, and the highest lowest z of a floor cabinet.
constexpr double PLINTH_HEIGHT = 100;
constexpr double PLINTH_FLOOR_LIMIT = 400;

// The frame of the last BuildPlinth until SupplyPlinth (or the module's end)
// releases it; null when there is none.
extern CSmPtr<CFurnitureObject> CurrentPlinth;

// Turns the profiles of a tree into catalogue profile bodies (AddProfileSection)
// and, at the end, groups them into one pending object (ProfileListToPending).
class CObjSupplier : public CFurnitureObjectVisitor {
 public:
  void Start(CFurnitureObject* root) override;
  void Visit(CFurnitureObject* node) override;
  void Leave(CFurnitureObject* node) override;
  void Finish() override;
  const std::string& Message() const { return message_; }
  int Ok() const { return ok_; }

 private:
  std::string message_;
  int ok_ = 1;
};

// The floor cabinets among the objects linked from first on in the
// selection's slot, each a CKitchenTable of its box (from its lowest own
// corner) with the first two values of its corner cuts, corner mode when it
// has an AngleType, added with its placement.
CSmPtr<CFurnitureProductGroup> PlinthCabinetTables(ENT_HEADER* first);
// 3 when a frame was built (CurrentPlinth replaced), else the result of the
// object prompt.
int BuildPlinth();
// The scene objects of CurrentPlinth, which is then released; nothing
// without one.
void SupplyPlinth();
// The box (0, 0, 0)..(sx, sy, sz).
FURN_BOX BoxFromSizes(double sx, double sy, double sz);

// CurrentPlinth released (the module's end calls it through its life seams).
void ReleaseCurrentPlinth();
