#include "core/app/app_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Written as bytes: the test's own literals are Windows-1251.
const std::string kUmlaut = "\xC3\xA4";        // ä, which Windows-1251 lacks
const std::string kCyrillic = "\xD0\x96";      // Ж, which it has
const std::string kUnassigned = "\xC2\x98";    // U+0098, its byte 0x98

TEST(AppRecord, APathFitsTheProgramsFieldsOnlyWhole) {
  const struct {
    std::string path;
    bool fits;
  } cases[] = {
      {"/home/user/", true},
      {"/home/" + kCyrillic + "/", true},
      {"/home/" + kUnassigned + "/", true},
      {"/home/" + kUmlaut + "/", false},
      {"/home/\xFF/", false},  // not UTF-8 at all
      {"/" + std::string(258, 'a'), true},
      {"/" + std::string(259, 'a'), false},
      {"/" + std::string(200, 'a') + "/" + std::string(29, 'b') + kCyrillic + std::string(27, 'c'),
       true},  // 259 characters in 260 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(app_path_fits(c.path), c.fits);
  }
}

}  // namespace
