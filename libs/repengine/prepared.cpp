/*
 * Turns a prepared report into the bytes of its file format and back. prepared_save writes what
 * prepared_bytes builds; prepared_load reads a bounded amount and hands it to prepared_parse,
 * which checks each count and length against the layout's limits before using it. Writer and
 * parser must agree on the order and width of the fields, so a change to one needs the same change
 * in the other.
 */
#include "libs/repengine/prepared.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace repengine {
namespace {

constexpr char kMagic[4] = {'O', 'R', 'F', 'P'};
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::size_t kMaxTitle = 255;
// The largest file a valid report can make, and a little more.
constexpr std::size_t kMaxFileBytes =
    16 + kMaxTitle + static_cast<std::size_t>(kMaxPages) * (2 + kLinesPerPage * (2 + kColumns));

// Low byte first, whatever the machine: 0x1234 is written as 34 12. Only the low 16 bits are kept,
// so larger values do not fit.
void put16(std::string& out, std::size_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::size_t v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}

// Reads forward over bytes it does not own; the string must outlive the reader. A read that does
// not fit returns false and moves nothing.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : b_(bytes) {}
  bool u16(std::uint32_t* v) { return take(2, v); }
  bool u32(std::uint32_t* v) { return take(4, v); }
  bool text(std::size_t n, std::string* out) {
    // at_ never passes the size, so this difference cannot wrap, while at_ + n could for a huge n.
    if (b_.size() - at_ < n) return false;
    out->assign(b_, at_, n);
    at_ += n;
    return true;
  }
  bool done() const { return at_ == b_.size(); }

 private:
  bool take(int n, std::uint32_t* v) {
    if (b_.size() - at_ < static_cast<std::size_t>(n)) return false;
    *v = 0;
    // Goes from the highest byte down: 34 12 gives 0x12, then 0x1234. The unsigned char cast keeps
    // bytes above 127 from turning negative.
    for (int i = n - 1; i >= 0; --i) *v = (*v << 8) | static_cast<unsigned char>(b_[at_ + static_cast<std::size_t>(i)]);
    at_ += static_cast<std::size_t>(n);
    return true;
  }
  const std::string& b_;
  std::size_t at_ = 0;
};

}  // namespace

// Only the title is cut to its limit. Page count, lines per page and line lengths must already fit
// the layout, since prepared_parse refuses anything beyond it.
std::string prepared_bytes(const PreparedReport& report) {
  std::string out(kMagic, sizeof kMagic);
  put16(out, kFormatVersion);
  put16(out, kColumns);
  put16(out, kLinesPerPage);
  const std::string title = report.title.substr(0, kMaxTitle);
  put16(out, title.size());
  out += title;
  put32(out, report.pages.size());
  for (const auto& page : report.pages) {
    put16(out, page.size());
    for (const std::string& line : page) {
      put16(out, line.size());
      out += line;
    }
  }
  return out;
}

bool prepared_parse(const std::string& bytes, PreparedReport* out, std::string* error) {
  *out = PreparedReport{};
  auto fail = [&](const char* why) {
    *out = PreparedReport{};
    *error = why;
    return false;
  };
  // The fixed 16 bytes in this limit are the magic (4), version, columns, lines per page and title
  // length (2 each) and the page count (4).
  if (bytes.size() > kMaxFileBytes) return fail("prepared report too large");
  Reader r(bytes);
  std::string magic;
  std::uint32_t version = 0, columns = 0, per_page = 0, title = 0, pages = 0;
  if (!r.text(4, &magic) || magic != std::string(kMagic, 4)) return fail("not a prepared report");
  if (!r.u16(&version) || version != kFormatVersion) return fail("unknown prepared report version");
  // Sizes must match exactly, not just fit; below, per_page and columns then serve as the limits.
  if (!r.u16(&columns) || columns != kColumns || !r.u16(&per_page) || per_page != kLinesPerPage)
    return fail("prepared report of another page");
  if (!r.u16(&title) || title > kMaxTitle || !r.text(title, &out->title)) return fail("damaged title");
  if (!r.u32(&pages) || pages < 1 || pages > static_cast<std::uint32_t>(kMaxPages)) return fail("bad page count");
  // Reserved only after the count has been checked, so a damaged count cannot ask for a huge
  // block.
  out->pages.reserve(pages);
  for (std::uint32_t p = 0; p < pages; ++p) {
    std::uint32_t lines = 0;
    if (!r.u16(&lines) || lines > per_page) return fail("bad line count");
    auto& page = out->pages.emplace_back();
    for (std::uint32_t l = 0; l < lines; ++l) {
      std::uint32_t length = 0;
      std::string line;
      if (!r.u16(&length) || length > columns || !r.text(length, &line)) return fail("damaged line");
      page.push_back(std::move(line));
    }
  }
  if (!r.done()) return fail("data after the last page");
  return true;
}

bool prepared_save(const std::string& path, const PreparedReport& report, std::string* error) {
  const std::string bytes = prepared_bytes(report);
  const std::string temp = path + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    // The flush is part of the test, so an error in writing buffered data shows before the rename.
    // The block around the stream closes the file first, as Windows may refuse to rename an open
    // one.
    if (!f || !f.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !f.flush()) {
      std::remove(temp.c_str());
      *error = "cannot write " + path;
      return false;
    }
  }
  std::error_code ec;
  // Until this succeeds the target keeps its former content.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool prepared_load(const std::string& path, PreparedReport* out, std::string* error) {
  *out = PreparedReport{};
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *error = "cannot open " + path;
    return false;
  }
  std::string bytes;
  char chunk[65536];
  // The last short read sets the fail state but still has bytes, hence the gcount test; the next
  // read gets 0 and ends the loop.
  while (f.read(chunk, sizeof chunk) || f.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(f.gcount()));
    // Stops at most one chunk past the limit, and prepared_parse then refuses the bytes as too
    // large.
    if (bytes.size() > kMaxFileBytes) break;
  }
  return prepared_parse(bytes, out, error);
}

}  // namespace repengine
