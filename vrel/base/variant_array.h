// VariantArray: the array a Variant holds, with one or two dimensions and any lower bounds.
//
// Each dimension has a lower bound and an element count (upper bound = lower + count - 1, so an
// empty dimension has UBound = LBound - 1). Elements are stored with the first index varying
// fastest, as the automation host lays them out; a rows array (column, row) therefore keeps each
// row's columns together. Out-of-range subscripts and bad dimension numbers raise 9.
// A VariantArray is a plain value (copying it copies the elements); a Variant shares it and copies
// only on write.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vrel/base/variant.h"

namespace vrel {

class VariantArray {
 public:
  struct Bound {
    int32_t lower = 0;
    int32_t upper = -1;
  };

  // One dimension without elements: LBound 0, UBound -1 (what Array() gives).
  VariantArray();
  explicit VariantArray(Bound dim1);
  VariantArray(Bound dim1, Bound dim2);
  // One dimension holding `items`, the first at index `lower`.
  explicit VariantArray(std::vector<Variant> items, int32_t lower = 0);

  int Dimensions() const { return dims_; }
  int32_t LBound(int dim = 1) const;
  int32_t UBound(int dim = 1) const;
  size_t Size() const { return items_.size(); }

  // 9 when the subscripts are out of range or their number differs from Dimensions().
  const Variant& At(int32_t i) const;
  Variant& At(int32_t i);
  const Variant& At(int32_t i, int32_t j) const;
  Variant& At(int32_t i, int32_t j);

  // Storage order: the first index varies fastest.
  std::span<const Variant> Elements() const { return items_; }
  std::span<Variant> MutableElements() { return items_; }

  // Changes the upper bounds; each dimension that stays keeps its lower bound, a new one starts at
  // 0. Without `preserve` the array may change its number of dimensions and all elements become
  // Empty. With `preserve` the number of dimensions and every bound but the last dimension's upper
  // bound must stay, and the elements within the new bounds are kept; otherwise 9. An upper bound
  // below lower - 1 raises 9.
  void Redim(bool preserve, int32_t upper);
  void Redim(bool preserve, int32_t upper1, int32_t upper2);

  // True when `v` is one of this array's own elements.
  bool Holds(const Variant* v) const;

 private:
  void Reshape(bool preserve, int dims, const int32_t* uppers);
  size_t Offset(int32_t i, int dim) const;

  int dims_ = 1;
  int32_t lower_[2] = {0, 0};
  int32_t count_[2] = {0, 1};
  std::vector<Variant> items_;
};

}  // namespace vrel
