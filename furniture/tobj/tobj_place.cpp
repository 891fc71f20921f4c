/*
 * Creates a product from an article name, given by the caller or asked for at the command line.
 * TObjPlaceByArticle reads the article's parameter rows into PlRows, lets the user edit them by
 * prompts or in the dialog, and then moves them into the own and sub tables of tobj_state, from
 * which TObjCreateFromTable builds the object. The helpers report an early end through a result
 * code that becomes the result of the call. The query tables are freed and the two global switches
 * set again before the function returns.
 */
#include "furniture/tobj/tobj_place.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_create.h"
#include "furniture/tobj/tobj_dialog.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_macro.h"
#include "furniture/tobj/tobj_mark.h"
#include "furniture/tobj/tobj_place_seams.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"
#include "scene/objops/objops.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/yesno.h"

TOBJ_PLACE_SEAMS tobj_place_seams;
// Nonzero lets the parameters be edited after an article was asked for. The prompt keywords and
// the article browser can change it.
int tobj_prompting = 1;

namespace {

constexpr std::uint32_t kAskFlags = 2106848;
constexpr std::uint32_t kAskLaterFlags = 2106592;
constexpr std::uint32_t kPathFlags = 2106368;
constexpr std::uint32_t kTextFlags = 9440;
constexpr std::int32_t kPromptOn = 17414, kPromptOff = 17415;
constexpr int kTxtArticle = 5846, kTxtRows = 5837, kTxtValue = 5830, kTxtBadValue = 5842, kTxtNoParam = 5857,
              kTxtHidden = 5976, kTxtUnknown = 13960;

// Answers of these kinds end the editing of rows normally instead of counting as an error.
bool pl_value_answer(int r) {
  return r == REQ_REAL || r == REQ_INTEGER || r == REQ_WHOLE || r == REQ_POINT || r == REQ_OBJECT;
}

// The article's rows while they are edited, with the saved triples.
struct PlRows {
  int count = 0;
  std::int32_t* products = nullptr;
  char** names = nullptr;
  char** prompts = nullptr;
  std::int32_t* types = nullptr;
  void** values = nullptr;
  std::int32_t* flags = nullptr;
  std::int32_t* levels = nullptr;
  char** paths = nullptr;
  std::vector<std::int32_t> changed;
  std::vector<int> saved;  // 1: the triple below holds the value before the first change
  std::vector<std::int32_t> saved_types, saved_flags;
  std::vector<void*> saved_values;
  ~PlRows() {
    for (int i = 0; i < count; ++i) {
      if (names) std::free(names[i]);
      if (prompts) std::free(prompts[i]);
      if (values) std::free(values[i]);
      if (paths) std::free(paths[i]);
    }
    for (void* v : saved_values) std::free(v);
    std::free(products);
    std::free(names);
    std::free(prompts);
    std::free(types);
    std::free(values);
    std::free(flags);
    std::free(levels);
    std::free(paths);
  }
};

// The reset comes first so that nothing of an earlier request stays in force. Null options,
// keywords or default text are left unset.
int pl_ask(const char* prompt, std::uint32_t flags, const std::int32_t* options, const std::int32_t* keywords,
           const char* default_text) {
  req_reset();
  req_set_prompt(prompt);
  req_set_flags(flags);
  if (options) req_set_option_list(options);
  if (keywords) req_set_keyword_list(keywords);
  if (default_text) req_set_default_text(default_text);
  return req_run();
}

// An empty answer given with the cancel key: the command line types ";"
// for it (a ";" typed by hand reads the same).
bool pl_cancel_key(int r) { return r == REQ_EMPTY && inp_answer.empty_reason == REQ_EMPTY_SEMI; }

// Step 3: the article's name asked for; 1 with the name, else the call's result in *result.
bool pl_ask_article(int detach, std::string* name, int* result, int* kept_option) {
  for (;;) {
    const std::int32_t keywords[] = {kPromptOn, kPromptOff, IDLIST_END};
    // The entry for the state now in force is the negated one: with prompting on, the list holds
    // -17414 and 17415.
    const std::int32_t options[] = {tobj_prompting ? -kPromptOn : kPromptOn, tobj_prompting ? kPromptOff : -kPromptOff,
                                    IDLIST_END};
    const int r = pl_ask(txt_load(kTxtArticle), kAskFlags, options, keywords, "\"\"");
    if (r == REQ_KEYWORD) {
      // The new setting holds for the rest of this call, but kept_option is not touched, so
      // TObjPlaceByArticle puts the former setting back at the end. A choice made in the browser
      // does go into kept_option and lasts.
      tobj_prompting = inp_answer.chosen_id == kPromptOn ? 1 : 0;
      continue;
    }
    // With detach set, these answers do not end the call with 2 but fall through to the browser
    // below, like a plain empty answer.
    if ((r == REQ_DONE || pl_cancel_key(r)) && !detach) {
      *result = 2;
      return false;
    }
    if (r == REQ_EMPTY || r == REQ_DONE) {
      // The article browser; empty: as cancelled.
      std::string chosen;
      int option = tobj_prompting;
      if (!tobj_place_seams.article_browser || !tobj_place_seams.article_browser(&chosen, &option)) {
        *result = 0;
        return false;
      }
      tobj_prompting = option;
      *kept_option = option;
      if (chosen.empty()) {
        *result = 0;
        return false;
      }
      *name = chosen;
      return true;
    }
    if (r == REQ_STRING) {
      const std::string typed = req_answer_text();
      if (typed.empty()) {
        *result = 2;
        return false;
      }
      int found = 0, visible = 1, code = -1, kind = -1;
      if (!TObjLookupArticle(typed.c_str(), &found, &visible, &code, &kind)) {
        *result = 0;
        return false;
      }
      // An unknown name is reported and asked for again; a pending break ends this loop with 0.
      if (!found) {
        msg_show(TXT_ID_BARE, plat::c_format(txt_load(kTxtUnknown), typed.c_str()).c_str(), 0);
        if (cmd_check_break()) {
          *result = 0;
          return false;
        }
        continue;
      }
      if (!visible) {
        const std::string kind_name = txt_res_field(kTxtHidden, tobj_article_kind() == 2 ? 8 : 6);
        const std::string said = plat::c_format(txt_res_field(kTxtHidden, 3), typed.c_str(),
                                                tobj_state->set_name, kind_name.c_str());
        // At user level 1 and above a hidden article is refused and another name is asked for. At
        // the levels below, the same message becomes a question, and Yes lets the hidden article
        // through.
        if (tobj_user_level() >= 1) {
          msg_show(TXT_ID_BARE, said.c_str(), 0);
          if (cmd_check_break()) {
            *result = 0;
            return false;
          }
          continue;
        }
        const std::string question = said + "\n" + txt_res_field(kTxtHidden, 4);
        const int answer = plat::ui().message_box(nullptr, question.c_str(), "", plat::MB_YESNO | plat::MB_ICONQUESTION);
        if (answer != plat::IDYES) {
          *result = 0;
          return false;
        }
      }
      *name = typed;
      return true;
    }
    *result = 0;
    return false;
  }
}

// Two missing cells are the same, and a missing one differs from a present one. Texts must match
// exactly, whereas numbers may differ by geo_tolerance.
bool pl_same(int type, const void* a, const void* b) {
  if (!a || !b) return a == b;
  if (tobj_type_is_text(type)) return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
  return std::fabs(*static_cast<const double*>(a) - *static_cast<const double*>(b)) <= geo_tolerance;
}

// Takes ownership of cell: it either becomes the row's value or is freed at once when nothing
// changed.
void pl_take(PlRows& rows, int i, void* cell) {
  if (pl_same(rows.types[i], rows.values[i], cell)) {
    std::free(cell);
    return;
  }
  // Just the first change is recorded, so the original survives repeated edits. A row going from
  // 600 to 700 and then to 800 keeps 600 in saved_values, and pl_move_rows later hands that over
  // as the standard value.
  if (!rows.saved[i]) {
    rows.saved[i] = 1;
    rows.saved_types[i] = rows.types[i];
    rows.saved_flags[i] = rows.flags[i];
    rows.saved_values[i] = tobj_cell_copy(rows.types[i], rows.values[i]);
  }
  std::free(rows.values[i]);
  rows.values[i] = cell;
  // The former source bits are cleared first, so the row no longer counts as coming from where it
  // was read.
  rows.flags[i] = (rows.flags[i] & ~TOBJ_FLAG_SOURCE) | TOBJ_FLAG_LOCAL;
  rows.changed[i] = 1;
}

// One row's new value by its type: 1 taken (or unchanged), 0 after a failure.
int pl_edit_row(PlRows& rows, int i) {
  const int type = rows.types[i];
  const std::string prompt = plat::c_format(txt_load(kTxtValue), rows.names[i]);
  const std::string bad = plat::c_format(txt_load(kTxtBadValue), rows.names[i]);
  // The present value is the request's default, or 0 for an empty cell. An answer that leaves it
  // as it was goes through pl_take like the others and is dropped there.
  if (type == 1 || type == 7 || type == 8) {
    double v = rows.values[i] ? *static_cast<const double*>(rows.values[i]) : 0;
    if (req_ask_double(0, nullptr, nullptr, &v, prompt.c_str(), nullptr) != 3) {
      plat::ui().message_box(nullptr, bad.c_str(), "", plat::MB_OK | plat::MB_ICONERROR);
      return 0;
    }
    pl_take(rows, i, tobj_cell_number(v));
    return 1;
  }
  // Yes and no are kept as the numbers 1 and 0, and a stored nonzero number is offered as yes.
  if (type == 3) {
    int v = rows.values[i] && *static_cast<const double*>(rows.values[i]) != 0 ? 1 : 0;
    if (req_ask_yes_no(&v, prompt.c_str(), 0, 0, 0, nullptr, 0) != 3) {
      plat::ui().message_box(nullptr, bad.c_str(), "", plat::MB_OK | plat::MB_ICONERROR);
      return 0;
    }
    pl_take(rows, i, tobj_cell_number(v));
    return 1;
  }
  if (tobj_type_is_text(type)) {
    char quoted[TEXT_QUOTE_SIZE];
    // Quoted so that the present text can serve as the default answer of the request.
    text_quote(rows.values[i] ? static_cast<const char*>(rows.values[i]) : "", quoted);
    for (;;) {
      const int r = pl_ask(prompt.c_str(), kTextFlags, nullptr, nullptr, quoted);
      if (r == REQ_STRING) {
        pl_take(rows, i, tobj_text_new(req_answer_text()));
        return 1;
      }
      // An empty answer is refused here and the question repeated. The cancel key is kept apart
      // from it and falls through to keep the old value.
      if (r == REQ_DONE || (r == REQ_EMPTY && !pl_cancel_key(r))) {
        msg_show(TXT_ID_BARE, bad.c_str(), 0);
        if (cmd_check_break()) return 1;
        continue;
      }
      return 1;  // any other answer keeps the value
    }
  }
  if (type >= 21) {
    int v = rows.values[i] ? static_cast<int>(*static_cast<const double*>(rows.values[i])) : 0;
    // Must precede the request, because the check function learns the type from this register and
    // not from its argument.
    TObjSetTypeCheckValue(type);
    if (req_ask_int(0, nullptr, nullptr, &v, prompt.c_str(), &TObjCheckTypedValue, 0, nullptr) != 3) {
      plat::ui().message_box(nullptr, bad.c_str(), "", plat::MB_OK | plat::MB_ICONERROR);
      return 0;
    }
    pl_take(rows, i, tobj_cell_number(v));
    return 1;
  }
  msg_show(TXT_ID_BARE, (plat::c_format(txt_load(5806), type) + ": " + rows.names[i]).c_str(), 0);
  return 0;
}

// Step 6: -1 when editing ended normally, else the call's result.
int pl_edit_rows(PlRows& rows, const std::string& article, const std::string& picture) {
  const std::int32_t words[] = {KW_DONE, IDLIST_END};
  for (int pass = 0;; ++pass) {
    const std::string prompt = plat::c_format(txt_res_field(kTxtRows, 0), rows.count);
    const int r = pl_ask(prompt.c_str(), pass == 0 ? kAskFlags : kAskLaterFlags, words, words, "\"\"");
    if (r == REQ_DONE || pl_value_answer(r) || (r == REQ_KEYWORD && inp_answer.chosen_id == KW_DONE)) return -1;
    if (r == REQ_EMPTY) {
      if (pass > 0 || pl_cancel_key(r)) return -1;
      // The dialog works directly on the arrays of rows and reports through rows.changed. A
      // refused dialog gives 0 and ends the whole call.
      return TObjParamDialog(0, article.c_str(), picture.c_str(), rows.count, rows.names, rows.prompts, rows.types,
                             rows.values, rows.flags, rows.levels, rows.changed.data(), nullptr, nullptr)
                 ? -1
                 : 0;
    }
    // Other kinds of answer are passed up unchanged and become the result of TObjPlaceByArticle.
    if (r != REQ_STRING) return r;
    const std::string typed = req_answer_text();
    // Names are compared without regard to case, and several rows can carry the same name. All of
    // them are gathered, and the path asked for next decides between them.
    std::vector<int> matching;
    for (int i = 0; i < rows.count; ++i)
      if (rows.names[i] && text_cmp_nocase(rows.names[i], typed.c_str()) == 0) matching.push_back(i);
    if (matching.empty()) {
      const std::string hint = txt_res_field(kTxtNoParam, 2);
      msg_show(TXT_ID_BARE,
               plat::c_format(txt_res_field(kTxtNoParam, 0), typed.c_str(), article.c_str(), hint.c_str()).c_str(),
               0);
      if (cmd_check_break()) return 0;
      continue;
    }
    int chosen = -1;
    while (chosen < 0) {
      const std::string which = plat::c_format(txt_res_field(kTxtRows, 6), static_cast<int>(matching.size()));
      const int a = pl_ask(which.c_str(), kPathFlags, nullptr, nullptr, nullptr);
      if (pl_value_answer(a)) return -1;
      if (a != REQ_STRING) return a;
      const std::string path = req_answer_text();
      // The star stands for the single match; with two or more matches it is treated as an
      // ordinary path.
      if (path == "*" && matching.size() == 1) {
        chosen = matching[0];
        break;
      }
      // A row without a path is matched by an empty answer text. Unlike the name, the path is
      // compared with regard to case.
      for (int i : matching)
        if (path == (rows.paths && rows.paths[i] ? rows.paths[i] : "")) chosen = i;
      if (chosen >= 0) break;
      msg_show(TXT_ID_BARE, txt_res_field(kTxtNoParam, 3), 0);
      if (cmd_check_break()) return 0;
    }
    if (!pl_edit_row(rows, chosen)) return 0;
  }
}

// Steps 9 and 10: the rows into the engine's tables, the set's values applied.
bool pl_move_rows(PlRows& rows, std::int32_t product) {
  TObjFreeQueryTables();
  TObjOwnParams& own = tobj_state->own;
  TObjSubParams& sub = tobj_state->sub;
  // With no rows, one entry is still allocated, because calloc of zero entries may return null and
  // would look like a failure below. Each table has room for all the rows, as they may all fall on
  // one side.
  const std::size_t n = static_cast<std::size_t>(rows.count > 0 ? rows.count : 1);
  own.names = static_cast<char**>(std::calloc(n, sizeof(char*)));
  own.prompts = static_cast<char**>(std::calloc(n, sizeof(char*)));
  own.types = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  own.values = static_cast<void**>(std::calloc(n, sizeof(void*)));
  own.flags = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  own.levels = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  own.std_types = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  own.std_values = static_cast<void**>(std::calloc(n, sizeof(void*)));
  own.std_flags = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  sub.products = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  sub.names = static_cast<char**>(std::calloc(n, sizeof(char*)));
  sub.types = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  sub.values = static_cast<void**>(std::calloc(n, sizeof(void*)));
  sub.paths = static_cast<char**>(std::calloc(n, sizeof(char*)));
  if (!own.names || !own.prompts || !own.types || !own.values || !own.flags || !own.levels || !own.std_types ||
      !own.std_values || !own.std_flags || !sub.products || !sub.names || !sub.types || !sub.values || !sub.paths)
    return false;
  for (int i = 0; i < rows.count; ++i) {
    if (rows.products[i] == product) {
      // The index comes from the table's own count, which must therefore start at 0 after the free
      // above. Rows with products 5, 7, 5 and product 5 give own entries 0 and 1 and sub entry 0.
      const int k = own.count++;
      // Moving the pointer out and leaving null passes ownership to the engine's table, so the
      // destructor of PlRows does not free it as well.
      own.names[k] = std::exchange(rows.names[i], nullptr);
      own.prompts[k] = std::exchange(rows.prompts[i], nullptr);
      own.types[k] = rows.types[i];
      own.values[k] = std::exchange(rows.values[i], nullptr);
      own.flags[k] = rows.flags[i];
      own.levels[k] = rows.levels ? rows.levels[i] : 0;
      // Rows that were never edited through pl_take have no saved triple, and their standard
      // entries stay zero from calloc.
      if (rows.saved[static_cast<std::size_t>(i)]) {
        own.std_types[k] = rows.saved_types[static_cast<std::size_t>(i)];
        own.std_flags[k] = rows.saved_flags[static_cast<std::size_t>(i)];
        own.std_values[k] = std::exchange(rows.saved_values[static_cast<std::size_t>(i)], nullptr);
      }
    } else {
      const int k = sub.count++;
      sub.products[k] = rows.products[i];
      sub.names[k] = std::exchange(rows.names[i], nullptr);
      sub.types[k] = rows.types[i];
      sub.values[k] = std::exchange(rows.values[i], nullptr);
      sub.paths[k] = rows.paths ? std::exchange(rows.paths[i], nullptr) : nullptr;
    }
  }
  // The set's values, except over a value from the article's rows.
  const TObjSetParams& set = tobj_state->set;
  const std::string context =
      plat::c_format(txt_load(5882), txt_res_field(5881, 3), std::to_string(product).c_str());
  for (int r = 0; r < set.count; ++r) {
    const int i = TObjFindName(set.names[r], own.names, own.count, 0);
    if (i < 0 || !set.values[r] || (own.flags[i] & TOBJ_FLAG_SOURCE) == TOBJ_FLAG_ARTICLE) continue;
    // Product 0 marks a set value meant for whichever product has the parameter; another number
    // must be the product being placed.
    if (set.products[r] != 0 && set.products[r] != product) continue;
    if (!TObjCheckTypeMatch(own.types[i], set.types[r], own.names[i], context.c_str(), nullptr)) continue;
    // The row keeps its own type, which later decides how the cell is read. A text cell under a
    // number type would be read as a double, so the two kinds must not be exchanged.
    if (tobj_type_is_text(own.types[i]) != tobj_type_is_text(set.types[r])) continue;
    // The copy is made before the old cell is freed, so a failed copy leaves the parameter with
    // its former value.
    void* copy = tobj_cell_copy(set.types[r], set.values[r]);
    if (!copy) continue;
    std::free(own.values[i]);
    own.values[i] = copy;
    own.flags[i] = (own.flags[i] & ~TOBJ_FLAG_SOURCE) | TOBJ_FLAG_SET;
  }
  return true;
}

}  // namespace

