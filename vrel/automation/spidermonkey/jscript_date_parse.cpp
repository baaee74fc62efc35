#include "vrel/automation/spidermonkey/jscript_date_parse.h"

#include <js/Date.h>

#include <cctype>
#include <cmath>
#include <string>

#include "vrel/base/date_value.h"

namespace vrel::js {
namespace {

constexpr const char* kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                   "july",    "august",   "september", "october", "november", "december"};
constexpr const char* kDays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

struct Zone {
  const char* name;
  int minutes;  // east of universal time
};
constexpr Zone kZones[] = {{"utc", 0},        {"gmt", 0},        {"ut", 0},         {"z", 0},
                           {"est", -5 * 60},  {"edt", -4 * 60},  {"cst", -6 * 60},  {"cdt", -5 * 60},
                           {"mst", -7 * 60},  {"mdt", -6 * 60},  {"pst", -8 * 60},  {"pdt", -7 * 60}};

bool IsPrefixOf(const std::string& word, const char* name) {
  return word.size() <= std::char_traits<char>::length(name) && std::string_view(name).substr(0, word.size()) == word;
}

struct Parts {
  int year = -1, month = -1, day = -1;
  int hour = -1, minute = 0, second = 0;
  int meridiem = 0;  // 1 am, 2 pm
  std::optional<int> offset;  // minutes east of universal time
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<double> Read() {
    while (true) {
      SkipSeparators();
      if (failed_) return std::nullopt;
      if (at_ >= text_.size()) break;
      char c = text_[at_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        if (!Number()) return std::nullopt;
      } else if (std::isalpha(static_cast<unsigned char>(c))) {
        if (!Word()) return std::nullopt;
      } else if ((c == '+' || c == '-') && (zone_named_ || parts_.hour >= 0)) {
        if (!Offset()) return std::nullopt;
      } else {
        return std::nullopt;
      }
    }
    return Time();
  }

 private:
  // Spaces, commas and comments (nested parentheses).
  void SkipSeparators() {
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n') {
        ++at_;
      } else if (c == '(') {
        int depth = 0;
        for (; at_ < text_.size(); ++at_) {
          if (text_[at_] == '(') ++depth;
          if (text_[at_] == ')' && --depth == 0) break;
        }
        if (at_ >= text_.size()) {
          failed_ = true;
          return;
        }
        ++at_;
      } else {
        return;
      }
    }
  }

  int Digits(size_t* count) {
    int value = 0;
    *count = 0;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      if (*count < 9) value = value * 10 + (text_[at_] - '0');
      ++at_;
      ++*count;
    }
    return value;
  }

  bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }

  bool SetYear(int year, size_t digits) {
    if (parts_.year >= 0) return false;
    parts_.year = digits <= 2 ? 1900 + year : year;
    return true;
  }

  bool Number() {
    size_t digits = 0;
    int value = Digits(&digits);
    if (Peek(':')) return Clock(value);
    if ((Peek('/') || Peek('-')) && parts_.month < 0 && parts_.day < 0) return ShortDate(value);
    // A long date: the day and the year in either order.
    if (digits <= 2 && value >= 1 && value <= 31 && parts_.day < 0) {
      parts_.day = value;
      return true;
    }
    return SetYear(value, digits);
  }

  // month/day/year
  bool ShortDate(int month) {
    char separator = text_[at_];
    size_t digits = 0;
    ++at_;
    int day = Digits(&digits);
    if (!digits || !Peek(separator)) return false;
    ++at_;
    int year = Digits(&digits);
    if (!digits || month < 1 || month > 12 || day < 1 || day > 31) return false;
    parts_.month = month - 1;
    parts_.day = day;
    return SetYear(year, digits);
  }

  // hours:minutes:seconds, each after the hours optional ("10:").
  bool Clock(int hour) {
    if (parts_.hour >= 0 || hour > 23) return false;
    parts_.hour = hour;
    int* fields[] = {&parts_.minute, &parts_.second};
    for (int* field : fields) {
      if (!Peek(':')) break;
      ++at_;
      size_t digits = 0;
      int value = Digits(&digits);
      if (digits && value > 59) return false;
      *field = value;
    }
    return true;
  }

  // +hhmm, +hh:mm or +h after a zone's name or a time.
  bool Offset() {
    int sign = text_[at_] == '-' ? -1 : 1;
    ++at_;
    size_t digits = 0;
    int value = Digits(&digits);
    if (!digits || parts_.offset.value_or(0) != 0) return false;
    int minutes = 0;
    if (Peek(':')) {
      ++at_;
      size_t minute_digits = 0;
      minutes = value * 60 + Digits(&minute_digits);
    } else {
      minutes = digits <= 2 ? value * 60 : (value / 100) * 60 + value % 100;
    }
    parts_.offset = sign * minutes;
    return true;
  }

  bool Word() {
    std::string word;
    while (at_ < text_.size() && (std::isalpha(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.')) {
      if (text_[at_] != '.') word += static_cast<char>(std::tolower(static_cast<unsigned char>(text_[at_])));
      ++at_;
    }
    if (word == "am" || word == "a" || word == "pm" || word == "p") {
      if (parts_.meridiem) return false;
      parts_.meridiem = word[0] == 'a' ? 1 : 2;
      return true;
    }
    for (const Zone& zone : kZones) {
      if (word == zone.name) {
        if (parts_.offset) return false;
        parts_.offset = zone.minutes;
        zone_named_ = true;
        return true;
      }
    }
    if (word.size() < 2) return false;
    // Two letters that fit several names are the last of them: "ju" is July.
    int month = -1;
    for (int m = 0; m < 12; ++m) {
      if (IsPrefixOf(word, kMonths[m])) month = m;
    }
    if (month >= 0) {
      if (parts_.month >= 0) return false;
      parts_.month = month;
      return true;
    }
    for (const char* day : kDays) {
      if (IsPrefixOf(word, day)) return true;
    }
    return false;
  }

  std::optional<double> Time() {
    if (parts_.year < 0 || parts_.month < 0 || parts_.day < 0) return std::nullopt;
    int hour = parts_.hour < 0 ? 0 : parts_.hour;
    if (parts_.meridiem) {
      if (parts_.hour < 0 || hour > 12 || hour == 0) return std::nullopt;
      if (parts_.meridiem == 2 && hour < 12) hour += 12;
      if (parts_.meridiem == 1 && hour == 12) hour = 0;
    }
    if (parts_.offset) {
      double day = JS::MakeDate(parts_.year, parts_.month, parts_.day);
      double ms = day + ((hour * 60.0 + parts_.minute - *parts_.offset) * 60.0 + parts_.second) * 1000.0;
      return JS::TimeClip(ms).toDouble();
    }
    std::optional<int64_t> seconds =
        EpochSecondsOfLocalParts({parts_.year, parts_.month + 1, parts_.day, hour, parts_.minute, parts_.second});
    if (!seconds) return std::nullopt;
    return JS::TimeClip(static_cast<double>(*seconds) * 1000.0).toDouble();
  }

  std::string_view text_;
  size_t at_ = 0;
  bool failed_ = false;
  bool zone_named_ = false;
  Parts parts_;
};

}  // namespace

std::optional<double> ParseJscriptDate(std::string_view text) {
  std::optional<double> time = Reader(text).Read();
  if (time && std::isnan(*time)) return std::nullopt;
  return time;
}

}  // namespace vrel::js
