/*
 * Checks VariantArray, an array of Variant elements, in one and two dimensions, and how a Variant
 * holds such an array. The first tests cover bounds, subscripts and storage order; the Redim tests
 * then show what survives a change of size. The last ones cover sharing: copies of a Variant use
 * one array until MutableArray gives the writer its own, and this also has to hold when a value is
 * assigned into or out of itself.
 */
#include "vrel/base/variant_array.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vrel/base/error.h"

namespace vrel {
namespace {

using ::testing::Property;
using ::testing::Throws;

// Matches a callable that throws a ScriptError with this number, so the checks wrap each call in a
// lambda instead of calling it directly.
auto Raises(int number) { return Throws<ScriptError>(Property(&ScriptError::number, number)); }

TEST(VariantArrayTest, EmptyArrayHasUpperBoundBelowLowerBound) {
  VariantArray a;
  EXPECT_EQ(a.Dimensions(), 1);
  EXPECT_EQ(a.LBound(), 0);
  EXPECT_EQ(a.UBound(), -1);
  EXPECT_EQ(a.Size(), 0u);
  EXPECT_THAT([&] { a.At(0); }, Raises(err::kSubscriptOutOfRange));
}

TEST(VariantArrayTest, OneDimensionWithAnyLowerBound) {
  VariantArray a(VariantArray::Bound{1, 3});
  EXPECT_EQ(a.LBound(1), 1);
  EXPECT_EQ(a.UBound(1), 3);
  EXPECT_EQ(a.Size(), 3u);
  a.At(1) = "first";
  a.At(3) = 3;
  EXPECT_EQ(a.Elements()[0].Str(), "first");
  EXPECT_EQ(a.Elements()[2].ToLong(), 3);
  EXPECT_TRUE(a.At(2).IsEmpty());
  // The extreme values catch a range test that subtracts the lower bound in 32 bits: INT32_MIN - 1
  // would overflow.
  for (int32_t bad : {0, 4, -1, INT32_MIN, INT32_MAX}) {
    EXPECT_THAT([&] { a.At(bad); }, Raises(err::kSubscriptOutOfRange)) << bad;
  }
  EXPECT_THAT([&] { a.At(1, 1); }, Raises(err::kSubscriptOutOfRange));  // wrong number of subscripts
  EXPECT_THAT([&] { a.LBound(2); }, Raises(err::kSubscriptOutOfRange));
  EXPECT_THAT([&] { a.UBound(0); }, Raises(err::kSubscriptOutOfRange));

  VariantArray items({Variant("a"), Variant("b")}, 1);
  EXPECT_EQ(items.UBound(), 2);
  EXPECT_EQ(items.At(2).Str(), "b");
  EXPECT_THAT([] { VariantArray(VariantArray::Bound{5, 3}); }, Raises(err::kSubscriptOutOfRange));
}

TEST(VariantArrayTest, RowsArrayIsIndexedColumnThenRow) {
  VariantArray rows(VariantArray::Bound{0, 2}, VariantArray::Bound{0, 1});  // 3 columns, 2 rows
  EXPECT_EQ(rows.Dimensions(), 2);
  EXPECT_EQ(rows.UBound(1), 2);
  EXPECT_EQ(rows.UBound(2), 1);
  EXPECT_EQ(rows.Size(), 6u);
  for (int32_t row = 0; row <= 1; ++row) {
    // With three columns, element (col, row) is stored at col + 3 * row, so (2, 1) is the sixth
    // and holds 12.
    for (int32_t col = 0; col <= 2; ++col) rows.At(col, row) = row * 10 + col;
  }
  // The first index varies fastest in storage.
  std::vector<int32_t> stored;
  for (const Variant& v : rows.Elements()) stored.push_back(v.ToLong());
  EXPECT_EQ(stored, (std::vector<int32_t>{0, 1, 2, 10, 11, 12}));
  // Each subscript is checked against its own dimension; as a plain offset, column 3 of row 0
  // would land on (0, 1).
  EXPECT_THAT([&] { rows.At(3, 0); }, Raises(err::kSubscriptOutOfRange));
  EXPECT_THAT([&] { rows.At(0, 2); }, Raises(err::kSubscriptOutOfRange));
  EXPECT_THAT([&] { rows.At(0); }, Raises(err::kSubscriptOutOfRange));
  EXPECT_THAT([&] { rows.UBound(3); }, Raises(err::kSubscriptOutOfRange));
}

TEST(VariantArrayTest, RedimPreserveKeepsElements) {
  VariantArray a({Variant(1), Variant(2), Variant(3)});
  a.Redim(true, 4);
  EXPECT_EQ(a.UBound(), 4);
  EXPECT_EQ(a.At(2).ToLong(), 3);
  EXPECT_TRUE(a.At(4).IsEmpty());
  a.Redim(true, 0);
  EXPECT_EQ(a.Size(), 1u);
  EXPECT_EQ(a.At(0).ToLong(), 1);
  // An upper bound one below the lower bound is accepted and leaves no elements; -2 is refused
  // further down.
  a.Redim(true, -1);
  EXPECT_EQ(a.Size(), 0u);

  VariantArray rows(VariantArray::Bound{0, 1}, VariantArray::Bound{0, 0});
  rows.At(0, 0) = "a";
  rows.At(1, 0) = "b";
  // The upper bounds become 1 and 2, so the rows grow from one to three while the columns stay.
  rows.Redim(true, 1, 2);  // add rows
  EXPECT_EQ(rows.At(0, 0).Str(), "a");
  EXPECT_EQ(rows.At(1, 0).Str(), "b");
  EXPECT_TRUE(rows.At(1, 2).IsEmpty());
}

TEST(VariantArrayTest, RedimPreserveChangesOnlyTheLastDimension) {
  VariantArray rows(VariantArray::Bound{0, 1}, VariantArray::Bound{0, 1});
  rows.At(1, 1) = "kept";
  EXPECT_THAT([&] { rows.Redim(true, 2, 1); }, Raises(err::kSubscriptOutOfRange));
  // With preserve, the number of dimensions must stay the same too.
  EXPECT_THAT([&] { rows.Redim(true, 3); }, Raises(err::kSubscriptOutOfRange));
  EXPECT_EQ(rows.At(1, 1).Str(), "kept");  // a refused Redim changes nothing
  EXPECT_THAT([&] { rows.Redim(true, 1, -2); }, Raises(err::kSubscriptOutOfRange));

  VariantArray one({Variant(1)});
  EXPECT_THAT([&] { one.Redim(true, 0, 0); }, Raises(err::kSubscriptOutOfRange));
}

TEST(VariantArrayTest, RedimWithoutPreserveEmptiesAndMayChangeDimensions) {
  VariantArray a(VariantArray::Bound{1, 2});
  a.At(1) = 5;
  a.Redim(false, 3);
  EXPECT_EQ(a.LBound(), 1);  // the dimension keeps its lower bound
  EXPECT_EQ(a.UBound(), 3);
  EXPECT_TRUE(a.At(1).IsEmpty());
  a.Redim(false, 2, 4);
  EXPECT_EQ(a.Dimensions(), 2);
  EXPECT_EQ(a.LBound(2), 0);
  // The first dimension runs from 1 to 2 and the new second one from 0 to 4.
  EXPECT_EQ(a.Size(), 2u * 5u);
  EXPECT_THAT([&] { a.Redim(false, -5); }, Raises(err::kSubscriptOutOfRange));
}

TEST(VariantArrayTest, VariantCopiesShareUntilWritten) {
  Variant a(VariantArray({Variant("x"), Variant("y")}));
  Variant b = a;
  EXPECT_EQ(&a.Array(), &b.Array());  // copying is O(1)
  // b shares its array with a here, so asking for write access first gives b a copy.
  b.MutableArray().At(0) = "changed";
  EXPECT_EQ(a.Array().At(0).Str(), "x");
  EXPECT_EQ(b.Array().At(0).Str(), "changed");
  VariantArray* own = &b.MutableArray();
  EXPECT_EQ(&b.MutableArray(), own);  // no copy once unshared

  VariantArray plain = a.Array();  // a VariantArray itself copies its elements
  plain.At(1) = "z";
  EXPECT_EQ(a.Array().At(1).Str(), "y");

  EXPECT_THAT([] { Variant(1).Array(); }, Raises(err::kTypeMismatch));
  EXPECT_THAT([] { Variant("x").MutableArray(); }, Raises(err::kTypeMismatch));
  EXPECT_THAT([&] { a.ToString(); }, Raises(err::kTypeMismatch));
  EXPECT_FALSE(a.IsNumeric());
}

TEST(VariantArrayTest, ArrayAssignedIntoItsOwnElementIsCopied) {
  Variant a(VariantArray({Variant(1), Variant(2)}));
  // Storing a shared reference to the same array would make it own itself and never be freed.
  a.MutableArray().At(0) = a;
  const Variant& inner = a.Array().At(0);
  ASSERT_TRUE(inner.IsArray());
  EXPECT_EQ(inner.Array().At(0).ToLong(), 1);  // the value before the assignment
  EXPECT_NE(&inner.Array(), &a.Array());

  Variant b(VariantArray({Variant(1)}));
  b.MutableArray().At(0) = std::move(b);
  ASSERT_TRUE(b.IsArray());
  EXPECT_TRUE(b.Array().At(0).IsArray());
  // Leak checking (ASan) shows that no array holds itself.
}

TEST(VariantArrayTest, VariantAssignedFromItsOwnElement) {
  Variant a(VariantArray({Variant("first element, long enough to live on the heap"), Variant(2)}));
  // The source lives inside the array that this assignment releases, so its value has to be taken
  // before the array goes.
  a = a.Array().At(0);
  EXPECT_EQ(a.Str(), "first element, long enough to live on the heap");

  Variant b(VariantArray({Variant(VariantArray({Variant(7)}))}));
  b = std::move(b.MutableArray().At(0));
  EXPECT_EQ(b.Array().At(0).ToLong(), 7);
}

}  // namespace
}  // namespace vrel