// Puts deep copies of the initial cells in place of the present ones, so a later change to a value
// cannot reach the initial. A constant without an initial cell ends up null.
void TObjResetConsts() {
  if (!tobj_consts) return;
  for (int i = 0; i < tobj_consts->count; ++i) {
    void* copy = tobj_consts->initial[i] ? tobj_cell_copy(tobj_consts->types[i], tobj_consts->initial[i]) : nullptr;
    std::free(tobj_consts->values[i]);
    tobj_consts->values[i] = copy;
  }
}

int TObjPlaceByArticle(ENT_HEADER** new_object, int detach, const char* article, int keep_part_list,
                       int force_edit) {
  if (new_object) *new_object = nullptr;
  if (!tobj_state) return 0;
  const int saved_prompting = tobj_prompting;
  // Starts as the setting on entry and is changed through pl_ask_article when the browser was
  // used; the last lines write it back.
  int restore_prompting = saved_prompting;
  if (detach) TObjResetConsts();
  tobj_params_changed = 0;
  const bool given = article && *article;
  std::string name = given ? article : "";
  int result = 0;
  PlRows rows;
  char** article_names = nullptr;
  char** pictures = nullptr;
  char** prompts = nullptr;
  std::int32_t* products = nullptr;
  std::int32_t* codes = nullptr;
  int articles = 0;
  bool go = true;
  if (!given) {
    go = pl_ask_article(detach, &name, &result, &restore_prompting);
  }
  // The name must lead to exactly one article; none or several give 0. The chain through go skips
  // the remaining steps after a failure but still reaches the cleanup at the end.
  go = go && TObjReadArticles(name.c_str(), &articles, &article_names, &products, &prompts, &pictures, &codes, 0) &&
       articles == 1;
  go = go && QPGetArticleParams(name.c_str(), codes[0], &rows.count, &rows.products, &rows.names, &rows.prompts,
                                &rows.types, &rows.values, &rows.flags, &rows.levels, &rows.paths);
  if (go) {
    const auto n = static_cast<std::size_t>(rows.count);
    rows.changed.assign(n, 0);
    rows.saved.assign(n, 0);
    rows.saved_types.assign(n, 0);
    rows.saved_flags.assign(n, 0);
    rows.saved_values.assign(n, nullptr);
    // An article passed in by the caller is placed without questions unless force_edit is set. One
    // the user named is edited when prompting is on. Without rows there is nothing to edit in
    // either case.
    if (rows.count > 0 && ((!given && tobj_prompting) || force_edit)) {
      const int edited = pl_edit_rows(rows, name, pictures[0] ? pictures[0] : "");
      if (edited >= 0) {
        result = edited;
        go = false;
      }
    }
  }
  if (go) {
    // A row with a source bit set raises the flag before the creation. While it is 0,
    // TObjMarkNewObject takes an object with an article name as standard without comparing its
    // parameters.
    for (int i = 0; i < rows.count; ++i)
      if (rows.flags[i] & TOBJ_FLAG_SOURCE) tobj_params_changed = 1;
    go = TObjSelectProduct(products[0], 1, nullptr) && pl_move_rows(rows, products[0]);
    if (!go) result = 0;
  }
  if (go) {
    ENT_HEADER* made = nullptr;
    result = TObjCreateFromTable(TObjCreateArgs{name.c_str(), detach ? 0 : 1, keep_part_list, &made,
                                                prompts && prompts[0] ? prompts[0] : nullptr});
    // A detached object is wanted by the caller but not in the scene, so it is taken off the
    // screen and out of the list without being destroyed. It is still handed over through
    // new_object.
    if (result == 3 && detach && made) {
      obj_erase(made);
      lst_remove(&scene_state.scene_objects, made);
    }
    if (result == 3 && new_object) *new_object = made;
  }
  // Needed after success and failure alike, since the tables may hold cells moved out of rows.
  // Cells not moved are freed when rows goes out of scope.
  TObjFreeQueryTables();
  for (int i = 0; i < articles; ++i) {
    if (article_names) std::free(article_names[i]);
    if (prompts) std::free(prompts[i]);
    if (pictures) std::free(pictures[i]);
  }
  std::free(article_names);
  std::free(prompts);
  std::free(pictures);
  std::free(products);
  std::free(codes);
  // Cleared again so that an object marked later, outside this call, is not compared because of
  // this article's changes.
  tobj_params_changed = 0;
  tobj_prompting = restore_prompting;
  return result;
}
