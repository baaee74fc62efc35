/*
 * Keeps an insertion-ordered collection in two structures that must agree: entries_ holds the
 * pairs in order, and index_ maps each key's identity string to its position there. Lookups go
 * through Identity, so that method alone decides which keys count as the same. Add and RenameKey
 * patch the index in place, while Remove shifts positions and has it rebuilt. Script calls arrive
 * by name at Invoke, which checks the argument count and forwards to the typed methods.
 */
#include "vrel/services/dictionary.h"

#include <cstring>
#include <mutex>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/host/component_registry.h"

namespace vrel {
namespace {

// The raw bytes serve as map key, so apart from the two zeros numbers match when their doubles
// agree bit for bit. The length is passed explicitly because a double such as 1.0 contains zero
// bytes.
std::string BitsOf(double value) {
  if (value == 0) value = 0;  // -0 and 0 are one key
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  return std::string(bytes, sizeof value);
}

void RequireArguments(std::span<Variant> args, size_t count) {
  if (args.size() != count)
    Raise(err::kWrongArgumentCount, "Wrong number of arguments or invalid property assignment");
}

}  // namespace

// The leading letter keeps the types apart: the text "1" becomes "s1", True becomes "b1" and the
// number 1 becomes "n" plus its bytes. Without it, the text "e" and an Empty key would collide.
std::string Dictionary::Identity(const Variant& key) const {
  switch (key.Type()) {
    case VarType::Empty:
      return "e";
    case VarType::Null:
      return "z";
    case VarType::String:
      // The identity of a text key depends on the compare mode, so strings already in index_ would
      // go stale if the mode changed while keys are present. Any mode but 0 folds case.
      return "s" + (compare_mode_ == 0 ? key.Str() : LCase(key.Str()));
    case VarType::Boolean:
      return key.ToBool() ? "b1" : "b0";
    case VarType::Date:
      return "d" + BitsOf(key.ToDate());
    case VarType::Object: {
      const void* address = key.ToObject().get();
      char bytes[sizeof address];
      std::memcpy(bytes, &address, sizeof address);
      return "o" + std::string(bytes, sizeof address);
    }
    case VarType::Array:
      Raise(err::kTypeMismatch);
    default:
      // Going through double is what makes an integer 1 and a floating 1.0 the same key.
      return "n" + BitsOf(key.ToDouble());
  }
}

long Dictionary::Find(const Variant& key) const {
  auto it = index_.find(Identity(key));
  return it == index_.end() ? -1 : static_cast<long>(it->second);
}

void Dictionary::Reindex() {
  index_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) index_[Identity(entries_[i].key)] = i;
}

void Dictionary::Add(const Variant& key, const Variant& item) {
  // The identity is computed before anything changes, so an array key raises with the dictionary
  // untouched.
  std::string identity = Identity(key);
  if (index_.count(identity)) Raise(err::kDuplicateKey);
  // The size before the push is the position the new entry is about to take, so this line has to
  // precede push_back.
  index_.emplace(std::move(identity), entries_.size());
  entries_.push_back({key, item});
}

bool Dictionary::Exists(const Variant& key) const { return Find(key) >= 0; }

Variant Dictionary::Item(const Variant& key) {
  long i = Find(key);
  if (i >= 0) return entries_[i].item;
  // A read can therefore grow the collection: after Item("x") on an empty dictionary, Count() is
  // 1.
  Add(key, Variant());
  return Variant();
}

void Dictionary::SetItem(const Variant& key, const Variant& item) {
  long i = Find(key);
  if (i >= 0) {
    // A present key keeps its place in the order.
    entries_[i].item = item;
  } else {
    Add(key, item);
  }
}

