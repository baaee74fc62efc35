#include "vrel/text/text_conversions.h"

#include <array>
#include <unordered_map>

#include "vrel/base/utf8.h"

namespace vrel {
namespace {

constexpr std::string_view kFullWidth =
    "ｑｗｅｒｔｙｕｉｏｐａｓｄｆｇｈｊｋｌｚｘｃｖｂｎｍＱＷＥＲＴＹＵＩＯＰＡＳＤＦＧＨＪＫＬＺＸＣＶＢＮＭ／；：，。？《》‘’［］｛｝｜"
    "１２３４５６７８９０－＝＋";
constexpr std::string_view kAscii =
    "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM/;:,.?<>''[]{}|1234567890-=+";

// The 27 katakana, in the classic order, with the digits completing "&#12...;".
constexpr std::pair<char32_t, int> kKana[] = {
    {U'ガ', 460}, {U'ギ', 462}, {U'グ', 464}, {U'ア', 450}, {U'ゲ', 466}, {U'ゴ', 468}, {U'ザ', 470},
    {U'ジ', 472}, {U'ズ', 474}, {U'ゼ', 476}, {U'ゾ', 478}, {U'ダ', 480}, {U'ヂ', 482}, {U'ヅ', 485},
    {U'デ', 487}, {U'ド', 489}, {U'バ', 496}, {U'パ', 497}, {U'ビ', 499}, {U'ピ', 500}, {U'ブ', 502},
    {U'プ', 503}, {U'ベ', 505}, {U'ペ', 506}, {U'ボ', 508}, {U'ポ', 509}, {U'ヴ', 532}};

// Each listed character is replaced by a text that contains no listed character, so replacing
// them one after another, as the classic code did, is the same as one pass over the text.
std::string MapChars(std::string_view text, const std::unordered_map<char32_t, std::string>& map) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t ascii = utf8::AsciiPrefix(text.substr(pos));
    out.append(text.substr(pos, ascii));
    pos += ascii;
    if (pos >= text.size()) break;
    utf8::Char c = utf8::DecodeAt(text, pos);
    auto it = c.valid ? map.find(c.code) : map.end();
    if (it != map.end()) {
      out += it->second;
    } else {
      out.append(text.substr(pos, c.size));
    }
    pos += c.size;
  }
  return out;
}

const std::unordered_map<char32_t, std::string>& FullWidthMap() {
  static const auto map = [] {
    std::unordered_map<char32_t, std::string> m;
    std::size_t pos = 0;
    for (char ascii : kAscii) m.emplace(utf8::Next(kFullWidth, pos), std::string(1, ascii));
    return m;
  }();
  return map;
}

const std::unordered_map<char32_t, std::string>& KanaMap() {
  static const auto map = [] {
    std::unordered_map<char32_t, std::string> m;
    for (auto [kana, digits] : kKana) m.emplace(kana, "&#12" + std::to_string(digits) + ";");
    return m;
  }();
  return map;
}

}  // namespace

std::string FullWidthToAscii(std::string_view text) { return MapChars(text, FullWidthMap()); }

std::string KanaToReferences(std::string_view text) { return MapChars(text, KanaMap()); }

}  // namespace vrel
