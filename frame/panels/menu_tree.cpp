/*
 * Builds menu trees, either item by item through the append functions or from a tagged byte stream
 * through MenuReader. The stream is a run of one-byte tags with their fields, and a popup nests a
 * run of its own up to an end tag; the reader calls itself for it and goes on from the same
 * position. A tree owns its popups, so only the top menu is destroyed by hand.
 */
#include "frame/panels/menu_tree.h"

#include <cstring>

namespace {

// Reads entries up to the end of a popup (inside one) or of the data.
class MenuReader {
 public:
  MenuReader(const char* data, int length) : at_(data), end_(data + length) {}

  bool read(MENU_TREE& into, bool in_popup) {
    while (at_ < end_) {
      const char tag = *at_++;
      // An end tag is right only inside a popup, and running out of data only at the top level;
      // the reverse makes the whole read fail.
      if (tag == LANG_MENU_END) return in_popup;
      if (tag == LANG_MENU_SEPARATOR) {
        MENU_NODE node;
        node.state = MF_SEPARATOR;
        into.items.push_back(std::move(node));
      } else if (tag == LANG_MENU_ITEM) {
        MENU_NODE node;
        if (!read_i32(&node.id) || !read_text(&node.text)) return false;
        into.items.push_back(std::move(node));
      } else if (tag == LANG_MENU_POPUP) {
        MENU_NODE node;
        node.state = MF_POPUP;
        node.popup = std::make_unique<MENU_TREE>();
        if (!read_text(&node.text) || !read(*node.popup, true)) return false;
        into.items.push_back(std::move(node));
      } else {
        return false;
      }
    }
    return !in_popup;
  }

 private:
  bool read_i32(std::int32_t* out) {
    if (end_ - at_ < 4) return false;
    std::uint32_t v = 0;
    // Low byte first. The step through unsigned char keeps a byte such as 0x80 from filling the
    // higher bits by sign extension.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(at_[i])) << (8 * i);
    at_ += 4;
    *out = static_cast<std::int32_t>(v);
    return true;
  }
  bool read_text(std::string* out) {
    const void* nul = std::memchr(at_, '\0', static_cast<std::size_t>(end_ - at_));
    if (!nul) return false;
    out->assign(at_, static_cast<const char*>(nul));
    at_ = static_cast<const char*>(nul) + 1;
    return true;
  }

  const char* at_;
  const char* end_;
};

}  // namespace

HMENU menu_create() { return new MENU_TREE; }

void menu_destroy(HMENU menu) { delete menu; }

int menu_item_count(HMENU menu) { return menu ? static_cast<int>(menu->items.size()) : 0; }

// The pointer goes into the menu's vector, so a later append to the same menu can leave it
// dangling.
MENU_NODE* menu_item_at(HMENU menu, int position) {
  if (!menu || position < 0 || position >= menu_item_count(menu)) return nullptr;
  return &menu->items[static_cast<std::size_t>(position)];
}

int menu_append_string(HMENU menu, std::int32_t id, const char* text, unsigned state) {
  MENU_NODE node;
  node.id = id;
  node.text = text ? text : "";
  // The type bits are dropped so that a text item cannot claim a popup it does not hold: 0x0811
  // becomes 0x0001.
  node.state = state & ~(MF_POPUP | MF_SEPARATOR);
  menu->items.push_back(std::move(node));
  return menu_item_count(menu) - 1;
}

int menu_append_separator(HMENU menu) {
  MENU_NODE node;
  node.state = MF_SEPARATOR;
  menu->items.push_back(std::move(node));
  return menu_item_count(menu) - 1;
}

int menu_append_popup(HMENU menu, HMENU popup, const char* text) {
  MENU_NODE node;
  node.text = text ? text : "";
  node.state = MF_POPUP;
  // From here on the node deletes the popup; the caller must not destroy it.
  node.popup.reset(popup);
  menu->items.push_back(std::move(node));
  return menu_item_count(menu) - 1;
}

HMENU menu_from_resource(const void* data, int length) {
  if (!data || length < 0) return nullptr;
  HMENU menu = menu_create();
  MenuReader reader(static_cast<const char*>(data), length);
  // Zero length reads as an empty menu. A failure part way frees all that was read so far, popups
  // included.
  if (!reader.read(*menu, false)) {
    menu_destroy(menu);
    return nullptr;
  }
  return menu;
}

HMENU menu_load(const RES_MODULE* module, const char* name) {
  const void* data = nullptr;
  int length = 0;
  if (!res_find(module, name, LANG_RES_MENU, &data, &length)) return nullptr;
  return menu_from_resource(data, length);
}
