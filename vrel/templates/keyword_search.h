// Finding many keywords at once: every occurrence of every keyword in a text, overlapping ones
// included, in one pass over the text's characters (an Aho-Corasick automaton over code points).
//
// Letters match without regard to case exactly as the regular-expression engine's IgnoreCase does:
// one code point against one (no "ß" against "ss"), with the Unicode case pairs and sets (k, K and the
// Kelvin sign; σ, ς and Σ), while dotted İ and dotless ı match only themselves. Invalid bytes in the
// text match nothing, and no occurrence spans them. A keyword that is empty or not valid UTF-8 is
// never found. A built search is immutable and may be used from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vrel {

struct KeywordOccurrence {
  uint32_t keyword;   // index in the list the search was built from
  std::size_t begin;  // byte range in the text
  std::size_t end;
};

// The code point that stands for `c` and every character it matches without regard to case.
char32_t CaselessKey(char32_t c);

class KeywordSearch {
 public:
  explicit KeywordSearch(std::span<const std::string> keywords);

  // Every occurrence, in the order of where it ends; the occurrences of one keyword are therefore
  // also in the order of where they begin.
  std::vector<KeywordOccurrence> FindAll(std::string_view text) const;

 private:
  struct Node {
    uint32_t fail = 0;
    uint32_t next_with_keywords = 0;  // nearest node along the fail links that ends keywords; 0: none
    uint32_t first_child = 0;         // children: edges_[first_child, first_child + child_count)
    uint32_t child_count = 0;
    uint32_t first_keyword = 0;       // keywords ending here: ends_[first_keyword, ... + keyword_count)
    uint32_t keyword_count = 0;
  };
  struct Edge {
    uint32_t symbol;
    uint32_t node;
  };

  uint32_t SymbolOf(char32_t c) const;
  uint32_t Step(uint32_t node, uint32_t symbol) const;

  std::vector<Node> nodes_;              // 0 is the root
  std::vector<Edge> edges_;              // each node's children, sorted by symbol
  std::vector<uint32_t> root_children_;  // by symbol, for the root's many children
  std::vector<uint32_t> ends_;           // keyword indexes
  std::vector<uint32_t> lengths_;        // characters per keyword
  std::vector<uint32_t> bmp_symbols_;    // symbol of each code point below U+10000; 0: none
  std::unordered_map<char32_t, uint32_t> symbols_;  // by caseless key, from 1
  uint32_t longest_ = 0;                 // characters of the longest keyword
};

}  // namespace vrel