void Dictionary::RenameKey(const Variant& key, const Variant& new_key) {
  long i = Find(key);
  if (i < 0) Raise(kElementNotFound, "Element not found");
  std::string identity = Identity(new_key);
  auto present = index_.find(identity);
  // A new key that lands on the same entry is allowed: under text compare, "abc" can be renamed to
  // "ABC" to change its spelling.
  if (present != index_.end() && present->second != static_cast<size_t>(i)) Raise(err::kDuplicateKey);
  // Erase before inserting: when both keys share one identity, the reverse order would delete the
  // slot just written.
  index_.erase(Identity(key));
  index_[identity] = static_cast<size_t>(i);
  entries_[i].key = new_key;
}

void Dictionary::Remove(const Variant& key) {
  long i = Find(key);
  if (i < 0) Raise(kElementNotFound, "Element not found");
  entries_.erase(entries_.begin() + i);
  // Entries behind the removed one move down by one, so their stored positions are wrong until
  // this runs: removing b from a, b, c moves c from 2 to 1.
  Reindex();
}

void Dictionary::RemoveAll() {
  entries_.clear();
  index_.clear();
}

Variant Dictionary::Keys() const {
  std::vector<Variant> keys;
  keys.reserve(entries_.size());
  for (const Entry& e : entries_) keys.push_back(e.key);
  return Variant(VariantArray(std::move(keys)));
}

Variant Dictionary::Items() const {
  std::vector<Variant> items;
  items.reserve(entries_.size());
  for (const Entry& e : entries_) items.push_back(e.item);
  return Variant(VariantArray(std::move(items)));
}

void Dictionary::CompareMode(const Variant& mode) {
  int32_t value = mode.ToLong();
  // Setting the mode already in force is accepted even when keys are present.
  if (value < 0 || (!entries_.empty() && value != compare_mode_)) Raise(err::kInvalidCall);
  compare_mode_ = value;
}

Variant Dictionary::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  std::string member = LCase(name);
  // In an assignment the new value is the last argument, so Item and Key expect two arguments here
  // and CompareMode one.
  bool assigns = kind == CallKind::PropertyLet || kind == CallKind::PropertySet;
  if (member == "item" || member.empty()) {
    if (assigns) {
      RequireArguments(args, 2);
      SetItem(args[0], args[1]);
      return Variant();
    }
    RequireArguments(args, 1);
    return Item(args[0]);
  }
  if (member == "key" && assigns) {
    RequireArguments(args, 2);
    RenameKey(args[0], args[1]);
    return Variant();
  }
  if (member == "comparemode") {
    if (assigns) {
      RequireArguments(args, 1);
      CompareMode(args[0]);
      return Variant();
    }
    RequireArguments(args, 0);
    return CompareMode();
  }
  // Assigning to one of these names skips the block and ends in the base class, as do unknown
  // names and a read of "key".
  if (!assigns) {
    if (member == "add") {
      RequireArguments(args, 2);
      Add(args[0], args[1]);
      return Variant();
    }
    if (member == "exists") {
      RequireArguments(args, 1);
      return Exists(args[0]);
    }
    if (member == "remove") {
      RequireArguments(args, 1);
      Remove(args[0]);
      return Variant();
    }
    if (member == "removeall") {
      RequireArguments(args, 0);
      RemoveAll();
      return Variant();
    }
    if (member == "keys") {
      RequireArguments(args, 0);
      return Keys();
    }
    if (member == "items") {
      RequireArguments(args, 0);
      return Items();
    }
    if (member == "count") {
      RequireArguments(args, 0);
      return Count();
    }
  }
  return Object::Invoke(name, kind, args);
}

void RegisterDictionaryComponent() {
  static std::once_flag once;
  // Later calls do nothing, so they don't replace a factory that was registered under the same
  // name in the meantime.
  std::call_once(once, [] {
    ComponentRegistry::Instance().Register(kDictionaryProgId, [] { return std::make_shared<Dictionary>(); });
  });
}

namespace {
// Registers the component when the program starts, before any test can override it: this object
// file is always linked, because the code that creates dictionaries calls the function above.
const bool registered_at_start = (RegisterDictionaryComponent(), true);
}  // namespace

}  // namespace vrel
