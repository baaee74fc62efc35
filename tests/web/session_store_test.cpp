// The session store: random identifiers, idle time-outs and removal.
#include "web/session_store.h"

#include <set>

#include <gtest/gtest.h>

namespace vrel::web {
namespace {

using std::chrono::minutes;

TEST(SessionStoreTest, IdentifiersAreRandom128BitHex) {
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) {
    std::string id = NewSessionId();
    ASSERT_EQ(id.size(), 32u);
    ASSERT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1000u);
}

TEST(SessionStoreTest, ASessionLivesWhileItIsUsedWithinItsTimeout) {
  SessionStore store;
  auto t0 = SessionStore::Clock::now();
  auto session = std::make_shared<SessionData>("abc");
  session->Timeout(10);
  store.Add(session, t0);
  EXPECT_EQ(store.Find("abc", t0 + minutes(9)), session);
  EXPECT_EQ(store.Find("abc", t0 + minutes(18)), session) << "each use starts the idle time again";
  EXPECT_EQ(store.Find("abc", t0 + minutes(29)), nullptr);
  EXPECT_EQ(store.Count(), 0u);

  auto other = std::make_shared<SessionData>("def");
  store.Add(other, t0);
  other->Abandon();
  EXPECT_EQ(store.Find("def", t0), nullptr);
  EXPECT_EQ(store.Find("nosuch", t0), nullptr);
}

TEST(SessionStoreTest, ExpiredSessionsOfVisitorsWhoNeverReturnAreSwept) {
  SessionStore store;
  auto t0 = SessionStore::Clock::now();
  for (int i = 0; i < 100; ++i) store.Add(std::make_shared<SessionData>("s" + std::to_string(i)), t0);
  auto kept = std::make_shared<SessionData>("kept");
  kept->Timeout(120);
  store.Add(kept, t0);
  store.Find("kept", t0 + minutes(30));
  EXPECT_EQ(store.Count(), 1u);
}

}  // namespace
}  // namespace vrel::web
