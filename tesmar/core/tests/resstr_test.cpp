// The string cache and the ADO type table over a small string table made here.
// Texts are Windows-1251.
#include "tesmar/core/resstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tesmar/core/adotypes.h"

namespace {

// A string table that counts its reads.
struct Table {
  std::map<unsigned, std::string> texts;
  int reads = 0;
  // The returned function keeps a pointer to this table, so the table must outlive the cache that
  // reads through it; the tests declare it first for that reason.
  tesmar::CResStr::Reader reader() {
    return [this](unsigned id, std::string& out) {
      // Counted before the lookup, so a failed read shows up in the count as well.
      ++reads;
      const auto it = texts.find(id);
      if (it == texts.end()) return false;
      out = it->second;
      return true;
    };
  }
};

TEST(StringCache, ItemsCountOnlyNonEmptyPieces) {
  Table table;
  // Text 141 has eight pieces, so index 7 is the last and 8 gives an empty item. In the short
  // texts empty pieces take no index: in A~~B the B is item 1, and ~~~ has no items.
  table.texts = {{141, "ToolBar~Поиск~Отладчик~Состав~SQL~Поиск файлов~Объекты системы~Выполнение"},
                 {1, "A~~B"},
                 {2, "~~~"},
                 {3, "~A~"}};
  tesmar::CResStr cache(table.reader());
  const struct {
    unsigned id;
    int index;
    const char* item;
  } cases[] = {
      {141, 3, "Состав"}, {141, 7, "Выполнение"}, {141, 8, ""}, {1, 1, "B"}, {1, 2, ""}, {2, 0, ""}, {3, 0, "A"},
      {3, 1, ""},         {141, -1, ""}};
  for (const auto& c : cases) EXPECT_EQ(cache.GetItem(c.id, c.index, '~'), c.item) << c.id << " " << c.index;

  // A negative index never reads the table.
  const int reads = table.reads;
  EXPECT_EQ(cache.GetItem(99, -1, '~'), "");
  EXPECT_EQ(table.reads, reads);
  // The separator is no part of the key: the item cached under '~' comes back.
  EXPECT_EQ(cache.GetItem(1, 1, ';'), "B");
}

TEST(StringCache, WholeTextsAreFirstInFirstOutAndFailuresAreNotCached) {
  Table table;
  for (unsigned id = 1; id <= 21; ++id) table.texts[id] = "t" + std::to_string(id);
  table.texts[30] = std::string(600, 'x');
  tesmar::CResStr cache(table.reader());

  EXPECT_EQ(cache.Load(500), "");
  EXPECT_EQ(cache.Load(500), "");
  // Two reads for two calls: the failure was not remembered, so a text that appears later can
  // still be found.
  EXPECT_EQ(table.reads, 2);

  // Twenty texts fill the cache exactly; the next new one has to push one out.
  for (unsigned id = 1; id <= 20; ++id) EXPECT_EQ(cache.Load(id), "t" + std::to_string(id));
  const int reads = table.reads;
  EXPECT_EQ(cache.Load(1), "t1");  // a hit does not refresh the order
  EXPECT_EQ(table.reads, reads);
  EXPECT_EQ(cache.Load(21), "t21");
  EXPECT_EQ(cache.cached_texts(), 20u);
  EXPECT_EQ(cache.Load(1), "t1");  // evicted: read again
  // One read for 21 and one for the evicted 1. Had the hit on 1 renewed its place, 2 would have
  // gone instead and the count would be one lower.
  EXPECT_EQ(table.reads, reads + 2);
  // A text of 600 characters comes back cut to 511.
  EXPECT_EQ(cache.Load(30).size(), 511u);
}

TEST(StringCache, AFullItemCacheDropsTheGreatestKey) {
  Table table;
  std::string many;
  // Seventy pieces, more than the 60 items the cache holds, so that new items can still be asked
  // for once it is full.
  for (int i = 0; i < 70; ++i) many += "i" + std::to_string(i) + "~";
  table.texts[5] = many;
  // Keys order by id first and then by index, so even item 0 of id 9 is greater than every key of
  // id 5.
  table.texts[9] = many;
  tesmar::CResStr cache(table.reader());
  for (int i = 0; i < 60; ++i) cache.GetItem(5, i, '~');
  EXPECT_EQ(cache.cached_items(), 60u);

  // (5, 60) is new: (5, 59), the greatest, goes; then (5, 60) is stored.
  EXPECT_EQ(cache.GetItem(5, 60, '~'), "i60");
  EXPECT_EQ(cache.cached_items(), 60u);
  const int reads = table.reads;
  EXPECT_EQ(cache.GetItem(5, 58, '~'), "i58");
  // Item 58 is still served without a read, so the eviction took the greatest key and not the
  // oldest or the one next to it.
  EXPECT_EQ(table.reads, reads);
  // A new greatest key evicts the previous greatest and is kept itself.
  EXPECT_EQ(cache.GetItem(9, 0, '~'), "i0");
  // By the same rule (9, 0) is now the greatest key and makes room for (5, 60), and the count
  // stays at 60.
  EXPECT_EQ(cache.GetItem(5, 60, '~'), "i60");
  EXPECT_EQ(cache.cached_items(), 60u);
}

TEST(AdoTypes, NamesComeFromTheTextsAndOfferedOnesAreFound) {
  Table table;
  table.texts = {
      {132, "Пустое"},
      {133,
       "1-но байтовое целое со знаком~2-x байтовое целое со знаком~4-х байтовое целое со знаком~8-и байтовое "
       "целое со знаком"},
      {134,
       "1-но байтовое целое без знака~2-х байтовое целое без знака~4-х байтовое целое без знака~8-и байтовое "
       "целое без знака"},
      {135,
       "C плавающей точкой одинарной точности~C плавающей запятой двойной точности~Денежное~Десятичное "
       "число~Десятичное число фикс.точн."},
      {136, "Логическое~32-х битный код ошибки~Тип, определённый пользователем~Automation Variant"},
      {137, "Указатель на интерфейс IDispatch~Указатель на интерфейс  IUnknown~GUID"},
      {138, "Дата и время~Только дата~Только время~Метка времени"},
      {139,
       "Строка Unicode~Строка символов~Строка~Длинная строка~Строка Unicode с 0 в конце~Строка Unicode с 0 в "
       "конце~Длинная строка Unicode(MEMO)"},
      {140,
       "Двоичные данные~4-x байтовое rowset~64-х битная метка времени файла~Automation PROPVARIANT~Числовое "
       "значение"},
  };
  tesmar::CResStr cache(table.reader());
  const tesmar::CAdoTypes types(cache);

  int code = -1;
  EXPECT_EQ(types.FindTypeByName("Двоичные данные", code), 1);
  EXPECT_EQ(code, 205);
  EXPECT_EQ(types.FindTypeByName("Строка Unicode с 0 в конце", code), 1);
  // Two pieces of text 139 are the same, so the name alone cannot tell their types apart; the
  // search settles on 130.
  EXPECT_EQ(code, 130);
  // The type exists, as the full list below shows, but it is not among the offered ones, and the
  // search covers only those.
  EXPECT_EQ(types.FindTypeByName("Пустое", code), 0);

  std::string name;
  // A last argument of 1 limits the lookup to offered types. Type 17 is not one, so the call
  // returns 0 and the name becomes a question mark; with 0 the same code gets its name.
  EXPECT_EQ(types.GetTypeName(17, name, 1), 0);
  EXPECT_EQ(name, "?");
  EXPECT_EQ(types.GetTypeName(17, name, 0), 1);
  EXPECT_EQ(name, "1-но байтовое целое без знака");
  EXPECT_EQ(types.GetTypeName(13, name, 0), 1);
  // The double blank comes from the text itself and is passed on unchanged.
  EXPECT_EQ(name, "Указатель на интерфейс  IUnknown");
  EXPECT_EQ(types.GetTypeName(139, name, 0), 1);
  EXPECT_EQ(name, "Числовое значение");

  std::vector<std::string> list{"old"};
  EXPECT_EQ(types.ListTypeNames(list, 0), 1);
  // The earlier entry is gone: the list is replaced, not extended. With 0 it holds the 16 offered
  // names, with 1 all 39, so the flag widens here while in GetTypeName it narrows.
  EXPECT_EQ(list.size(), 16u);
  EXPECT_EQ(std::count(list.begin(), list.end(), "Строка Unicode с 0 в конце"), 2);
  types.ListTypeNames(list, 1);
  EXPECT_EQ(list.size(), 39u);
  EXPECT_EQ(list.front(), "Пустое");
}

}  // namespace
