/*
 * Picks a document's template by its path's extension and runs the open dialog, whose filter list
 * is built from the same template table and whose last folder and filter are kept between calls.
 */
#include "tesmar/qt/docmanager.h"

#include <cctype>

#include "platform/ui/ui.h"
#include "tesmar/qt/texts.h"

namespace tesmar::qt {

namespace {

const DocTemplate kDocTemplates[4] = {
    {129, DocKind::project_module, ".vtp"},
    {130, DocKind::set_module, ".mdb"},
    {131, DocKind::vbs, ".vbs"},
    {164, DocKind::js, ".js"},
};

}  // namespace

const DocTemplate* template_for(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: "dir.v1/readme" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const DocTemplate& t : kDocTemplates)
    if (ext == t.extension) return &t;
  return nullptr;
}

std::string DocManager::open_filter() {
  std::string filter;
  for (const DocTemplate& t : kDocTemplates) {
    // Item 3 of the document string is the filter's name.
    const std::string doc = text_of(static_cast<unsigned>(t.id));
    // Three line breaks are skipped to reach the name; with fewer the name stays empty, but the
    // entry is still added, so later filters keep their places.
    std::size_t from = 0;
    for (int n = 0; n < 3 && from != std::string::npos; ++n) {
      const std::size_t at = doc.find('\n', from);
      from = at == std::string::npos ? at : at + 1;
    }
    std::string name;
    if (from != std::string::npos) name = doc.substr(from, doc.find('\n', from) - from);
    filter += name + "|*" + t.extension + "|";
  }
  const std::string all = text_of(61442);
  filter += all + "|*.*";
  return filter;
}

bool DocManager::prompt_open(std::string& path) {
  plat::UiFileDialog dialog;
  dialog.title = text_of(61440);
  dialog.filter = open_filter();
  dialog.filter_index = filter_index_;
  dialog.path = folder_;
  // A cancelled dialog leaves path, folder and filter as they were.
  if (!plat::ui().choose_file(nullptr, dialog) || dialog.path.empty()) return false;
  path = dialog.path;
  const std::size_t slash = path.rfind('/');
  // The slash is kept: "a/b/x.mdb" gives "a/b/".
  folder_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  filter_index_ = dialog.filter_index;
  return true;
}

}  // namespace tesmar::qt
