#pragma once

// The drafting's size value times a width while a dimension command runs
// (the current width of new objects; for dimedit the edited dimension's):
// applied when made, given back by restore() and at the end. A width that is
// not a positive finite number leaves the size as it is.
class DimSizeScale {
 public:
  explicit DimSizeScale(double width);
  ~DimSizeScale() { restore(); }
  DimSizeScale(const DimSizeScale&) = delete;
  DimSizeScale& operator=(const DimSizeScale&) = delete;
  void apply();
  void restore();

 private:
  double width_;
  double saved_ = 1.0;
  bool applied_ = false;
};
