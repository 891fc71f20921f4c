// The workbench's XML layer over the document objects of the bound XML
// library: wrappers that take and give the program's narrow texts
// (Windows-1251) and turn every failed call into a thrown CComException. The
// library shows its own box for a failure first. A lookup that finds nothing
// is no failure: it gives an empty wrapper, 0 or an empty text.
//
// A wrapper owns one reference on its object; copies share it, and the object
// ends with the last wrapper. Operations on an empty wrapper are the caller's
// fault: test GetInterfacePtr() first.
#pragma once

#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "marklo/xml_attribute.h"
#include "marklo/xml_cdata_section.h"
#include "marklo/xml_comment.h"
#include "marklo/xml_document.h"
#include "marklo/xml_element.h"
#include "marklo/xml_named_node_map.h"
#include "marklo/xml_node.h"
#include "marklo/xml_node_list.h"
#include "marklo/xml_owner_document.h"
#include "marklo/xml_processing_instruction.h"
#include "marklo/xml_text.h"
#include "platform/text/codepage.h"
#include "platform/types/variant.h"

namespace tesmar {

// A failed XML call. It carries the HRESULT and no message of its own.
class CComException : public std::exception {
 public:
  explicit CComException(HRESULT code) : code_(code) {}
  HRESULT Code() const { return code_; }
  const char* what() const noexcept override { return ""; }

 private:
  HRESULT code_;
};

// Runs an operation that works with the XML layer: a CComException ends it,
// its code is shown once, and the result is 0.
int CatchComException(const std::function<int()>& body);

// Binds the XML library (major version 2) at start-up: 1 when bound.
int BindXmlLibrary();

namespace xml_detail {
// Narrow text of a BSTR the library handed out, which is freed; null is a failure.
std::string take_text(BSTR text);
// A library call's own exception as ours.
[[noreturn]] void rethrow_library_failure();
void fail_if(bool failed);
// The object of a library call; null fails, unless nothing is allowed.
template <class T>
T* checked(T* object, bool may_be_none) {
  if (object == nullptr && !may_be_none) throw CComException(E_FAIL);
  return object;
}
template <class F>
auto guarded(F&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const CComException&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    rethrow_library_failure();
  }
}
}  // namespace xml_detail

template <class T>
class CInterfaceCallingWrapper {
 public:
  CInterfaceCallingWrapper() = default;
  // Takes over the object a call has just handed out (add_ref false), or
  // refers to an object that someone else owns and keeps alive (add_ref true).
  CInterfaceCallingWrapper(T* object, bool add_ref) {
    if (object == nullptr) return;
    if (add_ref) object_ = std::shared_ptr<T>(object, [](T*) {});
    else object_ = std::shared_ptr<T>(object, [](T* o) { o->Destroy(1); });
  }
  explicit CInterfaceCallingWrapper(std::shared_ptr<T> shared) : object_(std::move(shared)) {}
  CInterfaceCallingWrapper(const CInterfaceCallingWrapper& other) : object_(other.object_) {}
  CInterfaceCallingWrapper& operator=(const CInterfaceCallingWrapper& other) {
    Assign(other);
    return *this;
  }
  virtual ~CInterfaceCallingWrapper() = default;

  // Takes a reference on the other's object and drops its own; the same
  // object changes nothing.
  void Assign(const CInterfaceCallingWrapper& other) {
    if (object_ != other.object_) object_ = other.object_;
  }
  T* GetInterfacePtr() const { return object_.get(); }
  // The references held on the object (0 for an empty wrapper).
  long RefCount() const { return object_.use_count(); }
  const std::shared_ptr<T>& Shared() const { return object_; }

 protected:
  std::shared_ptr<T> object_;
};

class CXMLDOMNode;
class CXMLDOMNodeList;
class CXMLDOMNamedNodeMap;
class CXMLDOMDocument;
class CXMLDOMElement;

// The node operations, which every node class offers on the object it holds.
template <class T>
class XmlNodeOperations : public CInterfaceCallingWrapper<T> {
 public:
  using CInterfaceCallingWrapper<T>::CInterfaceCallingWrapper;

  CXMLDOMNode XmlParentNode() const;  // empty at the top
  CXMLDOMNodeList XmlChildNodes() const;
  CXMLDOMNode XmlLastChild() const;  // empty without children
  CXMLDOMNamedNodeMap XmlAttributes() const;
  template <class U>
  CXMLDOMNode XmlAppendChild(const XmlNodeOperations<U>& child) const;
  template <class U>
  CXMLDOMNode XmlRemoveChild(const XmlNodeOperations<U>& child) const;
  CXMLDOMDocument XmlOwnerDocument() const;
  std::string XmlNodeName() const;
  std::string XmlNodeText() const;
  void XmlPutText(const std::string& text) const;
  CXMLDOMNode XmlSelectSingleNode(const std::string& query) const;  // empty when nothing matches

