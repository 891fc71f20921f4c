// What a collection item holds: a cutting (a trim of one panel edge) or an
// incut (a groove or inset shape), stored apart from the collection's tree as
// parameter rows of two tables (numbers, texts) keyed by the item's Who (Key1)
// and Id (Key2), through CUniParTable on the module's connection. The tables
// are named by fields 2 to 4 of the collection's text (29350 cuttings, 29361
// incuts); the pictures are items of the picture library file (the program
// folder + field 0 of text 29356).
//
// Loading never fails: missing rows leave the record's defaults. Saving and
// deleting answer 0 without the connection or when the database refuses (the
// parameter table reports that).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "furniture/model/collection_store.h"
#include "platform/ui/titled_pics.h"
#include "platform/ui/ui.h"

namespace plat {
class Surface2D;
}

constexpr int CC_TEXT_CUTTINGS = 29350;
constexpr int CC_TEXT_INCUTS = 29361;
constexpr std::int32_t CC_WHO_INCUTS = 101;

struct CUT_RECORD {
  std::string Title;    // text 0; must not be empty
  std::string Note;     // text 1
  std::string Name;     // text 2; written onto the panel edge (at most 63 characters there)
  std::string Picture;  // text 3
  std::int32_t Kind = 0;        // number 4: an edge-cut kind
  double Values[4] = {0, 0, 0, 0};  // numbers 5..8
};

struct INCUT_RECORD {
  std::string Title;    // text 0; must not be empty
  std::string Picture;  // text 1
  std::int32_t Kind = 8;      // number 2: 1 or 8
  std::int32_t Shape = 500;   // number 3: field 0 of the shape's text
  std::int32_t ParamCount = 0;  // not stored
  double Params[12] = {};     // numbers 4..15
  std::int32_t Flags[4] = {1, 1, 1, 1};  // numbers 16..19, kept as 16-bit unsigned
};

// A list item of the apply dialogs: the item's picture (shared when copied; may be null) and its record.
struct _CC_ITEM {
  std::shared_ptr<const plat::StripPicture> Bitmap;
  CUT_RECORD Rec;
};
struct _IC_ITEM {
  std::shared_ptr<const plat::StripPicture> Bitmap;
  INCUT_RECORD Rec;
};

// Problem flags of CheckCutting and CheckIncut.
enum : int { CC_NO_TITLE = 1, CC_NO_NAME = 2, CC_NO_PICTURE = 4 };

class CCollectionRecords {
 public:
  // The edge-cut kinds offered (text 5400 + kind: field 1 the name, field 2
  // the number of values, then their captions), and the incut kinds (names:
  // fields of text 29367) and shapes (texts: field 0 the code, 1 the name, 2
  // the number of parameters, then their captions).
  static constexpr int kCutKinds[7] = {0, 1, 2, 3, 4, 5, 7};
  static constexpr int kIncutKinds[2] = {1, 8};
  static constexpr int kIncutShapes[4] = {5413, 29366, 29373, 29321};
  // Position of a kind in kCutKinds, -1 when it is not offered.
  static int CutKindIndex(std::int32_t kind);
  static std::string CutKindName(std::int32_t kind);
  static int CutKindValueCount(std::int32_t kind);  // 0..4
  static std::string CutKindCaption(std::int32_t kind, int value);
  // Positions in the incut lists; 0 when not found.
  static int IncutKindIndex(std::int32_t kind);
  static int IncutShapeIndex(std::int32_t code);
  static std::int32_t IncutShapeCode(int index);
  static int IncutShapeParamCount(int index);  // 0..12
  static std::string IncutShapeCaption(int index, int param);

  // Field n of a collection's text (29350 or 29361): 1 the display name, 2
  // the tree table, 3 the number table, 4 the text table.
  static std::string TableName(int text_id, int field);

  static int LoadCutting(CUT_RECORD& out, std::int32_t who, std::int32_t id);  // 1
  static int SaveCutting(const CUT_RECORD& record, std::int32_t who, std::int32_t id);
  static int LoadIncut(INCUT_RECORD& out, std::int32_t who, std::int32_t id);  // 1
  static int SaveIncut(const INCUT_RECORD& record, std::int32_t who, std::int32_t id);
  // The item's parameter rows in both tables of the collection's text.
  static int DeleteRows(int text_id, std::int32_t who, std::int32_t id);

  // The sum of the problem flags of the item's record.
  static int CheckCutting(std::int32_t who, std::int32_t id);
  static int CheckIncut(std::int32_t who, std::int32_t id);

  static std::string PictureLibrary();
  // 1 when the library file holds a non-empty item of that name.
  static int PictureExists(const std::string& name);
  // The item drawn into the rectangle; 1, or 0 when it cannot be read.
  static int DrawPicture(const std::string& name, plat::Surface2D* surface, const plat::UiRect& rect);
};
