#include "vrel/templates/keyword_linker.h"

#include <map>
#include <unordered_map>
#include <unordered_set>

#include "vrel/base/utf8.h"
#include "vrel/templates/keyword_search.h"

namespace vrel {
namespace {

bool Linkable(const std::string& name) {
  return !name.empty() && name.find_first_of("<>") == std::string::npos && utf8::IsValid(name);
}

// A stretch's "<" that begins "/a" (any case) ends a link or a tag such as abbr: text before it stays.
bool ClosesA(std::string_view html, std::size_t less_than) {
  return less_than + 2 < html.size() && html[less_than + 1] == '/' &&
         (html[less_than + 2] == 'a' || html[less_than + 2] == 'A');
}

// The texts of the stretches a keyword may link, by begin offset, each with its end offset.
std::map<std::size_t, std::size_t> Stretches(std::string_view html) {
  std::map<std::size_t, std::size_t> stretches;
  for (std::size_t open = html.find('>'); open != std::string_view::npos;) {
    const std::size_t close = html.find_first_of("<>", open + 1);
    if (close == std::string_view::npos) break;
    if (html[close] == '<') {
      const std::size_t begin = open + 1;
      // Invalid bytes match nothing, so a stretch that holds one never matches as a whole.
      if (close > begin && !ClosesA(html, close) && utf8::IsValid(html.substr(begin, close - begin)))
        stretches.emplace_hint(stretches.end(), begin, close);
      open = html.find('>', close + 1);
    } else {
      open = close;
    }
  }
  return stretches;
}

// One run of a link over the text: the stretches still unlinked, and the occurrences replaced so far.
class LinkRun {
 public:
  LinkRun(std::string_view html, const std::vector<std::string>& names,
          std::vector<std::vector<KeywordOccurrence>> occurrences)
      : html_(html), names_(names), occurrences_(std::move(occurrences)), targets_(names.size()),
        live_(Stretches(html)) {}

  // Whether the text, as the earlier keywords left it, holds the keyword's name exactly.
  bool Holds(std::size_t keyword) const {
    const std::string& name = names_[keyword];
    for (const KeywordOccurrence& o : occurrences_[keyword])
      if (html_.compare(o.begin, o.end - o.begin, name) == 0 && !Replaced(o)) return true;
    // A name that holds neither "<" nor ">" can only be made anew inside a link.
    for (std::size_t k : linking_keywords_)
      if (targets_[k].link.find(name) != std::string::npos) return true;
    return false;
  }

  void Link(std::size_t keyword, KeywordLinkTarget target) {
    targets_[keyword] = std::move(target);
    keyword_ = keyword;
    candidates_.clear();
    by_text_.clear();
    FindCandidates();
    // The matches are the stretches that held the keyword before any of them was linked.
    const std::size_t matches = candidates_.size();
    std::unordered_set<std::string_view> linked_texts;
    int64_t count = 0;
    for (std::size_t m = 0; m < matches; ++m) {
      const std::string_view text = TextOf(candidates_[m]);
      // A stretch whose text was linked already went with the first of its kind; it still counts.
      if (linked_texts.insert(text).second) {
        const std::vector<std::size_t> same = std::move(by_text_[text]);
        for (std::size_t c : same) Split(c);
      }
      ++count;
      const int64_t limit = targets_[keyword].limit;
      if (limit > 0 && count >= limit) break;
    }
  }

  std::string Result() const {
    std::string out;
    out.reserve(html_.size() + html_.size() / 8);
    std::size_t copied = 0;
    for (const auto& [begin, replacement] : replaced_) {
      out.append(html_, copied, begin - copied);
      out += targets_[replacement.keyword].link;
      copied = replacement.end;
    }
    out.append(html_, copied);
    return out;
  }

 private:
  struct Replacement {
    std::size_t end;
    std::size_t keyword;
  };
  // A stretch that holds the keyword: its text, and its occurrences (a range of the keyword's).
  struct Candidate {
    std::size_t begin;
    std::size_t end;
    std::size_t first;
    std::size_t count;
  };

