/*
 * Checks two functions that are looked up by name in the loaded library: the version query and,
 * through the fixture, the maker of documents.
 */
#include "marklo_fixture.h"

namespace marklo_test {
namespace {

using MarkloExports = MarkloTest;

TEST_F(MarkloExports, VersionIsTwoZeroWhateverTheSizeField) {
  auto get_version = library().function<DllGetVersionProc>("DllGetVersion");
  ASSERT_NE(get_version, nullptr);
  DLLVERSIONINFO info{};
  EXPECT_EQ(get_version(&info), S_OK);
  // The structure went in zeroed, so the call neither demands a size nor keeps the 0: it writes
  // 20, five fields of 4 bytes.
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(info.dwMajorVersion, 2u);
  EXPECT_EQ(info.dwMinorVersion, 0u);
  EXPECT_EQ(info.dwBuildNumber, 0u);
  EXPECT_EQ(info.dwPlatformID, 2u);
  DLLVERSIONINFO checked{};
  EXPECT_TRUE(library().version(checked));
  EXPECT_EQ(checked.dwMajorVersion, 2u);
}

TEST_F(MarkloExports, NewDocumentIsEmptyAndValid) {
  Own<J7XmlDocument> doc = new_document();
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->IsValid(), 1);
  EXPECT_EQ(doc->get_nodeType(), marklo::NODE_DOCUMENT);
  EXPECT_EQ(text(doc->get_nodeName()), "#document");
  EXPECT_EQ(doc->get_documentElement(), nullptr);
  EXPECT_EQ(doc->get_firstChild(), nullptr);
  EXPECT_EQ(boxes(), 0u);
}

}  // namespace
}  // namespace marklo_test
