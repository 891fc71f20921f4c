/*
 * Turns a report template and its data into pages of plain text lines. layout_report walks the
 * bands in template order and hands them to a Pager, once for a plain band and once per row for a
 * data band; page headers are left to the Pager, which puts them at the top of each new page. A
 * Context shared by both carries the current page and row, and lay_band reads it when it replaces
 * references in the text. A failure at any step returns false with a message and leaves the pages
 * laid out so far in the result.
 */
#include "libs/repengine/layout.h"

#include <cmath>
#include <cstdio>

#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace repengine {
namespace {

std::string lay_lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
  return out;
}

// What the text of a band names, in order: literal runs and references.
struct Piece {
  bool ref = false;
  std::string text;  // a literal, or the reference as written
};

// "[[" stands for a plain "[", so "a[[b[T.x]" gives the literal "a[b" and the reference "T.x". A
// "]" outside a reference is ordinary text.
bool lay_split(const std::string& text, std::vector<Piece>* out, std::string* error) {
  std::string literal;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[' && i + 1 < text.size() && text[i + 1] == '[') {
      literal += '[';
      ++i;
      continue;
    }
    if (text[i] != '[') {
      literal += text[i];
      continue;
    }
    const std::size_t end = text.find(']', i);
    if (end == std::string::npos || end == i + 1) {
      *error = "unclosed or empty reference in: " + text;
      return false;
    }
    if (!literal.empty()) out->push_back({false, std::move(literal)});
    // A moved-from string has no promised content, so it is cleared before the next literal is
    // collected.
    literal.clear();
    out->push_back({true, text.substr(i + 1, end - i - 1)});
    i = end;
  }
  if (!literal.empty()) out->push_back({false, std::move(literal)});
  return true;
}

// fields and values point at data owned by layout_report and may be read only while data is set.
struct Context {
  const std::map<std::string, VarValue>& variables;
  int page = 1;
  int row = 0;
  const Band* data = nullptr;  // the data band whose row is current
  const std::vector<std::string>* fields = nullptr;
  const std::vector<std::string>* values = nullptr;
};

// Names are compared without regard to case, so the keys of the variables must be lower case to be
// found. Variables come before the built-in names: one called "page" hides the page number.
bool lay_resolve(const std::string& ref, const Context& ctx, std::string* out, std::string* error) {
  const std::string key = lay_lower(ref);
  const std::size_t dot = key.find('.');
  if (dot != std::string::npos) {
    // A name with a dot is looked up in the current row alone, never among the variables. Values
    // are taken by the position of their field, so a row needs as many values as there are fields.
    if (ctx.data && lay_lower(ctx.data->table) == key.substr(0, dot))
      for (std::size_t f = 0; f < ctx.fields->size(); ++f)
        if (lay_lower((*ctx.fields)[f]) == key.substr(dot + 1)) {
          *out = (*ctx.values)[f];
          return true;
        }
    *error = "no current row for [" + ref + "]";
    return false;
  }
  if (const auto it = ctx.variables.find(key); it != ctx.variables.end()) {
    *out = var_value_text(it->second);
    return true;
  }
  if (key == "page") {
    *out = std::to_string(ctx.page);
    return true;
  }
  if (key == "row" && ctx.data) {
    *out = std::to_string(ctx.row);
    return true;
  }
  *error = "unknown variable [" + ref + "]";
  return false;
}

// The band's lines for the current context.
bool lay_band(const Band& band, const Context& ctx, std::vector<std::string>* lines, std::string* error) {
  // Lines start as full rows of blanks, so items can be written at their columns in any order; a
  // later one overwrites an earlier one.
  lines->assign(static_cast<std::size_t>(band.lines), std::string(kColumns, ' '));
  for (const TextItem& item : band.items) {
    std::vector<Piece> pieces;
    if (!lay_split(item.text, &pieces, error)) return false;
    std::string text;
    for (const Piece& p : pieces) {
      if (!p.ref) {
        text += p.text;
        continue;
      }
      std::string value;
      if (!lay_resolve(p.text, ctx, &value, error)) return false;
      text += value;
    }
    // A line break or tab inside a value would upset the fixed columns, so each becomes one blank.
    for (char& c : text)
      if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    const int width = item.width > 0 ? item.width : kColumns - item.left;
    if (static_cast<int>(text.size()) > width) text.resize(static_cast<std::size_t>(width));
    const int room = width - static_cast<int>(text.size());
    // With width 20 and 5 characters the room is 15: right shifts by 15, center by 7, left by 0.
    const int shift = item.align == Align::right ? room : item.align == Align::center ? room / 2 : 0;
    (*lines)[static_cast<std::size_t>(item.line)].replace(static_cast<std::size_t>(item.left + shift), text.size(), text);
  }
  // For a blank line the search gives npos, and npos + 1 is 0, so the whole line is erased.
  for (std::string& l : *lines) l.erase(l.find_last_not_of(' ') + 1);
  return true;
}

