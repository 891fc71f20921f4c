// What the recordset engine's tests share: the code of a failure, and a small
// database made on the spot through the library's own Jet SQL (so that texts
// carry their length checks), with recordsets opened on it. Texts are
// Windows-1251, as these sources are compiled.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/recordset.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "testing/temp_folder.h"

// The connection string of a database file, before its path.
inline constexpr const char* kJetProvider = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";

namespace rs_test {

inline HRESULT code_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const plat::ComError& e) {
    return e.code();
  }
  return S_OK;
}

// The code (eight hex digits) and the description of what a call raised; "" when it raised nothing.
inline std::string failure_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const plat::ComError& e) {
    return plat::c_format("%08x ", static_cast<std::uint32_t>(e.code())) + e.description().value_or("");
  }
  return "";
}

// A text cell from Windows-1251.
inline dbx::Cell text(const char* cp1251) { return dbx::Cell(dbx::text_variant(cp1251)); }

// A cell as Windows-1251 text ("<null>" for a null, the variant's text form otherwise).
inline std::string text_of(const dbx::Cell& c) {
  if (c.is_null()) return "<null>";
  if (c.is_binary()) return "<bytes>";
  return plat::utf8_to_cp1251(c.value().to_utf8().value);
}

// The values of one field over the rows the recordset shows, from the first,
// joined by '|'; the recordset is left at EOF.
inline std::string column(dbx::Recordset& rs, long field) {
  std::string out;
  if (rs.eof() && rs.bof()) return out;
  for (rs.move_first(); !rs.eof(); rs.move_next()) out += (out.empty() ? "" : "|") + text_of(rs.value(field));
  return out;
}

class RecordsetFixture : public ::testing::Test {
 protected:
  // A new database file with the Jet statements run on it.
  void make_database(std::initializer_list<const char*> statements) {
    path_ = folder_.str() + "rs.db";
    std::ofstream(path_, std::ios::binary).flush();
    connection_ = connect();
    for (const char* s : statements) connection_->execute(s, ado::adCmdText);
  }

  dbx::Ref<dbx::Connection> connect(const char* mode = "") const {
    auto c = dbx::make_ref<dbx::Connection>();
    c->open(kJetProvider + path_ + mode, "", "");
    return c;
  }

  dbx::Ref<dbx::Recordset> open(const std::string& source, int lock = ado::adLockOptimistic,
                                int cursor = ado::adOpenStatic) const {
    auto rs = dbx::make_ref<dbx::Recordset>();
    rs->set_cursor_type(cursor);
    rs->set_lock_type(lock);
    rs->open(connection_, source, ado::adCmdUnknown);
    return rs;
  }

  ordel_test::TempFolder folder_{"dabrix_rs_engine"};
  std::string path_;
  dbx::Ref<dbx::Connection> connection_;
};

}  // namespace rs_test
