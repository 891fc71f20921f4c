/*
 * Checks GUID texts, the table-driven dispatch object, argument conversion and the reference rules
 * of Variant. CountedObject stands at the centre: its member table answers name lookups and type
 * information, its calls list shows which invocations got through, and its visible count shows who
 * holds it. Calls go through dispatch_call, which takes arguments in natural order, while
 * DispGetParam is also tested directly on a hand-built, reversed argument array.
 */
#include "platform/com/dispatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "counted_object.h"
#include "platform/com/guid.h"

namespace {

using com_test::CountedObject;
using plat::Variant;

TEST(Guid, TextRoundTripAndRejects) {
  const plat::GUID g{0x941E2C6E, 0x787B, 0x4D6A, {0xBB, 0xA3, 0xCC, 0x38, 0x8A, 0x06, 0x14, 0x41}};
  EXPECT_EQ(plat::guid_text(g), "{941E2C6E-787B-4D6A-BBA3-CC388A061441}");
  EXPECT_EQ(plat::guid_from_text("{941e2c6e-787b-4d6a-bba3-cc388a061441}"), g);
  // The braces are missing, a digit is missing, a '+' stands where a dash belongs, and G is no
  // hexadecimal digit.
  for (const char* bad : {"941E2C6E-787B-4D6A-BBA3-CC388A061441", "{941E2C6E-787B-4D6A-BBA3-CC388A06144}",
                          "{941E2C6E+787B-4D6A-BBA3-CC388A061441}", "{941E2C6E-787B-4D6A-BBA3-CC388A06144G}"})
    EXPECT_FALSE(plat::guid_from_text(bad)) << bad;
}

TEST(Guid, TextIsThePrintfFormOnRandomAndExtremeValues) {
  // The fixed seed gives the same GUIDs on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int k = 0; k < 2000; ++k) {
    plat::GUID g{static_cast<std::uint32_t>(random()), static_cast<std::uint16_t>(random()),
                 static_cast<std::uint16_t>(random()), {}};
    for (auto& b : g.Data4) b = static_cast<std::uint8_t>(random());
    // The first two rounds swap the random GUID for the extremes, all zeros and all ones, where
    // lost leading zeros or sign extension would show.
    if (k == 0) g = plat::GUID{};
    if (k == 1) g = plat::GUID{0xFFFFFFFF, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255, 255, 255}};
    // The text takes 38 characters, 32 digits, 4 dashes and 2 braces, plus the NUL.
    char expected[40];
    std::snprintf(expected, sizeof expected, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    ASSERT_EQ(plat::guid_text(g), expected);
    ASSERT_EQ(plat::guid_from_text(expected), g);
  }
}

TEST(TableDispatch, NamesResolveInAnyCaseAndTheTableIsTheTypeInformation) {
  auto* o = new CountedObject;
  plat::DISPID id = 0;
  EXPECT_EQ(plat::dispatch_id_of(o, "aDD", &id), S_OK);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(plat::dispatch_id_of(o, "Missing", &id), DISP_E_UNKNOWNNAME);
  // The failed lookup has overwritten the 1 left by the one before it.
  EXPECT_EQ(id, plat::DISPID_UNKNOWN);

  plat::ComPtr<plat::ITypeInfo> info;
  ASSERT_EQ(o->GetTypeInfo(0, 0, info.put()), S_OK);
  EXPECT_EQ(info->GetMemberCount(), 3u);
  plat::MemberDesc d{};
  // GetMember counts positions in the table, not member ids: position 1 is "Name", whose id is 2,
  // and with three members position 3 is past the end.
  ASSERT_EQ(info->GetMember(1, &d), S_OK);
  EXPECT_STREQ(d.name, "Name");
  EXPECT_EQ(d.kind, plat::MemberKind::property);
  EXPECT_EQ(info->GetMember(3, &d), TYPE_E_ELEMENTNOTFOUND);
  plat::ITypeInfo* none = nullptr;
  EXPECT_EQ(o->GetTypeInfo(1, 0, &none), DISP_E_BADINDEX);
  info = {};
  o->Release();
}

