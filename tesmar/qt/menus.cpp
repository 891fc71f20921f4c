/*
 * Decodes menus and key tables from packed byte strings in the program's resources and lets the
 * user pick from a menu's first popup. A menu is a run of tagged records in which popups nest by
 * recursion; a key table is a flat run of id and text pairs. The readers share one position,
 * passed by reference and moved past what was read, so fields must be read in the order they are
 * stored.
 */
#include "tesmar/qt/menus.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <cstdint>
#include <cstdlib>

#include "lang/lang_api.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/embedded_res.h"
#include "platform/ui/ui.h"

namespace tesmar::qt {

namespace {

// Takes the text up to the next zero byte and leaves the position just after it. Without a
// terminator it fails and changes neither the position nor the output.
bool read_text(std::string_view data, std::size_t& at, std::string& out) {
  const std::size_t end = data.find('\0', at);
  if (end == std::string_view::npos) return false;
  out.assign(data.substr(at, end - at));
  at = end + 1;
  return true;
}

// "Save\tCtrl+S" becomes text "Save" and key "Ctrl+S". The key is copied before the text is cut,
// and a text without a tab leaves the key empty.
void split_key(MenuNode& node) {
  if (const std::size_t tab = node.text.find('\t'); tab != std::string::npos) {
    node.key = node.text.substr(tab + 1);
    node.text.resize(tab);
  }
}

// Lowest byte first: bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513. The caller must have checked that
// four bytes remain; the cast to unsigned char keeps a byte above 127 from spreading its sign into
// the higher bits.
int read_i32(std::string_view data, std::size_t at) {
  std::uint32_t id = 0;
  for (int b = 0; b < 4; ++b) id |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + b])) << (8 * b);
  return static_cast<int>(id);
}

// The right way to finish depends on nested: a popup's level must be closed by LANG_MENU_END,
// while the top level must run to the end of the data, and an end tag there means damage.
bool decode_level(std::string_view data, std::size_t& at, std::vector<MenuNode>& out, bool nested) {
  while (at < data.size()) {
    const char tag = data[at++];
    MenuNode node;
    if (tag == LANG_MENU_END) return nested;
    if (tag == LANG_MENU_SEPARATOR) {
      node.kind = MenuNode::Separator;
    } else if (tag == LANG_MENU_ITEM) {
      if (at + 4 > data.size()) return false;
      node.id = read_i32(data, at);
      at += 4;
      if (!read_text(data, at, node.text)) return false;
      split_key(node);
    } else if (tag == LANG_MENU_POPUP) {
      node.kind = MenuNode::Popup;
      // The recursion consumes the popup's own end tag, so this level goes on with the record
      // after it.
      if (!read_text(data, at, node.text) || !decode_level(data, at, node.children, true)) return false;
    } else {
      return false;
    }
    out.push_back(std::move(node));
  }
  return !nested;
}

}  // namespace

bool decode_menu(std::string_view data, std::vector<MenuNode>& out) {
  out.clear();
  std::size_t at = 0;
  return decode_level(data, at, out, false);
}

std::vector<MenuNode> program_menu(int number) {
  std::string_view data;
  std::vector<MenuNode> out;
  if (plat::program_resources().find(plat::EMBED_MENU, std::to_string(number), data)) decode_menu(data, out);
  return out;
}

bool decode_accelerators(std::string_view data, std::vector<AccelEntry>& out) {
  out.clear();
  std::size_t at = 0;
  while (at < data.size()) {
    AccelEntry entry;
    if (at + 4 > data.size()) return false;
    entry.id = read_i32(data, at);
    at += 4;
    if (!read_text(data, at, entry.text) || !plat::key_chord_parse(entry.text, entry.key)) return false;
    out.push_back(std::move(entry));
  }
  return true;
}

// A damaged key table is dropped whole, whereas program_menu keeps the nodes decoded before the
// damage.
std::vector<AccelEntry> program_accelerators(int number) {
  std::string_view data;
  std::vector<AccelEntry> out;
  if (plat::program_resources().find(plat::EMBED_ACCEL, std::to_string(number), data) &&
      !decode_accelerators(data, out))
    out.clear();
  return out;
}

// The menu's command the user picks: unattended, the answer script's next
// menu step; 0 when nothing is chosen.
int pick_menu_command(QWidget* owner, int menu_number) {
  const std::vector<MenuNode> menu = program_menu(menu_number);
  if (menu.empty() || menu.front().kind != MenuNode::Popup) return 0;
  const char* answers = std::getenv("ORDEL_ANSWERS");
  const QString platform = QGuiApplication::platformName();
  // Unattended means that ORDEL_ANSWERS is set and not empty or that Qt runs without a real
  // display; a popup would then wait for a user who is not there.
  if ((answers && *answers) || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
    plat::FrameStep step;
    // Peeks before taking, so a step of another kind stays in the script for the dialog it belongs
    // to.
    if (!plat::ui().peek_frame_step(step) || step.kind != plat::FrameStep::Menu) return 0;
    plat::ui().take_frame_step(step);
    return step.id;
  }
  QMenu popup(owner);
  for (const MenuNode& n : menu.front().children) {
    if (n.kind == MenuNode::Separator) popup.addSeparator();
    else if (n.kind == MenuNode::Item) popup.addAction(plat::qtui::qstr(n.text))->setData(n.id);
  }
  QAction* chosen = popup.exec(QCursor::pos());
  return chosen ? chosen->data().toInt() : 0;
}

}  // namespace tesmar::qt
