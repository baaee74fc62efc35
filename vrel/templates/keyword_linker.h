// Linking a list of keywords in the text between the tags of an HTML fragment, all keywords found
// in one pass, with the outcome of linking them one after another in list order.
//
// The rules, keyword by keyword on the text as the earlier keywords left it:
// - A keyword is looked at only when its name occurs in the text exactly (case and all), anywhere:
//   in text, tags, or a link an earlier keyword made.
// - A stretch is the text after a ">" up to the next "<", with no ">" in it, unless that "<" begins
//   "/a" in any case (the end of a link, or of abbr, address...) or the stretch holds invalid UTF-8.
//   Text before the first tag and after the last is no stretch.
// - In each stretch that holds the keyword (letters compared without regard to case, see
//   keyword_search.h), the last occurrence is replaced by the keyword's link, so the link shows the
//   name as stored. Stretches are taken in document order; each one counts against the keyword's
//   limit, and linking one links every stretch of identical text at the same time, including
//   stretches the keyword's own earlier links left before them.
// - A link's own text is no stretch, so no later keyword links inside it.
// A name with "<" or ">" in it could only match across a tag, and is never linked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vrel {

class KeywordSearch;

// What a keyword's matches become: the whole link, and how many matches to link (0: all).
struct KeywordLinkTarget {
  std::string link;
  int64_t limit = 0;
};

class KeywordLinker {
 public:
  explicit KeywordLinker(std::vector<std::string> names);
  ~KeywordLinker();

  const std::vector<std::string>& names() const { return names_; }

  // `html` with the keywords linked. `target_of(k)` is asked once for each keyword k that is looked
  // at (its name occurs), in list order, and may throw: the call then fails with it.
  std::string Link(std::string_view html, const std::function<KeywordLinkTarget(std::size_t)>& target_of) const;

 private:
  std::vector<std::string> names_;
  std::vector<bool> linkable_;
  std::unique_ptr<const KeywordSearch> search_;
};

}  // namespace vrel
