/*
 * Maps cutting and incut records to rows of two parameter tables, one for numbers and one for
 * texts. An item is addressed by who and id, and a row's ParCode says which field it holds, so
 * loading and saving must use the same codes or stored items come back with their fields mixed up.
 * The kind and shape helpers take names, counts and captions from text resources. The check
 * functions load an item and return bits for what it lacks, looking its picture up in the picture
 * library.
 */
#include "furniture/model/collection_records.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/filelib/compound.h"
#include "core/files/filetest.h"
#include "core/params/uniptab.h"
#include "core/text/resfield.h"
#include "furniture/options/options_db.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "render/pictures/pictures.h"

namespace {

constexpr int kPictureLibraryText = 29356;

std::string cc_text_field(int id, int n) {
  const char* text = txt_res_field(id, n);
  return text ? text : "";
}

// A stored number as the integer it holds: truncated, out-of-range values held at the ends.
std::int32_t cc_to_i32(double v) {
  // NaN passes both range tests below, and casting it or an out-of-range value to an integer is
  // undefined.
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

// Keeps the low 16 bits rather than clamping: 65537 gives 1 and -1 gives 65535.
std::uint16_t cc_to_u16(double v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(cc_to_i32(v))); }

// The parameter table of one item of a collection; false without the connection.
bool cc_bind(CUniParTable& t, int text_id, std::int32_t who, std::int32_t id) {
  CADODataBase* db = furn_options_db();
  if (!db) return false;
  const std::string nums = CCollectionRecords::TableName(text_id, 3);
  const std::string texts = CCollectionRecords::TableName(text_id, 4);
  t.SetTables(db, nums.c_str(), texts.c_str(), nullptr);
  t.key1 = who;
  t.key2 = id;
  return true;
}

}  // namespace

// An unknown kind gives -1, unlike the incut lookups below, which fall back to index 0.
int CCollectionRecords::CutKindIndex(std::int32_t kind) {
  for (int i = 0; i < 7; ++i)
    if (kCutKinds[i] == kind) return i;
  return -1;
}

std::string CCollectionRecords::CutKindName(std::int32_t kind) { return cc_text_field(5400 + kind, 1); }

// Held to 0..4 because a record has four values; a field that is not a number counts as 0.
int CCollectionRecords::CutKindValueCount(std::int32_t kind) {
  const int n = std::atoi(cc_text_field(5400 + kind, 2).c_str());
  return n < 0 ? 0 : n > 4 ? 4 : n;
}

// Captions start at field 3, after the name in 1 and the count in 2, so value 2 reads field 5.
std::string CCollectionRecords::CutKindCaption(std::int32_t kind, int value) { return cc_text_field(5400 + kind, 3 + value); }

int CCollectionRecords::IncutKindIndex(std::int32_t kind) { return kind == kIncutKinds[1] ? 1 : 0; }

int CCollectionRecords::IncutShapeIndex(std::int32_t code) {
  for (int i = 0; i < 4; ++i)
    if (IncutShapeCode(i) == code) return i;
  return 0;
}

// The code is field 0 of the shape's text, so it is read from the resource on each call and not
// fixed here.
std::int32_t CCollectionRecords::IncutShapeCode(int index) {
  return index >= 0 && index < 4 ? std::atoi(cc_text_field(kIncutShapes[index], 0).c_str()) : 0;
}

// The upper limit of 12 matches the Params that LoadIncut and SaveIncut handle.
int CCollectionRecords::IncutShapeParamCount(int index) {
  if (index < 0 || index >= 4) return 0;
  const int n = std::atoi(cc_text_field(kIncutShapes[index], 2).c_str());
  return n < 0 ? 0 : n > 12 ? 12 : n;
}

std::string CCollectionRecords::IncutShapeCaption(int index, int param) {
  return index >= 0 && index < 4 ? cc_text_field(kIncutShapes[index], 3 + param) : std::string();
}

std::string CCollectionRecords::TableName(int text_id, int n) { return cc_text_field(text_id, n); }

// The record is reset first and 1 is returned even when nothing could be loaded, so the result
// does not tell a missing item from a stored one; the caller sees blank fields.
int CCollectionRecords::LoadCutting(CUT_RECORD& out, std::int32_t who, std::int32_t id) {
  out = CUT_RECORD{};
  CUniParTable t;
  if (!cc_bind(t, CC_TEXT_CUTTINGS, who, id) || !t.Load()) return 1;
  for (int i = 0; i < t.str_list.GetSize(); ++i) {
    const _StrUniPar& r = t.str_list.GetAt(i);
    // The array order is the code order, 0 to 3, and must match the one in SaveCutting. Rows with
    // other codes are skipped, which also keeps the index in range.
    std::string* texts[] = {&out.Title, &out.Note, &out.Name, &out.Picture};
    if (r.ParCode >= 0 && r.ParCode < 4) *texts[r.ParCode] = r.Text;
  }
  for (int i = 0; i < t.num_list.GetSize(); ++i) {
    const _NumUniPar& r = t.num_list.GetAt(i);
    if (r.ParCode == 4) out.Kind = cc_to_i32(r.Value);
    // Codes 5 to 8 are the four values: code 7 goes to Values[2].
    if (r.ParCode >= 5 && r.ParCode <= 8) out.Values[r.ParCode - 5] = r.Value;
  }
  return 1;
}

