// The file members of Lib on real folders: paths, text files in character sets, existence tests,
// folders and listings, and the pure functions on names and sizes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <set>

#include "tests/services/file_site.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/frame/host_objects.h"
#include "vrel/services/file_path.h"

namespace vrel {
namespace {

using testing::FileSite;

TEST(ResolvePathTest, SitePathsMapAndPhysicalPathsAreCleanedOnly) {
  FileSite site;
  PageRequest request;
  request.script_name = "/news/list.asp";
  site.Run(
      [](Lib& lib) {
        struct Case {
          const char* in;
          const char* out;
        } cases[] = {
            {"images/a.gif", "D:\\site\\news\\images\\a.gif"},  // relative to the running script
            {"/images/a.gif", "D:\\site\\images\\a.gif"},
            {"/up//2009\\\\x/", "D:\\site\\up\\2009\\x"},
            {"D:\\data\\x\\", "D:\\data\\x"},
            {"d:/data//x", "d:\\data\\x"},
            {"/", "D:\\site\\news"},  // "\" loses its final separator: the script's own folder
        };
        for (const Case& c : cases) {
          EXPECT_EQ(ResolvePath(c.in), c.out) << c.in;
          EXPECT_EQ(lib.Path(c.in).Str(), c.out) << c.in;
        }
        // One pass over doubled separators: four become two, and a path keeps what is left.
        EXPECT_EQ(ResolvePath("D:\\\\\\\\a"), "D:\\\\a");
        // A site path that climbs out of the site is refused by the host; Path absorbs it.
        EXPECT_THROW(ResolvePath("../../etc/passwd"), ScriptError);
        EXPECT_EQ(lib.Path("/../etc/passwd").Str(), "");
      },
      request);
}

TEST(TextFileTest, EachCharacterSetRoundTripsAndWritesItsBytes) {
  FileSite site;
  site.Run([&](Lib& lib) {
    const std::string text = "中文·—€ abc\r\n第二行";
    struct Case {
      const char* charset;
      const char* file;
      std::string prefix;  // the first bytes on disk
    } cases[] = {
        {"gbk", "/t/gbk.txt", "\xD6\xD0\xCE\xC4"},
        {"GB2312", "/t/gb2312.txt", "\xD6\xD0\xCE\xC4"},  // read as GBK: "·" and "—" survive
        {"utf-8", "/t/utf8.txt", "\xE4\xB8\xAD"},
        {"unicode", "/t/utf16.txt", std::string("\x2D\x4E", 2)},
        {"big5", "/t/big5.txt", "\xA4\xA4\xA4\xE5"},
    };
    for (const Case& c : cases) {
      ASSERT_TRUE(lib.SetFile(c.file, text, c.charset)) << c.charset;
      EXPECT_TRUE(site.Read(std::string("site") + c.file).starts_with(c.prefix)) << c.charset;
      std::string back = lib.GetFile(c.file, c.charset).Str();
      if (std::string(c.charset) == "big5") {
        EXPECT_EQ(back.substr(0, 6), "中文") << "big5 keeps what it can encode";
      } else {
        EXPECT_EQ(back, text) << c.charset;
      }
    }
  });
}

TEST(TextFileTest, DefaultCharacterSetFollowsTheResponse) {
  FileSite site;
  site.Run([&](Lib& lib) {
    ASSERT_TRUE(lib.SetFile("/a.txt", "中"));
    EXPECT_EQ(site.Read("site/a.txt"), "\xD6\xD0");  // no Response.CharSet: GB2312, read as GBK
    HostResponse().CharSet("utf-8");
    ASSERT_TRUE(lib.SetFile("/b.txt", "中"));
    EXPECT_EQ(site.Read("site/b.txt"), "\xE4\xB8\xAD");
    EXPECT_EQ(lib.GetFile("/b.txt").Str(), "中");
  });
}

TEST(TextFileTest, WritesCreateFoldersAndReplaceFiles) {
  FileSite site;
  site.Run([&](Lib& lib) {
    EXPECT_TRUE(lib.SetFile("/up/2009/05/a.html", "first", "utf-8"));
    EXPECT_TRUE(lib.SetFile("/up/2009/05/a.html", "second", "utf-8"));
    EXPECT_EQ(site.Read("site/up/2009/05/a.html"), "second");
    // Physical paths work too, on the site and off it.
    EXPECT_TRUE(lib.SetFile("D:\\outside\\x.txt", "out", "utf-8"));
    EXPECT_EQ(site.Read("outside/x.txt"), "out");
    EXPECT_EQ(lib.GetFile("D:/outside/x.txt", "utf-8").Str(), "out");
  });
}

TEST(TextFileTest, FailuresGiveFalseOrEmptyText) {
  FileSite site;
  site.Write("site/bom.txt", "\xEF\xBB\xBFhead");
  site.Write("site/locked.txt", "keep");
  chmod(site.Posix("site/locked.txt").c_str(), 0444);
  site.Run([&](Lib& lib) {
    EXPECT_EQ(lib.GetFile("/missing.txt").Str(), "");
    EXPECT_EQ(lib.GetFile("/bom.txt", "no-such-set").Str(), "");
    EXPECT_FALSE(lib.SetFile("/new.txt", "x", "no-such-set"));
    EXPECT_FALSE(site.Exists("site/new.txt"));
    EXPECT_FALSE(lib.SetFile("/../escape.txt", "x", "utf-8"));
    EXPECT_FALSE(site.Exists("escape.txt"));
    EXPECT_FALSE(lib.SetFile("Q:\\nowhere\\x.txt", "x", "utf-8"));  // an unmapped drive
    EXPECT_FALSE(lib.SetFile("/locked.txt", "changed", "utf-8"));
    EXPECT_EQ(site.Read("site/locked.txt"), "keep");
    // A byte-order mark is the stream's business, not the text's.
    EXPECT_EQ(lib.GetFile("/bom.txt", "utf-8").Str(), "head");
    EXPECT_NE(lib.GetFile("/bom.txt", "gbk").Str(), "head") << "not a mark in GBK";
  });
  // No temporary file is left beside a refused write.
  for (const auto& entry : std::filesystem::directory_iterator(site.Posix("site"))) {
    EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
  }
}

TEST(FileExistenceTest, TestsAndDeletes) {
  FileSite site;
  site.Write("site/a/b.txt", "x");
  site.Write("site/ro/keep.txt", "x");
  chmod(site.Posix("site/ro/keep.txt").c_str(), 0444);
  site.Run([&](Lib& lib) {
    EXPECT_TRUE(lib.FileExist("/a/b.txt"));
    EXPECT_FALSE(lib.FileExist("/a"));
    EXPECT_TRUE(lib.FolderExist("a"));
    EXPECT_FALSE(lib.FolderExist("/a/b.txt"));
    EXPECT_FALSE(lib.FileExist("/../site/a/b.txt"));
    EXPECT_FALSE(lib.FolderExist("Q:\\"));
    EXPECT_TRUE(lib.FileExist("D:\\site\\a\\b.txt"));

    EXPECT_TRUE(lib.DelFile("/missing.txt"));
    EXPECT_TRUE(lib.DelFile("/a/b.txt"));
    EXPECT_FALSE(site.Exists("site/a/b.txt"));
    EXPECT_TRUE(lib.DelFolder("/missing"));
    EXPECT_TRUE(lib.DelFolder("/a"));
    EXPECT_FALSE(site.Exists("site/a"));
    // Without force, write-protected items stay, and so does the folder around them.
    EXPECT_FALSE(lib.DelFile("/ro/keep.txt"));
    EXPECT_FALSE(lib.DelFolder("/ro"));
    EXPECT_TRUE(site.Exists("site/ro/keep.txt"));
  });
}

TEST(FolderTest, ChainsAreBuiltBelowTheSiteRoot) {
  FileSite site;
  site.Run([&](Lib& lib) {
    EXPECT_TRUE(lib.SetFolder("/a/b/c"));
    EXPECT_TRUE(site.Exists("site/a/b/c"));
    EXPECT_TRUE(lib.SetFolder("/a/b/c"));  // already there
    EXPECT_TRUE(CreateFolderChain("/f/g/name.txt", true));
    EXPECT_TRUE(site.Exists("site/f/g"));
    EXPECT_FALSE(site.Exists("site/f/g/name.txt"));
    // A physical path off the site loses its drive and is built under the site root.
    EXPECT_TRUE(lib.SetFolder("D:\\outside\\made"));
    EXPECT_TRUE(site.Exists("site/outside/made"));
    EXPECT_FALSE(site.Exists("outside/made"));
    // A chain that would climb out of the site is refused whole.
    EXPECT_FALSE(lib.SetFolder("D:\\site\\x\\..\\..\\escape"));
    EXPECT_FALSE(site.Exists("escape"));
    EXPECT_FALSE(site.Exists("site/x"));
    EXPECT_FALSE(lib.SetFolder("/../escape"));
  });
  // A failed level does not stop the walk, and the result says so.
  site.Write("site/file", "x");
  site.Run([&](Lib& lib) { EXPECT_FALSE(lib.SetFolder("/file/sub")); });
}

TEST(FolderTest, ListingsFilterByPrefixWithoutRegardToCase) {
  FileSite site;
  for (const char* name : {"img_1.jpg", "Img2.png", "a_img.jpg", "IMG"}) site.Write(std::string("site/p/") + name, "x");
  std::filesystem::create_directories(site.Posix("site/p/img_dir"));
  std::filesystem::create_directories(site.Posix("site/p/other"));
  std::filesystem::create_directories(site.Posix("site/empty"));
  site.Run([&](Lib& lib) {
    auto set_of = [](const Variant& v) {
      std::set<std::string> names;
      for (const std::string& n : Split(v.Str(), ";")) names.insert(n);
      return names;
    };
    EXPECT_EQ(set_of(lib.GetFiles("/p", "IMG")), (std::set<std::string>{"img_1.jpg", "Img2.png", "IMG"}));
    EXPECT_EQ(set_of(lib.GetFiles("/p")), (std::set<std::string>{"img_1.jpg", "Img2.png", "a_img.jpg", "IMG"}));
    EXPECT_EQ(lib.GetFolders("/p", "i").Str(), "img_dir");
    EXPECT_EQ(set_of(lib.GetFolders("/p/")), (std::set<std::string>{"img_dir", "other"}));
    EXPECT_EQ(lib.GetFolders("/empty").Str(), "");
    EXPECT_EQ(lib.GetFiles("/empty").Str(), "");
    EXPECT_EQ(lib.GetFiles("/missing").Str(), "");
  });
}

TEST(FileNameTest, ExtensionsNamesAndSizes) {
  FileSite site;
  site.Run([](Lib& lib) {
    EXPECT_EQ(lib.GetFileExt("photo.JPG").Str(), "jpg");
    EXPECT_EQ(lib.GetFileExt("/a.b/README").Str(), "b/readme");  // a dot in a folder counts
    EXPECT_TRUE(lib.GetFileExt("README").IsEmpty());

    EXPECT_EQ(lib.GetFileName("/up/2009/photo.large.jpg").Str(), "photo.large");
    EXPECT_EQ(lib.GetFileName("d:\\up\\中文.gif").Str(), "中文");
    EXPECT_EQ(lib.GetFileName(".htaccess").Str(), "");
    EXPECT_TRUE(lib.GetFileName("up/README").IsEmpty());
    try {
      lib.GetFileName("a.b/c");
      ADD_FAILURE() << "a dot in a folder name leaves no base name";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kInvalidCall);
    }

    struct Size {
      Variant in;
      const char* out;
    } sizes[] = {
        {1023, "1023 B"},          {1024, "1 KB"},        {1536, "1.5 KB"},
        {1048576, "1 MB"},         {1572864 + 1000, "1.5 MB"}, {1578107, "1.51 MB"}, {int64_t{1} << 30, "1 GB"},
        {double(int64_t{3} << 40), "3 TB"}, {"2048", "2 KB"}, {1029, "1 KB"},  // 1.0048828 -> 1
        {1034, "1.01 KB"},         {0, "0 B"},
    };
    for (const Size& s : sizes) EXPECT_EQ(lib.GetSizeType(s.in).Str(), s.out) << s.in.Text();
  });
}

}  // namespace
}  // namespace vrel
