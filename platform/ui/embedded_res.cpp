/*
 * Answers lookups over tables that the caller owns: strings by binary search on id, named items by
 * a linear scan on kind and name. The two finder callbacks take no context argument, so
 * install_template_finder leaves the object in a file-wide pointer that both read; until it is set
 * they answer false.
 */
#include "platform/ui/embedded_res.h"

#include <algorithm>

#include "platform/ui/dlg_template.h"

namespace plat {

namespace {

const EmbeddedResources* g_installed = nullptr;

bool find_installed(const char* name, std::string& ui_xml) {
  return g_installed && g_installed->find_template(name, ui_xml);
}

bool find_installed_picture(const char* name, int kind, std::string& png) {
  std::string_view data;
  if (!g_installed || !g_installed->find(kind, name, data)) return false;
  png.assign(data);
  return true;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool EmbeddedResources::text(int id, std::string_view& out) const {
  const EmbeddedText* end = texts_ + text_count_;
  const EmbeddedText* it =
      std::lower_bound(texts_, end, id, [](const EmbeddedText& t, int key) { return t.id < key; });
  // lower_bound stops at the first id not below the key, so a missing id lands on a larger one or
  // on end. With ids 10, 20 and 30, asking for 15 stops at 20 and fails.
  if (it == end || it->id != id) return false;
  out = std::string_view(pool_ + it->offset, it->length);
  return true;
}

std::string EmbeddedResources::text(int id) const {
  std::string_view s;
  return text(id, s) ? std::string(s) : std::string();
}

bool EmbeddedResources::find(int kind, std::string_view name, std::string_view& data) const {
  for (std::size_t i = 0; i < item_count_; ++i) {
    const EmbeddedItem& r = items_[i];
    if (r.kind == kind && name == r.name) {
      data = std::string_view(r.data, r.length);
      return true;
    }
  }
  return false;
}

bool EmbeddedResources::find_template(std::string_view name, std::string& ui_xml) const {
  std::string_view data;
  // The name is tried as given, then a bare number with '#' in front: "101" can match "101" or
  // else "#101".
  const bool found = find(EMBED_DIALOG, name, data) ||
                     (all_digits(name) && find(EMBED_DIALOG, "#" + std::string(name), data));
  if (found) ui_xml.assign(data);
  return found;
}

bool EmbeddedResources::picture(std::string_view name, std::string_view& png) const {
  return find(EMBED_BITMAP, name, png);
}

void EmbeddedResources::install_template_finder() const {
  g_installed = this;
  tmpl_set_finder(&find_installed);
  tmpl_set_picture_finder(&find_installed_picture);
}

}  // namespace plat
