// The catalogue forms and searches. A show export reads the items of its kind
// from the catalogue, lets the user choose one through the UI backend (headless:
// the answer script's "list" line) and keeps it for the find exports until the
// library is unloaded.
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"
#include "vitrina/vitrina.h"

namespace {

// Selects the table, the columns and the order that VtDatabase::items reads.
enum class VtKind { kArticles, kMaterials };

// One item of the catalogue: an article or a material.
struct VtItem {
  // Stays 0 for materials, as do the sizes: their query selects constants in those columns.
  std::int32_t code = 0;
  std::string name, article, file;
  double size[3] = {0, 0, 0};  // X (width), Y (depth), Z (height)
};

// The items chosen in the forms while the library is loaded.
std::optional<VtItem> g_chosen_article;
// Each show form clears the other kind's choice, so at most one of the two is set.
std::optional<VtItem> g_chosen_material;

// The catalogue, read only; closed when the holder goes.
class VtDatabase {
 public:
  VtDatabase() {
    const std::string path = plat::program_folder() + "CoreMain.mdb";
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      // SQLite usually hands out a handle even when opening fails, and it must still be closed.
      // The null left behind makes items return an empty list.
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~VtDatabase() { sqlite3_close(db_); }
  VtDatabase(const VtDatabase&) = delete;
  VtDatabase& operator=(const VtDatabase&) = delete;

  // The items, with a condition whose values are bound: given in Windows-1251,
  // they reach the database as UTF-8.
  std::vector<VtItem> items(VtKind kind, const char* where, const std::vector<std::string>& bound) const {
    std::vector<VtItem> out;
    if (!db_) return out;
    std::string sql =
        kind == VtKind::kMaterials
            ? "SELECT 0, Name, Art, '', 0, 0, 0 FROM MTMaterial"
            : "SELECT ArticleCode, ArticleName, Article, ArticleDraw, Width, Depth, Height FROM TArticles";
    // The condition is joined into the SQL as text, so it must be a fixed string from the code;
    // values go in through ?1. That is why a quote in an article is only a character.
    if (where) sql += std::string(" WHERE ") + where;
    // The catalogue's texts carry the database library's own collation, which
    // this connection does not have: comparisons name theirs.
    sql += kind == VtKind::kMaterials ? " ORDER BY rowid" : " ORDER BY ArticleCode, rowid";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return out;
    for (std::size_t i = 0; i < bound.size(); ++i) {
      const std::string u = plat::cp1251_to_utf8(bound[i]);
      // Parameters count from 1, hence i + 1. SQLITE_TRANSIENT makes SQLite copy the text, because
      // u is gone at the end of each pass.
      sqlite3_bind_text(st, static_cast<int>(i + 1), u.c_str(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    }
    // Both queries deliver seven columns in the same order, so one loop reads either kind. Any
    // result other than a row ends it, and the rows read so far are returned.
    while (sqlite3_step(st) == SQLITE_ROW) {
      VtItem item;
      item.code = sqlite3_column_int(st, 0);
      item.name = text(st, 1);
      item.article = text(st, 2);
      item.file = text(st, 3);
      for (int k = 0; k < 3; ++k) item.size[k] = sqlite3_column_double(st, 4 + k);
      out.push_back(std::move(item));
    }
    sqlite3_finalize(st);
    return out;
  }

 private:
  static std::string text(sqlite3_stmt* st, int column) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    // A NULL column gives a null pointer, which must not reach the conversion.
    return t ? plat::utf8_to_cp1251(t) : std::string();
  }
  sqlite3* db_ = nullptr;
};

// The buffer must hold VITRINA_TEXT bytes. Longer text is cut to 259 bytes and a terminator, and
// passing it through "%s" keeps a percent sign in a name from acting as a format.
void vt_copy(char* out, const std::string& text) {
  std::snprintf(out, VITRINA_TEXT, "%s", text.c_str());
}

// The list shown to the user; the chosen item, or nothing when cancelled or empty.
std::optional<VtItem> vt_choose(VtKind kind, const char* caption, const char* file) {
  // The temporary database closes at the end of this statement; the items are copies and outlive
  // it.
  const std::vector<VtItem> items = VtDatabase().items(kind, nullptr, {});
  if (items.empty()) return std::nullopt;
  plat::UiListDialog dialog;
  dialog.caption = caption;
  dialog.message = file ? file : "";
  dialog.ok_text = "Выбрать";
  dialog.cancel_text = "Отмена";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const VtItem& it = items[i];
    std::string line = it.article.empty() ? it.name : it.name + " (" + it.article + ")";
    if (kind == VtKind::kArticles) {
      char sizes[96];
      // %g drops needless zeros, so an article reads like "ШК600 (ORD-600) 600x560x720".
      std::snprintf(sizes, sizeof sizes, " %gx%gx%g", it.size[0], it.size[1], it.size[2]);
      line += sizes;
    }
    dialog.items.push_back({line, static_cast<std::intptr_t>(i)});
  }
  dialog.selected = 0;
  const int answer = plat::ui().choose_list_item(nullptr, dialog);
  // The answer is used as an index into items, so cancelling, which is negative, and anything past
  // the end both give nothing.
  if (answer < 0 || answer >= static_cast<int>(items.size())) return std::nullopt;
  return items[static_cast<std::size_t>(answer)];
}

// The old choice is replaced even when the user cancels, so cancelling a form returns the find
// exports to searching by article.
int vt_show_article(const char* caption, const char* file) {
  g_chosen_material.reset();
  g_chosen_article = vt_choose(VtKind::kArticles, caption, file);
  return g_chosen_article ? 1 : 0;
}

// Half a unit of difference is allowed: 600.4 fits 600 and 601 does not. A wanted size of 0 fits
// anything.
bool vt_size_fits(double wanted, double have) { return wanted == 0 || std::fabs(wanted - have) <= 0.5; }

bool vt_sizes_fit(const double* wanted, const VtItem& item) {
  return vt_size_fits(wanted[0], item.size[0]) && vt_size_fits(wanted[1], item.size[1]) &&
         vt_size_fits(wanted[2], item.size[2]);
}

// The counterpart of a part: the chosen item, else the article of the same
// name (or number) whose sizes fit.
std::optional<VtItem> vt_find_article(const char* article, const double* size) {
  // A chosen article wins outright; neither the requested article nor the sizes are compared with
  // it.
  if (g_chosen_article) return g_chosen_article;
  if (!article || !*article) return std::nullopt;
  // ?1 stands twice but is one parameter, so a single bound value serves both columns. NOCASE
  // folds ASCII letters only: "ord-600" finds "ORD-600", while Cyrillic letters must match in
  // case.
  static const char kByArticle[] = "Article = ?1 COLLATE NOCASE OR ArticleName = ?1 COLLATE NOCASE";
  for (const VtItem& it : VtDatabase().items(VtKind::kArticles, kByArticle, {article}))
    if (vt_sizes_fit(size, it)) return it;
  return std::nullopt;
}

int vt_answer(VITRINA_FIND* request, const std::optional<VtItem>& found) {
  // Nothing found leaves the request's out fields as the caller set them.
  if (!found) return 0;
  request->code = found->code;
  vt_copy(request->found_article, found->article);
  vt_copy(request->name, found->name);
  vt_copy(request->file, found->file);
  return 1;
}

// Materials are matched by article alone, and sizes play no part. Of several with the same article
// the first by rowid is taken.
int vt_find_material(VITRINA_FIND* request) {
  if (!request) return 0;
  if (g_chosen_material) return vt_answer(request, g_chosen_material);
  if (!request->article || !*request->article) return 0;
  const std::vector<VtItem> found = VtDatabase().items(VtKind::kMaterials, "Art = ?1 COLLATE NOCASE", {request->article});
  return vt_answer(request, found.empty() ? std::nullopt : std::optional<VtItem>(found.front()));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int ShowFmFurniture(const char*, const char* file, int) {
  return vt_show_article("Мебель каталога", file);
}

__attribute__((visibility("default"))) int ShowFmMaterial(const char*, const char* file, int) {
  g_chosen_article.reset();
  g_chosen_material = vt_choose(VtKind::kMaterials, "Материалы каталога", file);
  return g_chosen_material ? 1 : 0;
}

__attribute__((visibility("default"))) int ShowFmZam(const char*, const char* file, int) {
  if (!vt_show_article("Замена по каталогу", file)) return 0;
  // Asked only after an article was chosen. Any answer but yes still confirms the replacement and
  // gives 1.
  const int answer = plat::ui().message_box(nullptr, "Заменить и материалы заменяемых деталей?", "Замена по каталогу",
                                            plat::MB_YESNO | plat::MB_ICONQUESTION);
  return answer == plat::IDYES ? 2 : 1;
}

__attribute__((visibility("default"))) int ShowFmBox(const char*, const char* file, int) {
  return vt_show_article("Параллелепипеды каталога", file);
}

__attribute__((visibility("default"))) int ShowFmParNull(const char*, const char* file, int) {
  return vt_show_article("Параметры щита", file);
}

__attribute__((visibility("default"))) int ShowFmStSos(const char*, const char* file, int) {
  return vt_show_article("Состав щита", file);
}

__attribute__((visibility("default"))) int FindFurnitureFull(VITRINA_FIND* request) {
  return request ? vt_answer(request, vt_find_article(request->article, request->size)) : 0;
}

__attribute__((visibility("default"))) int FindFasad(VITRINA_FIND* request) {
  return request ? vt_answer(request, vt_find_article(request->article, request->size)) : 0;
}

__attribute__((visibility("default"))) int FindMaterialFull_1(VITRINA_FIND* request) { return vt_find_material(request); }

__attribute__((visibility("default"))) int FindMaterialFull_64(VITRINA_FIND* request) { return vt_find_material(request); }

__attribute__((visibility("default"))) int FindBoxFull(VITRINA_BOX_RESULT* record, char* file, double x, double y,
                                                       double z, double, double, double, const char* const* article,
                                                       std::int32_t, std::int32_t, std::int32_t) {
  if (!record || !file) return 0;
  const double size[3] = {x, y, z};
  std::optional<VtItem> found;
  // Unlike vt_find_article, the chosen article must fit the box's sizes here. If it does not, the
  // answer is 0 and the catalogue is not searched instead.
  if (g_chosen_article) {
    if (vt_sizes_fit(size, *g_chosen_article)) found = g_chosen_article;
  } else {
    // A null, empty or "NO" article drops the condition, and the box is then found by its sizes
    // alone. The bound values below must be empty in the same case, as there is no ?1 to receive
    // them.
    const char* a = article && *article && std::strcmp(*article, "NO") != 0 ? *article : nullptr;
    for (const VtItem& it : VtDatabase().items(VtKind::kArticles, a ? "Article = ?1 COLLATE NOCASE" : nullptr,
                                              a ? std::vector<std::string>{a} : std::vector<std::string>{}))
      if (vt_sizes_fit(size, it)) {
        // Items come ordered by article code, so the lowest code that fits wins.
        found = it;
        break;
      }
  }
  // Both outputs stay untouched up to here, so a failed search leaves the caller's record and file
  // name as they were.
  if (!found) return 0;
  *record = VITRINA_BOX_RESULT{};
  record->code = found->code;
  // The sizes returned are the catalogue's, not the requested ones: a box of 600.4 matched to 600
  // gets 600.
  for (int k = 0; k < 3; ++k) record->size[k] = found->size[k];
  vt_copy(record->article, found->article);
  vt_copy(record->name, found->name);
  vt_copy(file, found->file);
  return 1;
}

}  // extern "C"
