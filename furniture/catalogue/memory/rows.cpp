/*
 * Wraps one database recordset so that statement after statement can be run on it and its fields
 * read with checks. make() comes first, then open(), first() and next(); index_of() turns a column
 * name into a field index, get_int() builds on get_double() and catmem_whole(), and the reads into
 * a char field build on the string read. The folded field names are kept between lookups and read
 * again after an open().
 */
#include "furniture/catalogue/memory/rows.h"

#include <cmath>

#include "core/binding/dbbind.h"
#include "core/text/typedval.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/dabrix_flat.h"
#include "furniture/catalogue/memory/records.h"

namespace {
constexpr int kRowsCursor = 2;
}

// Cuts before testing the range, so 2147483647.9 passes as 2147483647 while 2147483648 is refused.
// The test has to precede the cast, which is undefined out of range; *out stays untouched on
// false.
bool catmem_whole(double value, std::int32_t* out) {
  if (!std::isfinite(value)) return false;
  const double t = std::trunc(value);
  if (t < -2147483648.0 || t > 2147483647.0) return false;
  *out = static_cast<std::int32_t>(t);
  return true;
}

bool CatRows::make() {
  reset();
  if (!dbb.NewADO_Recordset) return false;
  rs_ = dbb.NewADO_Recordset();
  if (!rs_) return false;
  rs_->SetCursorLocation(kRowsCursor);
  rs_->SetShowErrors(0);
  return true;
}

void CatRows::reset() {
  if (!rs_) return;
  rs_->Close();
  rs_->Destroy(1);
  rs_ = nullptr;
}

int CatRows::open(CADODataBase* db, const std::string& sql) {
  names_read_ = false;
  if (!rs_ || !db) return 0;
  rs_->Close();
  rs_->SetShowErrors(0);
  return rs_->Open(db, sql.c_str(), 1) ? 1 : 0;
}

void CatRows::close() {
  if (rs_) rs_->Close();
}

std::int32_t CatRows::count() const { return rs_ && rs_->IsOpen() ? rs_->GetRecordCount() : 0; }
bool CatRows::first() const { return count() > 0 && rs_->MoveFirst(); }
// Unlike first(), this does not test for a recordset, so call it only after first() succeeded.
bool CatRows::next() const { return rs_->MoveNext() && !rs_->IsEof(); }

namespace {
char fold_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string folded_name(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = fold_ascii(c);
  return out;
}
}  // namespace

int CatRows::index_of(const std::string& column) const {
  if (!rs_ || column.empty()) return -1;
  if (!names_read_) {
    names_.clear();
    for (int i = 0, n = rs_->GetFieldCount(); i < n; ++i) {
      RsFieldInfo info{};
      // An unreadable field still takes its place, so positions stay equal to field indexes; an
      // empty column name was refused above and cannot match it.
      names_.push_back(rs_->GetFieldInfo(i, &info) ? folded_name(info.name) : std::string());
    }
    names_read_ = true;
  }
  const std::string wanted = folded_name(column);
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == wanted) return static_cast<int>(i);
  return -1;
}

bool CatRows::get_double(int index, double* out) const {
  if (index < 0) return false;
  double v = 0;
  // A null reads as the default 0.
  if (!rs_->GetFieldValue(index, v, 0.0) || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool CatRows::get_int(int index, std::int32_t* out) const {
  double v = 0;
  return get_double(index, &v) && catmem_whole(v, out);
}

bool CatRows::get_text(int index, std::string* out, std::size_t max) const {
  if (index < 0) return false;
  variant_to_text(*out, rs_->GetFieldAsStr(index));
  while (!out->empty() && out->back() == ' ') out->pop_back();
  if (out->size() > max) out->resize(max);
  return true;
}

bool CatRows::get_text(int index, char* field, std::size_t field_size) const {
  std::string text;
  // One byte is kept for the terminator, so field_size must be at least 1: a 0 would wrap round to
  // a huge maximum.
  if (!get_text(index, &text, field_size - 1)) return false;
  catmem_copy(field, field_size, text);
  return true;
}
