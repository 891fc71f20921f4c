// Runs each case folder of cases/ (see README.md there) against the built program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/build_paths.h"
#include "platform/text/codepage.h"
#include "testing/picture_compare.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCases = ordel_test::build_path(ORDEL_E2E_CASES);
const std::string kProgramDir = ordel_test::build_path(ORDEL_E2E_PROGRAM_DIR);

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the runner makes under the root before the run besides input/: a FIFO,
// a symbolic link, a character device or a file of bytes (an archive).
struct Made {
  std::string path;  // below the root
  mode_t kind = 0;   // S_IFIFO, S_IFLNK, S_IFCHR or S_IFREG
  std::string link;  // a link's target
  dev_t device = 0;
  std::string bytes;  // a file's content
};

// A binary file's check: bytes at offsets (binary:), or equality with another
// written file from an offset on (same:).
struct BinaryCheck {
  std::string path;
  std::vector<std::pair<std::uint64_t, std::string>> bytes;  // offset, bytes there
  std::string other;                                        // same: the second file
  std::uint64_t from = 0;
};

// A picture's check by probes (probe:): its size and the colours of some
// pixels, each within a tolerance, where a whole expected picture would
// depend on the toolkit's style and fonts.
struct ProbeCheck {
  std::string path;
  int width = 0, height = 0;
  struct Point {
    int x, y;
    std::uint32_t rgb;  // 0xRRGGBB
    int tolerance;      // per channel
  };
  std::vector<Point> points;
};

// A helper program run before or after the case's program (before:, after:).
struct Helper {
  std::vector<std::string> words;  // the program's name, then its arguments
  std::string output;              // after: the file below the root that receives its output
};

struct Case {
  std::string program = "Ordel";
  std::vector<Helper> before, after;
  std::vector<Made> made;
  std::vector<BinaryCheck> binary;
  std::vector<ProbeCheck> probes;
  std::vector<std::string> args;
  std::vector<std::string> without;
  std::vector<std::string> beside;  // files of input/ put into the program folder's copy
  std::vector<std::string> env;  // "NAME=value", {{root}} not yet replaced
  std::string answers;
  std::string input;  // standard input, one stdin: line a line
  std::set<std::string> utf8;  // written files compared as UTF-8, as they are (utf8:)
  std::map<std::string, ordel_test::PictureRule> pictures;  // picture: path below the root, its rule
  int exit = 0;
};

std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A ZIP archive of one stored member: local header, bytes, central header and
// end record, its headers giving `stated` as the member's size.
std::string stored_zip(const std::string& name, const std::string& bytes, std::uint32_t stated) {
  const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                                    static_cast<uInt>(bytes.size())));
  const auto sizes = [&](std::string& out) {
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(bytes.size()));
    put32(out, stated);
    put16(out, static_cast<std::uint32_t>(name.size()));
    put16(out, 0);  // no extra field
  };
  std::string zip = "PK\x03\x04";
  for (std::uint32_t v : {10u, 0u, 0u, 0u, 0x21u}) put16(zip, v);  // version, flags, stored, time, 1980-01-01
  sizes(zip);
  zip += name + bytes;
  const auto central_at = static_cast<std::uint32_t>(zip.size());
  zip += "PK\x01\x02";
  for (std::uint32_t v : {20u, 10u, 0u, 0u, 0u, 0x21u}) put16(zip, v);
  sizes(zip);
  for (std::uint32_t v : {0u, 0u, 0u}) put16(zip, v);  // comment, disk, internal attributes
  put32(zip, 0);                                       // external attributes
  put32(zip, 0);                                       // the local header's offset
  zip += name;
  const auto central_size = static_cast<std::uint32_t>(zip.size()) - central_at;
  zip += "PK\x05\x06";
  for (std::uint32_t v : {0u, 0u, 1u, 1u}) put16(zip, v);
  put32(zip, central_size);
  put32(zip, central_at);
  put16(zip, 0);
  return zip;
}

