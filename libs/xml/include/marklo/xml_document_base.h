// J7XmlDocumentBase: what both document classes (J7XmlDocument and
// J7XmlOwnerDocument) have right after the node operations, and the two later
// runs of operations that they share, declared once so that their order
// cannot drift apart.
//
// A document holds its XML declaration as a processing instruction "xml"; it
// may only be the first child of the document, and saving writes it once, in
// the encoding it names (UTF-8 when it names none or there is none).
// Whitespace-only text is dropped on load unless preserveWhiteSpace is on.
// Outside entities and outside DTDs are not read unless resolveExternals is on
// for the document (it is off when the document is made): their references
// stay entity reference nodes, and a document whose DTD has outside parts is
// then not validated. Even with it on, only regular files are read, never a
// network resource, device, FIFO or folder. Internal entities expand.
//
// Saving writes the document in the encoding its declaration names. A
// character that encoding lacks becomes a character reference in text and
// attribute values; anywhere else (names, comments, CDATA sections,
// processing instructions) the save fails with XML_E_UNWRITABLE, and markup
// that would not read back as it stands (a comment holding "--") fails with
// XML_E_NOT_WELL_FORMED; the file already there is left as it was.
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/xml_dom_node.h"

class J7XmlDocumentBase : public J7XmlDomNode {
 public:
  virtual J7XmlElement* get_documentElement() = 0;
  virtual int putref_documentElement(J7XmlElement* element) = 0;
  virtual J7XmlElement* createElement(const char* tag_name) = 0;
  virtual J7XmlText* createTextNode(const char* data) = 0;
  virtual J7XmlComment* createComment(const char* data) = 0;
  virtual J7XmlCDataSection* createCDATASection(const char* data) = 0;
  virtual J7XmlProcessingInstruction* createProcessingInstruction(const char* target, const char* data) = 0;
  virtual J7XmlAttribute* createAttribute(const char* name) = 0;
  virtual J7XmlNodeList* getElementsByTagName(const char* tag_name) = 0;
  // type: a node type number, or its name as get_nodeTypeString gives it.
  virtual J7XmlNode* createNode(plat::Variant type, const char* name, const char* namespace_uri) = 0;
  virtual J7XmlNode* nodeFromID(const char* id) = 0;
  // source: a file name (VT_BSTR). -1 when loaded; 0 when not (get_parseError
  // says why; no box) or on failure. Only a regular file of at most
  // marklo::kMaxDocumentBytes is read: a folder, device or FIFO is refused
  // (XML_E_NOT_FILE in the parse error), a larger file too (XML_E_TOO_LARGE).
  virtual int load(plat::Variant source) = 0;
  virtual int get_readyState() = 0;  // loading is synchronous: always 4, completed
  virtual J7XmlParseError* get_parseError() = 0;
  virtual BSTR get_url() = 0;  // the file of the last successful load, else NULL
  virtual int get_async() = 0;  // always 0
  virtual int put_async(VARIANT_BOOL async) = 0;  // only 0 (false) is accepted
  virtual int abort() = 0;  // nothing to abort: fails
  virtual int loadXML(const char* xml) = 0;  // as load; an encoding the text declares is ignored

 protected:
  using J7XmlDomNode::J7XmlDomNode;
  ~J7XmlDocumentBase() = default;
};

// The parser's switches, and the events (which this library does not offer:
// those fail).
#define MARKLO_DOCUMENT_SETTINGS_OPERATIONS                        \
  virtual int get_validateOnParse() = 0; /* DTD, when one is declared */ \
  virtual int put_validateOnParse(VARIANT_BOOL on) = 0;            \
  virtual int get_resolveExternals() = 0;                          \
  virtual int put_resolveExternals(VARIANT_BOOL on) = 0;           \
  virtual int get_preserveWhiteSpace() = 0;                        \
  virtual int put_preserveWhiteSpace(VARIANT_BOOL on) = 0;         \
  virtual int put_onreadystatechange(plat::Variant handler) = 0;   \
  virtual int put_ondataavailable(plat::Variant handler) = 0;      \
  virtual int put_ontransformnode(plat::Variant handler) = 0;

// The closing operations of both document classes.
#define MARKLO_DOCUMENT_CLOSING_OPERATIONS                                      \
  virtual int IsValid() = 0;                                                    \
  /* get_documentElement as a node object. */                                   \
  virtual J7XmlNode* GetRootNode() = 0;                                         \
  /* Appends to node a text of a line feed and count blanks (none when */       \
  /* count <= 0). Both entries do the same. */                                  \
  virtual void AppendIndent(int count, J7XmlDomNode* node) = 0;                 \
  virtual void AppendIndent(int count, J7XmlElement* node) = 0;
