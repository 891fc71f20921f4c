// Connection points: how an object offers the outgoing (event) interfaces its
// callers may listen on. A container answers FindConnectionPoint with one
// point a source interface; a caller advises its sink there and gets a
// cookie, and unadvises with it. The enumerations are not offered
// (E_NOTIMPL), which callers that find their point by its interface never need.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/dispatch.h"

namespace plat {

inline constexpr IID IID_IConnectionPointContainer{
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPoint{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202u);

class IConnectionPointContainer;

class IConnectionPoint : public IUnknown {
 public:
  virtual HRESULT GetConnectionInterface(IID* out) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
  // The sink must answer the point's interface (or IDispatch for a
  // dispatch-only one); the point keeps a reference until Unadvise.
  virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
  virtual HRESULT EnumConnections(void** out) = 0;

 protected:
  ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
 public:
  virtual HRESULT EnumConnectionPoints(void** out) = 0;
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

// A connection point for one dispatch-only source interface, a member of its
// container: its references are the container's, and it releases every sink
// still advised when the container ends.
class SourcePoint final : public IConnectionPoint {
 public:
  SourcePoint(IConnectionPointContainer& container, const IID& source) : container_(container), source_(source) {}
  SourcePoint(const SourcePoint&) = delete;
  SourcePoint& operator=(const SourcePoint&) = delete;
  ~SourcePoint();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  std::uint32_t AddRef() override { return container_.AddRef(); }
  std::uint32_t Release() override { return container_.Release(); }
  HRESULT GetConnectionInterface(IID* out) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
  HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override;
  HRESULT Unadvise(std::uint32_t cookie) override;
  HRESULT EnumConnections(void** out) override;

  const IID& source() const { return source_; }
  // The sinks advised now, as their dispatch interfaces (for firing).
  std::vector<IDispatch*> sinks() const;

 private:
  struct Sink {
    std::uint32_t cookie;
    IDispatch* sink;
  };
  IConnectionPointContainer& container_;
  IID source_;
  std::vector<Sink> sinks_;
  std::uint32_t next_cookie_ = 1;
};

}  // namespace plat
