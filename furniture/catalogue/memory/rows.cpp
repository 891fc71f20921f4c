#include "furniture/catalogue/memory/rows.h"

#include <cmath>

#include "core/binding/dbbind.h"
#include "core/text/typedval.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "furniture/catalogue/memory/records.h"

namespace {
constexpr int kRowsCursor = 2;
}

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
bool CatRows::next() const { return rs_->MoveNext() && !rs_->IsEof(); }

bool CatRows::get_double(const std::string& column, double* out) const {
  if (column.empty()) return false;
  plat::Variant any;
  if (!rs_->GetFieldValue(column.c_str(), any)) return false;  // no such column
  double v = 0;
  if (rs_->IsFieldNull(column.c_str())) {
    *out = 0;
    return true;
  }
  if (!rs_->GetFieldValue(column.c_str(), v) || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool CatRows::get_int(const std::string& column, std::int32_t* out) const {
  double v = 0;
  return get_double(column, &v) && catmem_whole(v, out);
}

bool CatRows::get_text(const std::string& column, std::string* out, std::size_t max) const {
  if (column.empty()) return false;
  plat::Variant any;
  if (!rs_->GetFieldValue(column.c_str(), any)) return false;
  variant_to_text(*out, rs_->GetFieldAsStr(column.c_str()));
  // dBase pads texts with blanks.
  while (!out->empty() && out->back() == ' ') out->pop_back();
  if (out->size() > max) out->resize(max);
  return true;
}

bool CatRows::get_text(const std::string& column, char* field, std::size_t field_size) const {
  std::string text;
  if (!get_text(column, &text, field_size - 1)) return false;
  catmem_copy(field, field_size, text);
  return true;
}
