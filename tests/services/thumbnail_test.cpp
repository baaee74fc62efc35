// Jpeg on real pictures made with libvips (sizes, crop, background, made once, remote, missing and
// broken sources) and, through a recording stand-in of the image component, the exact geometry,
// call order and sharpening that reach the component.
#include <gtest/gtest.h>
#include <vips/vips8>

#include <fstream>
#include <vector>

#include "tests/services/file_site.h"
#include "vrel/base/text.h"
#include "vrel/frame/host/component_registry.h"
#include "vrel/services/file_system.h"
#include "vrel/services/jpeg_image.h"

namespace vrel {
namespace {

using testing::FileSite;

// A picture of one colour, saved by suffix.
void MakePicture(const std::string& posix_path, int width, int height, std::vector<double> rgb) {
  // A fatal assertion needs a void function and leaves just this helper, not the test that called
  // it.
  ASSERT_EQ(VIPS_INIT("vrel-test"), 0);
  std::filesystem::create_directories(std::filesystem::path(posix_path).parent_path());
  // Black gives three bands of zeros, and adding rgb sets one value per band. The sum is floating
  // point, so it is cast back to bytes and marked as sRGB before saving.
  vips::VImage image = (vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + rgb)
                           .cast(VIPS_FORMAT_UCHAR)
                           .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  image.write_to_file(posix_path.c_str());
}

struct Size {
  int width;
  int height;
  bool operator==(const Size&) const = default;
};

// Measures the file on disk, so the tests check what was really saved. A file that is absent or
// unreadable makes libvips throw.
Size SizeOf(const std::string& posix_path) {
  vips::VImage image = vips::VImage::new_from_file(posix_path.c_str());
  return {image.width(), image.height()};
}

// Returns one number per band: index 0 is red and index 2 is blue.
std::vector<double> PixelAt(const std::string& posix_path, int x, int y) {
  return vips::VImage::new_from_file(posix_path.c_str()).getpoint(x, y);
}

// For the 200 by 200 box, 1000x500 shrinks by 5 to 200x100. Crop fills the box instead. A number
// as the mode asks for sharpening and leaves the size as it would be, and the 100x50 picture
// already fits and keeps its size.
TEST(ThumbnailTest, FitsCropsAndNeverEnlarges) {
  FileSite site;
  MakePicture(site.Posix("site/up/wide.jpg"), 1000, 500, {200, 30, 30});
  MakePicture(site.Posix("site/up/small.png"), 100, 50, {200, 30, 30});
  site.Run([&](Lib& lib) {
    struct Case {
      const char* source;
      const char* target;
      const char* mode;
      Size size;
    } cases[] = {
        {"/up/wide.jpg", "/thumbs/fit.jpg", "", {200, 100}},
        {"/up/wide.jpg", "/thumbs/crop.jpg", "Crop", {200, 200}},
        {"/up/wide.jpg", "/thumbs/sharp.png", "150", {200, 100}},
        {"/up/small.png", "/thumbs/small.gif", "", {100, 50}},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(lib.Jpeg(c.source, c.target, 200, 200, c.mode).Str(), c.target) << c.target;
      EXPECT_EQ(lib.Errmsg.Text(), "") << c.target;
      EXPECT_EQ(SizeOf(site.Posix(std::string("site") + c.target)), c.size) << c.target;
    }
  });
}

TEST(ThumbnailTest, ASmallPictureIsCentredOnTheStretchedBackground) {
  FileSite site;
  MakePicture(site.Posix("site/up/small.jpg"), 100, 50, {250, 0, 0});
  MakePicture(site.Posix("site/Images/Back.png"), 10, 10, {0, 0, 250});
  site.Run([&](Lib& lib) {
    // The background's path keeps its case although the mode is compared in lower case.
    EXPECT_EQ(lib.Jpeg("/up/small.jpg", "/up/s_small.png", 200, 200, "/Images/Back.png").Str(), "/up/s_small.png");
    EXPECT_EQ(lib.Errmsg.Text(), "");
  });
  std::string out = site.Posix("site/up/s_small.png");
  EXPECT_EQ(SizeOf(out), (Size{200, 200}));
  // The offsets are (200-100)/2 = 50 and (200-50)/2 = 75. The points lie a few pixels away from
  // the edges, and the limit is 200 rather than 250, because JPEG and scaling shift the colours
  // slightly.
  EXPECT_GT(PixelAt(out, 100, 100)[0], 200);  // the picture, at (50, 75) to (150, 125)
  EXPECT_GT(PixelAt(out, 52, 77)[0], 200);
  EXPECT_GT(PixelAt(out, 45, 100)[2], 200);  // the background left and above it
  EXPECT_GT(PixelAt(out, 100, 70)[2], 200);
}

TEST(ThumbnailTest, MadeOnceRemoteMissingAndBrokenSources) {
  FileSite site;
  MakePicture(site.Posix("site/up/a.jpg"), 300, 300, {10, 200, 10});
  site.Write("site/up/broken.jpg", "not a picture at all");
  site.Run([&](Lib& lib) {
    ASSERT_EQ(lib.Jpeg("/up/a.jpg", "/up/s_a.jpg", 100, 100).Str(), "/up/s_a.jpg");
    // The marker text shows whether the thumbnail is written again. The second call asks for
    // another size and still leaves it alone, so an existing target is enough.
    site.Write("site/up/s_a.jpg", "kept");
    EXPECT_EQ(lib.Jpeg("/up/a.jpg", "/up/s_a.jpg", 50, 50).Str(), "/up/s_a.jpg");
    EXPECT_EQ(site.Read("site/up/s_a.jpg"), "kept");

    // A remote address comes back unchanged, with its scheme in either case, and no target is
    // written.
    for (const char* remote : {"HTTP://img.example.com/a.jpg", "https://img.example.com/a.jpg"}) {
      EXPECT_EQ(lib.Jpeg(remote, "/up/r.jpg", 100, 100).Str(), remote);
    }
    EXPECT_FALSE(site.Exists("site/up/r.jpg"));

    // A missing source gives an empty result and leaves the earlier message standing. A broken
    // one, below, gives back the source path and sets a message.
    lib.Errmsg = "before";
    EXPECT_TRUE(lib.Jpeg("/up/none.jpg", "/up/s_none.jpg", 100, 100).IsEmpty());
    EXPECT_EQ(lib.Errmsg.Text(), "before");

    EXPECT_EQ(lib.Jpeg("/up/broken.jpg", "/up/s_broken.jpg", 100, 100).Str(), "/up/broken.jpg");
    EXPECT_NE(lib.Errmsg.Text(), "");
    EXPECT_FALSE(site.Exists("site/up/s_broken.jpg"));

    // A box of zero height cannot be filled: absorbed like every other failure.
    EXPECT_EQ(lib.Jpeg("/up/a.jpg", "/up/s_zero.jpg", 100, 0, "crop").Str(), "/up/a.jpg");
    EXPECT_NE(lib.Errmsg.Text(), "");
  });
}

// The image component as a recorder: reports a fixed original size and logs every call.
class RecordingJpeg : public Object {
 public:
  // The log is held by reference and has to outlive this object. Width and height start out as the
  // original size and change when they are set.
  RecordingJpeg(std::vector<std::string>& log, int width, int height)
      : log_(log), width_(width), height_(height), original_width_(width), original_height_(height) {}
  std::string TypeName() const override { return "ASPJpeg"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override {
    std::string call(name);
    // The value is logged as text before it is converted to a whole number, so the log shows
    // fractions that the stored size loses. A property other than Width is stored as the height.
    if (kind == CallKind::PropertyLet) {
      call += "=" + args.back().Text();
      (LCase(name) == "width" ? width_ : height_) = args.back().ToLong();
    } else if (kind == CallKind::Method) {
      std::vector<std::string> texts;
      // An object argument has no useful text, so a fixed word stands for it in the log.
      for (const Variant& a : args) texts.push_back(a.IsObject() ? "image" : a.Text());
      call += "(" + Join(texts, ",") + ")";
    }
    // Reads are left out, so the code under test may query sizes as often as it likes without
    // changing the expected list.
    if (kind != CallKind::PropertyGet) log_.push_back(call);
    // Puts a real file at the target, as a save would, though its content is no picture.
    if (LCase(name) == "save") std::ofstream(PosixFilePath(args[0].Str())) << "x";
    if (LCase(name) == "originalwidth") return Variant(int32_t{original_width_});
    if (LCase(name) == "originalheight") return Variant(int32_t{original_height_});
    if (LCase(name) == "width") return Variant(int32_t{width_});
    if (LCase(name) == "height") return Variant(int32_t{height_});
    return Variant();
  }

 private:
  std::vector<std::string>& log_;
  int width_, height_, original_width_, original_height_;
};

// Runs Jpeg once and returns the component calls after Open. The 4x4 file merely has to exist; the
// size the code works with is the width and height given here. Each run has its own site, so no
// earlier target can stop the work. The log is declared before the override whose factory refers
// to it, and so outlives it.
std::vector<std::string> Calls(int width, int height, int box_w, int box_h, Variant a, Variant b) {
  FileSite site;
  MakePicture(site.Posix("site/up/a.jpg"), 4, 4, {1, 2, 3});
  std::vector<std::string> log;
  RegisterJpegComponent();
  RegistryOverride fake(kJpegProgId, [&] { return std::make_shared<RecordingJpeg>(log, width, height); });
  site.Run([&](Lib& lib) { lib.Jpeg("/up/a.jpg", "/up/t.jpg", box_w, box_h, a, b); });
  if (!log.empty()) log.erase(log.begin());  // Open(path)
  return log;
}

TEST(ThumbnailTest, GeometryAndSharpeningAsTheComponentSeesThem) {
  using V = std::vector<std::string>;
  const std::string save = "Save(D:\\site\\up\\t.jpg)";
  // To fill the box the height becomes 200 and the width 1000*200/500 = 400. The extra 200 is
  // split evenly, so the crop runs from 100 to 300. Its arguments are left, top, right and bottom.
  // The tall picture is the same with the axes swapped.
  EXPECT_EQ(Calls(1000, 500, 200, 200, "crop", ""), (V{"Width=400", "Height=200", "Crop(100,0,300,200)", save}));
  EXPECT_EQ(Calls(500, 1000, 200, 200, "crop", ""), (V{"Width=200", "Height=400", "Crop(0,100,200,300)", save}));
  EXPECT_EQ(Calls(1000, 500, 200, 200, "", ""), (V{"Width=200", "Height=100", save}));
  // 300*200/900 reaches the component as a fraction, not rounded.
  EXPECT_EQ(Calls(300, 900, 200, 200, "", ""), (V{"Width=66.6666666666667", "Height=200", save}));
  // A picture that already fits is saved with no resize call at all.
  EXPECT_EQ(Calls(100, 50, 200, 200, "", ""), (V{save}));
  EXPECT_EQ(Calls(100, 50, 200, 200, "150", ""), (V{"Sharpen(1,150)", save}));
  // Crop does enlarge: 100x50 grows to 400x200 before it is cut. The sharpening value loses its
  // fraction, so 150.9 becomes 150.
  EXPECT_EQ(Calls(100, 50, 200, 200, "crop", "150.9"), (V{"Width=400", "Height=200", "Crop(100,0,300,200)",
                                                         "Sharpen(1,150)", save}));
  // A value of 100 leads to no Sharpen call, and neither does a text that is not a number.
  EXPECT_EQ(Calls(100, 50, 200, 200, "100", ""), (V{save}));
  EXPECT_EQ(Calls(100, 50, 200, 200, "", "150"), (V{save})) << "vB alone is ignored";
  EXPECT_EQ(Calls(100, 50, 200, 200, "crop", "sharp"), (V{"Width=400", "Height=200", "Crop(100,0,300,200)", save}));
  // A crop width beyond a 16-bit integer overflows before anything is resized.
  EXPECT_EQ(Calls(100000, 10, 200, 200, "crop", ""), V{});
}

}  // namespace
}  // namespace vrel