// The fields of the band's table that its texts name, each once.
std::vector<std::string> lay_fields_of(const Band& band) {
  std::vector<std::string> fields;
  const std::string table = lay_lower(band.table);
  for (const TextItem& item : band.items) {
    std::vector<Piece> pieces;
    std::string ignored;
    // A malformed text is passed over here; lay_band reports it when the band is laid out.
    if (!lay_split(item.text, &pieces, &ignored)) continue;
    for (const Piece& p : pieces) {
      const std::size_t dot = p.text.find('.');
      if (!p.ref || dot == std::string::npos || lay_lower(p.text.substr(0, dot)) != table) continue;
      const std::string field = p.text.substr(dot + 1);
      bool known = false;
      for (const std::string& f : fields) known = known || lay_lower(f) == lay_lower(field);
      if (!known) fields.push_back(field);
    }
  }
  return fields;
}

class Pager {
 public:
  Pager(const Template& tpl, PreparedReport* out, Context* ctx) : tpl_(tpl), out_(out), ctx_(ctx) {}

  bool put(const Band& band, std::string* error) {
    // The page is opened before the band is laid out, so that [page] in its text already gives the
    // new number. A band that exactly fills the page still fits.
    if (out_->pages.empty() || used() + band.lines > kLinesPerPage) {
      if (!new_page(error)) return false;
    }
    std::vector<std::string> lines;
    if (!lay_band(band, *ctx_, &lines, error)) return false;
    for (std::string& l : lines) out_->pages.back().push_back(std::move(l));
    return true;
  }

 private:
  int used() const { return static_cast<int>(out_->pages.back().size()); }

  bool new_page(std::string* error) {
    if (static_cast<int>(out_->pages.size()) >= kMaxPages) {
      *error = "too many pages";
      return false;
    }
    out_->pages.emplace_back();
    // Set before the headers are laid out, as they may name the page. They also see the current
    // row when a data band caused the break.
    ctx_->page = static_cast<int>(out_->pages.size());
    for (const Band& b : tpl_.bands) {
      if (b.kind != "pageheader") continue;
      std::vector<std::string> lines;
      if (!lay_band(b, *ctx_, &lines, error)) return false;
      for (std::string& l : lines) out_->pages.back().push_back(std::move(l));
    }
    if (used() >= kLinesPerPage) {
      *error = "page headers fill the page";
      return false;
    }
    return true;
  }

  const Template& tpl_;
  PreparedReport* out_;
  Context* ctx_;
};

}  // namespace

std::string var_value_text(const VarValue& v) {
  if (v.is_text) return v.text;
  if (!std::isfinite(v.number)) return "0";
  // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
  std::string s = plat::c_format("%.15g", v.number);
  return s == "-0" ? "0" : s;
}

bool layout_report(const Template& tpl, const std::map<std::string, VarValue>& variables, const RowReader& rows,
                   PreparedReport* out, std::string* error) {
  *out = PreparedReport{};
  out->title = tpl.title;
  Context ctx{variables};
  Pager pager(tpl, out, &ctx);
  for (const Band& band : tpl.bands) {
    if (band.kind == "pageheader") continue;
    if (band.kind != "data") {
      if (!pager.put(band, error)) return false;
      continue;
    }
    const std::vector<std::string> fields = lay_fields_of(band);
    std::vector<std::vector<std::string>> values;
    if (!rows || !rows(band, fields, &values, error)) {
      if (!rows) *error = "no data for table " + band.table;
      return false;
    }
    ctx.data = &band;
    ctx.fields = &fields;
    for (std::size_t r = 0; r < values.size(); ++r) {
      ctx.row = static_cast<int>(r + 1);
      ctx.values = &values[r];
      if (!pager.put(band, error)) return false;
    }
    // Ends the row context: fields and values point at locals of this pass, and a cleared data
    // keeps lay_resolve away from them.
    ctx.data = nullptr;
  }
  // A report without output still has one page, empty and without headers.
  if (out->pages.empty()) out->pages.emplace_back();
  return true;
}

}  // namespace repengine
