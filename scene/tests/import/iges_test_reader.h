// A small IGES reader for the tests of the entity converters: directory
// entries made in the test, the Parameter Data lines written from parameter
// texts (64 data columns, the back pointer, "P" and the line number), the
// reading operations of 80-column lines, and a run that hands each entry to
// its converter as the file reader does. It plugs itself into the readers'
// seam while it lives.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "geom/model/o_list.h"
#include "scene/import/iges_entities.h"

namespace iges_test {

// Feeds hand-made or loaded entities to the converters in place of the file reader. add() and
// load() both fill ctx_.entries and lines_; run() then walks the entries in order, with
// read_line() supplying the parameter lines one after another, and the converted objects gather in
// list(). The seam functions carry no instance, so they reach the reader through the static
// active_, and only one Reader may live at a time. file_text() has to be called before run(),
// which appends a Terminate line to lines_.
class Reader {
 public:
  Reader() {
    saved_ = iges_reader_seams;
    active_ = this;
    IGES_READER_SEAMS& s = iges_reader_seams;
    s.iges_read_line = [](IGES_CTX* c) { return active_->read_line(c); };
    s.exchange_param_value = &param_value;
    s.exchange_param_double = &param_double;
    s.exchange_param_text = &param_text;
    s.exchange_resolve_reference = &resolve;
    ctx_ = IGES_CTX{};
    std::strcpy(ctx_.parameter_delimiter, ",");
    std::strcpy(ctx_.record_delimiter, ";");
    mat4_identity(&ctx_.import_matrix);
    barr_init(&ctx_.entries, sizeof(IGES_DE));
    // resolve() indexes this by colour number less one, so an entity of colour 2 gets map[1],
    // which is 12.
    const std::int32_t map[8] = {0, 12, 10, 9, 14, 13, 11, 15};
    std::memcpy(ctx_.colour_map, map, sizeof map);
    lst_init(&list_);
    ctx_.list = &list_;
  }
  // Frees the data the converters hung on the entries and puts the seams back. The objects in
  // list() are not freed here, so the test destroys them itself, for example with
  // obj_destroy_list.
  ~Reader() {
    for (std::int32_t i = 0; i < ctx_.entries.count; ++i) VFree(static_cast<IGES_DE*>(barr_at(&ctx_.entries, i))->data);
    barr_free(&ctx_.entries);
    iges_reader_seams = saved_;
    active_ = nullptr;
  }
  // A copy would free the same entry data twice, and its ctx_.list would still point at the first
  // reader's list_.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // An entity: its type, form, parameters ("110,0.,0.,0.,1.,1.,0.;"), matrix
  // pointer and colour number; its DE number.
  std::int32_t add(std::int32_t type, std::int32_t form, const std::string& parameters, std::int32_t matrix = 0,
                   std::int32_t colour = 0) {
    IGES_DE de{};
    // An entity takes two directory lines, so the numbers are odd: the third entity added gets 2 *
    // 2 + 1 = 5.
    de.sequence = 2 * ctx_.entries.count + 1;
    de.type = type;
    de.form = form;
    de.matrix_pointer = matrix;
    de.colour = colour;
    de.parameter_pointer = static_cast<std::int32_t>(lines_.size()) + 1;
    // Lines of at most 64 columns, broken after a delimiter (never inside a value).
    std::vector<std::string> chunks;
    std::string rest = parameters;
    while (rest.size() > 64) {
      // The search starts at index 63, so a delimiter there gives a cut of 64 and a full line.
      // With no delimiter in reach the text is cut at 64 regardless.
      std::size_t cut = rest.find_last_of(",;", 63);
      cut = cut == std::string::npos ? 64 : cut + 1;
      chunks.push_back(rest.substr(0, cut));
      rest.erase(0, cut);
    }
    chunks.push_back(rest);
    de.parameter_lines = static_cast<std::int32_t>(chunks.size());
    for (const std::string& chunk : chunks) {
      char line[128];
      // Counted from 0, the data fills columns 0 to 63, column 64 is blank, the back pointer fills
      // 65 to 71, the section letter is at 72 and the line number follows. read_line() and run()
      // rely on these places.
      std::snprintf(line, sizeof line, "%-64.64s %7d%c%7d", chunk.c_str(), de.sequence, 'P',
                    static_cast<int>(lines_.size()) + 1);
      lines_.emplace_back(line);
    }
    barr_append(&ctx_.entries, &de);
    return de.sequence;
  }
  // The directory entries and parameter lines of a whole file (S, G and T
  // lines passed over); false when the directory is not whole.
  bool load(const std::string& file) {
    std::istringstream in(file);
    std::vector<std::string> d;
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      // The section letter sits at index 72, so a shorter line has none and could not be indexed
      // below.
      if (line.size() < 73) continue;
      if (line[72] == 'D') d.push_back(line);
      if (line[72] == 'P') lines_.push_back(line.substr(0, 80));
    }
    if (d.size() % 2) return false;
    // A blank field comes out as 0, since atoi finds no digits in it.
    auto field = [](const std::string& l, int i) { return std::atoi(l.substr(static_cast<std::size_t>(8 * i), 8).c_str()); };
    for (std::size_t k = 0; k < d.size(); k += 2) {
      IGES_DE de{};
      // Numbers are counted from the order of the lines and start at 1, so load() belongs on a
      // reader that has no entries yet.
      de.sequence = static_cast<std::int32_t>(k) + 1;
      de.type = field(d[k], 0);
      de.parameter_pointer = field(d[k], 1);
      de.structure = field(d[k], 2);
      de.line_font = field(d[k], 3);
      de.level = field(d[k], 4);
      de.view = field(d[k], 5);
      de.matrix_pointer = field(d[k], 6);
      de.line_weight = field(d[k + 1], 1);
      de.colour = field(d[k + 1], 2);
      de.parameter_lines = field(d[k + 1], 3);
      de.form = field(d[k + 1], 4);
      barr_append(&ctx_.entries, &de);
    }
    return true;
  }
  // The entries added as a whole file in millimetres: Start, Global,
  // Directory Entry, Parameter Data and Terminate sections.
  std::string file_text() const {
    std::string out;
    char buf[128];
    auto put = [&](const std::string& data, char section, int number) {
      std::snprintf(buf, sizeof buf, "%-72.72s%c%07d\n", data.c_str(), section, number);
      out += buf;
    };
    put("Ordel test writer", 'S', 1);
    const std::string global =
        "1H,,1H;,4Htest,6Ht.iges,4Htest,4Htest,32,308,15,308,15,4Htest,1.,2,2HMM,1,0.01,"
        "15H20261216.120000,1.E-08,100.,4Htest,4Htest,11,0,15H20261216.120000;";
    int g = 0;
    for (std::size_t at = 0; at < global.size();) {
      // Takes what is left when it fits in 72 columns, otherwise breaks after the last delimiter
      // within them. Each such stretch must hold a delimiter, or cut would not move past at.
      std::size_t cut = global.size() - at <= 72 ? global.size() : global.find_last_of(",;", at + 71) + 1;
      put(global.substr(at, cut - at), 'G', ++g);
      at = cut;
    }
    for (std::int32_t i = 0; i < ctx_.entries.count; ++i) {
      const auto* de = static_cast<const IGES_DE*>(barr_at(const_cast<BARR*>(&ctx_.entries), i));
      // Structure, font, level, view and line weight are written as zero because add() never sets
      // them; entries taken from load() would lose theirs.
      std::snprintf(buf, sizeof buf, "%8d%8d%8d%8d%8d%8d%8d%8d%8s", de->type, de->parameter_pointer, 0, 0, 0, 0,
                    de->matrix_pointer, 0, "00000000");
      put(buf, 'D', de->sequence);
      std::snprintf(buf, sizeof buf, "%8d%8d%8d%8d%8d%8s%8s%8s%8d", de->type, 0, de->colour, de->parameter_lines,
                    de->form, "", "", "", 0);
      put(buf, 'D', de->sequence + 1);
    }
    for (const std::string& l : lines_) out += l + "\n";
    std::snprintf(buf, sizeof buf, "S%07dG%07dD%07dP%07d", 1, g, 2 * ctx_.entries.count,
                  static_cast<int>(lines_.size()));
    put(buf, 'T', 1);
    return out;
  }
  // Every entry to its converter in order, as the file reader does; the results.
  std::vector<int> run() {
    char t[128];
    // Gives the last entity a change of section to stop at, so that read_line() returns 1 there
    // and not 2. The counts in it are fixed text.
    std::snprintf(t, sizeof t, "%-72.72s%c%7d", "S0000001G0000001D0000002P0000001", 'T', 1);
    lines_.emplace_back(t);
    next_ = 0;
    // Starting in the directory section makes the first read report a change to 'P'. That result
    // is ignored; the read is there to put the first parameter line in ctx_.line.
    ctx_.section = 'D';
    std::vector<int> results;
    read_line(&ctx_);
    for (std::int32_t i = 0; i < ctx_.entries.count; ++i) {
      ctx_.current = static_cast<IGES_DE*>(barr_at(&ctx_.entries, i));
      // A converter that succeeds must leave the next entity's first line in ctx_.line, since
      // nothing is skipped for it. A type without a converter gives 0 and has its lines passed
      // over like a failure.
      const int r = convert(ctx_.current->type);
      results.push_back(r);
      // The reader skips what a failed converter left of the entity.
      while (!r && ctx_.line[72] == 'P' && std::atoi(std::string(ctx_.line + 65, 7).c_str()) == ctx_.current->sequence)
        if (read_line(&ctx_) != 0) break;
    }
    return results;
  }
  IGES_CTX* ctx() { return &ctx_; }
  ENT_LIST* list() { return &list_; }
  IGES_DE* entry(std::int32_t sequence) { return iges_entry(&ctx_, sequence); }

