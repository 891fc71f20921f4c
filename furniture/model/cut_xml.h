// The cutting XML: orders ("data_order" by order number), materials and
// parts, identical details of one material merged into one part whose
// quantity is their sum, each part with its four edges (D, E, C, B). Built
// through the bound XML library; a file still there is extended. Texts are
// the program's (Windows-1251), the document says so.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class J7XmlDocument;
struct ENT_HEADER;

struct CuttingXmlPart {
  std::string name;  // at most 50 characters
  std::int32_t number = 0;
  double length = 0, width = 0, thick = 0;
  std::int32_t quantity = 1;
  int turn_mode = 0;
  std::string material;
  std::array<std::string, 4> edges;  // B, C, D, E
};

// 1 written; 0 when the library gives no document, a walk stops or saving fails.
int WriteCuttingXml(const char* path);
// The part of one visited object merged into the document: 1, 0 when the
// object gives none.
int CollectCuttingXmlPart(ENT_HEADER* object, int depth, J7XmlDocument* document);
// 1 merged; 0 when the document does not begin with its "xml" declaration.
int MergeCuttingXmlPart(J7XmlDocument* document, const CuttingXmlPart& part);
