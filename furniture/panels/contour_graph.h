// A planar graph of 2D points and straight edges. Floor outlines of cabinets
// become such graphs and are merged into one: coinciding vertices are shared
// and an edge through another outline's vertex is split there.
//
// Points are equal when each coordinate differs by no more than the length
// tolerance (geo_tolerance); no two vertices of one graph share a point. An
// edge is stored once, with its from vertex; (a, b) and (b, a) are the same
// side and only the first is kept. The graph owns its vertices and edges.
// Operations that cannot do what is asked answer null; nothing reports.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "furniture/panels/furn_objects.h"

struct GRAPH_POINT {
  double x, y;
};

class CPoint2DVertex;
class CCounturVertex;

class CVertex {
 public:
  virtual ~CVertex() = default;
  virtual CPoint2DVertex* AsPoint2D() { return nullptr; }
  virtual CCounturVertex* AsCounturVertex() { return nullptr; }
  virtual const GRAPH_POINT* GetPoint() const = 0;
  virtual std::int32_t GetTag() const = 0;
  virtual bool IsEqual(const CVertex& other) const = 0;
};

// A point only; equal to any vertex at the same point.
class CPoint2DVertex : public CVertex {
 public:
  CPoint2DVertex(double x, double y) : point_{x, y} {}
  CPoint2DVertex* AsPoint2D() override { return this; }
  const GRAPH_POINT* GetPoint() const override { return &point_; }
  std::int32_t GetTag() const override { return 0; }
  bool IsEqual(const CVertex& other) const override;

 private:
  GRAPH_POINT point_;
};

// A point of a cabinet outline with its side mark; equal only with the same mark.
class CCounturVertex : public CVertex {
 public:
  CCounturVertex(double x, double y, std::int32_t tag) : point_{x, y}, tag_(tag) {}
  CCounturVertex* AsCounturVertex() override { return this; }
  const GRAPH_POINT* GetPoint() const override { return &point_; }
  std::int32_t GetTag() const override { return tag_; }
  bool IsEqual(const CVertex& other) const override;

 private:
  GRAPH_POINT point_;
  std::int32_t tag_;
};

class CEdge {
 public:
  CEdge(CVertex* from, CVertex* to) : from_(from), to_(to) {}
  CVertex* GetFrom() const { return from_; }
  CVertex* GetTo() const { return to_; }
  bool operator==(const CEdge& other) const { return from_ == other.from_ && to_ == other.to_; }

 private:
  CVertex* from_;
  CVertex* to_;
};

using EdgeList = std::vector<CSmPtr<CEdge>>;
using EdgePtrList = std::vector<CEdge*>;

// One vertex of a graph with the edges that start at it.
struct VertList {
  CSmPtr<CVertex> vertex;
  EdgeList edges;
};

class CGraphVisitor {
 public:
  virtual ~CGraphVisitor() = default;
  virtual void DiscoverVertex(CVertex* v) = 0;
  virtual void FinishVertex(CVertex* v) = 0;
  // unvisited: the walk goes on to `to` next.
  virtual void ExamineEdge(CVertex* from, CVertex* to, bool unvisited) = 0;
  virtual void EdgeDone(CVertex* from, CVertex* to) = 0;
  virtual void StartComponent(CVertex* v) = 0;
  virtual void FinishVisit() = 0;
};

class CGraph {
 public:
  CGraph() = default;
  virtual ~CGraph();
  CGraph(const CGraph&) = delete;
  CGraph& operator=(const CGraph&) = delete;

  // The vertices in the order they were added.
  virtual CSmPtr<Iterator<CVertex*>> CreateVertexIterator() const;
  // Empties the list, fills it with every edge (vertex order, then each
  // vertex's order) and answers an iterator over it.
  virtual CSmPtr<Iterator<CEdge*>> CollectEdges(EdgePtrList& list) const;
  // The edges starting at the vertex at v's point; an empty walk for none.
  virtual CSmPtr<Iterator<CEdge*>> CreateEdgeIterator(const CVertex* v) const;

  // A new contour vertex, or null when a vertex stands at the point.
  CVertex* AddVertex(double x, double y, std::int32_t tag);
  // A copy of another graph's vertex (same class, point and tag); null when
  // a vertex stands at its point.
  CVertex* AddVertexCopy(const CVertex* other);
  CVertex* FindVertex(const GRAPH_POINT& point) const;
  bool ContainsVertex(const CVertex* v) const;
  const EdgeList* EdgesOf(const CVertex* v) const;
  // Null when either end is not in the graph, both are one vertex, or the
  // side already has an edge in either direction.
  CEdge* AddEdge(CVertex* from, CVertex* to);
  // The edge from -> to exactly as stored; null for the other direction.
  CEdge* FindEdge(const CVertex* from, const CVertex* to) const;
  // Deletes the edge from -> to when there is one.
  void RemoveEdge(const CVertex* from, const CVertex* to);
  void RemoveEdge(const CEdge* edge);
  // The smallest and largest x and y of the vertices; (1e35, 1e35) and
  // (-1e35, -1e35) for an empty graph. Always 1.
  int GetExtents(GRAPH_POINT* min, GRAPH_POINT* max) const;
  // Takes in the other graph's vertices and edges (the other is unchanged),
  // then splits every edge at the first vertex lying inside it, again and
  // again, so that no vertex lies inside an edge.
  void Merge(const CGraph& other);
  // Depth first along the edges' stored direction; a new component starts
  // at each vertex not reached before, in vertex order.
  void DepthFirstVisit(CGraphVisitor& visitor) const;

  int VertexCount() const { return static_cast<int>(vertices_.size()); }
  int EdgeCount() const;

 private:
  VertList* entry_at(const GRAPH_POINT& point);
  const VertList* entry_at(const GRAPH_POINT& point) const;

  std::deque<VertList> vertices_;
};

// Starts a new, empty graph at each component of a depth-first walk; the
// graphs are the visitor's.
class CAdjastedComponent : public CGraphVisitor {
 public:
  void DiscoverVertex(CVertex*) override {}
  void FinishVertex(CVertex*) override {}
  void ExamineEdge(CVertex*, CVertex*, bool) override {}
  void EdgeDone(CVertex*, CVertex*) override {}
  void StartComponent(CVertex* v) override;
  void FinishVisit() override {}

  CGraph* Current() const { return current_; }
  const std::vector<CSmPtr<CGraph>>& Components() const { return components_; }

 private:
  std::vector<CSmPtr<CGraph>> components_;
  CGraph* current_ = nullptr;
};
