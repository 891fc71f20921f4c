// Vitrina (libVitrina.so): the catalogue forms. Its show exports let the user
// choose an item of the catalogue (furniture, materials, replacements, boxes,
// standards, empty parameters) and remember the choice while the library
// stays loaded; its find exports give the catalogue counterpart of a part,
// by the chosen item or by article and sizes. The catalogue is the main
// database in the program folder ("CoreMain.mdb"), read only.
//
// Shared by the library and the program that binds it at run time; texts are
// Windows-1251.
#pragma once

#include <cstdint>

extern "C" {

constexpr int VITRINA_TEXT = 260;

// A part whose counterpart is looked for (in) and what was found (out).
struct VITRINA_FIND {
  const char* article;  // in: the part's article; null or "" for none
  double size[3];       // in: X, Y and Z of the part; 0 means any
  std::int32_t price_id;  // in: its PriceID; 0 none
  std::int32_t code;      // out: the counterpart's article code
  char found_article[VITRINA_TEXT];  // out
  char name[VITRINA_TEXT];           // out
  char file[VITRINA_TEXT];           // out: its scene file, "" when it has none
};

// What FindBoxFull answers besides the file.
struct VITRINA_BOX_RESULT {
  std::int32_t code;
  double size[3];
  char article[VITRINA_TEXT];
  char name[VITRINA_TEXT];
};

// (catalogue folder, file, 1): 0 cancelled, nonzero confirmed; the
// replacement form answers 2 when the materials are to be replaced too.
using VitrinaShowFn = int (*)(const char* folder, const char* file, int flag);
// 1 found (the record's out fields filled), 0 not.
using VitrinaFindFn = int (*)(VITRINA_FIND* request);
// (result record, file name buffer of VITRINA_TEXT, the box's X Y Z, its
// first catalogue part's X Y Z, address of the article text, the box's and
// the part's price ids, the no-sub-parts switch): 1 found, 0 not.
using VitrinaFindBoxFn = int (*)(VITRINA_BOX_RESULT* record, char* file, double x, double y, double z, double part_x,
                                 double part_y, double part_z, const char* const* article, std::int32_t price_id,
                                 std::int32_t part_price_id, std::int32_t no_sub_parts);

}  // extern "C"