// A made entry from its setting's words.
Made made_of(const std::string& key, const std::vector<std::string>& w, const fs::path& folder) {
  Made m;
  m.path = w.empty() ? "" : w[0];
  m.kind = S_IFIFO;
  if (key == "symlink" && w.size() == 2) {
    m.kind = S_IFLNK;
    m.link = w[1];
  } else if (key == "mknod" && w.size() == 3) {
    m.kind = S_IFCHR;
    m.device = makedev(std::stoul(w[1]), std::stoul(w[2]));
  } else if (key == "zip" && (w.size() == 2 || w.size() == 3)) {
    m.kind = S_IFREG;
    const std::string bytes = read(folder / "input" / w[1]);
    const auto size = static_cast<std::uint32_t>(w.size() == 3 ? std::stoul(w[2]) : bytes.size());
    m.bytes = stored_zip(w[1], bytes, size);
  } else if (key != "mkfifo" || w.size() != 1) {
    ADD_FAILURE() << folder << ": bad setting " << key;
  }
  return m;
}

// Makes the entry below the root; false when the machine does not let this user.
bool make(const fs::path& root, const Made& m) {
  const std::string path = (root / m.path).string();
  fs::create_directories(fs::path(path).parent_path());
  switch (m.kind) {
    case S_IFIFO: return mkfifo(path.c_str(), 0600) == 0;
    case S_IFLNK: return symlink(m.link.c_str(), path.c_str()) == 0;
    case S_IFCHR: {
      if (mknod(path.c_str(), S_IFCHR | 0666, m.device) != 0) return false;
      // A folder that refuses devices counts as not being allowed to make one.
      const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) return close(fd) == 0;
      errno = EPERM;
      return false;
    }
    default: return static_cast<bool>(std::ofstream(path, std::ios::binary) << m.bytes);
  }
}

// Whether the entry is still as the runner made it (read only when it is a file).
bool still_as_made(const fs::path& root, const Made& m) {
  struct stat st;
  const fs::path path = root / m.path;
  if (lstat(path.c_str(), &st) != 0 || (st.st_mode & S_IFMT) != m.kind) return false;
  if (m.kind == S_IFLNK) return fs::read_symlink(path).string() == m.link;
  if (m.kind == S_IFCHR) return st.st_rdev == m.device;
  return m.kind != S_IFREG || read(path) == m.bytes;
}

