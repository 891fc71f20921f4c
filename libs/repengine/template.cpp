/*
 * Turns an XML template into a Template and refuses input that breaks a limit. template_load reads
 * the file up to a size cap and passes the bytes to template_parse, which has libxml2 build a tree
 * and tpl_read walk it. Connections are collected before bands, because a data band is checked
 * against them. The first failure stops the walk, puts its reason in *error and leaves the output
 * empty once parsing has begun. Texts are converted from UTF-8 to Windows-1251 as they leave the
 * tree.
 */
#include "libs/repengine/template.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/text/codepage.h"

namespace repengine {
namespace {

constexpr std::size_t kMaxTemplateBytes = 4 << 20;

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// The node type is tested first because the white space between elements also appears among the
// children, as text nodes.
bool tpl_is(const xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// An attribute as Windows-1251; empty when missing.
std::string tpl_attr(xmlNode* n, const char* name) {
  // libxml2 returns an allocated copy that has to be freed here. Callers cannot tell a missing
  // attribute from an empty one.
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  if (!v) return {};
  std::string out = plat::utf8_to_cp1251(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return out;
}

std::string tpl_content(xmlNode* n) {
  // Collects the text of nested elements too, so markup inside a text object vanishes and its
  // words stay.
  xmlChar* v = xmlNodeGetContent(n);
  if (!v) return {};
  std::string out = plat::utf8_to_cp1251(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return out;
}

// A whole number attribute within [low, high]; `fallback` when missing.
bool tpl_number(xmlNode* n, const char* name, int low, int high, int fallback, int* out, std::string* error) {
  const std::string text = tpl_attr(n, name);
  if (text.empty()) {
    *out = fallback;
    return true;
  }
  int v = 0;
  // The whole attribute must be a number: "5x", "+5" and " 5" are refused, and a value too large
  // for int is reported through ec.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) {
    *error = "attribute " + std::string(name) + " out of range: " + text;
    return false;
  }
  *out = v;
  return true;
}

bool tpl_read_text(xmlNode* n, const Band& band, TextItem* item, std::string* error) {
  // The line limit depends on band.lines: a band of 2 lines allows 0 and 1. The band's own size
  // must be read before its texts.
  if (!tpl_number(n, "line", 0, band.lines - 1, 0, &item->line, error) ||
      !tpl_number(n, "left", 0, kColumns - 1, 0, &item->left, error) ||
      !tpl_number(n, "width", 0, kColumns, 0, &item->width, error))
    return false;
  // Each value may be in range while the sum is not: 90 + 6 = 96 fits, 90 + 7 = 97 does not.
  if (item->left + item->width > kColumns) {
    *error = "text object beyond the page's columns";
    return false;
  }
  const std::string align = tpl_attr(n, "align");
  if (align.empty() || align == "left") item->align = Align::left;
  else if (align == "center") item->align = Align::center;
  else if (align == "right") item->align = Align::right;
  else {
    *error = "unknown alignment: " + align;
    return false;
  }
  item->text = tpl_content(n);
  return true;
}

bool tpl_read_band(xmlNode* n, const Template& tpl, Band* band, std::string* error) {
  band->kind = tpl_attr(n, "kind");
  if (band->kind.empty()) {
    *error = "band without kind";
    return false;
  }
  if (!tpl_number(n, "lines", 1, kMaxBandLines, 1, &band->lines, error)) return false;
  if (band->kind == "data") {
    band->connection = tpl_attr(n, "connection");
    band->table = tpl_attr(n, "table");
    bool declared = false;
    // Case is ignored, so a band's "m" matches a declared "M".
    for (const std::string& c : tpl.connections) declared = declared || plat::cp1251_equal_nocase(c, band->connection);
    if (!declared || band->table.empty() || band->table.find(']') != std::string::npos) {
      *error = "data band needs a declared connection and a table";
      return false;
    }
  }
  for (xmlNode* c = n->children; c; c = c->next) {
    // Other elements inside a band are skipped without an error.
    if (!tpl_is(c, "text")) continue;
    TextItem item;
    if (!tpl_read_text(c, *band, &item, error)) return false;
    band->items.push_back(std::move(item));
  }
  return true;
}

bool tpl_read(xmlNode* root, Template* out, std::string* error) {
  if (!root || !tpl_is(root, "report")) {
    *error = "not a report template";
    return false;
  }
  out->title = tpl_attr(root, "title");
  // A separate first pass, so a connection may stand after the page that uses it.
  for (xmlNode* c = root->children; c; c = c->next)
    if (tpl_is(c, "connection")) {
      const std::string name = tpl_attr(c, "name");
      if (name.empty()) {
        *error = "connection without name";
        return false;
      }
      out->connections.push_back(name);
    }
  // Bands of several pages would be joined into one list, in file order.
  for (xmlNode* c = root->children; c; c = c->next) {
    if (!tpl_is(c, "page")) continue;
    for (xmlNode* b = c->children; b; b = b->next) {
      if (!tpl_is(b, "band")) continue;
      Band band;
      if (!tpl_read_band(b, *out, &band, error)) return false;
      out->bands.push_back(std::move(band));
    }
  }
  return true;
}

}  // namespace

bool template_parse(const std::string& xml, Template* out, std::string* error) {
  *out = Template{};
  // The cap, 4 MiB, also keeps the size within int for the cast in the xmlReadMemory call.
  if (xml.size() > kMaxTemplateBytes) {
    *error = "template too large";
    return false;
  }
  // No network, no outside entities: a template is data.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, options));
  if (!doc) {
    *error = "template is not well-formed XML";
    return false;
  }
  // A failure halfway may have filled in the title and some bands, so the output is reset.
  if (!tpl_read(xmlDocGetRootElement(doc.get()), out, error)) {
    *out = Template{};
    return false;
  }
  return true;
}

bool template_load(const std::string& path, Template* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "template not found: " + path;
    return false;
  }
  std::string xml;
  char chunk[65536];
  // The last read usually comes up short and fails, yet gcount still tells how many bytes arrived;
  // the next round gets none and ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    xml.append(chunk, static_cast<std::size_t>(in.gcount()));
    // One chunk past the limit at most is kept, enough for template_parse to refuse the file as
    // too large.
    if (xml.size() > kMaxTemplateBytes) break;
  }
  return template_parse(xml, out, error);
}

}  // namespace repengine
