#include "furniture/tobj/tobj_query.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/objects/dbhelp.h"
#include "core/settings/opt.h"
#include "core/text/typedval.h"
#include "dabrix/CADORecordset.h"
#include "furniture/options/options_db.h"
#include "furniture/tobj/tobj_engine.h"
#include "platform/text/numfmt.h"

namespace {

// Names reach the database as bound values; the message names the statement
// as it reads with the values in place.
CADORecordset* query(const char* sql, const std::vector<DB_VALUE>& values, const std::string& shown) {
  ++tobj_statements_opened;
  CADORecordset* rs = tobj_state ? tobj_state->rs : nullptr;
  CADOCommand* command = rs ? furn_options_command(sql, values) : nullptr;
  if (rs) rs->Close();
  if (command && rs->Execute(command)) return rs;
  msg_show(TXT_ID_BARE, plat::c_format(txt_load(5861), shown.c_str()).c_str(), 0);
  return nullptr;
}

long int_at(CADORecordset* rs, const char* name) {
  long v = 0;
  if (!rs->IsFieldNull(name)) rs->GetFieldValue(name, v);
  return v;
}

void copy_field(char (&out)[TOBJ_TEXT], const char* text) {
  const std::size_t n = text ? std::min<std::size_t>(std::strlen(text), TOBJ_TEXT - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

int tobj_user_level() { return opt_get_int("TObj.UserLevel", 0); }
int tobj_article_kind() { return opt_get_int("TObj.ArticleKind", 0); }

int TObjLookupArticle(const char* name, int* found, int* visible, int* code, int* kind) {
  *found = 0;
  *visible = 1;
  if (code) *code = -1;
  if (kind) *kind = -1;
  if (!tobj_state || !tobj_state->db) return 1;
  const char* n = name ? name : "";
  CADORecordset* rs =
      query("select ArticleCode, Article, ArticleTypeID from TArticles where ArticleName = ?", {n},
            plat::c_format("select ArticleCode, Article, ArticleTypeID from TArticles where ArticleName = '%s'", n));
  if (!rs) {
    *visible = 0;
    return 0;
  }
  if (rs->GetRecordCount() <= 0 || !rs->MoveFirst()) {
    rs->Close();
    return 1;
  }
  if (rs->GetRecordCount() > 1) msg_show(TXT_ID_BARE, plat::c_format(txt_load(5848), n).c_str(), 0);
  *found = 1;
  const int article_code = static_cast<int>(int_at(rs, "ArticleCode"));
  const int article_kind = static_cast<int>(int_at(rs, "ArticleTypeID"));
  std::string order_code;
  variant_to_text(order_code, rs->GetFieldAsStr("Article"));
  rs->Close();
  if (code) *code = article_code;
  if (kind) *kind = article_kind;
  const int set = tobj_state->set_code;
  if ((article_kind != 0 && article_kind != 3) || set == 0) return 1;
  if (article_kind != (tobj_article_kind() == 2 ? 3 : 0)) {
    *visible = 0;
    return 1;
  }
  if (order_code.empty()) return 1;
  rs = query("SELECT c.CatalogID from TCatalogItems c where c.Article = ? and c.CatalogID = ? and c.visibl <> 0",
             {order_code.c_str(), static_cast<std::int32_t>(set)},
             plat::c_format("SELECT c.CatalogID from TCatalogItems c where c.Article = '%s' and c.CatalogID = %d "
                            "and c.visibl <> 0",
                            order_code.c_str(), set));
  if (!rs) {
    *visible = 0;
    return 0;
  }
  *visible = rs->GetRecordCount() > 0 ? 1 : 0;
  rs->Close();
  return 1;
}

int TObjSelectProduct(std::int32_t code, int force, int* has_rows) {
  if (!tobj_state) return 0;
  const TObjProductRow* row = tobj_product_row(code);
  if (!row) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_load(12596), static_cast<int>(code)).c_str(), 0);
    return 0;
  }
  if (!force && row->level < tobj_user_level()) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_load(5841), static_cast<int>(code), row->name).c_str(), 0);
    return 0;
  }
  if (has_rows) *has_rows = row->count > 0 ? 1 : 0;
  tobj_state->product_code = row->code;
  copy_field(tobj_state->product_name, row->name);
  copy_field(tobj_state->product_func, row->func);
  copy_field(tobj_state->product_draw, row->draw);
  tobj_state->product_level = row->level;
  tobj_state->product_no_edit = row->no_edit;
  return 1;
}

int TObjQueryComposition(std::int32_t code, OCArray<_COMPOSITION_ITEM>** items) {
  *items = nullptr;
  TObjParamTable* cached = nullptr;
  const int key = code;
  if (TObjCacheFind(3, &key, &cached) < 0 || !cached->items) return 0;
  for (int i = 0; i < cached->items->GetSize(); ++i) cached->items->ElementAt(i).count = 0;
  *items = cached->items;
  return 1;
}
