#include "vrel/base/variant_array.h"

#include <functional>
#include <new>

#include "vrel/base/error.h"

namespace vrel {
namespace {

int32_t CountOf(VariantArray::Bound b) {
  int64_t count = static_cast<int64_t>(b.upper) - b.lower + 1;
  if (count < 0) Raise(err::kSubscriptOutOfRange);
  return static_cast<int32_t>(count);
}

// Elements for the given counts; 7 when they cannot be held.
std::vector<Variant> MakeElements(int64_t count0, int64_t count1) {
  int64_t total = count0 * count1;  // each count fits in 32 bits, so no 64-bit overflow
  if (total > INT32_MAX) Raise(err::kOutOfMemory);
  try {
    return std::vector<Variant>(static_cast<size_t>(total));
  } catch (const std::bad_alloc&) {
    Raise(err::kOutOfMemory);
  }
}

}  // namespace

VariantArray::VariantArray() = default;

VariantArray::VariantArray(Bound dim1) : dims_(1), lower_{dim1.lower, 0}, count_{CountOf(dim1), 1} {
  items_ = MakeElements(count_[0], 1);
}

VariantArray::VariantArray(Bound dim1, Bound dim2)
    : dims_(2), lower_{dim1.lower, dim2.lower}, count_{CountOf(dim1), CountOf(dim2)} {
  items_ = MakeElements(count_[0], count_[1]);
}

VariantArray::VariantArray(std::vector<Variant> items, int32_t lower)
    : dims_(1), lower_{lower, 0}, items_(std::move(items)) {
  if (items_.size() > static_cast<size_t>(INT32_MAX) ||
      static_cast<int64_t>(lower) + static_cast<int64_t>(items_.size()) - 1 > INT32_MAX) {
    Raise(err::kSubscriptOutOfRange);
  }
  count_[0] = static_cast<int32_t>(items_.size());
}

int32_t VariantArray::LBound(int dim) const {
  if (dim < 1 || dim > dims_) Raise(err::kSubscriptOutOfRange);
  return lower_[dim - 1];
}

int32_t VariantArray::UBound(int dim) const {
  if (dim < 1 || dim > dims_) Raise(err::kSubscriptOutOfRange);
  return static_cast<int32_t>(static_cast<int64_t>(lower_[dim - 1]) + count_[dim - 1] - 1);
}

size_t VariantArray::Offset(int32_t i, int dim) const {
  int64_t k = static_cast<int64_t>(i) - lower_[dim];
  if (k < 0 || k >= count_[dim]) Raise(err::kSubscriptOutOfRange);
  return static_cast<size_t>(k);
}

const Variant& VariantArray::At(int32_t i) const {
  if (dims_ != 1) Raise(err::kSubscriptOutOfRange);
  return items_[Offset(i, 0)];
}

Variant& VariantArray::At(int32_t i) {
  return const_cast<Variant&>(static_cast<const VariantArray&>(*this).At(i));
}

const Variant& VariantArray::At(int32_t i, int32_t j) const {
  if (dims_ != 2) Raise(err::kSubscriptOutOfRange);
  return items_[Offset(i, 0) + Offset(j, 1) * static_cast<size_t>(count_[0])];
}

Variant& VariantArray::At(int32_t i, int32_t j) {
  return const_cast<Variant&>(static_cast<const VariantArray&>(*this).At(i, j));
}

void VariantArray::Redim(bool preserve, int32_t upper) { Reshape(preserve, 1, &upper); }

void VariantArray::Redim(bool preserve, int32_t upper1, int32_t upper2) {
  const int32_t uppers[2] = {upper1, upper2};
  Reshape(preserve, 2, uppers);
}

void VariantArray::Reshape(bool preserve, int dims, const int32_t* uppers) {
  int32_t lower[2] = {0, 0};
  int32_t count[2] = {0, 1};
  for (int d = 0; d < dims; ++d) {
    lower[d] = d < dims_ ? lower_[d] : 0;
    count[d] = CountOf({lower[d], uppers[d]});
  }
  if (preserve) {
    // Only the last dimension may change, so the kept elements stay where they are.
    if (dims != dims_) Raise(err::kSubscriptOutOfRange);
    for (int d = 0; d + 1 < dims; ++d) {
      if (count[d] != count_[d]) Raise(err::kSubscriptOutOfRange);
    }
    int64_t total = static_cast<int64_t>(count[0]) * count[1];
    if (total > INT32_MAX) Raise(err::kOutOfMemory);
    try {
      items_.resize(static_cast<size_t>(total));
    } catch (const std::bad_alloc&) {
      Raise(err::kOutOfMemory);
    }
  } else {
    items_ = MakeElements(count[0], count[1]);
  }
  dims_ = dims;
  lower_[0] = lower[0];
  lower_[1] = lower[1];
  count_[0] = count[0];
  count_[1] = count[1];
}

bool VariantArray::Holds(const Variant* v) const {
  std::less<const Variant*> before;
  const Variant* begin = items_.data();
  return !before(v, begin) && before(v, begin + items_.size());
}

}  // namespace vrel
