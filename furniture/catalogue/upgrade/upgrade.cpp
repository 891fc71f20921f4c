/*
 * Brings a catalogue database up to date by replaying SQL statements kept in a second database,
 * and offers helpers for connection texts and OLE dates. RunCatalogueUpgrade derives the second
 * connection from the catalogue's own, checks the tables on both sides, reads the pending versions
 * into memory and applies them in ascending order, each in its own transaction. One recordset
 * serves the reads on both databases, so rows are copied out and it is closed before the next
 * query or transaction starts.
 */
#include "furniture/catalogue/upgrade/upgrade.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/files/filetest.h"
#include "core/msg/jou.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/objects/dbhelp.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/ado_enums.h"
#include "platform/libraries/export.h"

namespace {

constexpr int kTextUpgrade = 5960;  // items: 0 missing column, 1 start, 2 done, 3 failed
constexpr int kTextQueryFailed = 5861;
// The text resource with the start of a Jet connection text. The comparison with it decides
// whether mFireBird is looked at and whether the date column is made as datetime or timestamp.
constexpr int kTextJetPrefix = 13707;
constexpr int kMsgBare = 13001;
constexpr int kModeError = 0;
constexpr int kModeLine = 2;

// The position of needle in text, letter case of ASCII ignored; npos when none.
std::size_t upg_find_nocase(const std::string& text, const char* needle, std::size_t from = 0) {
  const std::size_t n = std::char_traits<char>::length(needle);
  // The bound is written as a sum because size() - n would wrap round for a needle longer than the
  // text.
  for (std::size_t i = from; i + n <= text.size(); ++i)
    if (strncasecmp(text.c_str() + i, needle, n) == 0) return i;
  return std::string::npos;
}


// The item's text is itself a format that takes the path as its argument; a result longer than
// MSG_TEXT_MAX characters is cut.
void upg_say(int item, const std::string& path, int mode) {
  char text[MSG_TEXT_MAX + 1];
  std::snprintf(text, sizeof text, txt_res_field(kTextUpgrade, item), path.c_str());
  msg_show(kMsgBare, text, mode);
}

void upg_say_line(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  msg_show(kMsgBare, text, kModeLine);
}

// Column check of one table: 1 every column is there, 0 no such table, -1 a
// column is missing (reported with the database path).
int upg_check_table(CADODataBase* db, CADORecordset* rs, const std::string& path, const char* table,
                std::initializer_list<const char*> columns) {
  // The condition is never true, so the probe brings the columns without any rows. A failure to
  // open, whatever its cause, is read as the table not being there.
  const std::string probe = std::string("select * from ") + table + " where 1 = 0";
  if (!db_open_rows(rs, db, probe.c_str(), {})) return 0;
  int result = 1;
  for (const char* column : columns) {
    if (rs_find_field(rs, column, nullptr)) continue;
    char text[MSG_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, txt_res_field(kTextUpgrade, 0), path.c_str(), table, column);
    msg_show(kMsgBare, text, kModeError);
    result = -1;
    break;
  }
  rs->Close();
  return result;
}

struct UpgVersion {
  std::int32_t id;
  std::string description;
};
// One row of SQL_Upgrades; a nonzero ignore lets the version go on when the statement fails.
struct UpgStatement {
  std::string text;
  std::int32_t ignore;
};

// Runs one statement on the catalogue; 1 done or its failure ignored.
int upg_run_statement(CADODataBase* catalogue, const UpgStatement& s) {
  // Written to the journal before it runs, so a statement that fails is on record too.
  jou_append(s.text.c_str(), 1, 0);
  const plat::Owned<CADOCommand> command = db_command(catalogue, s.text.c_str(), {});
  const int ok = command && command->Execute() ? 1 : 0;
  if (ok || s.ignore) return 1;
  msg_show(kTextQueryFailed, s.text.c_str(), kModeError);
  return 0;
}

// The version's statements and its row in `Versions`, inside the transaction.
int upg_apply_version(CADODataBase* catalogue, const UpgVersion& v, const std::vector<UpgStatement>& statements) {
  // The first failure that is not ignored ends the version. Its row is inserted after the loop, so
  // it is written only when the statements have gone through, and a 0 from here makes the caller
  // roll back.
  for (const UpgStatement& s : statements)
    if (!upg_run_statement(catalogue, s)) return 0;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char date[64];
  // tm_mon counts from 0 and tm_year from 1900, and the parts are not padded: 5 March 2024, 09:07
  // becomes 5.3.2024 9:7.
  std::snprintf(date, sizeof date, "%d.%d.%d %d:%d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min);
  char insert[256];
  std::snprintf(insert, sizeof insert, "insert into %s (%s, %s, %s) values (%d, ?, '%s')", "Versions", "ID",
                "Description", "UpgradeDate", v.id, date);
  jou_append(insert, 1, 0);
  if (db_execute(catalogue, insert, {v.description.c_str()})) return 1;
  msg_show(kTextQueryFailed, insert, kModeError);
  return 0;
}

}  // namespace

// In a quoted value a ';' belongs to the path and a doubled quote stands for one, so "C:\a;b.mdb"
// in quotes gives C:\a;b.mdb. An unquoted value loses the spaces around it.
std::string ConnectionDataSource(const std::string& connection) {
  const char* key = "data source=";
  const std::size_t at = upg_find_nocase(connection, key);
  if (at == std::string::npos) return {};
  std::size_t from = at + std::char_traits<char>::length(key);
  while (from < connection.size() && connection[from] == ' ') ++from;
  if (from < connection.size() && connection[from] == '"') {
    std::string path;
    for (std::size_t i = from + 1; i < connection.size(); ++i) {
      if (connection[i] != '"') {
        path += connection[i];
      } else if (i + 1 < connection.size() && connection[i + 1] == '"') {
        path += '"';
        ++i;
      } else {
        break;
      }
    }
    return path;
  }
  // Without a ';' find answers npos, and the huge count that results makes substr run to the end
  // of the text.
  std::string path = connection.substr(from, connection.find(';', from) - from);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  return path;
}

// C:\base.mdb becomes C:\baseUpgrade.mdb. The search resumes 11 characters on, the length of the
// new text; resuming at the match itself would find the ".mdb" just written and never end.
void OpenUpgradeDatabase(std::string& connection, std::string& path) {
  for (std::size_t at = upg_find_nocase(connection, ".mdb"); at != std::string::npos;
       at = upg_find_nocase(connection, ".mdb", at + 11))
    connection.replace(at, 4, "Upgrade.mdb");
  path = ConnectionDataSource(connection);
}

double CurrentDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // Days from 30.12.1899 to the local date by the civil calendar, then the time of day.
  const int y = t.tm_year + 1900 - (t.tm_mon < 2 ? 1 : 0);
  // Counting years from March puts the leap day last, so (153 * m + 2) / 5 is the number of days
  // before month m. For 1 January 1900 y is 1899 and m is 10, giving day 306; 30 December 1899 is
  // day 304, so the answer is 2.
  const int m = (t.tm_mon + 10) % 12;  // March = 0
  const long era_days = 365L * y + y / 4 - y / 100 + y / 400 + (153L * m + 2) / 5 + t.tm_mday - 1;
  constexpr long kDays1899_12_30 = 365L * 1899 + 1899 / 4 - 1899 / 100 + 1899 / 400 + (153L * 9 + 2) / 5 + 30 - 1;
  return static_cast<double>(era_days - kDays1899_12_30) + (t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec) / 86400.0;
}

