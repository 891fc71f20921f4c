/*
 * Wraps the bound library's calls in scopes: a Database opens a path, a Query runs on it, and the
 * field helpers work on that Query's current row. Declaring the Query after its Database closes
 * the recordset before the connection. The helpers pass the recordset on unchecked, so test the
 * Query first.
 */
#include "tesmar/core/store_db.h"

#include <cstdint>
#include <cstring>

#include "platform/text/codepage.h"
#include "platform/text/sqltext.h"
#include "tesmar/core/bind.h"

namespace tesmar {

Database::Database(const std::string& path)
    : db_(ado().VDB_OpenDB != nullptr ? ado().VDB_OpenDB(path.c_str()) : nullptr) {}

Database::~Database() {
  if (db_ != nullptr) ado().VDB_CloseDB(&db_);
}

// With a closed Database nothing runs and rs_ stays null.
Query::Query(const Database& db, const std::string& sql) {
  if (db) rs_ = ado().VDB_Execute(db.get(), sql.c_str(), &rows_, &fields_);
}

Query::~Query() {
  if (rs_ != nullptr) ado().VRS_CloseRS(&rs_);
}

std::string ModuleQuery(const char* select, const std::string& name) {
  return std::string(select) + " FROM VSCR WHERE VSCRName = " + plat::jet_literal(name);
}

std::string VariantText(const plat::Variant& v) {
  const auto t = v.to_text();
  return t ? plat::utf16_to_cp1251(t.value) : std::string();
}

std::string TextField(const Query& q, int index) {
  plat::Variant v;
  if (ado().VRS_GetIField(q.get(), index, &v) != 1 || v.vt() != plat::VT_BSTR) return {};
  return VariantText(v);
}

bool PutTextField(const Query& q, int index, const std::string& text) {
  const plat::Variant v = plat::Variant::from_text(plat::cp1251_to_utf16(text));
  return ado().VRS_PutIField(q.get(), index, &v) == 1;
}

bool PutBlobField(const Query& q, const char* field, std::string_view bytes) {
  return ado().VRS_PutBlob(q.get(), field, bytes.data(), static_cast<std::uint32_t>(bytes.size())) == 1;
}

std::optional<std::string> BlobField(const Query& q, const char* field, bool up_to_nul) {
  const int size = ado().VRS_SizeBlob(q.get(), field);
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // A size of zero skips the read and gives an empty text, while nullopt means a negative size or
  // a failed read.
  if (size > 0 && ado().VRS_GetBlob(q.get(), field, bytes.data(), static_cast<std::uint32_t>(size), nullptr) != 1)
    return std::nullopt;
  // c_str() ends in a NUL of its own, so bytes without one keep their full length.
  if (up_to_nul) bytes.resize(std::strlen(bytes.c_str()));
  return bytes;
}

}  // namespace tesmar
