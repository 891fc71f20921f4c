// Node lists, attribute maps and parse errors.
#include <utility>

#include "libs/xml/objects.h"

namespace marklo {
namespace {

// What both kinds of node list share; `at` and `count` say what is in it.
class NodeListBase : public J7XmlNodeList {
 public:
  // Destroy deletes through this class, so the destructor has to be virtual for the NodeRefs in
  // the derived lists to be released.
  virtual ~NodeListBase() = default;
  // The object frees itself, so it has to come from new, as in the make_ functions below, and no
  // pointer to it may be used afterwards.
  void Destroy(int) override { delete this; }

  // Leaves next_ alone, so access by index does not disturb a walk with nextNode.
  J7XmlNode* get_item(std::int32_t index) override {
    return caught<J7XmlNode*>(nullptr, [&] { return make_node(at(index)); });
  }
  int get_length() override {
    return caught(0, [&] { return count(); });
  }
  // The cursor moves only past a node that was found. With three nodes next_ goes from 0 to 3; a
  // fourth call finds nothing at 3 and leaves it there, until reset starts the walk again.
  J7XmlNode* nextNode() override {
    return caught<J7XmlNode*>(nullptr, [&] {
      xmlNodePtr node = at(next_);
      if (node != nullptr) ++next_;
      return make_node(node);
    });
  }
  void reset() override { next_ = 0; }
  // The lambda has to name its return type: its body has no return statement, so the deduced type
  // would be void.
  void* get__newEnum() override {
    return caught<void*>(nullptr, []() -> void* { dom_fail(E_NOTIMPL); });
  }
  int IsValid() override { return 1; }

 protected:
  virtual xmlNodePtr at(std::int32_t index) = 0;  // null out of range
  virtual int count() = 0;

 private:
  std::int32_t next_ = 0;
};

// The children of a node, as they are at each call.
class ChildList final : public NodeListBase {
 public:
  // Since the children are looked up at each call, the cursor counts positions, not nodes. If A of
  // A, B, C has been returned and is then removed, next_ is 1 and the next call gives C, not B.
  explicit ChildList(NodeRef parent) : parent_(std::move(parent)) {}

 protected:
  xmlNodePtr at(std::int32_t index) override { return dom_child_at(parent_.get(), index); }
  int count() override { return dom_child_count(parent_.get()); }

 private:
  NodeRef parent_;
};

// Nodes found once; the list holds them.
class FoundList final : public NodeListBase {
 public:
  explicit FoundList(std::vector<NodeRef> nodes) : nodes_(std::move(nodes)) {}

 protected:
  // With three nodes, indexes 0 to 2 give a node, while -1 and 3 give null, which is also how
  // nextNode learns that the list has ended.
  xmlNodePtr at(std::int32_t index) override {
    return index >= 0 && static_cast<std::size_t>(index) < nodes_.size() ? nodes_[index].get() : nullptr;
  }
  int count() override { return static_cast<int>(nodes_.size()); }

 private:
  // Fixed when the list is made, so a node added to the tree later does not appear here.
  std::vector<NodeRef> nodes_;
};

class AttributeMap final : public J7XmlNamedNodeMap {
 public:
  explicit AttributeMap(NodeRef element) : element_(std::move(element)) {}
  void Destroy(int) override { delete this; }

