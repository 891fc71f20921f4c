// Stand-in for the Jet SQL translator until it is merged: statements pass
// through unchanged and no functions are registered.
#include <sqlite3.h>

#include "libs/dbaccess/jet_sql.h"

namespace dbx {

namespace {
bool starts_with_word(std::string_view text, std::string_view word) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  if (text.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char c = text[i + k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[k]) return false;
  }
  return true;
}
}  // namespace

bool jet_translate(std::string_view jet, JetTranslation& out, std::string&) {
  out.sql = std::string(jet);
  out.returns_rows = starts_with_word(jet, "SELECT");
  out.is_ddl = starts_with_word(jet, "CREATE") || starts_with_word(jet, "ALTER") || starts_with_word(jet, "DROP");
  return true;
}

int jet_register_functions(sqlite3*) { return SQLITE_OK; }

}  // namespace dbx
