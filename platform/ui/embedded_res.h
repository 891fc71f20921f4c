// Resources compiled into a program: its dialog templates, string table and
// pictures, for a program that carries its own and has no language library.
// The build makes the tables (cmake/embedded_resources.cmake) and defines
// plat::program_resources() over them; the program installs them as the
// template finder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Kinds, numbered as the language libraries number theirs.
enum : int { EMBED_BITMAP = 2, EMBED_MENU = 4, EMBED_DIALOG = 5, EMBED_ACCEL = 9 };

// A string of the table: its bytes at pool + offset (Windows-1251).
struct EmbeddedText {
  int id;
  unsigned offset;
  unsigned length;
};

// A named resource: a template "<name>" or "#<number>" (the .ui document,
// UTF-8), a picture (PNG), a menu (the language libraries' menu form).
struct EmbeddedItem {
  int kind;
  const char* name;
  unsigned length;
  const char* data;
};

class EmbeddedResources {
 public:
  // `texts` sorted by id; the tables stay the caller's (static data).
  EmbeddedResources(const EmbeddedText* texts, std::size_t text_count, const char* pool, const EmbeddedItem* items,
                    std::size_t item_count)
      : texts_(texts), text_count_(text_count), pool_(pool), items_(items), item_count_(item_count) {}

  // The string of an id (Windows-1251): false when the table has none.
  bool text(int id, std::string_view& out) const;
  // The string of an id, empty when there is none.
  std::string text(int id) const;
  // A template by its name, or by number as "#<number>" (also found as "<number>").
  bool find_template(std::string_view name, std::string& ui_xml) const;
  // A picture (PNG bytes) by its name.
  bool picture(std::string_view name, std::string_view& png) const;
  bool find(int kind, std::string_view name, std::string_view& data) const;

  // Makes these the template and picture finder (plat::tmpl_set_finder,
  // tmpl_set_picture_finder) until another is installed; they must outlive that.
  void install_template_finder() const;

 private:
  const EmbeddedText* texts_;
  std::size_t text_count_;
  const char* pool_;
  const EmbeddedItem* items_;
  std::size_t item_count_;
};

// The program's own resources, defined by the source that
// add_embedded_resources() generates for it.
const EmbeddedResources& program_resources();

}  // namespace plat