  J7XmlNode* getNamedItem(const char* name) override {
    return caught<J7XmlNode*>(nullptr, [&] { return make_node(dom_find_attr(element(), utf8_from_narrow(name))); });
  }
  int setNamedItem(XmlRawNode* attribute) override {
    return caught(0, [&] {
      dom_put_attr(element(), node_of(attribute));
      return 1;
    });
  }
  // The result is 1 also when no attribute has this name, so it does not tell whether something
  // was removed.
  int removeNamedItem(const char* name) override {
    return caught(0, [&] {
      if (xmlNodePtr attr = dom_find_attr(element(), utf8_from_narrow(name))) dom_remove_attr(element(), attr);
      return 1;
    });
  }
  J7XmlNode* get_item(std::int32_t index) override {
    return caught<J7XmlNode*>(nullptr, [&] { return make_node(dom_attr_at(element(), index)); });
  }
  int get_length() override {
    return caught(0, [&] { return dom_attr_count(element()); });
  }
  J7XmlNode* getQualifiedItem(const char* base_name, const char* namespace_uri) override {
    return caught<J7XmlNode*>(nullptr, [&] { return make_node(find_qualified(base_name, namespace_uri)); });
  }
  int removeQualifiedItem(const char* base_name, const char* namespace_uri) override {
    return caught(0, [&] {
      if (xmlNodePtr attr = find_qualified(base_name, namespace_uri)) dom_remove_attr(element(), attr);
      return 1;
    });
  }
  // Walks the attributes the element has now. A loop that removes each attribute it gets has to
  // call reset after the removal, or it passes over the one that moved into the freed position.
  J7XmlNode* nextNode() override {
    return caught<J7XmlNode*>(nullptr, [&] {
      xmlNodePtr attr = dom_attr_at(element(), next_);
      if (attr != nullptr) ++next_;
      return make_node(attr);
    });
  }
  void reset() override { next_ = 0; }
  void* get__newEnum() override {
    return caught<void*>(nullptr, []() -> void* { dom_fail(E_NOTIMPL); });
  }
  int IsValid() override { return 1; }

 private:
  xmlNodePtr element() const { return element_.get(); }
  xmlNodePtr find_qualified(const char* base_name, const char* namespace_uri) const {
    return dom_find_attr_ns(element(), utf8_from_narrow(base_name), utf8_from_narrow(namespace_uri));
  }

  NodeRef element_;
  std::int32_t next_ = 0;
};

// Every operation lets a failure through to the caller.
class ParseErrorImpl final : public J7XmlParseError {
 public:
  explicit ParseErrorImpl(ParseErrorInfo info) : info_(std::move(info)) {}
  void Destroy(int) override { delete this; }

  // For malformed text this is kParseErrorBase plus libxml2's error number: 76 gives 0xC00CE04C,
  // which is negative as an int.
  int get_errorCode() override {
    return reported([&] { return static_cast<int>(info_.code); });
  }
  BSTR get_url() override {
    return reported([&] { return new_bstr(info_.url); });
  }
  BSTR get_reason() override {
    return reported([&] { return new_bstr(info_.reason); });
  }
  // Filled only when the failing line was found in the source; a file that could not be read
  // leaves just a code, a URL and a reason.
  BSTR get_srcText() override {
    return reported([&] { return new_bstr(info_.src_text); });
  }
  int get_line() override {
    return reported([&] { return info_.line; });
  }
  int get_linepos() override {
    return reported([&] { return info_.linepos; });
  }
  // An offset from the start of the source, counted from 0, while line and column count from 1:
  // column 5 of a line that starts at offset 40 gives 44.
  int get_filepos() override {
    return reported([&] { return info_.filepos; });
  }
  int IsValid() override { return 1; }

 private:
  // A copy of its own, so a later load of the document does not change an error already handed
  // out.
  ParseErrorInfo info_;
};

}  // namespace

J7XmlNodeList* make_child_list(xmlNodePtr parent) {
  NodeRef ref(parent);
  return new ChildList(std::move(ref));
}

// Takes a reference to each node before the list is made, so the list does not depend on the
// caller's vector of bare pointers.
J7XmlNodeList* make_node_list(const std::vector<xmlNodePtr>& nodes) {
  std::vector<NodeRef> refs;
  refs.reserve(nodes.size());
  for (xmlNodePtr n : nodes) refs.emplace_back(n);
  return new FoundList(std::move(refs));
}

J7XmlNamedNodeMap* make_attribute_map(xmlNodePtr element) {
  NodeRef ref(element);
  return new AttributeMap(std::move(ref));
}

J7XmlParseError* make_parse_error(const ParseErrorInfo& info) { return new ParseErrorImpl(info); }

}  // namespace marklo
