// The XML document library Marklo (libMarklo.so): its exports, the version it
// reports, its failure exception and codes, and the types its objects share.
// Texts handed in are Windows-1251 narrow strings (null counts as empty);
// texts handed out are BSTRs that the caller frees with SysFreeString.
//
// How its functions fail: a failed step shows one error box (caption "Error",
// the OK button, the warning icon, through the user-interface backend), then
// ends the operation. Most operations return their failure value: NULL for a
// text or an object, an empty VARIANT, 0 for a number, a flag or a "1 or 0".
// The few that CComException names below throw it after the box instead.
// Exhausted memory shows no box: the operation returns its failure value, or,
// among those few, lets std::bad_alloc through. XmlErrHandle, XmlErrOut and
// DllGetVersion do not fail, and no other exception leaves the library.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/libraries/export.h"
#include "platform/types/variant.h"
#include "platform/types/wintypes.h"

class J7XmlDomNode;
class J7XmlNode;
class J7XmlElement;
class J7XmlAttribute;
class J7XmlText;
class J7XmlCDataSection;
class J7XmlComment;
class J7XmlProcessingInstruction;
class J7XmlNodeList;
class J7XmlNamedNodeMap;
class J7XmlParseError;
class J7XmlDocument;
class J7XmlOwnerDocument;

// A node as the operations that take a raw node want it (insertBefore,
// replaceChild, removeChild, appendChild, setNamedItem). A caller reads it from
// a node object's iface() and never looks inside; it stays valid while that
// object lives.
struct XmlRawNode;

extern "C" {
// New_DOMDocument: a new, empty document object; the caller destroys it.
using New_DOMDocumentFn = J7XmlDocument* (*)();
// XmlErrHandle and XmlErrOut store what they are given and return their first
// argument; nothing reads the stored values, and boxes are shown regardless.
using XmlErrHandleFn = void* (*)(void* handler);
using XmlErrOutFn = void* (*)(void* target, std::int32_t value);
}
// DllGetVersion has the form of plat::DllGetVersionProc.

constexpr std::uint32_t MARKLO_VERSION_MAJOR = 2;
constexpr std::uint32_t MARKLO_VERSION_MINOR = 0;

namespace marklo {

// Thrown, after the error box, by the few operations that let a failure reach
// their caller: New_DOMDocument, get_nodeName of node and comment objects, the
// operations of parse error objects and transformNodeToObject of owner
// documents. Every other operation returns its failure value instead.
class CComException {
 public:
  explicit CComException(std::int32_t code) : code_(code) {}
  // The reported code: a Windows error number when the failure was one
  // (facility 7), else the whole HRESULT.
  std::int32_t code() const { return code_; }

 private:
  std::int32_t code_;
};

// The library's own failures (FACILITY_ITF). Other failures use the common
// codes: E_NOTIMPL for what this library does not offer (asynchronous loading,
// events, schemas, style sheets), E_INVALIDARG for arguments out of range,
// DISP_E_TYPEMISMATCH for values that have no text, and Windows error numbers
// for files (HRESULT_FROM_WIN32).
constexpr HRESULT XML_E_HIERARCHY = static_cast<HRESULT>(0x80040201u);       // node may not go there
constexpr HRESULT XML_E_NOT_CHILD = static_cast<HRESULT>(0x80040202u);       // not a child of this node
constexpr HRESULT XML_E_WRONG_DOCUMENT = static_cast<HRESULT>(0x80040203u);  // node of another document
constexpr HRESULT XML_E_XPATH = static_cast<HRESULT>(0x80040204u);           // expression rejected
constexpr HRESULT XML_E_NOT_NODES = static_cast<HRESULT>(0x80040205u);       // expression gives no nodes
constexpr HRESULT XML_E_BAD_NAME = static_cast<HRESULT>(0x80040206u);        // not an XML name
constexpr HRESULT XML_E_NODE_TYPE = static_cast<HRESULT>(0x80040207u);       // not for this node type
constexpr HRESULT XML_E_ATTR_IN_USE = static_cast<HRESULT>(0x80040208u);     // attribute of another element
constexpr HRESULT XML_E_ENCODING = static_cast<HRESULT>(0x80040209u);        // unknown encoding
constexpr HRESULT XML_E_NOT_FILE = static_cast<HRESULT>(0x8004020Au);        // not a regular file
constexpr HRESULT XML_E_TOO_LARGE = static_cast<HRESULT>(0x8004020Bu);       // file over kMaxDocumentBytes
constexpr HRESULT XML_E_EXPANSION = static_cast<HRESULT>(0x8004020Cu);       // entities expand past kMaxEntityText
constexpr HRESULT XML_E_UNWRITABLE = static_cast<HRESULT>(0x8004020Du);      // no reference may stand for a character
constexpr HRESULT XML_E_NOT_WELL_FORMED = static_cast<HRESULT>(0x8004020Eu); // saved, it would not read back as it is

// load reads regular files of at most this many bytes.
constexpr std::uint64_t kMaxDocumentBytes = std::uint64_t{256} << 20;
// What the entity references in one text may add to it, in bytes of UTF-8.
constexpr std::uint64_t kMaxEntityText = 10'000'000;

// DOM node type numbers, as get_nodeType gives them.
enum DomNodeType : int {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12,
};

// Holds an object of the library and destroys it when it goes out of scope:
// marklo::Own<J7XmlNode> node(root->get_firstChild());
template <typename T>
using Own = plat::Owned<T>;

}  // namespace marklo
