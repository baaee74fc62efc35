// JpegImage: the image component "Persits.Jpeg" on libvips.
//
//   auto jpeg = std::make_shared<JpegImage>();
//   jpeg->Open("D:\\site\\up\\a.jpg");
//   jpeg->Width(200); jpeg->Height(100);   // resizes (to exactly this size, aspect not kept)
//   jpeg->Crop(0, 0, 150, 100);
//   jpeg->Sharpen(1, 150);                 // radius, amount in percent (100: no change)
//   jpeg->Save("D:\\site\\up\\a_s.jpg");   // the format follows the suffix; JPEG for any other
//
// Paths are Windows-form physical paths (see file_system.h). The picture is read whole at Open, so
// it may be saved over the file it came from. Failures raise ScriptError kJpegError with a
// description that names the operation and the reason.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vrel/base/object.h"
#include "vrel/base/variant.h"

namespace vrel {

inline constexpr const char* kJpegProgId = "Persits.Jpeg";
inline constexpr int kJpegError = -2147467259;  // the component's generic failure

class JpegImage : public Object {
 public:
  JpegImage();
  ~JpegImage() override;

  std::string TypeName() const override { return "ASPJpeg"; }
  // Open, Crop, Sharpen, DrawImage, Save, Close (methods); OriginalWidth, OriginalHeight (read);
  // Width, Height, Quality (read and write).
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  void Open(std::string_view physical_path);
  int OriginalWidth() const;
  int OriginalHeight() const;
  int Width() const;
  int Height() const;
  void Width(int width);
  void Height(int height);
  void Crop(int x0, int y0, int x1, int y1);
  void Sharpen(double radius, double amount);
  void DrawImage(int x, int y, JpegImage& picture);
  void Save(std::string_view physical_path);

 private:
  struct Picture;
  Picture& Require() const;
  std::unique_ptr<Picture> picture_;
  int quality_ = 80;
};

// Puts "Persits.Jpeg" into the component registry; only the first call registers (see
// RegisterHttpComponents in http_fetch.h). MakeThumbnail calls it.
void RegisterJpegComponent();

}  // namespace vrel
