/*
 * Turns parametric objects into catalogue rows, and also clears those rows, saves descriptions as
 * text and cuts parts out of objects. TObjServiceCommand asks for an action; the two Choose
 * functions fill g_chosen, which RebuildArticleTree reduces to root objects and hands to
 * write_all. WriteArticleTree checks one root, deletes its old rows and walks its parts, with
 * write_object storing each described part. A Writer reaches the walk callbacks through
 * walk->user[0]. Pick filters are swapped into app_hooks while a selection runs and must be put
 * back on every way out.
 */
#include "furniture/catalogue/article_tree.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/binding/dbbind.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/objects/dbhelp.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_hints.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/attr/attr_values.h"
#include "ui/prompts/fileprompt.h"
#include "ui/prompts/number_ask.h"
#include "ui/select/sel_prompt.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "scene/undo/undo.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "core/alloc/alloc.h"

namespace {

constexpr int kNoEngineText = 5831;
constexpr int kServicePrompt = 5835;
constexpr int kTreeText = 29471;
constexpr int kChooseText = 29472;
constexpr int kAttrKindText = 5933;
constexpr int kKindNames = 5851;
constexpr int kPathText = 5819;
constexpr int kLineText = 5811;
constexpr int kNoCatIdText = 29463;

// Pointers to scene objects, not owned here. choose_objects fills the list, and RebuildArticleTree
// copies it into the context before writing or removing.
std::vector<ENT_HEADER*> g_chosen;

void say(const std::string& text) { msg_show(TXT_ID_BARE, text.c_str(), 0); }
std::string item(int id, int n) { return txt_res_field(id, n); }

// A malformed description line: text 5811 with the line and the description's
// name, then what follows.
void bad_line(const std::string& line, const std::string& after) {
  say(std::string(txt_load(kLineText)) + line + " (" + txt_load(5810) + ")");
  if (!after.empty()) say(after);
}

// Accepts only a text that is a number from its first to its last character, so "12a", " 12" and
// the empty text fail. The value is read as 64 bits and then range-checked against 32. On failure
// *out keeps its old value.
bool whole_number(const std::string& text, std::int32_t* out) {
  if (text.empty()) return false;
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

// Line 2: "bottom[;code,child(detail)]...": depth, parent code (0 none) and
// the last level's child number (0 none) and code.
struct StackPath {
  std::int32_t depth = 0, parent = 0, child = 0, last = 0;
};

// Example: "5;7,2(0);9,1(3)" splits into three levels and gives codes 5, 7, 9, so depth is 2,
// parent 7, child 1 and last 9. A plain "5" gives depth 0, no parent, no child and last 5. On
// failure *out may be partly filled, so callers must not use it.
bool parse_path(const std::string& path, StackPath* out) {
  std::vector<std::string> levels;
  std::size_t from = 0;
  for (;;) {
    const std::size_t semi = path.find(';', from);
    levels.push_back(path.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  std::vector<std::int32_t> codes;
  if (!whole_number(levels[0], &out->last)) return false;
  codes.push_back(out->last);
  for (std::size_t i = 1; i < levels.size(); ++i) {
    const std::string& l = levels[i];
    const std::size_t comma = l.find(','), open = l.find('(');
    // The comma must come before the bracket and the bracket must close the level, which keeps the
    // three substr calls below within the text.
    if (comma == std::string::npos || open == std::string::npos || open < comma || l.back() != ')') return false;
    // The detail is checked to be a number but not kept; the whole path text is stored in the row
    // anyway.
    std::int32_t code = 0, child = 0, detail = 0;
    if (!whole_number(l.substr(0, comma), &code) || !whole_number(l.substr(comma + 1, open - comma - 1), &child) ||
        !whole_number(l.substr(open + 1, l.size() - open - 2), &detail))
      return false;
    codes.push_back(code);
    out->child = child;
    out->last = code;
  }
  out->depth = static_cast<std::int32_t>(codes.size()) - 1;
  // codes has one entry per level, so the parent is the last but one, and it exists only from
  // depth 1 on.
  out->parent = out->depth > 0 ? codes[codes.size() - 2] : 0;
  if (out->depth == 0) out->child = 0;
  return true;
}

// A parameter line "type;name=value[;mode]", the value a number or text up to
// ';', or a quoted text to the last quote.
struct ParamLine {
  std::int32_t type = 0;
  std::string name, value, mode;
};

// Example: 3;Name="a;b";1 gives type 3, name Name, value a;b and mode 1, because the quotes let
// the value hold a semicolon. Without quotes the value ends at the first semicolon.
bool parse_param(const std::string& line, ParamLine* out) {
  const std::size_t semi = line.find(';');
  if (semi == std::string::npos || !whole_number(line.substr(0, semi), &out->type)) return false;
  const std::string rest = line.substr(semi + 1);
  const std::size_t eq = rest.find('=');
  // The position of the equals sign is also the length of the name, so names longer than 12 bytes
  // are refused.
  if (rest.empty() || eq == std::string::npos || eq > 12) return false;
  out->name = rest.substr(0, eq);
  const std::string v = rest.substr(eq + 1);
  std::string after;
  if (!v.empty() && v[0] == '"') {
    // The last quote is taken, so quotes inside the value survive. Position 0 means the opening
    // quote is the only one, and the line is malformed.
    const std::size_t close = v.rfind('"');
    if (close == 0) return false;
    out->value = v.substr(1, close - 1);
    after = v.substr(close + 1);
  } else {
    const std::size_t end = v.find(';');
    out->value = v.substr(0, end);
    if (end != std::string::npos) after = v.substr(end);
  }
  // Only a mode may follow the value, so text directly after a closing quote makes the line
  // malformed.
  if (!after.empty() && after[0] != ';') return false;
  out->mode = after.empty() ? std::string() : after.substr(1);
  return true;
}

// Empty texts are stored as NULL, so a reader of the tables cannot tell an empty value from a
// missing one.
DB_VALUE text_or_null(const std::string& text) { return text.empty() ? DB_VALUE(nullptr) : DB_VALUE(text.c_str()); }
DB_VALUE int_or_null(std::int32_t v) { return v ? DB_VALUE(v) : DB_VALUE(nullptr); }

// Three decimals without trailing zeros: 2.5 gives "2.5" and 100 gives "100". The zeros of 100
// survive because the decimal point stops the stripping. -0.0001 prints as "-0.000", shrinks to
// "-0" and comes back as "0". by_value compares typed text with this form, so a change here also
// changes what it matches.
std::string number_text(double v) {
  std::string t = plat::c_format("%.3f", v);
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t == "-0" ? "0" : t;
}

// Callback for attr_value_list_text; list is the std::vector<std::string> that attr_texts passes.
// A null item becomes an empty text, so it still gets its own row.
int add_text(void* list, const char* text) {
  static_cast<std::vector<std::string>*>(list)->push_back(text ? text : "");
  return 1;
}

// The object's attribute values as texts (a list: one text per item).
std::vector<std::string> attr_texts(const ENT_HEADER* o, const ATTR_DEF& d, std::int32_t definition,
                                    std::int32_t value) {
  std::vector<std::string> out;
  switch (d.type) {
    case ATTR_TEXT: {
      std::string text;
      elem_attr_get_text(o, d.name, &text);
      // A flagged text carries its flag in the first byte.
      if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x20) text.erase(0, 1);
      out.push_back(text);
      break;
    }
    case ATTR_NUMBER: case ATTR_YESNO: {
      double v = 0;
      if (d.type == ATTR_YESNO) {
        int flag = 0;
        elem_attr_get_flag(o, d.name, &flag);
        v = flag;
      } else {
        elem_attr_get_number(o, d.name, &v);
      }
      out.push_back(number_text(v));
      break;
    }
    // The only type that can give several texts, and so several rows for one attribute.
    case ATTR_LINES: attr_value_list_text(definition, value, &add_text, &out); break;
    // Other types give an empty list, so no row is written for them.
    default: break;
  }
  return out;
}

// Borrowed pointers for the length of one walk; WriteArticleTree keeps the Writer and the
// recordset on its own stack. descr is the definition id of the description attribute.
struct Writer {
  CADODataBase* db;
  ArticleTreeContext* c;
  CADORecordset* rs;
  std::int32_t descr;
};

// Writes a row per attribute value of one part. An object without an attribute set counts as
// success. A failed insert ends both loops through ok instead of returning, so pairs is freed on
// that path too.
bool write_attributes(Writer& w, ENT_HEADER* o, std::int32_t tree_id) {
  const std::int32_t set = obj_attr_set_id(o);
  if (!set) return true;
  ATTR_SET_REC record{};
  ATTR_PAIR* pairs = attr_load_pairs(set, &record);
  bool ok = true;
  for (int i = 0; i < record.count && ok; ++i) {
    // The description itself is an attribute of the object. It is skipped here because
    // write_object already stores its contents as the article and parameter rows.
    if (pairs[i].definition == w.descr) continue;
    const ATTR_DEF* d = blk_lookup(pairs[i].definition);
    if (!d) continue;
    // An attribute known to the template is stored by its code alone. Any other gets a NULL code
    // and carries its name and type in the row.
    const TObjTemplAttr* t = tobj_template_attr_named(d->name);
    for (const std::string& v : attr_texts(o, *d, pairs[i].definition, pairs[i].value)) {
      ok = t ? db_execute(w.db, "Insert into TTreeArticleAttrs (TreeID, AttrCode, AttrValue) values (?, ?, ?)",
                          {tree_id, t->code, text_or_null(v)})
             : db_execute(w.db,
                          "Insert into TTreeArticleAttrs (TreeID, AttrCode, AttrValue, AttrName, AttrType) "
                          "values (?, NULL, ?, ?, ?)",
                          {tree_id, text_or_null(v), d->name, static_cast<std::int32_t>(d->type)});
      if (!ok) break;
    }
    // Counts attributes, not rows: a list with four texts adds one.
    ++w.c->attrs;
  }
  VFree(pairs);
  return ok;
}

// The rows of one described object; 1 goes on, 0 stops the walk.
int write_object(Writer& w, ENT_HEADER* o) {
  ArticleTreeContext& c = *w.c;
  // In mode 1 each object must itself be in the chosen list. In mode 2 the first chosen object met
  // sets opened_by, and everything below it is then written without a test until walk_post leaves
  // that object.
  if (c.mode == 1 || (c.mode == 2 && !c.opened_by)) {
    if (std::find(c.chosen.begin(), c.chosen.end(), o) == c.chosen.end()) return 1;
    if (c.mode == 2) c.opened_by = o;
  }
  std::string bytes;
  // Objects without a description are passed over, and the walk goes on to their members.
  if (!tobj_object_description(o, &bytes)) return 1;
  ++c.visited;
  TObjDescrHead head;
  int error = 0;
  if (!tobj_descr_parse_head(bytes.data(), &head, &error)) {
    if (error == 1)
      say(item(kPathText, 0) + " (" + txt_load(5810) + ")");
    else
      bad_line(std::string(bytes.c_str() + 1), txt_load(5822));
    return 0;
  }
  StackPath path;
  // The last code on the path must be the described product itself; a mismatch means path and
  // product disagree, and the walk stops before a row is written.
  if (!parse_path(head.stack, &path) || path.last != head.product) {
    say(item(kPathText, 3) + " (" + txt_load(5810) + "): " + head.stack);
    return 0;
  }
  // The parent is NULL by depth, not by value, so only a top-level part lacks one. Set code and
  // child number are NULL when they are 0.
  if (!db_execute(w.db,
                  "Insert into TTreeArticles (UnicID, ArticleCode, SetCode, ProductCode, ParentCode, DLevel, "
                  "ChildNumber, Path) values (?, ?, ?, ?, ?, ?, ?, ?)",
                  {c.unic_id, c.article_code, int_or_null(c.set_code), head.product,
                   path.depth > 0 ? DB_VALUE(path.parent) : DB_VALUE(nullptr), path.depth, int_or_null(path.child),
                   text_or_null(head.stack)}))
    return 0;
  // The row's id is needed only by the parameter and attribute rows, so without them the lookup is
  // skipped.
  if (!c.write_params && !c.write_attrs) return 1;
  const bool set = c.set_code != 0;
  // Reads back the id of the row just inserted as the highest one for this article and set, which
  // relies on ids growing with each insert. The set-less case needs its own statement because in
  // SQL "SetCode = NULL" matches no row.
  if (!db_open_rows(w.rs, w.db,
                    set ? "select max(ID) as TreeID from TTreeArticles where ArticleCode = ? and SetCode = ?"
                        : "select max(ID) as TreeID from TTreeArticles where ArticleCode = ? and SetCode is NULL",
                    set ? std::vector<DB_VALUE>{c.article_code, c.set_code} : std::vector<DB_VALUE>{c.article_code}))
    return 0;
  std::int32_t tree_id = 0;
  const bool one = w.rs->GetRecordCount() == 1 && w.rs->MoveFirst() && rs_get_int_or_zero(w.rs, "TreeID", &tree_id) &&
                   tree_id > 0;
  // Closed before the result is tested, because the same recordset serves the next part of the
  // walk.
  w.rs->Close();
  if (!one) return 0;
  if (c.write_params)
    for (const char* p = head.params; *p != '\x01'; p += std::strlen(p) + 1) {
      // The parameters are zero-terminated lines one after another, and a line starting with byte
      // 1 ends them. An empty line is not an end: it fails to parse and stops the walk.
      ParamLine line;
      if (!parse_param(p, &line)) {
        bad_line(p, item(kTreeText, 1));
        return 0;
      }
      if (!db_execute(w.db,
                      "Insert into TTreeArticleParams (TreeID, ParamTypeID, ParamName, ParamMode, ParamValue) "
                      "values (?, ?, ?, ?, ?)",
                      {tree_id, line.type, line.name.c_str(), text_or_null(line.mode), text_or_null(line.value)}))
        return 0;
      ++c.params;
    }
  if (c.write_attrs && !write_attributes(w, o, tree_id)) return 0;
  return 1;
}

int walk_pre(ENT_HEADER* o, OMOD_WALK* walk) { return write_object(*reinterpret_cast<Writer*>(walk->user[0]), o); }

// Runs when the walk leaves an object. Leaving the one that opened a mode 2 tree closes it, so its
// siblings are tested against the chosen list again.
int walk_post(ENT_HEADER* o, OMOD_WALK* walk) {
  ArticleTreeContext& c = *reinterpret_cast<Writer*>(walk->user[0])->c;
  if (c.mode == 2 && c.opened_by == o) c.opened_by = nullptr;
  return 1;
}

// The count of a table's rows; 0 when the statement gives none.
std::int32_t count_rows(CADORecordset* rs, CADODataBase* db, const char* table) {
  // A table name cannot be a bound value, so it is joined into the statement; the callers pass
  // literals.
  std::int32_t n = 0;
  if (db_open_rows(rs, db, (std::string("select count(*) as Cnt from ") + table).c_str(), {}) &&
      rs->GetRecordCount() > 0 && rs->MoveFirst())
    rs_get_int_or_zero(rs, "Cnt", &n);
  rs->Close();
  return n;
}

// The article options of the pick prompt, marked while on.
std::int32_t g_write_params = 1, g_write_attrs = 1;

// Both attributes are needed, since WriteArticleTree refuses an object without them: Article must
// be a text that is not empty, and UnicID must be a number.
bool has_article(const ENT_HEADER* o) {
  std::string article;
  double id = 0;
  return elem_attr_get_text(o, "Article", &article) && !article.empty() && elem_attr_get_number(o, "UnicID", &id);
}

}  // namespace

ENT_HEADER* ArticleTreePickRoot(ENT_HEADER* part) {
  // Only objects with an article are picked: anything else (the room, a bare
  // body) would end the write loop before the objects after it.
  ENT_HEADER* found = FurnitureRootFilter(part);
  if (found && has_article(found)) return found;
  for (ENT_HEADER* e = part; e; e = e->owner)
    if (has_article(e)) return e;
  return nullptr;
}

namespace {

ENT_HEADER* root_of(ENT_HEADER* o) {
  while (o && o->owner) o = o->owner;
  return o;
}

// Writes the objects one by one and stops at the first result other than 3. Objects already
// written keep their new rows, and the later ones are not touched. The counters and opened_by are
// reset for each object, because a stopped walk can leave opened_by set.
int write_all(const std::vector<ENT_HEADER*>& objects, ArticleTreeContext& c) {
  int r = 3;
  cur_set_wait();
  for (ENT_HEADER* o : objects) {
    c.visited = c.params = c.attrs = 0;
    c.opened_by = nullptr;
    r = WriteArticleTree(o, &c);
    if (r != 3) break;
  }
  cur_restore();
  return r;
}

// The prompt with options only; the chosen option's id, or -r for another result r.
std::int32_t ask_option(const char* prompt, const std::int32_t* options) {
  // A negative id is an option shown as marked. Only positive ids become keywords here, so a
  // caller that wants a marked option to stay selectable by word must list it itself.
  std::vector<std::int32_t> words;
  for (const std::int32_t* p = options; *p != IDLIST_END; ++p)
    if (*p > 0) words.push_back(*p);
  words.push_back(IDLIST_END);
  req_reset();
  req_set_prompt(prompt);
  req_set_option_list(options);
  req_set_keyword_list(words.data());
  req_set_flags(REQ_F_KEYWORD);
  const int r = req_run();
  // Option ids are positive, so the negated result cannot be mistaken for one; callers turn it
  // back with -id.
  return r == REQ_KEYWORD ? inp_answer.chosen_id : -r;
}

}  // namespace

std::vector<ENT_HEADER*>& article_tree_chosen() { return g_chosen; }

CADODataBase* article_tree_db() { return tobj_state ? tobj_state->db : nullptr; }

int ClearArticleTree() {
  CADODataBase* db = article_tree_db();
  if (!db || !dbb.NewADO_Recordset) return 0;
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  // The counts are taken before the delete, since they tell the user what it removed. One
  // recordset serves all three because count_rows closes it each time.
  const std::int32_t articles = count_rows(rs.get(), db, "TTreeArticles");
  const std::int32_t params = count_rows(rs.get(), db, "TTreeArticleParams");
  const std::int32_t attrs = count_rows(rs.get(), db, "TTreeArticleAttrs");
  if (!db_execute(db, "delete from TTreeArticles", {})) return 0;
  say(plat::c_format(txt_res_field(kTreeText, 3), articles, params, attrs));
  return 3;
}

// Checks everything it can about the object before it deletes anything, so an object refused for
// its attributes or its article keeps its old rows. Result 2 means it is not an article object at
// all, while 0 is mostly preceded by a message.
int WriteArticleTree(ENT_HEADER* object, ArticleTreeContext* c) {
  double unic = 0;
  if (!object || !elem_attr_present(object, "UnicID") || !elem_attr_present(object, "Article") ||
      !elem_attr_get_number(object, "UnicID", &unic))
    return 2;
  std::string article;
  if (!elem_attr_get_text(object, "Article", &article)) {
    say(plat::c_format(txt_res_field(kAttrKindText, 3), "Article", item(kKindNames, 0).c_str()));
    return 0;
  }
  int found = 0, visible = 0, code = 0, kind = 0;
  if (!TObjLookupArticle(article.c_str(), &found, &visible, &code, &kind)) return 0;
  if (!found) {
    say(plat::c_format(txt_load(5847), article.c_str()));
    return 0;
  }
  c->set_code = 0;
  // Articles of these two kinds must name their set in CatID. For other kinds the set code stays
  // 0, which is stored as NULL.
  if (kind == 0 || kind == 3) {
    if (!elem_attr_present(object, "CatID")) {
      say(plat::c_format(txt_res_field(kNoCatIdText, 2), "CatID"));
      return 0;
    }
    double set = 0;
    if (!elem_attr_get_number(object, "CatID", &set)) {
      say(plat::c_format(txt_res_field(kAttrKindText, 3), "CatID", item(kKindNames, 1).c_str()));
      return 0;
    }
    c->set_code = static_cast<std::int32_t>(set);
  }
  c->article_code = code;
  c->unic_id = static_cast<std::int32_t>(unic);
  CADODataBase* db = article_tree_db();
  if (!db || !dbb.NewADO_Recordset) return 0;
  // The old rows go first, so a repeated write replaces them instead of adding a second tree. They
  // are found by UnicID alone, which therefore has to be unique among the objects.
  if (!db_execute(db, "delete from TTreeArticles where UnicID = ?", {c->unic_id})) return 0;
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  Writer w{db, c, rs.get(), tobj_descr_definition()};
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.mode = 0;
  walk.pre = &walk_pre;
  walk.post = &walk_post;
  walk.user[0] = reinterpret_cast<std::intptr_t>(&w);
  const int walked = omod_walk_object(object, &walk);
  // Done before the result is tested, so the marker is cleared after a stopped walk as well.
  object->flags2 &= static_cast<std::uint16_t>(~ENT2_MARKER);
  if (walked == 0) return 0;
  say(plat::c_format(txt_res_field(kTreeText, 2), article.c_str(), c->unic_id));
  return 3;
}

// With chosen 0 the mode stays 0 and every described part of the picked objects is written. With
// chosen 1 only the parts in g_chosen are, or their whole trees in mode 2.
int RebuildArticleTree(int chosen) {
  if (!article_tree_db()) {
    msg_show_boxed(13112, nullptr, 0);
    return 0;
  }
  ArticleTreeContext c;
  std::vector<ENT_HEADER*> objects;
  if (chosen == 0) {
    // The pick resolver is global. Each way out of this branch has to restore it, or later picks
    // elsewhere would resolve to article roots.
    const HookFn saved = app_hooks[HOOK_RESOLVE_PICK];
    app_hooks[HOOK_RESOLVE_PICK] = reinterpret_cast<HookFn>(&ArticleTreePickRoot);
    int r = 0;
    for (;;) {
      // Built anew on each turn so that the marks follow the toggles.
      const std::int32_t options[] = {g_write_params ? -28644 : 28644, g_write_attrs ? -28645 : 28645, 17082,
                                      IDLIST_END};
      // The same ids without signs, so a marked option can still be chosen to switch it off.
      const std::int32_t words[] = {28644, 28645, 17082, IDLIST_END};
      sel_reset_request();
      r = sel_select_objects(0, words, options, item(5823, 2).c_str(), 0);
      if (r != REQ_KEYWORD) break;
      const std::int32_t id = inp_answer.chosen_id;
      if (id == 28644) g_write_params = !g_write_params;
      if (id == 28645) g_write_attrs = !g_write_attrs;
      if (id == 17082) {
        app_hooks[HOOK_RESOLVE_PICK] = saved;
        return ClearArticleTree();
      }
    }
    app_hooks[HOOK_RESOLVE_PICK] = saved;
    if (r != 3) return r;
    for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) {
      // Several selected parts can lead to the same article object, so each result is added only
      // once.
      ENT_HEADER* o = has_article(e) ? e : ArticleTreePickRoot(e);
      if (!o) continue;
      if (std::find(objects.begin(), objects.end(), o) == objects.end()) objects.push_back(o);
    }
    sel_unhighlight_all();
  } else {
    c.mode = 1;
    for (;;) {
      const std::int32_t options[] = {17296, 28644, 28645, c.mode == 2 ? -17435 : 17435, 17530, IDLIST_END};
      const std::int32_t id = ask_option(item(kChooseText, 5).c_str(), options);
      if (id == 28644) {
        g_write_params = !g_write_params;
        continue;
      }
      if (id == 28645) {
        g_write_attrs = !g_write_attrs;
        continue;
      }
      if (id == 17435) {
        c.mode = 2;
        continue;
      }
      if (id == 17530) {
        c.chosen = g_chosen;
        return RemoveChosenParts(&c);
      }
      // An empty answer goes on to the write, as option 17296 does; any other result leaves with
      // that result.
      if (id < 0 && id != -REQ_EMPTY) return -id;
      break;
    }
    c.chosen = g_chosen;
    for (ENT_HEADER* o : g_chosen) {
      // WriteArticleTree works from the top object, so each chosen part is replaced by its
      // outermost owner. Two parts of one object give one write, and the chosen list picks the
      // parts inside it.
      ENT_HEADER* root = root_of(o);
      if (std::find(objects.begin(), objects.end(), root) == objects.end()) objects.push_back(root);
    }
  }
  c.write_params = g_write_params;
  c.write_attrs = g_write_attrs;
  return write_all(objects, c);
}

int TObjServiceCommand() {
  if (!article_tree_db()) {
    say(item(kNoEngineText, 0));
    return 0;
  }
  // Rows are replaced by UnicID, so two objects sharing one would delete each other's rows.
  EnsureUniqueUnicIDs(nullptr);
  g_write_params = g_write_attrs = 1;
  g_chosen.clear();
  const std::int32_t options[] = {17002, 17082, 17581, 17435, 17010, 17603, IDLIST_END};
  const std::int32_t id = ask_option(txt_load(kServicePrompt), options);
  switch (id) {
    case 17082: return ClearArticleTree();
    case 17435: return RebuildArticleTree(0);
    case 17581: return SaveTObjDescriptions();
    case 17010: return ChooseByParameterValue() == 3 ? RebuildArticleTree(1) : 0;
    case 17603: return ChooseByProductCodes() == 3 ? RebuildArticleTree(1) : 0;
    default: return id < 0 ? -id : 3;
  }
}

namespace {

// The filters run as pick hooks and receive only the part, so what they search for is kept in
// these two variables. The choosers set them before calling choose_objects.
std::vector<std::int32_t> g_codes;
std::string g_value;

// The picked part's first owner (itself included) that a parametric object
// of a listed product describes.
ENT_HEADER* by_product(ENT_HEADER* part) {
  for (ENT_HEADER* e = part; e; e = e->owner) {
    std::string bytes;
    TObjDescrHead head;
    int error = 0;
    if (tobj_object_description(e, &bytes) && tobj_descr_parse_head(bytes.data(), &head, &error) &&
        std::find(g_codes.begin(), g_codes.end(), head.product) != g_codes.end())
      return e;
  }
  return nullptr;
}

// Returns the nearest object, from the part up through its owners, whose attribute equals the
// typed value. Numbers are compared in the number_text form: for 600 the typed "600" matches and
// "600.0" does not.
ENT_HEADER* by_value(ENT_HEADER* part) {
  const std::string name = item(kAttrKindText, 0);
  for (ENT_HEADER* e = part; e; e = e->owner) {
    std::string text;
    double v = 0;
    if (elem_attr_get_text(e, name.c_str(), &text) && text == g_value) return e;
    if (elem_attr_get_number(e, name.c_str(), &v) && number_text(v) == g_value) return e;
  }
  return nullptr;
}

// Picks objects through the filter into the chosen list; 3 when any was chosen.
int choose_objects(ENT_HEADER* (*filter)(ENT_HEADER*), const std::string& prompt) {
  const HookFn saved = app_hooks[HOOK_RESOLVE_PICK];
  app_hooks[HOOK_RESOLVE_PICK] = reinterpret_cast<HookFn>(filter);
  sel_reset_request();
  const int r = sel_select_objects(0, nullptr, nullptr, prompt.c_str(), 0);
  // Restored before the result is looked at, so a cancelled selection does not leave the filter
  // installed.
  app_hooks[HOOK_RESOLVE_PICK] = saved;
  if (r != 3) return r;
  g_chosen.clear();
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) {
    // The filter runs again on the selected entry. If it finds no match up the chain, the entry
    // itself is kept.
    ENT_HEADER* o = filter(e);
    if (!o) o = e;
    if (std::find(g_chosen.begin(), g_chosen.end(), o) == g_chosen.end()) g_chosen.push_back(o);
  }
  sel_unhighlight_all();
  return g_chosen.empty() ? 0 : 3;
}

// Check callback for the code prompt: 1 accepts the number, 0 refuses it after a message that no
// such product row exists.
int known_product(double value) {
  if (tobj_product_row(static_cast<std::int32_t>(value))) return 1;
  say(plat::c_format(txt_res_field(kChooseText, 6), number_text(value).c_str()));
  return 0;
}

}  // namespace