// "binary: <path> <offset>:<hex> ..." or "same: <path> <path> from <offset>".
BinaryCheck binary_of(const std::string& key, const std::vector<std::string>& w, const fs::path& folder) {
  BinaryCheck b;
  const auto bad = [&] {
    ADD_FAILURE() << folder << ": bad setting " << key;
    return BinaryCheck{};
  };
  if (w.empty()) return bad();
  b.path = w[0];
  if (key == "same") {
    if (w.size() != 4 || w[2] != "from") return bad();
    b.other = w[1];
    b.from = std::stoull(w[3], nullptr, 0);
    return b;
  }
  if (w.size() < 2) return bad();
  for (std::size_t i = 1; i < w.size(); ++i) {
    const std::size_t colon = w[i].find(':');
    const std::string hex = colon == std::string::npos ? "" : w[i].substr(colon + 1);
    if (hex.empty() || hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return bad();
    std::string bytes;
    for (std::size_t at = 0; at < hex.size(); at += 2) bytes += static_cast<char>(std::stoul(hex.substr(at, 2), nullptr, 16));
    b.bytes.emplace_back(std::stoull(w[i].substr(0, colon), nullptr, 0), bytes);
  }
  return b;
}

// "probe: <file> <W>x<H> <x>,<y>=<RRGGBB>[~<tolerance>] ..."; a bare name lies in work/.
ProbeCheck probe_of(const std::vector<std::string>& w, const fs::path& folder) {
  ProbeCheck p;
  const auto bad = [&] {
    ADD_FAILURE() << folder << ": bad setting probe";
    return ProbeCheck{};
  };
  if (w.size() < 2 || std::sscanf(w[1].c_str(), "%dx%d", &p.width, &p.height) != 2) return bad();
  p.path = w[0].find('/') == std::string::npos ? "work/" + w[0] : w[0];
  for (std::size_t i = 2; i < w.size(); ++i) {
    ProbeCheck::Point point{};
    unsigned rgb = 0;
    int used = 0;
    if (std::sscanf(w[i].c_str(), "%d,%d=%6x%n", &point.x, &point.y, &rgb, &used) != 3) return bad();
    point.rgb = rgb;
    if (w[i][static_cast<std::size_t>(used)] == '~') point.tolerance = std::atoi(w[i].c_str() + used + 1);
    else if (w[i][static_cast<std::size_t>(used)] != '\0') return bad();
    p.points.push_back(point);
  }
  return p;
}

// What is wrong with the probed picture; empty when nothing is.
std::string probe_mismatch(const fs::path& root, const ProbeCheck& p) {
  if (!fs::is_regular_file(root / p.path)) return p.path + " was not written";
  ordel_test::Picture picture;
  if (!ordel_test::picture_from_png_bytes(read(root / p.path), picture)) return p.path + " is no PNG picture";
  if (picture.width != p.width || picture.height != p.height)
    return p.path + ": " + std::to_string(picture.width) + "x" + std::to_string(picture.height) + ", not " +
           std::to_string(p.width) + "x" + std::to_string(p.height);
  for (const ProbeCheck::Point& at : p.points) {
    if (at.x < 0 || at.y < 0 || at.x >= picture.width || at.y >= picture.height)
      return p.path + ": probe " + std::to_string(at.x) + "," + std::to_string(at.y) + " lies outside";
    const std::uint8_t* px = &picture.rgba[static_cast<std::size_t>(at.y * picture.width + at.x) * 4];
    const int want[3] = {int(at.rgb >> 16 & 0xFF), int(at.rgb >> 8 & 0xFF), int(at.rgb & 0xFF)};
    for (int c = 0; c < 3; ++c)
      if (std::abs(px[c] - want[c]) > at.tolerance) {
        char got[8];
        std::snprintf(got, sizeof got, "%02X%02X%02X", px[0], px[1], px[2]);
        return p.path + ": probe " + std::to_string(at.x) + "," + std::to_string(at.y) + " holds " + got;
      }
  }
  return {};
}

std::string hex_of(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// What is wrong with the written files for the check; empty when nothing is.
std::string binary_mismatch(const fs::path& root, const BinaryCheck& b) {
  if (!fs::is_regular_file(root / b.path)) return b.path + " was not written";
  const std::string data = read(root / b.path);
  if (!b.other.empty()) {
    if (!fs::is_regular_file(root / b.other)) return b.other + " was not written";
    const std::string other = read(root / b.other);
    if (data.size() < b.from || other.size() < b.from)
      return b.path + " and " + b.other + " do not reach offset " + std::to_string(b.from);
    if (data.size() != other.size()) return b.path + " and " + b.other + " differ in length";
    const auto diff = std::mismatch(data.begin() + static_cast<std::ptrdiff_t>(b.from), data.end(),
                                    other.begin() + static_cast<std::ptrdiff_t>(b.from));
    if (diff.first != data.end())
      return b.path + " and " + b.other + " differ at offset " + std::to_string(diff.first - data.begin());
    return "";
  }
  for (const auto& [offset, bytes] : b.bytes) {
    const std::string got = offset < data.size() ? data.substr(offset, bytes.size()) : "";
    if (got != bytes)
      return b.path + " at offset " + std::to_string(offset) + ": expected " + hex_of(bytes) + ", written " + hex_of(got);
  }
  return "";
}

Case read_case(const fs::path& folder) {
  Case c;
  std::istringstream lines(read(folder / "case.txt"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    const std::string key = line.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', colon + 1) == std::string::npos ? line.size() : line.find_first_not_of(' ', colon + 1));
    if (key == "args") c.args = split_words(value);
    else if (key == "program") c.program = value;
    else if (key == "before") c.before.push_back(Helper{split_words(value), ""});
    else if (key == "after") {
      const std::size_t to = value.rfind(" > ");
      if (to == std::string::npos) ADD_FAILURE() << folder << ": after: needs \" > file\"";
      else c.after.push_back(Helper{split_words(value.substr(0, to)), value.substr(to + 3)});
    }
    else if (key == "without") c.without = split_words(value);
    else if (key == "beside") c.beside = split_words(value);
    else if (key == "env") c.env.push_back(value);
    else if (key == "answers") c.answers = value;
    else if (key == "exit") c.exit = std::stoi(value);
    else if (key == "stdin") c.input += value + "\n";
    else if (key == "utf8") for (const std::string& f : split_words(value)) c.utf8.insert(f);
    else if (key == "mkfifo" || key == "symlink" || key == "mknod" || key == "zip")
      c.made.push_back(made_of(key, split_words(value), folder));
    else if (key == "binary" || key == "same")
      c.binary.push_back(binary_of(key, split_words(value), folder));
    else if (key == "probe")
      c.probes.push_back(probe_of(split_words(value), folder));
    else if (key == "picture") {
      // picture: FILE exact | near N; a bare name lies in work/, the run's folder.
      std::vector<std::string> w = split_words(value);
      ordel_test::PictureRule rule;
      if (w.empty() || !ordel_test::picture_rule_of(std::vector<std::string>(w.begin() + 1, w.end()), rule))
        ADD_FAILURE() << folder << ": bad setting picture: " << value;
      else c.pictures[w[0].find('/') == std::string::npos ? "work/" + w[0] : w[0]] = rule;
    }
    else ADD_FAILURE() << folder << ": unknown setting " << key;
  }
  return c;
}

// The expected text as a pattern: placeholders become what they stand for.
std::regex line_pattern(const std::string& expected, const std::map<std::string, std::string>& names) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  std::string pattern;
  std::size_t at = 0;
  while (at < expected.size()) {
    const std::size_t open = expected.find("{{", at);
    const std::size_t close = open == std::string::npos ? open : expected.find("}}", open);
    const std::string plain = expected.substr(at, close == std::string::npos ? std::string::npos : open - at);
    pattern += std::regex_replace(plain, special, R"(\$&)");
    if (close == std::string::npos) break;
    const std::string name = expected.substr(open + 2, close - open - 2);
    if (name == "*") {
      pattern += ".*";
    } else {
      const auto it = names.find(name);
      if (it == names.end()) ADD_FAILURE() << "unknown placeholder {{" << name << "}}";
      else pattern += std::regex_replace(it->second, special, R"(\$&)");
    }
    at = close + 2;
  }
  return std::regex(pattern);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
  lines.push_back(text.substr(at));
  return lines;
}

// Compares what was written with what was expected, line by line.
void expect_text(const std::string& what, const std::string& actual, const std::string& expected,
                 const std::map<std::string, std::string>& names) {
  const std::vector<std::string> a = lines_of(actual), e = lines_of(expected);
  for (std::size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
    const std::string got = i < a.size() ? a[i] : "<no line>";
    const std::string want = i < e.size() ? e[i] : "<no line>";
    if (i >= a.size() || i >= e.size() || !std::regex_match(got, line_pattern(want, names))) {
      ADD_FAILURE() << what << ", line " << i + 1 << ":\n  expected: " << want << "\n  written:  " << got
                    << "\nwhole text written:\n" << actual;
      return;
    }
  }
}

// A file the program wrote for itself: Windows-1251 with CR LF, compared as UTF-8
// with LF; the registry file, which the suite's programs share, and the files a
// case names as UTF-8 (what outside tools write) are UTF-8 already.
std::string as_compared(const std::string& name, const std::string& bytes, bool utf8 = false) {
  std::string text = utf8 || name.ends_with(".reg") ? bytes : plat::cp1251_to_utf8(bytes);
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

std::set<std::string> files_below(const fs::path& root) {
  std::set<std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    // By the entry's own name: a link is not followed to its target's (which
    // may lie outside the root, as the system's devices do).
    if (!entry.is_directory()) files.insert(entry.path().lexically_relative(root).string());
  return files;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kCases))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A helper by name: from the program folder, else from the folders of path.
std::string helper_path(const std::string& name, const std::string& bin, const std::string& path) {
  if (access((bin + name).c_str(), X_OK) == 0) return bin + name;
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
  return "";
}

// Leaks stay unchecked in runs made with these options.
void without_leak_check(ordel_test::RunOptions& options) {
  bool asan = false;
  for (std::string& e : options.env)
    if (e.rfind("ASAN_OPTIONS=", 0) == 0) e += ":detect_leaks=0", asan = true;
  if (!asan) options.env.push_back("ASAN_OPTIONS=detect_leaks=0");
}

// Runs a helper in the root folder; its exit code must be 0. An after: helper's
// output goes to its file.
void run_helper(const Helper& h, const std::string& bin, const fs::path& root, ordel_test::RunOptions options) {
  ASSERT_FALSE(h.words.empty()) << "a helper without a name";
  // The test tools stand first on a helper's PATH.
  std::string path = ordel_test::build_path(ORDEL_E2E_TOOLS_DIR);
  for (std::string& e : options.env)
    if (e.rfind("PATH=", 0) == 0) e = "PATH=" + (path += ":" + e.substr(5));
  const std::string program = helper_path(h.words[0], bin, path);
  ASSERT_FALSE(program.empty()) << h.words[0] << " is neither in the program folder nor on " << path;
  std::vector<std::string> args(h.words.begin() + 1, h.words.end());
  const std::string root_text = root.string() + "/";
  for (std::string& a : args)
    for (std::size_t at; (at = a.find("{{root}}")) != std::string::npos;) a.replace(at, 8, root_text);
  options.folder = root_text;
  options.input.clear();
  options.env.push_back("ORDEL_PROGRAM_DIR=" + bin);
  // A helper prepares or reads the case's files; leaks are the case's own
  // run's to find. (The leak checker's tracer faulted at the exit of a
  // helper run of the program every time under the test runner.)
  without_leak_check(options);
  const ordel_test::ProgramRun run = ordel_test::run_program(program, args, options);
  ASSERT_EQ(run.status, 0) << h.words[0] << ":\n" << run.output;
  if (!h.output.empty()) {
    fs::create_directories((root / h.output).parent_path());
    std::ofstream(root / h.output, std::ios::binary) << run.output;
  }
}

class Program : public ::testing::TestWithParam<std::string> {};

// Sets `broke` when the leak checker itself crashed at the program's exit (its
// tracer can fault while the OpenGL driver's threads wind down): such a run
// says nothing about the program, so the case is run again from the start,
// the last time without the leak check.
void run_case(const std::string& name, bool& broke, bool leak_check) {
  broke = false;
  const fs::path folder = kCases / name;
  const Case c = read_case(folder);
  const ordel_test::TempFolder root("e2e_" + name);
  for (const char* sub : {"home", "config", "state", "data", "cache", "work", "runtime"})
    fs::create_directories(root.path() / sub);
  // Qt wants its runtime folder private.
  fs::permissions(root.path() / "runtime", fs::perms::owner_all);

  std::string bin = kProgramDir;
  if (!c.without.empty() || !c.beside.empty()) {
    bin = root.str() + "bin/";
    fs::create_directories(bin);
    for (const auto& entry : fs::directory_iterator(kProgramDir)) {
      const std::string name = entry.path().filename().string();
      if (std::find(c.without.begin(), c.without.end(), name) == c.without.end())
        fs::copy(entry.path(), bin + name, fs::copy_options::recursive);
    }
    // Files the program reads beside itself, naming the root where they say {{root}}.
    for (const std::string& name : c.beside) {
      std::string text = read(folder / "input" / name);
      for (std::size_t at; (at = text.find("{{root}}")) != std::string::npos;) text.replace(at, 8, root.str());
      const std::string to = bin + fs::path(name).filename().string();
      std::ofstream(to, std::ios::binary) << text;
      // A stand-in program must stay executable.
      fs::permissions(to, fs::status(folder / "input" / name).permissions());
    }
  }
  std::set<std::string> inputs;
  if (fs::exists(folder / "input")) {
    fs::copy(folder / "input", root.path() / "work", fs::copy_options::recursive);
    for (const std::string& f : files_below(folder / "input")) inputs.insert("work/" + f);
  }
  for (const Made& m : c.made) {
    if (make(root.path(), m)) continue;
    if (m.kind == S_IFCHR && errno == EPERM) GTEST_SKIP() << "this user may not make the device " << m.path;
    FAIL() << "cannot make " << m.path << ": " << std::strerror(errno);
  }

  ordel_test::RunOptions options;
  options.clean_env = true;
  options.folder = root.str() + "work";
  options.env = {"PATH=/usr/bin:/bin",
                 "HOME=" + root.str() + "home",
                 "XDG_CONFIG_HOME=" + root.str() + "config",
                 "XDG_STATE_HOME=" + root.str() + "state",
                 "XDG_DATA_HOME=" + root.str() + "data",
                 "XDG_CACHE_HOME=" + root.str() + "cache",
                 "XDG_RUNTIME_DIR=" + root.str() + "runtime",
                 "ORDEL_UI=headless",
                 "QT_QPA_PLATFORM=offscreen"};
  // The sanitizers' settings are the build's, not the developer's: they pass.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) options.env.push_back(std::string(name) + "=" + value);
  if (!c.answers.empty()) options.env.push_back("ORDEL_UI_ANSWERS=" + c.answers);
  options.input = c.input;
  for (std::string entry : c.env) {
    for (std::size_t at; (at = entry.find("{{root}}")) != std::string::npos;) entry.replace(at, 8, root.str());
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(options.env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    options.env.push_back(entry);
  }
  for (const Helper& h : c.before) {
    run_helper(h, bin, root.path(), options);
    if (::testing::Test::HasFatalFailure()) return;
  }
  if (!leak_check) without_leak_check(options);
  const ordel_test::ProgramRun run = ordel_test::run_program(bin + c.program, c.args, options);
  if (run.output.find("LeakSanitizer has encountered a fatal error") != std::string::npos) {
    broke = true;
    return;
  }
  for (const Helper& h : c.after) {
    run_helper(h, bin, root.path(), options);
    if (::testing::Test::HasFatalFailure()) return;
  }

  const std::map<std::string, std::string> names = {{"bin", bin}, {"root", root.str()}};
  EXPECT_EQ(run.status, c.exit) << run.output;
  expect_text("output", run.output, read(folder / "expect" / "output"), names);

  std::set<std::string> expected = files_below(folder / "expect");
  expected.erase("output");
  std::set<std::string> written;
  for (const std::string& f : files_below(root.path()))
    if (f.rfind("bin/", 0) != 0 && f.rfind("runtime/", 0) != 0 && !(inputs.count(f) && read(root.path() / f) == read(folder / "input" / f.substr(5))))
      written.insert(f);
  // What the runner made stays as it was, unless the case expects it written
  // (in expect/, or checked by its bytes).
  const auto checked = [&c](const std::string& path) {
    for (const BinaryCheck& b : c.binary)
      if (b.path == path || b.other == path) return true;
    for (const ProbeCheck& p : c.probes)
      if (p.path == path) return true;
    return false;
  };
  for (const Made& m : c.made) {
    if (expected.count(m.path) || checked(m.path)) continue;
    written.erase(m.path);
    if (!still_as_made(root.path(), m)) ADD_FAILURE() << m.path << " is no longer what the case made";
  }
  // Binary files are checked by their bytes and are not compared as text.
  for (const BinaryCheck& b : c.binary) {
    if (const std::string wrong = binary_mismatch(root.path(), b); !wrong.empty()) ADD_FAILURE() << wrong;
    for (const std::string& f : {b.path, b.other}) {
      if (f.empty()) continue;
      if (expected.count(f)) ADD_FAILURE() << f << " is checked as binary, so expect/ must not hold it";
      written.erase(f);
    }
  }
  for (const ProbeCheck& p : c.probes) {
    if (const std::string wrong = probe_mismatch(root.path(), p); !wrong.empty()) ADD_FAILURE() << wrong;
    if (expected.count(p.path)) ADD_FAILURE() << p.path << " is checked by probes, so expect/ must not hold it";
    written.erase(p.path);
  }
  for (const auto& [f, rule] : c.pictures)
    if (!expected.count(f)) ADD_FAILURE() << "picture: " << f << " is not in expect/";
  for (const std::string& f : expected) {
    if (!written.count(f)) {
      ADD_FAILURE() << f << " was not written";
      continue;
    }
    if (f.ends_with(".png") || c.pictures.count(f)) {
      const auto rule = c.pictures.find(f);
      const std::string wrong = ordel_test::picture_mismatch_by(
          rule == c.pictures.end() ? ordel_test::PictureRule{} : rule->second, read(folder / "expect" / f),
          read(root.path() / f));
      if (!wrong.empty()) ADD_FAILURE() << f << ": " << wrong;
      continue;
    }
    expect_text(f, as_compared(f, read(root.path() / f), c.utf8.count(f) != 0), read(folder / "expect" / f), names);
  }
  for (const std::string& f : written)
    if (!expected.count(f)) ADD_FAILURE() << f << " was written, but the case does not expect it";
}

TEST_P(Program, WritesWhatTheCaseExpects) {
  bool broke = true;
  for (int attempt = 0; broke && attempt < 3; ++attempt) run_case(GetParam(), broke, true);
  if (!broke) return;
  std::cerr << "the leak checker crashed on every run of the case: checked once more without it\n";
  run_case(GetParam(), broke, false);
}

// The binary checks themselves, on files made here: a check that passes wrong
// bytes would let every binary case pass.
TEST(BinaryChecks, FindWrongBytesAndFilesThatDiffer) {
  const ordel_test::TempFolder root("e2e_binary");
  const auto put = [&](const char* name, const std::string& bytes) {
    std::ofstream(root.path() / name, std::ios::binary) << bytes;
  };
  put("a", std::string("AB\0\x01xyz", 7));
  put("b", std::string("QQ\0\x01xyz", 7));
  put("c", std::string("AB\0\x01xyZ", 7));
  const fs::path folder = "case";
  struct Row {
    const char* key;
    std::vector<std::string> words;
    bool passes;
  };
  const Row rows[] = {
      {"binary", {"a", "0:4142", "2:0001", "0x4:78"}, true},
      {"binary", {"a", "2:0002"}, false},
      {"binary", {"a", "6:7A7A"}, false},  // runs past the end
      {"binary", {"missing", "0:41"}, false},
      {"same", {"a", "b", "from", "2"}, true},
      {"same", {"a", "b", "from", "1"}, false},
      {"same", {"a", "c", "from", "2"}, false},
      {"same", {"a", "missing", "from", "0"}, false},
  };
  for (const Row& r : rows) {
    std::string line = r.key;
    for (const std::string& w : r.words) line += " " + w;
    EXPECT_EQ(binary_mismatch(root.path(), binary_of(r.key, r.words, folder)).empty(), r.passes) << line;
  }
}

// The probe checks on a picture made here: size, colour and tolerance each
// refuse a picture that differs.
TEST(ProbeChecks, FindWrongSizesAndColours) {
  const ordel_test::TempFolder root("e2e_probe");
  ordel_test::Picture p{4, 3, std::vector<std::uint8_t>(4 * 3 * 4, 0)};
  for (std::size_t i = 0; i < p.rgba.size(); i += 4) p.rgba[i] = 0x10, p.rgba[i + 1] = 0x20, p.rgba[i + 2] = 0x30, p.rgba[i + 3] = 255;
  p.rgba[(1 * 4 + 2) * 4] = 0xF0;  // (2, 1) is red-ish
  fs::create_directories(root.path() / "work");
  std::ofstream(root.path() / "work/p.png", std::ios::binary) << ordel_test::png_bytes_of(p);
  const fs::path folder = "case";
  struct Row {
    std::vector<std::string> words;
    bool passes;
  } rows[] = {
      {{"p.png", "4x3", "0,0=102030", "2,1=F02030"}, true},
      {{"p.png", "4x3", "0,0=112030"}, false},
      {{"p.png", "4x3", "0,0=112030~1"}, true},
      {{"p.png", "3x4"}, false},
      {{"p.png", "4x3", "4,0=102030"}, false},  // outside
      {{"q.png", "4x3"}, false},
  };
  for (const Row& r : rows) {
    std::string line;
    for (const std::string& w : r.words) line += " " + w;
    EXPECT_EQ(probe_mismatch(root.path(), probe_of(r.words, folder)).empty(), r.passes) << line;
  }
}

// The picture comparison on pictures made here: its size rule, its share of
// pixels and its tolerance each let a wrong picture through when broken.
TEST(PictureChecks, AllowSmallDifferencesOnly) {
  const auto picture = [](int w, int h, int changed, int by) {
    ordel_test::Picture p{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), 100)};
    for (int i = 0; i < changed; ++i) p.rgba[static_cast<std::size_t>(i) * 4 + 1] = static_cast<std::uint8_t>(100 + by);
    return ordel_test::png_bytes_of(p);
  };
  const std::string expected = picture(20, 10, 0, 0);  // 200 pixels: 1 % is 2
  struct Row {
    std::string written;
    bool passes;
    const char* what;
  } rows[] = {
      {picture(20, 10, 0, 0), true, "the same"},
      {picture(20, 10, 2, 100), true, "1 % off"},
      {picture(20, 10, 3, 100), false, "more than 1 % off"},
      {picture(20, 10, 200, 16), true, "all within the tolerance"},
      {picture(20, 10, 3, 17), false, "past the tolerance"},
      {picture(10, 20, 0, 0), false, "another size"},
      {"not a picture", false, "no PNG"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ordel_test::picture_mismatch(expected, r.written).empty(), r.passes) << r.what;
}

// The rules a case names: exact takes no difference at all; near N finds each
// drawn pixel's colour within N pixels in the other picture, both ways, and lets
// 0.5 % of the pixels go without.
TEST(PictureChecks, RulesExactAndNear) {
  using ordel_test::PictureRule;
  // 40 x 50 = 2000 pixels: 0.5 % is 10. A grey background with a red bar.
  const auto picture = [](int bar_x, int bar_len, int odd_pixels, std::uint8_t odd_value) {
    ordel_test::Picture p{40, 50, std::vector<std::uint8_t>(40 * 50 * 4, 0)};
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) p.rgba[i] = p.rgba[i + 1] = p.rgba[i + 2] = 200, p.rgba[i + 3] = 255;
    for (int y = 10; y < 10 + bar_len; ++y) {
      std::uint8_t* px = &p.rgba[static_cast<std::size_t>(y * 40 + bar_x) * 4];
      px[0] = 255, px[1] = px[2] = 0;
    }
    for (int i = 0; i < odd_pixels; ++i) p.rgba[static_cast<std::size_t>(45 * 40 + i) * 4 + 2] = odd_value;
    return ordel_test::png_bytes_of(p);
  };
  const std::string expected = picture(20, 20, 0, 0);
  struct Row {
    PictureRule rule;
    std::string written;
    bool passes;
    const char* what;
  } rows[] = {
      {{PictureRule::exact, 0}, picture(20, 20, 0, 0), true, "exact: the same pixels"},
      {{PictureRule::exact, 0}, picture(20, 20, 1, 201), false, "exact: one channel of one pixel off by one"},
      {{PictureRule::near, 1}, picture(21, 20, 0, 0), true, "near 1: the bar one pixel aside"},
      {{PictureRule::near, 1}, picture(22, 20, 0, 0), false, "near 1: the bar two pixels aside"},
      {{PictureRule::near, 2}, picture(22, 20, 0, 0), true, "near 2: the bar two pixels aside"},
      {{PictureRule::near, 1}, picture(20, 20, 10, 90), true, "near 1: 10 stray pixels (0.5 %)"},
      {{PictureRule::near, 1}, picture(20, 20, 11, 90), false, "near 1: 11 stray pixels"},
      {{PictureRule::near, 1}, picture(20, 8, 0, 0), false, "near 1: the bar 12 pixels short, 11 beyond reach"},
      {{PictureRule::near, 1}, ordel_test::png_bytes_of({20, 100, std::vector<std::uint8_t>(20 * 100 * 4, 200)}), false,
       "near 1: another size"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ordel_test::picture_mismatch_by(r.rule, expected, r.written).empty(), r.passes) << r.what;
  ordel_test::PictureRule rule;
  EXPECT_TRUE(ordel_test::picture_rule_of({"near", "3"}, rule) && rule.kind == PictureRule::near && rule.distance == 3);
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{}, {"near"}, {"near", "x"}, {"exactly"}, {"exact", "1"}})
    EXPECT_FALSE(ordel_test::picture_rule_of(bad, rule)) << bad.size();
}

INSTANTIATE_TEST_SUITE_P(Cases, Program, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