  // Attributes (on elements).
  int XmlGetAttributeValue(const std::string& name, plat::Variant& value) const;
  std::string XmlGetAttribute(const std::string& name) const;
  int XmlGetIntAttribute(const std::string& name, int& value) const;
  void XmlAddAttributeNode(const std::string& name, const std::string& text) const;
  void XmlSetLongAttribute(const std::string& name, long value) const;
  // Ancestors up to and including the document node; -1 from the 100th on.
  int XmlNodeDepth() const;

 protected:
  T* held() const { return this->object_.get(); }
};

class CXMLDOMNode : public XmlNodeOperations<J7XmlDomNode> {
 public:
  using XmlNodeOperations<J7XmlDomNode>::XmlNodeOperations;
};
class CXMLDOMElement : public XmlNodeOperations<J7XmlElement> {
 public:
  using XmlNodeOperations<J7XmlElement>::XmlNodeOperations;
};
class CXMLDOMAttribute : public XmlNodeOperations<J7XmlAttribute> {
 public:
  using XmlNodeOperations<J7XmlAttribute>::XmlNodeOperations;
};
class CXMLDOMText : public XmlNodeOperations<J7XmlText> {
 public:
  using XmlNodeOperations<J7XmlText>::XmlNodeOperations;
};
class CXMLDOMComment : public XmlNodeOperations<J7XmlComment> {
 public:
  using XmlNodeOperations<J7XmlComment>::XmlNodeOperations;
};
class CXMLDOMCDATASection : public XmlNodeOperations<J7XmlCDataSection> {
 public:
  using XmlNodeOperations<J7XmlCDataSection>::XmlNodeOperations;
};
class CXMLDOMProcessingInstruction : public XmlNodeOperations<J7XmlProcessingInstruction> {
 public:
  using XmlNodeOperations<J7XmlProcessingInstruction>::XmlNodeOperations;
};

class CXMLDOMNodeList : public CInterfaceCallingWrapper<J7XmlNodeList> {
 public:
  using CInterfaceCallingWrapper<J7XmlNodeList>::CInterfaceCallingWrapper;
  long XmlNodeListLength() const;
  CXMLDOMNode XmlNodeListItem(long index) const;  // from 0; empty out of range
};

class CXMLDOMNamedNodeMap : public CInterfaceCallingWrapper<J7XmlNamedNodeMap> {
 public:
  using CInterfaceCallingWrapper<J7XmlNamedNodeMap>::CInterfaceCallingWrapper;
  long XmlNamedNodeMapLength() const;
  CXMLDOMNode XmlNamedItem(const std::string& name) const;  // empty when absent
  template <class U>
  CXMLDOMNode XmlSetNamedItem(const XmlNodeOperations<U>& attribute) const;
};

// The document operations of both document classes.
template <class T>
class XmlDocumentOperations : public XmlNodeOperations<T> {
 public:
  using XmlNodeOperations<T>::XmlNodeOperations;

  // Loads from a file name (VT_BSTR); the source is cleared afterwards.
  VARIANT_BOOL XmlDocumentOpen(plat::Variant source) const;
  // Saves to a file name (VT_BSTR); the destination is cleared afterwards.
  void XmlDocumentSave(plat::Variant destination) const;
  int XmlSaveToFile(const std::string& path) const;  // 1
  CXMLDOMElement XmlDocumentElement() const;
  CXMLDOMElement XmlCreateElement(const std::string& tag) const;
  CXMLDOMAttribute XmlCreateAttribute(const std::string& name) const;
  CXMLDOMText XmlCreateTextNode(const std::string& text) const;
  CXMLDOMComment XmlCreateComment(const std::string& text) const;
  CXMLDOMProcessingInstruction XmlCreateProcessingInstruction(const std::string& target,
                                                              const std::string& data) const;
  CXMLDOMNode XmlCreateNode(const plat::Variant& type, const std::string& name,
                            const std::string& namespace_uri) const;
  // Appends to parent a text of a line feed and count tabs.
  template <class U>
  void XmlAppendIndent(int count, const XmlNodeOperations<U>& parent) const;
};

class CXMLDOMDocument : public XmlDocumentOperations<J7XmlOwnerDocument> {
 public:
  using XmlDocumentOperations<J7XmlOwnerDocument>::XmlDocumentOperations;
};
class CXMLDOMDocument2 : public XmlDocumentOperations<J7XmlDocument> {
 public:
  using XmlDocumentOperations<J7XmlDocument>::XmlDocumentOperations;
};