int ChooseByProductCodes() {
  g_codes.clear();
  for (;;) {
    int code = 0;
    const int r = req_ask_int(0, nullptr, nullptr, &code, item(5973, 0).c_str(), &known_product, 1, nullptr);
    // Either result ends the input and goes on with the codes collected so far; other results than
    // 3 leave the function at once.
    if (r == REQ_EMPTY || r == 2) break;
    if (r != 3) return r;
    if (std::find(g_codes.begin(), g_codes.end(), code) == g_codes.end()) g_codes.push_back(code);
  }
  if (g_codes.empty()) return 0;
  return choose_objects(&by_product, item(kChooseText, 7));
}

int ChooseByParameterValue() {
  const std::string name = item(kAttrKindText, 0);
  if (blk_find_by_name(name.c_str()) <= 0) {
    say(std::string(txt_load(13237)) + ": " + name);
    return 0;
  }
  if (req_ask(nullptr, nullptr, item(kChooseText, 0).c_str(), REQ_F_STRING) != REQ_STRING) return 0;
  const char* typed = req_answer_text();
  if (!typed || !*typed) return 0;
  // Copied now, because choose_objects starts another request that may replace the answer text.
  g_value = typed;
  return choose_objects(&by_value, item(kChooseText, 4));
}

// Saves the descriptions of the first selected object only, even when more are selected.
int SaveTObjDescriptions() {
  sel_reset_request();
  const int r = sel_select_objects(0, nullptr, nullptr, item(5823, 2).c_str(), 0);
  if (r != 3 || !scene_state.scene_selection.first) return r;
  ENT_HEADER* object = scene_state.scene_selection.first;
  sel_unhighlight_all();
  char path[260] = {};
  if (inp_file_name_prompt_va(path, txt_load(15572), 1, 0, "Текст (*.txt)|*.txt|", ".txt", nullptr) != 3) return 0;
  std::string text;
  std::string article;
  if (elem_attr_get_text(object, "Article", &article) && !article.empty()) text += "Article: " + article + "\r\n";
  // The walk takes a plain function pointer, so the visitor cannot capture text and gets its
  // address through user[0] instead.
  struct Collect {
    static int visit(ENT_HEADER* o, OMOD_WALK* walk) {
      std::string bytes;
      if (!tobj_object_description(o, &bytes)) return 1;
      std::string& out = *reinterpret_cast<std::string*>(walk->user[0]);
      out += std::string(21, '-') + "\r\n";
      // Skips the first byte of the description and writes one text line per stored line, up to
      // the byte 1 or an empty line.
      for (const char* p = bytes.c_str() + 1; *p != '\x01' && *p; p += std::strlen(p) + 1) out += std::string(p) + "\r\n";
      return 1;
    }
  };
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.pre = &Collect::visit;
  walk.user[0] = reinterpret_cast<std::intptr_t>(&text);
  omod_walk_object(object, &walk);
  object->flags2 &= static_cast<std::uint16_t>(~ENT2_MARKER);
  // Binary mode, because the text already holds "\r\n" and text mode on Windows would double the
  // "\r".
  std::FILE* f = std::fopen(plat::path_to_native(plat::cp1251_to_utf8(path)).c_str(), "wb");
  const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered data can fail to reach the disk as late as the close, so a failing close counts as a
  // failed save.
  if (f && std::fclose(f) != 0) return 0;
  if (!written) return 0;
  msg_show(12560, path, 0);
  return 3;
}

