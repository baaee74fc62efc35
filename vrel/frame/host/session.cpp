#include "vrel/frame/host/session.h"

#include "vrel/base/text.h"

namespace vrel {

Variant SessionData::Get(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : values_) {
    if (StrComp(key, name, true) == 0) return value;
  }
  return Variant();
}

void SessionData::Set(std::string_view name, Variant value) {
  std::lock_guard lock(mutex_);
  for (auto& [key, existing] : values_) {
    if (StrComp(key, name, true) == 0) {
      existing = std::move(value);
      return;
    }
  }
  values_.emplace_back(std::string(name), std::move(value));
}

void SessionData::Remove(std::string_view name) {
  std::lock_guard lock(mutex_);
  std::erase_if(values_, [&](const auto& item) { return StrComp(item.first, name, true) == 0; });
}

std::vector<std::string> SessionData::Keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (const auto& item : values_) keys.push_back(item.first);
  return keys;
}

int SessionData::Timeout() const {
  std::lock_guard lock(mutex_);
  return timeout_minutes_;
}

void SessionData::Timeout(int minutes) {
  std::lock_guard lock(mutex_);
  timeout_minutes_ = minutes;
}

void SessionData::Abandon() {
  std::lock_guard lock(mutex_);
  values_.clear();
  abandoned_ = true;
}

bool SessionData::Abandoned() const {
  std::lock_guard lock(mutex_);
  return abandoned_;
}

}  // namespace vrel