int CCollectionRecords::SaveCutting(const CUT_RECORD& record, std::int32_t who, std::int32_t id) {
  CUniParTable t;
  if (!cc_bind(t, CC_TEXT_CUTTINGS, who, id)) return 0;
  const std::string* texts[] = {&record.Title, &record.Note, &record.Name, &record.Picture};
  for (int code = 0; code < 4; ++code) t.AddStrValues(who, id, 0, code, texts[code]->c_str(), UNIPAR_TEXT_MAX);
  t.AddNumValues(who, id, 0, 4, record.Kind);
  for (int k = 0; k < 4; ++k) t.AddNumValues(who, id, 0, 5 + k, record.Values[k]);
  return t.Save() ? 1 : 0;
}

int CCollectionRecords::LoadIncut(INCUT_RECORD& out, std::int32_t who, std::int32_t id) {
  out = INCUT_RECORD{};
  CUniParTable t;
  if (!cc_bind(t, CC_TEXT_INCUTS, who, id) || !t.Load()) return 1;
  for (int i = 0; i < t.str_list.GetSize(); ++i) {
    const _StrUniPar& r = t.str_list.GetAt(i);
    if (r.ParCode == 0) out.Title = r.Text;
    if (r.ParCode == 1) out.Picture = r.Text;
  }
  for (int i = 0; i < t.num_list.GetSize(); ++i) {
    const _NumUniPar& r = t.num_list.GetAt(i);
    if (r.ParCode == 2) out.Kind = cc_to_i32(r.Value);
    if (r.ParCode == 3) out.Shape = cc_to_i32(r.Value);
    // Codes 4 to 15 are the parameters and 16 to 19 the flags, so code 10 goes to Params[6] and
    // code 18 to Flags[2].
    if (r.ParCode >= 4 && r.ParCode <= 15) out.Params[r.ParCode - 4] = r.Value;
    if (r.ParCode >= 16 && r.ParCode <= 19) out.Flags[r.ParCode - 16] = cc_to_u16(r.Value);
  }
  return 1;
}

int CCollectionRecords::SaveIncut(const INCUT_RECORD& record, std::int32_t who, std::int32_t id) {
  CUniParTable t;
  if (!cc_bind(t, CC_TEXT_INCUTS, who, id)) return 0;
  t.AddStrValues(who, id, 0, 0, record.Title.c_str(), UNIPAR_TEXT_MAX);
  t.AddStrValues(who, id, 0, 1, record.Picture.c_str(), UNIPAR_TEXT_MAX);
  t.AddNumValues(who, id, 0, 2, record.Kind);
  t.AddNumValues(who, id, 0, 3, record.Shape);
  for (int k = 0; k < 12; ++k) t.AddNumValues(who, id, 0, 4 + k, record.Params[k]);
  for (int k = 0; k < 4; ++k) t.AddNumValues(who, id, 0, 16 + k, cc_to_u16(record.Flags[k]));
  return t.Save() ? 1 : 0;
}

int CCollectionRecords::DeleteRows(int text_id, std::int32_t who, std::int32_t id) {
  CUniParTable t;
  return cc_bind(t, text_id, who, id) && t.Delete() ? 1 : 0;
}

// The bits combine: an item with a title but neither a name nor a picture gives CC_NO_NAME |
// CC_NO_PICTURE. An item that cannot be loaded is blank and gets all three.
int CCollectionRecords::CheckCutting(std::int32_t who, std::int32_t id) {
  CUT_RECORD r;
  LoadCutting(r, who, id);
  return (r.Title.empty() ? CC_NO_TITLE : 0) | (r.Name.empty() ? CC_NO_NAME : 0) |
         (PictureExists(r.Picture) ? 0 : CC_NO_PICTURE);
}

int CCollectionRecords::CheckIncut(std::int32_t who, std::int32_t id) {
  INCUT_RECORD r;
  LoadIncut(r, who, id);
  return (r.Title.empty() ? CC_NO_TITLE : 0) | (PictureExists(r.Picture) ? 0 : CC_NO_PICTURE);
}

std::string CCollectionRecords::PictureLibrary() { return plat::utf8_to_cp1251(plat::program_folder()) + cc_text_field(kPictureLibraryText, 0); }

// Opens and closes the library on each call, so checking many items costs as many opens. An entry
// of zero length counts as no picture.
int CCollectionRecords::PictureExists(const std::string& name) {
  if (name.empty()) return 0;
  const std::string library = PictureLibrary();
  if (!file_exists(library.c_str(), 0)) return 0;
  CCompoundLibVrt lib;
  if (!lib.Open(library.c_str(), "", "*.*", '|')) return 0;
  int found = 0;
  if (lib.OpenItem(name.c_str())) {
    found = lib.GetLength() > 0 ? 1 : 0;
    lib.CloseItem();
  }
  lib.Close();
  return found;
}

int CCollectionRecords::DrawPicture(const std::string& name, plat::Surface2D* surface, const plat::UiRect& rect) {
  if (name.empty()) return 0;
  const std::string library = PictureLibrary();
  return piclib_draw_item(library.c_str(), name.c_str(), surface, &rect);
}