// Swaps each affected root for a copy made while the chosen parts are detached. The parts then
// return to the originals, so the originals leave the scene whole and only the copies lack the
// parts. A chosen object without an owner is simply deleted.
int RemoveChosenParts(ArticleTreeContext* context) {
  struct Part {
    ENT_HEADER* part;
    ENT_HEADER* owner;
    ENT_HEADER* next;
  };
  std::vector<Part> parts;
  std::vector<ENT_HEADER*> roots;
  undo_begin_step(7065);
  for (ENT_HEADER* o : context->chosen) {
    if (!o->owner) {
      obj_delete_from_scene(o);
      continue;
    }
    ENT_HEADER* root = root_of(o);
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
    // Owner and follower must be noted before the part is taken out, since they are the only
    // record of its place.
    parts.push_back({o, o->owner, o->links[0].next});
    omod_member_take_out(o->owner, o);
  }
  std::vector<ENT_HEADER*> copies;
  bool ok = true;
  for (ENT_HEADER* root : roots) {
    ENT_HEADER* copy = nullptr;
    if (!obj_copy_tree(root, &copy, 0, nullptr) || !copy) {
      ok = false;
      break;
    }
    copies.push_back(copy);
  }
  // The parts go back where they were, in reverse so that each one's follower is in place.
  for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
    // Example: from A, B, C the parts B and C are taken, B noting C as its follower and C noting
    // none. In reverse C is appended first, and then B finds C to stand before.
    ENT_LIST* members = &ent_data_as<COMPOSITE_DATA>(p->owner)->members;
    if (p->next)
      lst_insert_before_in_slot(0, members, p->next, p->part);
    else
      lst_append_in_slot(0, members, p->part);
    p->part->owner = p->owner;
  }
  if (!ok) {
    // The copies never entered the scene, so they are deleted here. The step was opened before the
    // first loop, so cancelling it covers the whole objects deleted there too.
    for (ENT_HEADER* copy : copies) obj_delete_quiet(copy);
    undo_cancel_step();
    return 0;
  }
  // roots and copies run in parallel: every root got its copy in order, or the function has
  // already returned.
  for (std::size_t i = 0; i < roots.size(); ++i) {
    obj_delete_from_scene(roots[i]);
    obj_add_to_scene(copies[i]);
    obj_set_modified(copies[i]);
    undo_note_added(copies[i]);
  }
  undo_commit_step();
  return 3;
}