// A new, empty document in doc. Throws when the XML library is not bound
// (REGDB_E_CLASSNOTREG) or makes no document.
void XmlCreateDocument(CXMLDOMDocument2& doc);

// ---- templates ----

template <class T>
CXMLDOMNode XmlNodeOperations<T>::XmlParentNode() const {
  return CXMLDOMNode(xml_detail::guarded([&] { return held()->get_parentNode(); }), false);
}

template <class T>
CXMLDOMNodeList XmlNodeOperations<T>::XmlChildNodes() const {
  return CXMLDOMNodeList(xml_detail::checked(xml_detail::guarded([&] { return held()->get_childNodes(); }), false),
                         false);
}

template <class T>
CXMLDOMNode XmlNodeOperations<T>::XmlLastChild() const {
  return CXMLDOMNode(xml_detail::guarded([&] { return held()->get_lastChild(); }), false);
}

template <class T>
CXMLDOMNamedNodeMap XmlNodeOperations<T>::XmlAttributes() const {
  return CXMLDOMNamedNodeMap(xml_detail::guarded([&] { return held()->get_attributes(); }), false);
}

template <class T>
template <class U>
CXMLDOMNode XmlNodeOperations<T>::XmlAppendChild(const XmlNodeOperations<U>& child) const {
  xml_detail::fail_if(xml_detail::guarded([&] { return held()->appendChild(child.GetInterfacePtr()->iface()); }) == 0);
  return CXMLDOMNode(std::shared_ptr<J7XmlDomNode>(child.Shared()));
}

template <class T>
template <class U>
CXMLDOMNode XmlNodeOperations<T>::XmlRemoveChild(const XmlNodeOperations<U>& child) const {
  xml_detail::fail_if(xml_detail::guarded([&] { return held()->removeChild(child.GetInterfacePtr()->iface()); }) == 0);
  return CXMLDOMNode(std::shared_ptr<J7XmlDomNode>(child.Shared()));
}

template <class T>
std::string XmlNodeOperations<T>::XmlNodeName() const {
  return xml_detail::take_text(xml_detail::guarded([&] { return held()->get_nodeName(); }));
}

template <class T>
std::string XmlNodeOperations<T>::XmlNodeText() const {
  return xml_detail::take_text(xml_detail::guarded([&] { return held()->get_text(); }));
}

template <class T>
void XmlNodeOperations<T>::XmlPutText(const std::string& text) const {
  xml_detail::fail_if(xml_detail::guarded([&] { return held()->put_text(text.c_str()); }) == 0);
}

template <class T>
CXMLDOMNode XmlNodeOperations<T>::XmlSelectSingleNode(const std::string& query) const {
  return CXMLDOMNode(xml_detail::guarded([&] { return held()->selectSingleNode(query.c_str()); }), false);
}

template <class T>
int XmlNodeOperations<T>::XmlGetAttributeValue(const std::string& name, plat::Variant& value) const {
  value = plat::Variant();
  const CXMLDOMNamedNodeMap map = XmlAttributes();
  if (map.GetInterfacePtr() == nullptr || map.XmlNamedNodeMapLength() == 0) return 0;
  const CXMLDOMNode attribute = map.XmlNamedItem(name);
  if (attribute.GetInterfacePtr() == nullptr) return 0;
  value = plat::Variant::from_text(plat::cp1251_to_utf16(attribute.XmlNodeText()));
  return 1;
}

template <class T>
std::string XmlNodeOperations<T>::XmlGetAttribute(const std::string& name) const {
  plat::Variant value;
  if (!XmlGetAttributeValue(name, value) || value.vt() != plat::VT_BSTR) return {};
  const auto text = value.to_text();
  return text ? plat::utf16_to_cp1251(text.value) : std::string();
}

template <class T>
int XmlNodeOperations<T>::XmlGetIntAttribute(const std::string& name, int& value) const {
  plat::Variant v;
  if (!XmlGetAttributeValue(name, v)) return 0;
  const auto text = v.to_text();
  if (!text) return 0;
  value = std::atoi(plat::utf16_to_cp1251(text.value).c_str());
  return 1;
}

template <class T>
void XmlNodeOperations<T>::XmlAddAttributeNode(const std::string& name, const std::string& text) const {
  const CXMLDOMDocument owner = XmlOwnerDocument();
  const CXMLDOMNamedNodeMap map = XmlAttributes();
  if (owner.GetInterfacePtr() == nullptr || map.GetInterfacePtr() == nullptr) throw CComException(E_FAIL);
  const CXMLDOMAttribute attribute = owner.XmlCreateAttribute(name);
  attribute.XmlPutText(text);
  map.XmlSetNamedItem(attribute);
}

