// The 30 convenience operations that J7XmlNode and J7XmlElement both carry
// after their DOM operations, in their fixed order. Declared once here so that
// the two tables cannot drift apart.
//
// Text forms: attributes write a 32-bit integer as "%ld", a short as "%hd", a
// double as "%12.3f" (blank-padded to 12 characters) and a bool as "True" or
// "False"; the node's own text writes integers as "%d", a double as "%.3f" and
// a bool the same way. Numbers are read back as atoi/atof read them; an
// attribute reads as true only when it is exactly "True", the node's text when
// it is "true" in any letter case. The decimal point is always '.'.
// Failures: as marklo/marklo.h says.
#pragma once

#include <cstdint>

#include "marklo/marklo.h"

#define MARKLO_CONVENIENCE_OPERATIONS                                                  \
  /* 1 when the object holds a node (always, for objects the library made). */        \
  virtual int IsValid() = 0;                                                           \
  /* Ancestors up to the document node; 0 outside a tree, -1 from 100 on. */           \
  virtual int GetDepth() = 0;                                                          \
  virtual int GetChildCount() = 0;                                                     \
  virtual J7XmlNode* FindNode(const char* expression) = 0; /* first XPath match */     \
  virtual J7XmlNode* GetChildAt(int index) = 0;                                        \
  virtual int GetAttrCount() = 0;                                                      \
  /* Add or replace an attribute: 1 or 0. */                                           \
  virtual int SetAttr(const char* name, bool value) = 0;                               \
  virtual int SetAttr(const char* name, double value) = 0;                             \
  virtual int SetAttr(const char* name, short value) = 0;                              \
  virtual int SetAttr(const char* name, std::int32_t value) = 0;                       \
  virtual int SetAttr(const char* name, const char* value) = 0;                        \
  /* 1 when the attribute exists; otherwise 0 and the value is left as it was. */      \
  virtual int GetAttr(const char* name, bool& value) = 0;                              \
  virtual int GetAttr(const char* name, double& value) = 0;                            \
  virtual int GetAttr(const char* name, short& value) = 0;                             \
  virtual int GetAttr(const char* name, int& value) = 0;                               \
  virtual int GetAttr(const char* name, plat::Variant& value) = 0; /* cleared first */ \
  virtual BSTR GetAttrText(const char* name) = 0;                                      \
  /* The text of the node's first child, made when there is none: 1 or 0. */           \
  virtual int SetValue(bool value) = 0;                                                \
  virtual int SetValue(double value) = 0;                                              \
  virtual int SetValue(short value) = 0;                                               \
  virtual int SetValue(int value) = 0;                                                 \
  virtual int SetValue(const char* value) = 0; /* null: 0 */                           \
  /* 1 when read; otherwise 0 and the value set to zero (the VARIANT cleared). */      \
  virtual int GetValue(bool& value) = 0;                                               \
  virtual int GetValue(double& value) = 0;                                             \
  virtual int GetValue(short& value) = 0;                                              \
  virtual int GetValue(int& value) = 0;                                                \
  virtual int GetValue(plat::Variant& value) = 0;                                      \
  virtual BSTR GetValueText() = 0;                                                     \
  /* Removes the children that the expression selects: 1, or 0 when the */            \
  /* expression failed or a selected node could not be removed. */                     \
  virtual int RemoveNodes(const char* expression) = 0;                                 \
  /* 1 when the child at index was removed, else 0. */                                 \
  virtual int RemoveChildAt(int index) = 0;
