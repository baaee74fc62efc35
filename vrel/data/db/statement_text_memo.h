// What a driver works out from a statement's text alone, remembered per thread by the text.
//
// A site sends the same few statements on every page, and the rewrites and analyses the drivers
// make of them (tokenising, the Jet rewrite, the count of a window cursor) cost more than the
// statement's own run on a warm database. Only a value that depends on nothing but the text may
// be kept here. The memo holds a bounded number of short texts: past the bound it starts again,
// and a long text (a bulk INSERT) is never kept, so memory stays small whatever a page sends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vrel {

template <typename Value>
class StatementTextMemo {
 public:
  // The value kept for `text`, or null. The pointer holds until the next Keep.
  const Value* Find(std::string_view text) const {
    auto it = values_.find(text);
    return it == values_.end() ? nullptr : &it->second;
  }

  void Keep(std::string_view text, Value value) {
    if (text.size() > kLongestText) return;
    if (values_.size() >= kMostTexts) values_.clear();
    values_.insert_or_assign(std::string(text), std::move(value));
  }

 private:
  static constexpr size_t kMostTexts = 128;
  static constexpr size_t kLongestText = 4096;

  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, Value, TextHash, std::equal_to<>> values_;
};

}  // namespace vrel
