#include "vrel/templates/keyword_search.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <bit>
#include <deque>
#include <map>

#include "vrel/base/utf8.h"

namespace vrel {
namespace {

// glibc's C.UTF-8 carries the full Unicode case tables; the locale is made once and never freed.
locale_t CaseLocale() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  return loc;
}

constexpr std::size_t kBmpSize = 0x10000;

}  // namespace

// Upper then lower case brings together the characters the pattern engine matches without regard
// to case (compared with PCRE2 10.42 over every code point). The one difference: PCRE2 pairs dotted İ
// and dotless ı with nothing, while the case tables lower İ and raise ı to i and I.
char32_t CaselessKey(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  if (c == 0x130 || c == 0x131) return c;
  const locale_t loc = CaseLocale();
  if (!loc) return c;
  return static_cast<char32_t>(towlower_l(towupper_l(static_cast<wint_t>(c), loc), loc));
}

KeywordSearch::KeywordSearch(std::span<const std::string> keywords) : lengths_(keywords.size(), 0) {
  // The trie, with ordered child maps while it grows.
  std::vector<std::map<uint32_t, uint32_t>> children(1);
  std::vector<std::vector<uint32_t>> ends(1);
  for (uint32_t k = 0; k < keywords.size(); ++k) {
    const std::string& keyword = keywords[k];
    if (keyword.empty() || !utf8::IsValid(keyword)) continue;
    uint32_t node = 0;
    uint32_t length = 0;
    for (const utf8::Char c : utf8::Chars(keyword)) {
      const uint32_t fresh_symbol = static_cast<uint32_t>(symbols_.size()) + 1;
      const uint32_t symbol = symbols_.try_emplace(CaselessKey(c.code), fresh_symbol).first->second;
      auto [child, added] = children[node].try_emplace(symbol, static_cast<uint32_t>(children.size()));
      if (added) {
        children.emplace_back();
        ends.emplace_back();
      }
      node = child->second;
      ++length;
    }
    ends[node].push_back(k);
    lengths_[k] = length;
    longest_ = std::max(longest_, length);
  }

  nodes_.resize(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    Node& node = nodes_[i];
    node.first_child = static_cast<uint32_t>(edges_.size());
    node.child_count = static_cast<uint32_t>(children[i].size());
    for (const auto& [symbol, child] : children[i]) edges_.push_back({symbol, child});
    node.first_keyword = static_cast<uint32_t>(ends_.size());
    node.keyword_count = static_cast<uint32_t>(ends[i].size());
    ends_.insert(ends_.end(), ends[i].begin(), ends[i].end());
  }
  root_children_.assign(symbols_.size() + 1, 0);
  for (const auto& [symbol, child] : children[0]) root_children_[symbol] = child;

  // Fail links breadth first, so that every shorter suffix is linked before it is needed.
  std::deque<uint32_t> queue;
  for (const auto& [symbol, child] : children[0]) queue.push_back(child);
  while (!queue.empty()) {
    const uint32_t parent = queue.front();
    queue.pop_front();
    for (const auto& [symbol, child] : children[parent]) {
      const uint32_t fail = Step(nodes_[parent].fail, symbol);
      nodes_[child].fail = fail;
      nodes_[child].next_with_keywords = nodes_[fail].keyword_count ? fail : nodes_[fail].next_with_keywords;
      queue.push_back(child);
    }
  }

  if (symbols_.empty()) return;
  bmp_symbols_.assign(kBmpSize, 0);
  for (char32_t c = 0; c < kBmpSize; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    auto it = symbols_.find(CaselessKey(c));
    if (it != symbols_.end()) bmp_symbols_[c] = it->second;
  }
}

uint32_t KeywordSearch::SymbolOf(char32_t c) const {
  if (c < kBmpSize) return bmp_symbols_[c];
  auto it = symbols_.find(CaselessKey(c));
  return it == symbols_.end() ? 0 : it->second;
}

// The node after reading `symbol` in `node`: its child, or that of the longest suffix that has one.
uint32_t KeywordSearch::Step(uint32_t node, uint32_t symbol) const {
  if (symbol == 0) return 0;
  for (;;) {
    if (node == 0) return root_children_[symbol];
    const Node& n = nodes_[node];
    auto first = edges_.begin() + n.first_child;
    auto last = first + n.child_count;
    auto edge = std::lower_bound(first, last, symbol, [](const Edge& e, uint32_t s) { return e.symbol < s; });
    if (edge != last && edge->symbol == symbol) return edge->node;
    node = n.fail;
  }
}

std::vector<KeywordOccurrence> KeywordSearch::FindAll(std::string_view text) const {
  std::vector<KeywordOccurrence> found;
  if (longest_ == 0) return found;
  // Where each of the last `longest_` characters began, to turn an end into a beginning.
  const std::size_t mask = std::bit_ceil(static_cast<std::size_t>(longest_)) - 1;
  std::vector<std::size_t> starts(mask + 1, 0);
  uint32_t node = 0;
  std::size_t index = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    char32_t code = byte;
    std::size_t size = 1;
    if (byte >= 0x80) {
      const utf8::Char c = utf8::DecodeAt(text, pos);
      if (!c.valid) {
        node = 0;
        ++pos;
        continue;
      }
      code = c.code;
      size = c.size;
    }
    starts[index & mask] = pos;
    node = Step(node, SymbolOf(code));
    pos += size;
    for (uint32_t n = nodes_[node].keyword_count ? node : nodes_[node].next_with_keywords; n != 0;
         n = nodes_[n].next_with_keywords) {
      const Node& ending = nodes_[n];
      for (uint32_t e = ending.first_keyword; e < ending.first_keyword + ending.keyword_count; ++e) {
        const uint32_t keyword = ends_[e];
        found.push_back({keyword, starts[(index + 1 - lengths_[keyword]) & mask], pos});
      }
    }
    ++index;
  }
  return found;
}

}  // namespace vrel
