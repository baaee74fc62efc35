/*
 * Holds one picture in memory, changes it step by step and writes it out, for C++ callers and,
 * through Invoke, for scripts. Open brings the picture into one pixel form, three eight-bit sRGB
 * bands, and the later operations rely on that form and keep it. Each change replaces the held
 * image with a newly rendered one. All access to the picture goes through Require, so Open must
 * succeed before anything else that touches pixels or sizes, and again after a close. Errors that
 * libvips throws are caught in the operation and raised again as kJpegError.
 */
#include "vrel/services/jpeg_image.h"

#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/frame/host/component_registry.h"
#include "vrel/services/file_system.h"

namespace vrel {

namespace {

constexpr int kMaxSide = 20000;  // a larger thumbnail is a mistake, not a picture

// When the start fails, the exception leaves call_once without setting the flag, so the next Open
// tries again.
void InitVips() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("vrel")) Raise(kJpegError, "The image library could not be started");
    vips_cache_set_max(0);  // pictures are read once; a cache would only hold memory
  });
}

[[noreturn]] void Fail(std::string_view what, std::string_view reason) {
  // libvips ends its messages with a line break, which would otherwise land in the error
  // description.
  std::string text = Trim(reason);
  Raise(kJpegError, std::string(what) + ": " + text);
}

// Three-band sRGB without alpha (transparent parts on white), eight bits: what every format saves.
vips::VImage Plain(vips::VImage image) {
  // Grey pictures skip the conversion because the band step below widens them. It comes before
  // flattening, so that the white background value 255 is on the eight-bit scale.
  if (image.interpretation() != VIPS_INTERPRETATION_sRGB && image.interpretation() != VIPS_INTERPRETATION_B_W) {
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
  }
  if (image.has_alpha()) image = image.flatten(vips::VImage::option()->set("background", std::vector<double>{255}));
  // Checked after the alpha is gone: grey with alpha has two bands, flattening leaves one, and
  // joining two copies makes three.
  if (image.bands() == 1) image = image.bandjoin({image, image});
  if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
  return image;
}

}  // namespace

// The original size is recorded once by Open and stays put while image is resized or cropped.
struct JpegImage::Picture {
  vips::VImage image;
  int original_width = 0;
  int original_height = 0;
};

// Defined here, where Picture is complete, because the unique_ptr's deleter needs the full type.
JpegImage::JpegImage() = default;
JpegImage::~JpegImage() = default;

// Const, yet it hands out a mutable Picture: the constness of a unique_ptr does not reach what it
// points to. Getters and changing operations can thus share one check.
JpegImage::Picture& JpegImage::Require() const {
  if (!picture_) Raise(kJpegError, "No image has been opened");
  return *picture_;
}

void JpegImage::Open(std::string_view physical_path) {
  InitVips();
  std::string path = PosixFilePath(physical_path);
  std::error_code ec;
  // The error_code overload turns a lookup failure into false, so a directory, a missing file and
  // an unreadable path all raise kFileNotFound.
  if (!std::filesystem::is_regular_file(path, ec)) Raise(err::kFileNotFound, "File not found: " + std::string(physical_path));
  try {
    // libvips decodes lazily; copy_memory forces the work now, so a damaged file fails inside this
    // try and not in some later operation.
    vips::VImage image = Plain(vips::VImage::new_from_file(path.c_str())).copy_memory();
    auto picture = std::make_unique<Picture>();
    picture->original_width = image.width();
    picture->original_height = image.height();
    picture->image = image;
    // Replaced only after everything has succeeded: a failed Open leaves the earlier picture in
    // place.
    picture_ = std::move(picture);
  } catch (const vips::VError& e) {
    Fail("Cannot open " + std::string(physical_path), e.what());
  }
}

int JpegImage::OriginalWidth() const { return Require().original_width; }
int JpegImage::OriginalHeight() const { return Require().original_height; }
int JpegImage::Width() const { return Require().image.width(); }
int JpegImage::Height() const { return Require().image.height(); }

// The factor is taken from the current width, not the original one, and vscale 1.0 keeps the
// height. An 800x600 picture with Width(200) is scaled by 0.25 across and becomes 200x600.
void JpegImage::Width(int width) {
  Picture& p = Require();
  if (width < 1 || width > kMaxSide) Raise(kJpegError, "Invalid width " + std::to_string(width));
  if (width == p.image.width()) return;
  try {
    p.image = p.image.resize(static_cast<double>(width) / p.image.width(),
                             vips::VImage::option()->set("vscale", 1.0)).copy_memory();
  } catch (const vips::VError& e) {
    Fail("Cannot resize", e.what());
  }
}

void JpegImage::Height(int height) {
  Picture& p = Require();
  if (height < 1 || height > kMaxSide) Raise(kJpegError, "Invalid height " + std::to_string(height));
  if (height == p.image.height()) return;
  try {
    // The mirror of Width: the horizontal factor stays 1.0. Continuing that example, Height(100)
    // scales by 100/600 and gives 200x100.
    p.image = p.image.resize(1.0, vips::VImage::option()->set("vscale", static_cast<double>(height) / p.image.height()))
                  .copy_memory();
  } catch (const vips::VError& e) {
    Fail("Cannot resize", e.what());
  }
}

// The corners may come in any order and are clipped to the picture; right and bottom are
// exclusive. On a 200x100 picture, Crop(150, 80, -10, 20) keeps x 0 to 150 and y 20 to 80, a
// 150x60 result.
void JpegImage::Crop(int x0, int y0, int x1, int y1) {
  Picture& p = Require();
  int left = std::max(0, std::min(x0, x1));
  int top = std::max(0, std::min(y0, y1));
  int right = std::min(p.image.width(), std::max(x0, x1));
  int bottom = std::min(p.image.height(), std::max(y0, y1));
  if (right <= left || bottom <= top) Raise(kJpegError, "The crop rectangle lies outside the image");
  try {
    p.image = p.image.extract_area(left, top, right - left, bottom - top).copy_memory();
  } catch (const vips::VError& e) {
    Fail("Cannot crop", e.what());
  }
}

