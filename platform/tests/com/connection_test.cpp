// A source connection point: what a sink must answer to be advised, the
// references it keeps and gives back, and its container.
#include "platform/com/connection.h"

#include <gtest/gtest.h>

#include "platform/tests/com/counted_object.h"

namespace {

inline constexpr plat::IID kEvents{0x5CB0E20F, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 9}};

// A container whose references are counted and that offers the one point.
class Container final : public plat::IConnectionPointContainer {
 public:
  HRESULT QueryInterface(plat::REFIID, void**) override { return E_NOINTERFACE; }
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }
  HRESULT EnumConnectionPoints(void**) override { return E_NOTIMPL; }
  HRESULT FindConnectionPoint(plat::REFIID, plat::IConnectionPoint**) override { return E_NOTIMPL; }
  std::uint32_t refs = 1;
};

// Something that is neither the events' interface nor a dispatch interface.
class PlainObject final : public plat::IUnknown {
 public:
  HRESULT QueryInterface(plat::REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != plat::IID_IUnknown) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
};

TEST(SourcePoint, AdvisesDispatchSinksAndGivesTheirReferencesBack) {
  Container container;
  auto* sink = new com_test::CountedObject;
  {
    plat::SourcePoint point(container, kEvents);
    plat::IConnectionPointContainer* back = nullptr;
    ASSERT_EQ(point.GetConnectionPointContainer(&back), S_OK);
    EXPECT_EQ(back, &container);
    EXPECT_EQ(container.refs, 2u);
    back->Release();

    PlainObject plain;
    std::uint32_t cookie = 7;
    EXPECT_EQ(point.Advise(&plain, &cookie), plat::CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(point.Advise(nullptr, &cookie), E_POINTER);
    ASSERT_EQ(point.Advise(sink, &cookie), S_OK);
    EXPECT_EQ(point.sinks(), std::vector<plat::IDispatch*>{sink});
    EXPECT_EQ(sink->ref_count(), 2u);
    void* enumerator = &cookie;
    EXPECT_EQ(point.EnumConnections(&enumerator), E_NOTIMPL);
    EXPECT_EQ(enumerator, nullptr);
  }
  EXPECT_EQ(sink->ref_count(), 1u);  // let go with the point
  sink->Release();
}

}  // namespace
