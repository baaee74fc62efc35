/*
 * Checks the Dictionary from two sides: the first two tests call its C++ methods, and the last one
 * creates it by name and works through Invoke alone. Between them they cover insertion order,
 * which keys count as equal, and the error numbers that misuse raises.
 */
#include "tests/support/script_error.h"
#include "vrel/services/dictionary.h"

#include <gtest/gtest.h>

#include <vector>

#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/host/component_registry.h"

namespace vrel {
namespace {

std::vector<std::string> KeyTexts(const Variant& keys) {
  std::vector<std::string> texts;
  for (const Variant& k : keys.Array().Elements()) texts.push_back(k.Text());
  return texts;
}

using testing::ErrorOf;

TEST(DictionaryTest, KeepsInsertionOrderAndFindsByKey) {
  Dictionary d;
  for (const char* key : {"zeta", "alpha", "mid"}) d.Add(key, std::string(key) + "!");
  EXPECT_EQ(KeyTexts(d.Keys()), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(KeyTexts(d.Items()), (std::vector<std::string>{"zeta!", "alpha!", "mid!"}));
  EXPECT_EQ(d.Keys().Array().LBound(), 0);
  EXPECT_EQ(d.Item("alpha").Text(), "alpha!");
  EXPECT_EQ(d.Count(), 3);

  EXPECT_EQ(ErrorOf([&] { d.Add("alpha", 1); }), err::kDuplicateKey);
  d.Remove("zeta");
  EXPECT_EQ(KeyTexts(d.Keys()), (std::vector<std::string>{"alpha", "mid"}));
  EXPECT_EQ(d.Item("mid").Text(), "mid!");
  EXPECT_EQ(ErrorOf([&] { d.Remove("zeta"); }), Dictionary::kElementNotFound);
  // An existing key keeps its place and only its value changes; a key not yet there is appended,
  // so "new" comes last.
  d.SetItem("alpha", 2);
  d.SetItem("new", 3);
  EXPECT_EQ(KeyTexts(d.Keys()), (std::vector<std::string>{"alpha", "mid", "new"}));
  // Renaming keeps the position too: "mid" is second of three and "middle" stays second.
  d.RenameKey("mid", "middle");
  EXPECT_EQ(KeyTexts(d.Keys()), (std::vector<std::string>{"alpha", "middle", "new"}));
  EXPECT_EQ(ErrorOf([&] { d.RenameKey("alpha", "new"); }), err::kDuplicateKey);
  // Reading a missing key adds it, as the original component does.
  EXPECT_TRUE(d.Item("ghost").IsEmpty());
  EXPECT_TRUE(d.Exists("ghost"));
  d.RemoveAll();
  EXPECT_EQ(d.Count(), 0);
}

TEST(DictionaryTest, KeyIdentity) {
  Dictionary d;
  d.Add(1, "long");
  // Numbers are compared by value whatever their type, so 1, 1.0 and a 16-bit 1 are the same key.
  EXPECT_EQ(ErrorOf([&] { d.Add(1.0, "double"); }), err::kDuplicateKey);
  EXPECT_EQ(ErrorOf([&] { d.Add(static_cast<int16_t>(1), "integer"); }), err::kDuplicateKey);
  d.Add("1", "text");
  d.Add("A", "upper");
  d.Add("a", "lower");
  d.Add(true, "bool");
  // The five keys are the number 1, the text "1", "A", "a" and True.
  EXPECT_EQ(d.Count(), 5);
  EXPECT_EQ(ErrorOf([&] { d.Add(Variant(VariantArray()), 0); }), err::kTypeMismatch);
  // Text compare: only while empty.
  EXPECT_EQ(ErrorOf([&] { d.CompareMode(1); }), err::kInvalidCall);
  Dictionary t;
  t.CompareMode(1);
  t.Add("Key", 1);
  // With mode 1 letter case no longer tells keys apart, so "KEY" collides with "Key".
  EXPECT_EQ(ErrorOf([&] { t.Add("KEY", 2); }), err::kDuplicateKey);
  EXPECT_TRUE(t.Exists("key"));
}

TEST(DictionaryTest, ScriptAccessThroughTheRegistry) {
  // Registration has to come first, because Create finds the component by its name.
  RegisterDictionaryComponent();
  ObjectPtr d = ComponentRegistry::Instance().Create("scripting.dictionary");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->TypeName(), "Dictionary");
  std::vector<Variant> pair = {"a", 1};
  d->Invoke("ADD", CallKind::Method, pair);
  std::vector<Variant> set = {"b", 2};
  // A property assignment passes the key first and the new value last.
  d->Invoke("Item", CallKind::PropertyLet, set);
  std::vector<Variant> key = {"b"};
  EXPECT_EQ(d->Invoke("item", CallKind::PropertyGet, key).ToLong(), 2);
  EXPECT_TRUE(d->Invoke("Exists", CallKind::Method, key).ToBool());
  EXPECT_EQ(d->Invoke("Count", CallKind::PropertyGet, {}).ToLong(), 2);
  EXPECT_EQ(KeyTexts(d->Invoke("Keys", CallKind::Method, {})), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ErrorOf([&] { d->Invoke("Add", CallKind::Method, pair); }), err::kDuplicateKey);
  // "key" holds a single argument, while Add needs a key and a value.
  EXPECT_EQ(ErrorOf([&] { d->Invoke("Add", CallKind::Method, key); }), err::kWrongArgumentCount);
  EXPECT_EQ(ErrorOf([&] { d->Invoke("Sort", CallKind::Method, {}); }), err::kNoSuchMember);
}

}  // namespace
}  // namespace vrel
