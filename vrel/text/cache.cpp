#include "vrel/text/cache.h"

#include <cmath>

#include "vrel/base/date_value.h"
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"

namespace vrel {
namespace {

std::string CacheKey(const Variant& name) { return ThreadSettings().CachePre.Text() + name.Text(); }

// Holds Application.Lock for a scope, so that a failing store cannot leave the site locked.
class ApplicationLock {
 public:
  explicit ApplicationLock(Application& application) : application_(application) { application_.Lock(); }
  ~ApplicationLock() { application_.UnLock(); }
  ApplicationLock(const ApplicationLock&) = delete;
  ApplicationLock& operator=(const ApplicationLock&) = delete;

 private:
  Application& application_;
};

// Whole seconds since 0001-01-01 of a date serial, counted on the calendar parts so that dates
// before 1899-12-30 (whose serial fraction runs the other way) count right too.
int64_t CalendarSeconds(double serial) {
  DateParts p = SplitSerial(serial);
  return DaysFromCivil(p.year, p.month, p.day) * 86400 + p.hour * 3600 + p.minute * 60 + p.second;
}

void SweepSitePrefix(Application& application, const std::string& prefix) {
  ApplicationLock lock(application);
  int64_t n = Len(prefix);
  for (const std::string& key : application.Keys()) {
    if (LCase(Left(key, n)) == prefix) application.Remove(key);
  }
}

}  // namespace

Variant Lib::Cache(const Variant& vName, const Variant& vVal) {
  // Null fails here, before anything is locked or stored.
  bool store = vVal.IsArray() || LCase(vVal.ToString()) != kCacheReadMarker;
  Application& application = HostApplication();
  std::string key = CacheKey(vName);
  if (!store) {
    Variant held = application.Get(key);
    if (held.IsArray()) return held.Array().At(0);
    return held;
  }
  VariantArray entry(VariantArray::Bound{0, 1});
  entry.At(0) = vVal;
  entry.At(1) = Variant::Date(Now());
  ApplicationLock lock(application);
  application.Set(key, Variant(std::move(entry)));
  return Variant();
}

bool Lib::CacheExist(const Variant& vName, const Variant& vTime) {
  // Any lifetime is taken, also one beyond the 16-bit range (a day is 86,400 seconds); text that
  // is no number fails here with a type mismatch.
  double lifetime = RoundHalfEven(vTime.ToDouble());
  if (!(lifetime >= 1)) return false;
  Variant held = HostApplication().Get(CacheKey(vName));
  if (!held.IsArray()) return false;
  const VariantArray& entry = held.Array();
  if (entry.Dimensions() != 1 || entry.LBound() > 1 || entry.UBound() < 1) return false;
  const Variant& stored = entry.At(1);
  if (!stored.IsDate()) return false;
  int64_t age = CalendarSeconds(Now()) - CalendarSeconds(stored.ToDate());
  return static_cast<double>(age) <= lifetime;
}

void Lib::ClsCache() {
  Application& application = HostApplication();
  std::string prefix = LCase(ThreadSettings().CachePre.Text());
  // Two sweeps, each under its own lock, as the classic cache made them.
  SweepSitePrefix(application, prefix);
  SweepSitePrefix(application, prefix);
}

}  // namespace vrel
