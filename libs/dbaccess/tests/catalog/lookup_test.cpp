// The one look-up of the catalogue's collections, over stored definitions.
#include "libs/dbaccess/catalog/lookup.h"

#include <gtest/gtest.h>

#include "libs/dbaccess/catalog/table_store.h"

namespace {

using dbx::cat::ItemKey;

TEST(CatalogLookup, FindsByPositionOrByNameAndSaysWhatIsMissing) {
  std::vector<dbx::cat::ColumnDef> columns(3);
  columns[0].name = "Код";
  columns[1].name = "Имя";
  columns[2].name = "имя";
  const struct {
    ItemKey key;
    const char* table;
    std::size_t at;
    const char* missing;  // the failure's text, null when found
  } cases[] = {
      {1L, "", 1, nullptr},
      {std::string("ИМЯ"), "", 1, nullptr},  // Cyrillic without regard to case; the first of equal names
      {std::string("код"), "Товары", 0, nullptr},
      {3L, "", 0, "Нет поля с номером 3"},
      {-1L, "Товары", 0, "Нет поля с номером -1"},
      {std::string("Цена"), "", 0, "Нет поля 'Цена'"},
      {std::string("Цена"), "Товары", 0, "Нет поля 'Цена' в таблице 'Товары'"},
  };
  for (const auto& c : cases) {
    try {
      EXPECT_EQ(dbx::cat::item_position(columns, c.key, "поля", c.table), c.at);
      EXPECT_EQ(c.missing, nullptr);
    } catch (const plat::ComError& e) {
      EXPECT_EQ(e.code(), dbx::kErrItemNotFound);
      EXPECT_EQ(e.description().value_or(""), c.missing ? c.missing : "<found>");
    }
  }
  EXPECT_EQ(dbx::cat::find_named(columns, "ИМЯ"), &columns[1]);
  EXPECT_EQ(dbx::cat::find_named(columns, "Цена"), nullptr);
}

}  // namespace