TEST(TableDispatch, InvokeChecksKindAndCountBeforeTheMemberRuns) {
  auto* o = new CountedObject;
  Variant r;
  // Arguments in natural order; the object sees them last first, as COM passes them.
  EXPECT_EQ(plat::dispatch_call(o, 1, plat::DISPATCH_METHOD, {Variant::from_i4(10), Variant::from_utf8("3")}, &r),
            S_OK);
  // 10 - 3: the member subtracts, so swapped arguments would give -7. The text "3" is converted to
  // a number on the way in.
  EXPECT_EQ(r.integer(), 7);
  struct Case {
    plat::DISPID id;
    std::uint16_t flags;
    int args;
    HRESULT expected;
  } cases[] = {
      {1, plat::DISPATCH_METHOD, 1, DISP_E_BADPARAMCOUNT},
      {1, plat::DISPATCH_PROPERTYGET, 2, DISP_E_MEMBERNOTFOUND},
      {2, plat::DISPATCH_PROPERTYGET, 1, DISP_E_BADPARAMCOUNT},
      {2, plat::DISPATCH_METHOD, 0, DISP_E_MEMBERNOTFOUND},
      {9, plat::DISPATCH_METHOD, 0, DISP_E_MEMBERNOTFOUND},
  };
  // One thing is wrong in each row: "Add" has one argument too few, is read as a property, "Name"
  // is read with an argument, is called as a method, and id 9 is in no table.
  for (const Case& c : cases) {
    std::vector<Variant> args(static_cast<std::size_t>(c.args), Variant::from_i4(1));
    EXPECT_EQ(plat::dispatch_call(o, c.id, c.flags, args, &r), c.expected) << c.id << "/" << c.flags;
  }
  EXPECT_EQ(o->calls, std::vector<int>{10});  // only the call that fitted ran

  // The count fits this time, so the member does run, but converting "x" to a number fails before
  // it records the call or sets a result.
  Variant bad;
  EXPECT_EQ(plat::dispatch_call(o, 1, plat::DISPATCH_METHOD, {Variant::from_utf8("x"), Variant::from_i4(1)}, &bad),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(plat::dispatch_call(o, 2, plat::DISPATCH_PROPERTYPUT, {Variant::from_utf8("new")}, nullptr), S_OK);
  EXPECT_EQ(o->name, u"new");
  o->Release();
}

TEST(DispGetParam, CountsFromTheFirstArgumentAndReportsWhichFailed) {
  // Stored last argument first, so parameter n is args[2 - n]: parameter 0 is "12", parameter 1 is
  // 2.5 and parameter 2 is "last".
  Variant args[] = {Variant::from_utf8("last"), Variant::from_r8(2.5), Variant::from_utf8("12")};
  plat::DISPPARAMS p{args, nullptr, 3, 0};
  Variant out;
  std::uint32_t err = 99;
  ASSERT_EQ(plat::DispGetParam(&p, 0, plat::VT_I4, &out, &err), S_OK);
  EXPECT_EQ(out.vt(), plat::VT_I4);
  EXPECT_EQ(out.integer(), 12);
  ASSERT_EQ(plat::DispGetParam(&p, 1, plat::VT_BSTR, &out, &err), S_OK);
  EXPECT_EQ(out.to_utf8().value, "2.5");
  EXPECT_EQ(plat::DispGetParam(&p, 2, plat::VT_R8, &out, &err), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(err, 0u);  // the index in rgvarg
  EXPECT_EQ(plat::DispGetParam(&p, 3, plat::VT_I4, &out, &err), DISP_E_PARAMNOTFOUND);
  // A parameter that does not exist has no index in rgvarg, so the requested position itself is
  // reported.
  EXPECT_EQ(err, 3u);
  EXPECT_TRUE(out.is_empty());
}

TEST(Variant, ObjectReferencesAreCounted) {
  int destroyed = 0;
  auto* o = new CountedObject;
  o->destroyed = &destroyed;
  {
    Variant a = Variant::from_dispatch(o);
    // The test's reference plus the Variant's own: from_dispatch adds one rather than taking over
    // the caller's.
    EXPECT_EQ(o->ref_count(), 2u);
    Variant b = a;
    Variant c = std::move(b);
    // The copy into b added a reference and the move handed it on to c, so the holders are the
    // test, a and c.
    EXPECT_EQ(o->ref_count(), 3u);
    EXPECT_EQ(c.dispatch(), o);
    EXPECT_EQ(a.to_int32().value, 42);  // an object converts as its default value
    a = Variant::from_i4(1);
    // Assigning a number to a gave its reference back; the test and c remain.
    EXPECT_EQ(o->ref_count(), 2u);
  }
  EXPECT_EQ(o->ref_count(), 1u);
  o->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(Variant, ACopyResolvesAReference) {
  Variant target = Variant::from_utf8("value");
  Variant ref = Variant::by_ref(&target);
  EXPECT_EQ(ref.vt(), plat::VT_BYREF | plat::VT_VARIANT);
  EXPECT_EQ(ref.to_utf8().value, "value");
  Variant copy = ref;
  EXPECT_EQ(copy.vt(), plat::VT_BSTR);
  // The copy has a string of its own, not a pointer to the target's.
  EXPECT_NE(copy.bstr(), target.bstr());
  std::int32_t number = 5;
  Variant int_ref = Variant::by_ref(plat::VT_I4, &number);
  // Changed after the reference was made: resolving reads the variable as it is then, not as it
  // was.
  number = 6;
  EXPECT_EQ(int_ref.resolved().integer(), 6);
  Variant nested = Variant::by_ref(&ref);  // a reference to a reference still ends at the value
  EXPECT_EQ(nested.resolved().to_utf8().value, "value");
}

}  // namespace
