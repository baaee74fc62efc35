/*
 * Gives the local time of day in seconds with a fraction: 01:02:03.5 becomes 3723.5, and midnight
 * starts again at 0.
 */
#include "vrel/frame/clock.h"

#include <chrono>
#include <ctime>

namespace vrel {

float SecondsSinceMidnight() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto fraction = now - std::chrono::system_clock::from_time_t(seconds);
  double since_midnight = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                          std::chrono::duration<double>(fraction).count();
  // From 65536 seconds on, a float moves in steps of 1/128 second.
  return static_cast<float>(since_midnight);
}

}  // namespace vrel
