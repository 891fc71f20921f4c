// Report templates: an XML file of our own. The root <report title="…">
// holds <connection name="…"/> elements (the database components a caller
// connects by name) and one <page> of bands in order; each
// <band kind="…" lines="N"> holds <text line="L" left="C" width="W"
// align="left|center|right"> objects whose text may name [variables] and
// [table.field]. Kinds: "title" and "summary" once, "pageheader" at the top
// of every page, "data" once per row of its table (connection="…"
// table="…"), any other once where it stands. Texts are Windows-1251 here.
#pragma once

#include <string>
#include <vector>

namespace repengine {

// The page of the report forms library's text report: 61 lines of 4.5 mm on
// A4 in a fixed-pitch font, 96 columns of it fit the 190 mm band.
constexpr int kLinesPerPage = 61;
constexpr int kColumns = 96;
// A band may take at most this many lines.
constexpr int kMaxBandLines = 40;

enum class Align { left, center, right };

struct TextItem {
  int line = 0;
  int left = 0;
  int width = 0;  // columns; the rest of the line when 0
  Align align = Align::left;
  std::string text;
};

struct Band {
  std::string kind;
  int lines = 1;
  std::string connection, table;  // data bands
  std::vector<TextItem> items;
};

struct Template {
  std::string title;
  std::vector<std::string> connections;
  std::vector<Band> bands;
};

// Reads a template file (UTF-8 path). False with the reason in *error when the
// file does not read, is no template, or breaks a limit (a band's lines, an
// object beyond its band or the page's columns, a data band without its
// declared connection or with a table name holding ']').
bool template_load(const std::string& path, Template* out, std::string* error);
bool template_parse(const std::string& xml, Template* out, std::string* error);

}  // namespace repengine
