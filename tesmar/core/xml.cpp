/*
 * Binds the XML library at run time, creates documents through its one imported function and reads
 * node lists and attribute maps. BindXmlLibrary must succeed before XmlCreateDocument can work, as
 * both share one static record. Library exceptions are turned into this program's CComException,
 * which CatchComException finally shows.
 */
#include "tesmar/core/xml.h"

#include "platform/libraries/dynlib.h"
#include "platform/text/numfmt.h"
#include "tesmar/core/bind.h"

namespace tesmar {
namespace {

// The function pointer is valid only while the library beside it stays loaded, so the two are kept
// together.
struct XmlLibrary {
  plat::DynLib lib;
  New_DOMDocumentFn New_DOMDocument = nullptr;
};

XmlLibrary& xml_library() {
  static XmlLibrary library;
  return library;
}

// The library reports a Windows error by its number, anything else by the whole code.
HRESULT as_hresult(std::int32_t code) {
  // Error 2 becomes 0x80070002; zero and negative codes, which are already HRESULTs, pass
  // unchanged.
  return code > 0 ? HRESULT_FROM_WIN32(static_cast<std::uint32_t>(code)) : static_cast<HRESULT>(code);
}

}  // namespace

namespace xml_detail {

std::string take_text(BSTR text) {
  if (text == nullptr) throw CComException(E_FAIL);
  // The length comes from the BSTR itself, so an embedded null does not cut the text.
  std::string narrow = plat::utf16_to_cp1251(std::u16string_view(text, SysStringLen(text)));
  SysFreeString(text);
  return narrow;
}

// Call this only from inside a catch block: the bare throw raises the current exception again to
// sort it by type, and without one it ends the program.
void rethrow_library_failure() {
  try {
    throw;
  } catch (const marklo::CComException& e) {
    throw CComException(as_hresult(e.code()));
  } catch (...) {
    throw CComException(E_FAIL);
  }
}

void fail_if(bool failed) {
  if (failed) throw CComException(E_FAIL);
}

}  // namespace xml_detail

// Other exception types pass through to the caller.
int CatchComException(const std::function<int()>& body) {
  try {
    return body();
  } catch (const CComException& e) {
    ShowMessage(plat::c_format("Ошибка XML: 0x%08X", static_cast<unsigned>(e.Code())));
    return 0;
  }
}

int BindXmlLibrary() {
  XmlLibrary& x = xml_library();
  // A set pointer marks a finished binding, so repeated calls neither load nor check again.
  if (x.New_DOMDocument != nullptr) return 1;
  x.lib = plat::DynLib::load("Marklo.dll");
  if (!x.lib.loaded()) {
    ShowMessage(plat::c_format("Cant't find %s!", plat::shared_object_name("Marklo.dll").c_str()));
    return 0;
  }
  DLLVERSIONINFO info{};
  if (!x.lib.version(info) || info.dwMajorVersion != 2) {
    x.lib.close();
    ShowMessage(plat::c_format("Версия %s должна быть не ниже 2.0", plat::shared_object_name("Marklo.dll").c_str()));
    return 0;
  }
  x.New_DOMDocument = x.lib.function<New_DOMDocumentFn>("New_DOMDocument");
  return x.New_DOMDocument != nullptr ? 1 : 0;
}

void XmlCreateDocument(CXMLDOMDocument2& doc) {
  const New_DOMDocumentFn make = xml_library().New_DOMDocument;
  if (make == nullptr) throw CComException(REGDB_E_CLASSNOTREG);
  J7XmlDocument* made = xml_detail::guarded([&] { return make(); });
  if (made == nullptr) throw CComException(E_OUTOFMEMORY);
  // With false the wrapper takes over the new object and destroys it with its last copy; the
  // assignment drops whatever doc held before.
  doc = CXMLDOMDocument2(made, false);
}

long CXMLDOMNodeList::XmlNodeListLength() const {
  return xml_detail::guarded([&] { return GetInterfacePtr()->get_length(); });
}

CXMLDOMNode CXMLDOMNodeList::XmlNodeListItem(long index) const {
  // The pointer is not checked for null, so a missing item becomes an empty wrapper instead of an
  // exception.
  return CXMLDOMNode(xml_detail::guarded([&] { return GetInterfacePtr()->get_item(static_cast<std::int32_t>(index)); }),
                     false);
}

long CXMLDOMNamedNodeMap::XmlNamedNodeMapLength() const {
  return xml_detail::guarded([&] { return GetInterfacePtr()->get_length(); });
}

CXMLDOMNode CXMLDOMNamedNodeMap::XmlNamedItem(const std::string& name) const {
  return CXMLDOMNode(xml_detail::guarded([&] { return GetInterfacePtr()->getNamedItem(name.c_str()); }), false);
}

}  // namespace tesmar
