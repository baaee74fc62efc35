/*
 * Checks the translation between Windows drive paths and POSIX paths, and the folding of "." and
 * ".." in slash paths. MapDrive changes a table that both translations read, so the test that maps
 * D takes it out again.
 */
#include "vrel/base/drive_map.h"

#include <gtest/gtest.h>

namespace vrel {
namespace {

TEST(DriveMapTest, DefaultDriveZIsTheRoot) {
  EXPECT_EQ(WindowsPathOf("/var/www/a.txt"), "Z:\\var\\www\\a.txt");
  EXPECT_EQ(PosixPathOf("z:\\var\\www\\a.txt"), "/var/www/a.txt");
  EXPECT_EQ(PosixPathOf("Z:/var/www"), "/var/www");
  EXPECT_EQ(PosixPathOf("d:\\web"), std::nullopt);
  EXPECT_EQ(PosixPathOf("web\\a"), std::nullopt);
}

TEST(DriveMapTest, MappedDrivesTakeTheLongestFolder) {
  MapDrive('d', "/srv/d/");
  EXPECT_EQ(PosixPathOf("d:\\web\\site.mdb"), "/srv/d/web/site.mdb");
  EXPECT_EQ(WindowsPathOf("/srv/d/web"), "D:\\web");
  EXPECT_EQ(WindowsPathOf("/srv/d"), "D:\\");
  // Shares its letters with /srv/d but is another folder, so it falls back to Z.
  EXPECT_EQ(WindowsPathOf("/srv/dx"), "Z:\\srv\\dx");
  UnmapDrive('D');
  EXPECT_EQ(PosixPathOf("d:\\web"), std::nullopt);
}

TEST(DriveMapTest, NormalizeRefusesClimbingAboveTheStart) {
  EXPECT_EQ(NormalizeSlashPath("/a/./b/../c//d"), "/a/c/d");
  EXPECT_EQ(NormalizeSlashPath("/a/.."), "/");
  EXPECT_EQ(NormalizeSlashPath("/.."), std::nullopt);
  EXPECT_EQ(NormalizeSlashPath("a/../../b"), std::nullopt);
}

}  // namespace
}  // namespace vrel
