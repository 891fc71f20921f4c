// What a detail carries to the exports, read from its object by one function:
// the cutting files (".cut2", XML, DBF), the units table and the model
// database take their sizes, material, bands, group, unit code and quantity
// from this record, so that all of them see a detail alike. A fact the object
// does not carry stays empty; each export puts its own default in its place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct ENT_HEADER;

struct DetailFacts {
  std::optional<double> obj_type;    // ObjType
  std::optional<double> group_id;    // GroupID: sheet details are of the cutting groups
  std::optional<std::string> unit_code;
  std::optional<std::string> name;   // ElemName
  // XUnit, YUnit, ZUnit: length, width and thickness of a sheet detail.
  std::optional<double> length, width, thickness;
  std::optional<double> price_id;    // the material
  // KBID, KCID, KDID, KEID: the band material ids of sides B, C, D and E; KID the panel's own.
  std::array<std::optional<double>, 4> bands;
  std::optional<double> band_base;
  // ZUDCount as a number; a ZUDCount that is no number is unreadable.
  std::optional<double> quantity;
  bool quantity_unreadable = false;
  std::optional<double> pan_dir;     // texture direction: how the detail may turn
  std::optional<double> por_number;  // PorNumber
  std::optional<double> position;    // Position
};

DetailFacts ReadDetailFacts(const ENT_HEADER* object);
