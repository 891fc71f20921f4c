// Runs each case folder of cases/ (see README.md there) against the built program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCases = ORDEL_E2E_CASES;
const std::string kProgramDir = ORDEL_E2E_PROGRAM_DIR;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Case {
  std::vector<std::string> args;
  std::vector<std::string> without;
  std::vector<std::string> env;  // "NAME=value", {{root}} not yet replaced
  std::string answers;
  std::string input;  // standard input, one stdin: line a line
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

Case read_case(const fs::path& folder) {
  Case c;
  std::istringstream lines(read(folder / "case.txt"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    const std::string key = line.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', colon + 1) == std::string::npos ? line.size() : line.find_first_not_of(' ', colon + 1));
    if (key == "args") c.args = split_words(value);
    else if (key == "without") c.without = split_words(value);
    else if (key == "env") c.env.push_back(value);
    else if (key == "answers") c.answers = value;
    else if (key == "exit") c.exit = std::stoi(value);
    else if (key == "stdin") c.input += value + "\n";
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
// with LF; the registry file, which the suite's programs share, is UTF-8 already.
std::string as_compared(const std::string& name, const std::string& bytes) {
  std::string text = name.ends_with(".reg") ? bytes : plat::cp1251_to_utf8(bytes);
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

std::set<std::string> files_below(const fs::path& root) {
  std::set<std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  return files;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kCases))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Program : public ::testing::TestWithParam<std::string> {};

TEST_P(Program, WritesWhatTheCaseExpects) {
  const fs::path folder = kCases / GetParam();
  const Case c = read_case(folder);
  const ordel_test::TempFolder root("e2e_" + GetParam());
  for (const char* sub : {"home", "config", "state", "data", "cache", "work"}) fs::create_directories(root.path() / sub);

  std::string bin = kProgramDir;
  if (!c.without.empty()) {
    bin = root.str() + "bin/";
    fs::create_directories(bin);
    for (const auto& entry : fs::directory_iterator(kProgramDir)) {
      const std::string name = entry.path().filename().string();
      if (std::find(c.without.begin(), c.without.end(), name) == c.without.end())
        fs::copy(entry.path(), bin + name, fs::copy_options::recursive);
    }
  }
  std::set<std::string> inputs;
  if (fs::exists(folder / "input")) {
    fs::copy(folder / "input", root.path() / "work", fs::copy_options::recursive);
    for (const std::string& f : files_below(folder / "input")) inputs.insert("work/" + f);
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
                 "QT_QPA_PLATFORM=offscreen"};
  if (!c.answers.empty()) options.env.push_back("ORDEL_UI_ANSWERS=" + c.answers);
  options.input = c.input;
  for (std::string entry : c.env) {
    for (std::size_t at; (at = entry.find("{{root}}")) != std::string::npos;) entry.replace(at, 8, root.str());
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(options.env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    options.env.push_back(entry);
  }
  const ordel_test::ProgramRun run = ordel_test::run_program(bin + "Ordel", c.args, options);

  const std::map<std::string, std::string> names = {{"bin", bin}, {"root", root.str()}};
  EXPECT_EQ(run.status, c.exit) << run.output;
  expect_text("output", run.output, read(folder / "expect" / "output"), names);

  std::set<std::string> expected = files_below(folder / "expect");
  expected.erase("output");
  std::set<std::string> written;
  for (const std::string& f : files_below(root.path()))
    if (f.rfind("bin/", 0) != 0 && !(inputs.count(f) && read(root.path() / f) == read(folder / "input" / f.substr(5))))
      written.insert(f);
  for (const std::string& f : expected) {
    if (!written.count(f)) {
      ADD_FAILURE() << f << " was not written";
      continue;
    }
    expect_text(f, as_compared(f, read(root.path() / f)), read(folder / "expect" / f), names);
  }
  for (const std::string& f : written)
    if (!expected.count(f)) ADD_FAILURE() << f << " was written, but the case does not expect it";
}

INSTANTIATE_TEST_SUITE_P(Cases, Program, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