template <class T>
void XmlNodeOperations<T>::XmlSetLongAttribute(const std::string& name, long value) const {
  XmlAddAttributeNode(name, std::to_string(value));
}

template <class T>
int XmlNodeOperations<T>::XmlNodeDepth() const {
  int depth = 0;
  for (CXMLDOMNode up = XmlParentNode(); up.GetInterfacePtr() != nullptr; up = up.XmlParentNode()) {
    if (++depth >= 100) return -1;
  }
  return depth;
}

template <class T>
CXMLDOMDocument XmlNodeOperations<T>::XmlOwnerDocument() const {
  return CXMLDOMDocument(xml_detail::guarded([&] { return held()->get_ownerDocument(); }), false);
}

template <class U>
CXMLDOMNode CXMLDOMNamedNodeMap::XmlSetNamedItem(const XmlNodeOperations<U>& attribute) const {
  xml_detail::fail_if(
      xml_detail::guarded([&] { return GetInterfacePtr()->setNamedItem(attribute.GetInterfacePtr()->iface()); }) == 0);
  return CXMLDOMNode(std::shared_ptr<J7XmlDomNode>(attribute.Shared()));
}

template <class T>
VARIANT_BOOL XmlDocumentOperations<T>::XmlDocumentOpen(plat::Variant source) const {
  const int loaded = xml_detail::guarded([&] { return this->held()->load(source); });
  source = plat::Variant();
  return loaded ? VARIANT_TRUE : VARIANT_FALSE;
}

template <class T>
void XmlDocumentOperations<T>::XmlDocumentSave(plat::Variant destination) const {
  const int saved = xml_detail::guarded([&] { return this->held()->save(destination); });
  destination = plat::Variant();
  xml_detail::fail_if(saved == 0);
}

template <class T>
int XmlDocumentOperations<T>::XmlSaveToFile(const std::string& path) const {
  XmlDocumentSave(plat::Variant::from_text(plat::cp1251_to_utf16(path)));
  return 1;
}

template <class T>
CXMLDOMElement XmlDocumentOperations<T>::XmlDocumentElement() const {
  return CXMLDOMElement(xml_detail::guarded([&] { return this->held()->get_documentElement(); }), false);
}

template <class T>
CXMLDOMElement XmlDocumentOperations<T>::XmlCreateElement(const std::string& tag) const {
  return CXMLDOMElement(
      xml_detail::checked(xml_detail::guarded([&] { return this->held()->createElement(tag.c_str()); }), false), false);
}

template <class T>
CXMLDOMAttribute XmlDocumentOperations<T>::XmlCreateAttribute(const std::string& name) const {
  return CXMLDOMAttribute(
      xml_detail::checked(xml_detail::guarded([&] { return this->held()->createAttribute(name.c_str()); }), false),
      false);
}

template <class T>
CXMLDOMText XmlDocumentOperations<T>::XmlCreateTextNode(const std::string& text) const {
  return CXMLDOMText(
      xml_detail::checked(xml_detail::guarded([&] { return this->held()->createTextNode(text.c_str()); }), false),
      false);
}

template <class T>
CXMLDOMComment XmlDocumentOperations<T>::XmlCreateComment(const std::string& text) const {
  return CXMLDOMComment(
      xml_detail::checked(xml_detail::guarded([&] { return this->held()->createComment(text.c_str()); }), false),
      false);
}

template <class T>
CXMLDOMProcessingInstruction XmlDocumentOperations<T>::XmlCreateProcessingInstruction(const std::string& target,
                                                                                      const std::string& data) const {
  return CXMLDOMProcessingInstruction(
      xml_detail::checked(xml_detail::guarded([&] {
                            return this->held()->createProcessingInstruction(target.c_str(), data.c_str());
                          }),
                          false),
      false);
}

template <class T>
CXMLDOMNode XmlDocumentOperations<T>::XmlCreateNode(const plat::Variant& type, const std::string& name,
                                                    const std::string& namespace_uri) const {
  return CXMLDOMNode(xml_detail::checked(xml_detail::guarded([&] {
                                           return this->held()->createNode(type, name.c_str(), namespace_uri.c_str());
                                         }),
                                         false),
                     false);
}

template <class T>
template <class U>
void XmlDocumentOperations<T>::XmlAppendIndent(int count, const XmlNodeOperations<U>& parent) const {
  const CXMLDOMText indent = XmlCreateTextNode("\n" + std::string(count > 0 ? static_cast<std::size_t>(count) : 0, '\t'));
  parent.XmlAppendChild(indent);
}

}  // namespace tesmar
