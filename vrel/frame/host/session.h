// Session state of one visitor: values kept between that visitor's page runs.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "vrel/base/variant.h"

namespace vrel {

class Session {
 public:
  virtual ~Session() = default;

  virtual Variant Get(std::string_view name) const = 0;  // Empty when never set
  virtual void Set(std::string_view name, Variant value) = 0;
  virtual void Remove(std::string_view name) = 0;
  virtual std::vector<std::string> Keys() const = 0;
  virtual std::string SessionID() const = 0;
  virtual int Timeout() const = 0;  // minutes
  virtual void Timeout(int minutes) = 0;
  // Drops every value; the host forgets the session when the page ends.
  virtual void Abandon() = 0;
};

// A session held in memory. Two pages of one visitor may run at once on two threads, so the values
// are guarded by a mutex.
class SessionData : public Session {
 public:
  explicit SessionData(std::string id) : id_(std::move(id)) {}

  Variant Get(std::string_view name) const override;
  void Set(std::string_view name, Variant value) override;
  void Remove(std::string_view name) override;
  std::vector<std::string> Keys() const override;
  std::string SessionID() const override { return id_; }
  int Timeout() const override;
  void Timeout(int minutes) override;
  void Abandon() override;
  bool Abandoned() const;

 private:
  mutable std::mutex mutex_;
  std::string id_;
  std::vector<std::pair<std::string, Variant>> values_;
  int timeout_minutes_ = 20;
  bool abandoned_ = false;
};

}  // namespace vrel