void JpegImage::Sharpen(double radius, double amount) {
  Picture& p = Require();
  // Values that would not sharpen return quietly, but only after Require has insisted on an open
  // picture.
  if (radius <= 0 || amount <= 100) return;
  try {
    // amount is a percentage: 200 doubles the edges' contrast; m2 is vips' slope in busy areas.
    double strength = std::min((amount - 100.0) / 100.0 * 2.0, 20.0);
    // An amount of 150 gives strength 1.0, and from 1100 on the cap of 20 holds. With m1 at 0 flat
    // areas stay untouched. Plain runs again to restore the common pixel form.
    p.image = Plain(p.image.sharpen(vips::VImage::option()->set("sigma", radius)->set("m1", 0.0)->set("m2", strength)))
                  .copy_memory();
  } catch (const vips::VError& e) {
    Fail("Cannot sharpen", e.what());
  }
}

void JpegImage::DrawImage(int x, int y, JpegImage& picture) {
  Picture& p = Require();
  Picture& q = picture.Require();
  try {
    // The canvas keeps its size, so whatever falls outside it is cut off. Pixels are replaced, not
    // blended, since neither picture has alpha. Both have the same bands and format thanks to
    // Plain.
    p.image = p.image.insert(q.image, x, y).copy_memory();
  } catch (const vips::VError& e) {
    Fail("Cannot draw the image", e.what());
  }
}

void JpegImage::Save(std::string_view physical_path) {
  Picture& p = Require();
  std::string path = PosixFilePath(physical_path);
  std::string ext = LCase(std::filesystem::path(path).extension().string());
  std::error_code ec;
  if (!std::filesystem::is_directory(std::filesystem::path(path).parent_path(), ec)) {
    Raise(err::kPathNotFound, "Path not found: " + std::string(physical_path));
  }
  // Written beside the target and renamed over it: a failed save never leaves half a picture.
  std::string temporary = path + ".vrel-tmp";
  try {
    // The saver is chosen by hand from the target's suffix because the temporary name ends in
    // ".vrel-tmp", which libvips could not map to a format. Quality applies to WebP and JPEG only.
    if (ext == ".png") {
      p.image.pngsave(temporary.c_str());
    } else if (ext == ".gif") {
      p.image.gifsave(temporary.c_str());
    } else if (ext == ".webp") {
      p.image.webpsave(temporary.c_str(), vips::VImage::option()->set("Q", quality_));
    } else {
      p.image.jpegsave(temporary.c_str(), vips::VImage::option()->set("Q", quality_));
    }
  } catch (const vips::VError& e) {
    std::remove(temporary.c_str());
    Fail("Cannot save " + std::string(physical_path), e.what());
  }
  // The temporary file lies in the target's folder, so this is a rename within one directory. Any
  // failure is reported as kPermissionDenied, whatever its cause.
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    Raise(err::kPermissionDenied, "Permission denied: " + std::string(physical_path));
  }
}

// Names match in any case. A missing argument reads as an empty Variant, while a property write
// takes its value from args.back() and so needs at least one argument. Unknown names go on to
// Object::Invoke.
Variant JpegImage::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  std::string n = LCase(name);
  auto arg = [&](size_t i) -> Variant { return i < args.size() ? args[i] : Variant(); };
  bool put = kind == CallKind::PropertyLet;
  if (n == "open") return Open(arg(0).ToString()), Variant();
  if (n == "originalwidth") return Variant(static_cast<int32_t>(OriginalWidth()));
  if (n == "originalheight") return Variant(static_cast<int32_t>(OriginalHeight()));
  if (n == "width") {
    if (put) return Width(args.back().ToLong()), Variant();
    return Variant(static_cast<int32_t>(Width()));
  }
  if (n == "height") {
    if (put) return Height(args.back().ToLong()), Variant();
    return Variant(static_cast<int32_t>(Height()));
  }
  if (n == "quality") {
    if (put) {
      int q = args.back().ToLong();
      if (q < 1 || q > 100) Raise(err::kInvalidCall, "Quality must lie between 1 and 100");
      quality_ = q;
      return Variant();
    }
    return Variant(static_cast<int32_t>(quality_));
  }
  if (n == "crop") return Crop(arg(0).ToLong(), arg(1).ToLong(), arg(2).ToLong(), arg(3).ToLong()), Variant();
  if (n == "sharpen") return Sharpen(arg(0).ToDouble(), arg(1).ToDouble()), Variant();
  if (n == "drawimage") {
    Variant other = arg(2);
    // The shared pointer keeps the other picture alive while it is drawn; anything that is not a
    // JpegImage is a type mismatch.
    auto picture = other.IsObject() ? std::dynamic_pointer_cast<JpegImage>(other.ToObject()) : nullptr;
    if (!picture) Raise(err::kTypeMismatch);
    DrawImage(arg(0).ToLong(), arg(1).ToLong(), *picture);
    return Variant();
  }
  if (n == "save") return Save(arg(0).ToString()), Variant();
  // Drops the picture but keeps quality_, which the next Open then still uses.
  if (n == "close") return picture_.reset(), Variant();
  return Object::Invoke(name, kind, args);
}

void RegisterJpegComponent() {
  static std::once_flag once;
  std::call_once(once, [] {
    ComponentRegistry::Instance().Register(kJpegProgId, [] { return std::make_shared<JpegImage>(); });
  });
}

}  // namespace vrel
