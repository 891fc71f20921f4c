// The rows a model database record gathers while it reads an element and
// writes with it: universal parameters, exported attributes and holes.
// Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>

// One universal parameter, written as one TParams row; the unit position is
// the writer's.
struct PARAM_ROW {
  std::string HoldTable;
  std::int32_t Hold1 = 0, Hold2 = 0, Hold3 = 0;
  std::string ParamName;
  std::int16_t ParamType = 0;  // 0 number, 1 text
  double NumValue = 0;
  std::string StrValue;
};

// One exported attribute, written as one TAttributes row.
struct ATTR_ROW {
  std::string Name;
  std::int16_t AttrType = 0;  // 1 text, 2 number, 3 text of several lines, 4 logical
  double AttrReal = 0;
  std::string AttrString;
  std::string AttrText;
  bool has_text = false;  // AttrText is set (several lines)
};

// One hole of an element, written as one THoles row.
struct HOLE_ROW {
  double matrix[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  double Diameter = 0, Depth = 0;
  std::int32_t HolderPos = -1;
};