int RunCatalogueUpgrade(CADODataBase* catalogue) {
  if (!catalogue || !catalogue->IsOpen()) return 0;
  std::string connection;
  variant_to_text(connection, catalogue->GetConnectionString());
  const char* jet_prefix = txt_load(kTextJetPrefix);
  const bool jet = connection.size() >= std::char_traits<char>::length(jet_prefix) &&
                   strncasecmp(connection.c_str(), jet_prefix, std::char_traits<char>::length(jet_prefix)) == 0;
  const std::string catalogue_path = ConnectionDataSource(connection);
  std::string upgrade_connection = connection;
  std::string path;
  OpenUpgradeDatabase(upgrade_connection, path);

  // Having no upgrade database is an ordinary state, so this and the next early exits answer 1.
  if (path.empty() || !file_exists(path.c_str(), 0) || !dbb.NewADO_Database || !dbb.NewADO_Recordset) return 1;
  plat::Owned<CADODataBase> upgrade(dbb.NewADO_Database());
  if (!upgrade) return 1;
  upgrade->SetShowErrors(0);
  if (!upgrade->Open(upgrade_connection.c_str(), "", "")) return 1;
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  if (!rs) return 1;
  rs->SetShowErrors(0);

  int check = upg_check_table(upgrade.get(), rs.get(), path, "Versions", {"ID", "Description"});
  // 0, no such table, means the file is not an upgrade database and nothing is to be done; -1, a
  // missing column already reported, is a failure.
  if (check <= 0) return check == 0 ? 1 : 0;
  if (jet)
    check = upg_check_table(upgrade.get(), rs.get(), path, "SQL_Upgrades",
                        {"ID", "VersionID", "CreateDate", "mSQL", "ErrorIgnore", "Usort"});
  else
    check = upg_check_table(upgrade.get(), rs.get(), path, "SQL_Upgrades",
                        {"ID", "VersionID", "CreateDate", "mSQL", "ErrorIgnore", "Usort", "mFireBird"});
  if (check <= 0) return check == 0 ? 1 : 0;
  const int has_versions =
      upg_check_table(catalogue, rs.get(), catalogue_path, "Versions", {"ID", "Description", "UpgradeDate"});
  if (has_versions < 0) return 0;

  // Stays 0 when the table is missing or has no rows, which makes each version with an ID above 0
  // pending.
  std::int32_t current = 0;
  if (has_versions) {
    if (!db_open_rows(rs.get(), catalogue, "select max(ID) as ID from Versions", {})) {
      upg_say(3, path, kModeError);
      return 0;
    }
    if (!rs->IsEOF()) rs_get_int_or_zero(rs.get(), "ID", &current);
    rs->Close();
  } else {
    char create[128];
    std::snprintf(create, sizeof create,
                  jet ? "create table %s (%s int not null primary key, %s varchar(255), %s datetime)"
                      : "create table %s (%s int not null primary key, %s varchar(255), %s timestamp)",
                  "Versions", "ID", "Description", "UpgradeDate");
    jou_append(create, 1, 0);
    if (!db_execute(catalogue, create, {})) {
      msg_show(kTextQueryFailed, create, kModeError);
      upg_say(3, path, kModeError);
      return 0;
    }
  }

  std::vector<UpgVersion> pending;
  // The ascending order matters because the first failure ends the run. With the catalogue at 3
  // and versions up to 5 listed, 4 and 5 are pending; if 5 fails, 4 stays and the next run starts
  // at 5.
  if (!db_open_rows(rs.get(), upgrade.get(), "select ID, Description from Versions where ID > ? order by ID",
                    {current})) {
    upg_say(3, path, kModeError);
    return 0;
  }
  for (; !rs->IsEOF(); rs->MoveNext()) {
    UpgVersion v{};
    rs_get_int_or_zero(rs.get(), "ID", &v.id);
    v.description = rs_field_text(rs.get(), "Description");
    pending.push_back(std::move(v));
  }
  rs->Close();
  if (pending.empty()) return 1;
  upg_say(1, path, kModeLine);

  for (const UpgVersion& v : pending) {
    const char* query = jet ? "select ID, mSQL, ErrorIgnore from SQL_Upgrades where VersionID = ? order by Usort, ID"
                            : "select ID, mSQL, ErrorIgnore, mFireBird from SQL_Upgrades where VersionID = ? "
                              "order by Usort, ID";
    if (!db_open_rows(rs.get(), upgrade.get(), query, {v.id})) {
      upg_say(3, path, kModeError);
      return 0;
    }
    // Collected in full first, so no rows are being read from the upgrade database while the
    // catalogue's transaction is open.
    std::vector<UpgStatement> statements;
    for (; !rs->IsEOF(); rs->MoveNext()) {
      UpgStatement s{rs_field_text(rs.get(), "mSQL"), 0};
      rs_get_int_or_zero(rs.get(), "ErrorIgnore", &s.ignore);
      if (!jet) {
        std::string other = rs_field_text(rs.get(), "mFireBird");
        // An empty mFireBird leaves the mSQL text in use, so a statement that suits both kinds of
        // server needs to be given once.
        if (!other.empty()) s.text = std::move(other);
      }
      statements.push_back(std::move(s));
    }
    rs->Close();

    const int level = catalogue->BeginTransaction();
    if (level != 1) upg_say_line("Begin Transaction Returned %d", level);
    if (upg_apply_version(catalogue, v, statements)) {
      const int committed = catalogue->CommitTransaction();
      if (committed != 0) upg_say_line("Commit Transaction Returned %d", committed);
      continue;
    }
    const int rolled = catalogue->RollbackTransaction();
    if (rolled != 0) upg_say_line("Rollback Transaction Returned %d", rolled);
    upg_say(3, path, kModeError);
    return 0;
  }
  upg_say(2, path, kModeLine);
  return 1;
}
