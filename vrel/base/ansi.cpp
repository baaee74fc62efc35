#include "vrel/base/ansi.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/base/utf8.h"

namespace vrel {
namespace {

constexpr std::int16_t kQuestionMark = 63;

std::int16_t ComputeAnsiCode(char32_t c) {
  const std::string bytes = FromUtf8(utf8::Encode(c), "gbk");
  if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 2) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const auto trail = static_cast<unsigned char>(bytes[1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lead << 8 | trail));
  }
  return kQuestionMark;
}

// Codes of the Basic Multilingual Plane, filled 256 at a time on first use. A block is written
// under the mutex and published by its ready flag; readers of a ready block take no lock.
class BmpCodes {
 public:
  std::int16_t Get(char32_t c) {
    const std::size_t block = c >> 8;
    if (!ready_[block].load(std::memory_order_acquire)) Fill(block);
    return codes_[c];
  }

 private:
  void Fill(std::size_t block) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ready_[block].load(std::memory_order_relaxed)) return;
    for (char32_t c = static_cast<char32_t>(block << 8); c < ((block + 1) << 8); ++c) {
      codes_[c] = ComputeAnsiCode(c);
    }
    ready_[block].store(true, std::memory_order_release);
  }

  std::array<std::atomic<bool>, 256> ready_{};
  std::array<std::int16_t, 0x10000> codes_{};
  std::mutex mutex_;
};

BmpCodes& Codes() {
  static BmpCodes codes;
  return codes;
}

}  // namespace

std::int16_t AnsiCode(char32_t c) {
  // Code page 936 has no character beyond the BMP.
  if (c > 0xFFFF) return kQuestionMark;
  return Codes().Get(c);
}

int CharWidth(char32_t c) {
  const int magnitude = std::abs(static_cast<int>(AnsiCode(c)));
  return magnitude > 255 || magnitude < 2 ? 2 : 1;
}

std::int16_t Asc(std::string_view s) {
  if (s.empty()) Raise(err::kInvalidCall);
  return AnsiCode(utf8::DecodeAt(s, 0).code);
}

std::int64_t TextWidth(std::string_view s) {
  std::int64_t width = 0;
  for (std::size_t pos = 0; pos < s.size();) width += CharWidth(utf8::Next(s, pos));
  return width;
}

}  // namespace vrel
