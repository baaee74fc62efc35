// Dictionary: the keyed collection component "Scripting.Dictionary".
//
// Keys keep the order in which they were added; Keys() and Items() enumerate in that order. A key
// is text, a number, a Boolean, a date, Empty, Null or an object (compared by identity). Text keys
// compare exactly, or without regard to case when CompareMode is 1 (text compare); numbers compare
// by value whatever their subtype (1 and 1.0 are one key), and 1 and "1" are two keys, as in the
// original component. Add of a present key raises 457; Remove of a missing key raises 32811.
// Reading Item of a missing key adds it with an Empty item, as the original component does.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "vrel/base/object.h"
#include "vrel/base/variant.h"

namespace vrel {

inline constexpr const char* kDictionaryProgId = "Scripting.Dictionary";

class Dictionary : public Object {
 public:
  static constexpr int kElementNotFound = 32811;

  std::string TypeName() const override { return "Dictionary"; }

  void Add(const Variant& key, const Variant& item);
  bool Exists(const Variant& key) const;
  // The item of `key`; a missing key is added with an Empty item.
  Variant Item(const Variant& key);
  // Replaces the item of `key`, or adds the pair.
  void SetItem(const Variant& key, const Variant& item);
  // Renames `key` to `new_key`: 32811 when `key` is missing, 457 when `new_key` is present.
  void RenameKey(const Variant& key, const Variant& new_key);
  void Remove(const Variant& key);
  void RemoveAll();
  // Zero-based arrays, in insertion order.
  Variant Keys() const;
  Variant Items() const;
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // 0 binary (the default), 1 text; changing it once the dictionary holds keys raises 5.
  int32_t CompareMode() const { return compare_mode_; }
  void CompareMode(const Variant& mode);

  // Script access: Add, Exists, Item (get, let, set; also the default member ""), Key (let),
  // Remove, RemoveAll, Keys, Items, Count, CompareMode.
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

 private:
  struct Entry {
    Variant key;
    Variant item;
  };

  std::string Identity(const Variant& key) const;
  // Index into entries_, or -1.
  long Find(const Variant& key) const;
  void Reindex();

  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
  int32_t compare_mode_ = 0;
};

// Puts "Scripting.Dictionary" into the component registry. Idempotent; the code that creates
// dictionaries calls it, so that the component is there whatever the linker kept.
void RegisterDictionaryComponent();

}  // namespace vrel
