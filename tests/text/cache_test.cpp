// The application cache: store and read, the age test, the sweep of the site's prefix, and the
// lock around each store.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "vrel/base/date_value.h"
#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"
#include "tests/support/lib_page.h"

namespace vrel {
namespace {

class CacheTest : public ::testing::Test {
 protected:
  void Page(const std::function<void(Lib&)>& f, testing::PageEnding ending = testing::RunsToItsEnd()) {
    testing::RunLibPage(host_, PageRequest(), f, ending);
  }

  // An entry as Cache stores it, stored `age` seconds ago.
  void StoreAged(const std::string& key, const Variant& value, double age) {
    VariantArray entry(VariantArray::Bound{0, 1});
    entry.At(0) = value;
    entry.At(1) = Variant::Date(Now() - age / 86400.0);
    host_.application().Set(key, Variant(std::move(entry)));
  }

  MemoryHost host_;
};

TEST_F(CacheTest, StoredValuesReadBackAndAreFreshWithinTheirLifetime) {
  Page([](Lib& lib) {
    lib.Cache("a", "x");
    EXPECT_EQ(lib.Cache("a").Str(), "x");
    EXPECT_TRUE(lib.CacheExist("a", 60));
    EXPECT_FALSE(lib.CacheExist("a"));
    EXPECT_FALSE(lib.CacheExist("a", 0));
    // Empty text is a value like any other.
    lib.Cache("empty", "");
    EXPECT_TRUE(lib.CacheExist("empty", 60));
    EXPECT_EQ(lib.Cache("empty").Str(), "");
    // The read marker reads.
    EXPECT_EQ(lib.Cache("a", "-999999999999999999#").Str(), "x");
    VariantArray rows(VariantArray::Bound{0, 1}, VariantArray::Bound{0, 0});
    rows.At(1, 0) = 42;
    lib.Cache("rows", Variant(rows));
    EXPECT_EQ(lib.Cache("rows").Array().At(1, 0).ToLong(), 42);
    EXPECT_TRUE(lib.Cache("never").IsEmpty());
    EXPECT_FALSE(lib.CacheExist("never", 60));
  });
  // Under the prefix, with the store time as a date.
  Variant entry = host_.application().Get("Vrelpada");
  ASSERT_TRUE(entry.IsArray());
  EXPECT_EQ(entry.Array().At(0).Str(), "x");
  EXPECT_TRUE(entry.Array().At(1).IsDateType());
}

TEST_F(CacheTest, AgeIsComparedInWholeSeconds) {
  StoreAged("Vrelpadedge", 1, 60);
  StoreAged("Vrelpadstale", 1, 61);
  StoreAged("Vrelpadfuture", 1, -3600);  // the clock was set back
  StoreAged("Vrelpadday", 1, 80000);
  Page([](Lib& lib) {
    EXPECT_TRUE(lib.CacheExist("edge", 60));
    EXPECT_FALSE(lib.CacheExist("stale", 60));
    EXPECT_TRUE(lib.CacheExist("future", 60));
    // A lifetime beyond the 16-bit range is taken as it is.
    EXPECT_TRUE(lib.CacheExist("day", 86400));
    EXPECT_EQ(lib.Cache("stale").ToLong(), 1);  // reading does not look at the age
  });
}

TEST_F(CacheTest, OtherValuesUnderACacheKeyAreNeverFresh) {
  host_.application().Set("Vrelpadplain", "text");
  VariantArray no_date(VariantArray::Bound{0, 1});
  no_date.At(0) = "v";
  no_date.At(1) = "not a date";
  host_.application().Set("Vrelpadnodate", Variant(no_date));
  VariantArray date_text(VariantArray::Bound{0, 1});
  date_text.At(0) = "v";
  date_text.At(1) = FormatDateText(Now());
  host_.application().Set("Vrelpaddatetext", Variant(date_text));
  Page([](Lib& lib) {
    EXPECT_FALSE(lib.CacheExist("plain", 60));
    EXPECT_EQ(lib.Cache("plain").Str(), "text");
    EXPECT_FALSE(lib.CacheExist("nodate", 60));
    EXPECT_EQ(lib.Cache("nodate").Str(), "v");
    EXPECT_TRUE(lib.CacheExist("datetext", 60));  // text that reads as a date passes the date test
  });
}

TEST_F(CacheTest, BadArgumentsFailBeforeAnythingIsStored) {
  Page([](Lib& lib) {
    try {
      lib.Cache("n", Variant::Null());
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kInvalidUseOfNull);
    }
    try {
      lib.CacheExist("n", "soon");
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kTypeMismatch);
    }
  });
  EXPECT_TRUE(host_.application().Get("Vrelpadn").IsEmpty());
  EXPECT_FALSE(host_.application().LockedByThisThread());
}

TEST_F(CacheTest, ClsCacheRemovesTheSitePrefixInAnyCase) {
  host_.application().Set("VRELPADx", 1);
  host_.application().Set("other", 2);
  host_.application().Set("vrelpady", 3);
  Page([](Lib& lib) {
    lib.Cache("z", 4);
    lib.ClsCache();
  });
  EXPECT_EQ(host_.application().Keys(), std::vector<std::string>{"other"});
  // With an empty prefix every application variable is the site's.
  Page([](Lib& lib) {
    lib.Prm->CachePre = "";
    lib.ClsCache();
  });
  EXPECT_TRUE(host_.application().Keys().empty());
}

TEST_F(CacheTest, StoresWaitForALockHeldByAnotherPage) {
  std::atomic<bool> stored{false};
  host_.application().Lock();
  std::thread other([&] {
    Page([&](Lib& lib) {
      lib.Cache("k", "v");
      stored = true;
    });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(stored);
  host_.application().UnLock();
  other.join();
  EXPECT_TRUE(stored);
  // Reads take no lock.
  host_.application().Lock();
  std::thread reader([&] { Page([](Lib& lib) { EXPECT_EQ(lib.Cache("k").Str(), "v"); }); });
  reader.join();
  host_.application().UnLock();
}

}  // namespace
}  // namespace vrel