  std::string_view TextOf(const Candidate& c) const { return html_.substr(c.begin, c.end - c.begin); }

  bool Replaced(const KeywordOccurrence& o) const {
    auto after = replaced_.lower_bound(o.end);
    if (after == replaced_.begin()) return false;
    return std::prev(after)->second.end > o.begin;
  }

  void AddCandidate(const Candidate& c) {
    candidates_.push_back(c);
    by_text_[TextOf(c)].push_back(candidates_.size() - 1);
  }

  void FindCandidates() {
    const std::vector<KeywordOccurrence>& found = occurrences_[keyword_];
    Candidate current{0, 0, 0, 0};
    for (std::size_t i = 0; i < found.size(); ++i) {
      auto stretch = live_.upper_bound(found[i].begin);
      if (stretch == live_.begin()) continue;
      --stretch;
      if (stretch->second < found[i].end) continue;
      if (current.count > 0 && current.begin == stretch->first) {
        ++current.count;
        continue;
      }
      if (current.count > 0) AddCandidate(current);
      current = {stretch->first, stretch->second, i, 1};
    }
    if (current.count > 0) AddCandidate(current);
  }

  // Links the last occurrence in the stretch; what is left before it may be linked again by the
  // same keyword when an identical stretch is linked later.
  void Split(std::size_t candidate) {
    const Candidate c = candidates_[candidate];
    const std::vector<KeywordOccurrence>& found = occurrences_[keyword_];
    const KeywordOccurrence& last = found[c.first + c.count - 1];
    live_.erase(c.begin);
    if (last.begin > c.begin) live_.emplace(c.begin, last.begin);
    if (c.end > last.end) live_.emplace(last.end, c.end);
    if (linking_keywords_.empty() || linking_keywords_.back() != keyword_) linking_keywords_.push_back(keyword_);
    replaced_.emplace(last.begin, Replacement{last.end, keyword_});
    std::size_t before = 0;
    while (before + 1 < c.count && found[c.first + before].end <= last.begin) ++before;
    if (before > 0) AddCandidate({c.begin, last.begin, c.first, before});
  }

  std::string_view html_;
  const std::vector<std::string>& names_;
  std::vector<std::vector<KeywordOccurrence>> occurrences_;  // by keyword, in order of beginning
  std::vector<KeywordLinkTarget> targets_;
  std::map<std::size_t, std::size_t> live_;       // unlinked stretches: begin to end
  std::map<std::size_t, Replacement> replaced_;   // linked occurrences by begin
  std::vector<std::size_t> linking_keywords_;     // keywords that linked something, in order
  std::size_t keyword_ = 0;
  std::vector<Candidate> candidates_;
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_text_;
};

}  // namespace

KeywordLinker::KeywordLinker(std::vector<std::string> names) : names_(std::move(names)) {
  std::vector<std::string> searched;
  searched.reserve(names_.size());
  for (const std::string& name : names_) {
    linkable_.push_back(Linkable(name));
    searched.push_back(linkable_.back() ? name : std::string());
  }
  search_ = std::make_unique<const KeywordSearch>(searched);
}

KeywordLinker::~KeywordLinker() = default;

std::string KeywordLinker::Link(std::string_view html,
                                const std::function<KeywordLinkTarget(std::size_t)>& target_of) const {
  std::vector<std::vector<KeywordOccurrence>> occurrences(names_.size());
  for (const KeywordOccurrence& o : search_->FindAll(html)) occurrences[o.keyword].push_back(o);
  LinkRun run(html, names_, std::move(occurrences));
  for (std::size_t k = 0; k < names_.size(); ++k) {
    if (!linkable_[k] || !run.Holds(k)) continue;
    run.Link(k, target_of(k));
  }
  return run.Result();
}

}  // namespace vrel