 private:
  int convert(std::int32_t type) {
    switch (type) {
      case 100: return iges_import_circular_arc(&ctx_);
      case 102: return iges_import_composite_curve(&ctx_);
      case 104: return iges_import_conic_arc(&ctx_);
      case 108: return iges_import_plane(&ctx_);
      case 110: return iges_import_line(&ctx_);
      case 120: return iges_import_surface_of_revolution(&ctx_);
      case 122: return iges_import_tabulated_cylinder(&ctx_);
      case 124: return iges_import_matrix(&ctx_);
      case 126: return iges_import_bspline_curve(&ctx_);
      case 128: return iges_import_bspline_surface(&ctx_);
      case 314: return iges_import_colour(&ctx_);
      case 406: return iges_import_property(&ctx_);
      case 502: return iges_import_vertex_list(&ctx_);
      default: return 0;
    }
  }
  // Returns 0 for a line of the same section, 1 when the section changes (the new line is already
  // in c->line) and 2 when no lines are left, with c->line untouched.
  int read_line(IGES_CTX* c) {
    if (next_ >= lines_.size()) return 2;
    std::snprintf(c->line, sizeof c->line, "%s", lines_[next_++].c_str());
    if (c->line[72] != c->section) {
      c->section = c->line[72];
      return 1;
    }
    return 0;
  }
  static bool at_delimiter(const IGES_CTX* c, int pos) {
    return c->line[pos] == c->parameter_delimiter[0] || c->line[pos] == c->record_delimiter[0];
  }
  // Stops at a delimiter, a blank or column 72 and leaves pos there, so the caller steps over the
  // delimiter. Leading blanks are not skipped: a value starting with one fails.
  static int token(IGES_CTX* c, int* pos, std::string* out) {
    out->clear();
    int p = *pos;
    while (p < 72 && !at_delimiter(c, p) && c->line[p] != ' ') out->push_back(c->line[p++]);
    *pos = p;
    return out->empty() ? 0 : 1;
  }
  static int param_value(IGES_CTX* c, int* pos, std::int32_t* out) {
    *out = 0;
    // An empty parameter is a success with the default 0, and pos stays on the delimiter.
    if (at_delimiter(c, *pos)) return 1;
    std::string t;
    if (!token(c, pos, &t)) return 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // Whole numbers written as reals pass, so "3." gives 3 while "3.5" is refused. The range check
    // keeps the cast below from overflowing.
    if (*end || v != std::floor(v) || std::fabs(v) > 2147483647.0) return 0;
    *out = static_cast<std::int32_t>(v);
    return 1;
  }
  static int param_double(IGES_CTX* c, int* pos, double* out) {
    *out = 0;
    if (at_delimiter(c, *pos)) return 1;
    std::string t;
    if (!token(c, pos, &t)) return 0;
    // strtod does not know the Fortran exponent letter, so "1.5D-3" is read as "1.5E-3".
    for (char& ch : t)
      if (ch == 'D' || ch == 'd') ch = 'E';
    char* end = nullptr;
    *out = std::strtod(t.c_str(), &end);
    return *end ? 0 : 1;
  }
  static int param_text(IGES_CTX* c, int* pos, char* buffer, int max_length) {
    buffer[0] = '\0';
    if (at_delimiter(c, *pos)) return 1;
    int p = *pos, n = 0;
    while (p < 72 && c->line[p] >= '0' && c->line[p] <= '9') n = n * 10 + (c->line[p++] - '0');
    // For "4Htest" n is 4 and p stands on the H; the text must end within the 72 columns of this
    // line. The buffer needs max_length + 1 bytes for the closing null.
    if (n < 1 || n > max_length || p >= 72 || c->line[p] != 'H' || p + 1 + n > 72) return 0;
    std::memcpy(buffer, c->line + p + 1, static_cast<std::size_t>(n));
    buffer[n] = '\0';
    *pos = p + 1 + n;
    return 1;
  }
  static void resolve(ENT_HEADER* object, IGES_CTX* c) {
    const std::int32_t k = c->current->colour;
    if (k >= 1 && k <= 8) object->colour = static_cast<std::uint8_t>(c->colour_map[k - 1]);
    // A negative number points at a colour entity: -5 means entry 5. That entity must have been
    // converted earlier, or it has no data and the object keeps its colour, as it does for 0 and
    // numbers above 8.
    if (k < 0)
      if (const IGES_DE* de = iges_entry(c, -k); de && de->type == 314 && de->data)
        object->colour = static_cast<std::uint8_t>(*static_cast<const std::int32_t*>(de->data));
  }

  IGES_CTX ctx_{};
  ENT_LIST list_{};
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  IGES_READER_SEAMS saved_{};
  static inline Reader* active_ = nullptr;
};

}  // namespace iges_test
