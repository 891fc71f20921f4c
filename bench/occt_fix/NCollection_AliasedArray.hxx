// The Debian 12 Open CASCADE 7.6.3 development files leave this header out,
// though Poly_ArrayOfNodes.hxx and Poly_ArrayOfUVNodes.hxx (and through them
// every header that reaches BRep_Builder.hxx) include it. This stand-in gives
// the interface those two headers use, so that a bench can include the
// modelling headers; a bench that includes it must never touch a
// triangulation's node arrays itself (only the libraries' own code does, with
// their own definition). It is found only when the system's own copy is
// missing: the folder comes after the system include folders.
#ifndef _NCollection_AliasedArray_HeaderFile
#define _NCollection_AliasedArray_HeaderFile

#include <Standard_DefineAlloc.hxx>
#include <Standard_OutOfRange.hxx>
#include <Standard_TypeMismatch.hxx>
#include <Standard_Macro.hxx>
#include <Standard_TypeDef.hxx>
#include <Standard.hxx>

#include <utility>

template <int MyAlignSize = 16>
class NCollection_AliasedArray {
 public:
  DEFINE_STANDARD_ALLOC

  explicit NCollection_AliasedArray(Standard_Integer theStride)
      : myData(NULL), myStride(theStride), mySize(0), myDeletable(Standard_False) {}

  NCollection_AliasedArray(Standard_Integer theStride, Standard_Integer theLength)
      : myData(NULL), myStride(theStride), mySize(theLength), myDeletable(Standard_True) {
    if (theLength <= 0 || myStride <= 0) throw Standard_OutOfRange("NCollection_AliasedArray, bad size");
    myData = static_cast<Standard_Byte*>(Standard::AllocateAligned(SizeBytes(), MyAlignSize));
  }

  template <typename Type_t>
  NCollection_AliasedArray(const Type_t& theBegin, Standard_Integer theLength)
      : myData(reinterpret_cast<Standard_Byte*>(const_cast<Type_t*>(&theBegin))),
        myStride(Standard_Integer(sizeof(Type_t))),
        mySize(theLength),
        myDeletable(Standard_False) {}

  NCollection_AliasedArray(NCollection_AliasedArray&& theOther)
      : myData(theOther.myData), myStride(theOther.myStride), mySize(theOther.mySize), myDeletable(theOther.myDeletable) {
    theOther.myData = NULL;
    theOther.mySize = 0;
    theOther.myDeletable = Standard_False;
  }

  ~NCollection_AliasedArray() { release(); }

  Standard_Integer Stride() const { return myStride; }
  Standard_Integer Size() const { return mySize; }
  Standard_Integer Length() const { return mySize; }
  Standard_Boolean IsEmpty() const { return mySize == 0; }
  Standard_Integer Lower() const { return 0; }
  Standard_Integer Upper() const { return mySize - 1; }
  Standard_Boolean IsDeletable() const { return myDeletable; }
  Standard_Size SizeBytes() const { return size_t(myStride) * size_t(mySize); }
  const Standard_Byte* ConstData() const { return myData; }
  Standard_Byte* ChangeData() { return myData; }

  NCollection_AliasedArray& Move(NCollection_AliasedArray& theOther) {
    if (&theOther == this) return *this;
    release();
    myData = theOther.myData;
    myStride = theOther.myStride;
    mySize = theOther.mySize;
    myDeletable = theOther.myDeletable;
    theOther.myData = NULL;
    theOther.mySize = 0;
    theOther.myDeletable = Standard_False;
    return *this;
  }

  const Standard_Byte* value(Standard_Integer theIndex) const { return myData + size_t(myStride) * size_t(theIndex); }
  Standard_Byte* changeValue(Standard_Integer theIndex) { return myData + size_t(myStride) * size_t(theIndex); }

  template <typename Type_t>
  const Type_t& Value(Standard_Integer theIndex) const {
    return *reinterpret_cast<const Type_t*>(value(theIndex));
  }
  template <typename Type_t>
  Type_t& ChangeValue(Standard_Integer theIndex) {
    return *reinterpret_cast<Type_t*>(changeValue(theIndex));
  }

 private:
  NCollection_AliasedArray(const NCollection_AliasedArray&) = delete;
  NCollection_AliasedArray& operator=(const NCollection_AliasedArray&) = delete;
  void release() {
    if (myDeletable) Standard::FreeAligned(myData);
    myData = NULL;
  }

 protected:
  Standard_Byte* myData;
  Standard_Integer myStride;
  Standard_Integer mySize;
  Standard_Boolean myDeletable;
};

#endif
