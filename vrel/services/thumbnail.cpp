// MakeThumbnail and Lib's Jpeg.
#include "vrel/services/thumbnail.h"

#include <cmath>
#include <exception>
#include <vector>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/services/file_path.h"
#include "vrel/services/jpeg_image.h"

namespace vrel {

namespace {

struct Options {
  std::string mode;        // lower case: "crop", a background image, or "" (plain fitting)
  std::string background;  // the mode as given: the background's path keeps its case
  // Stays within 100 to 100000; 100 means that no sharpening is done.
  int amount = 100;
};

// Sorts out the two optional arguments, since vA alone may be either a mode or an amount. ("crop",
// 150) gives mode "crop" and amount 150, (150, "") gives plain fitting with amount 150, and
// ("/images/bg.gif", "") gives that background with amount 100.
Options Decode(Lib& lib, const Variant& vA, const Variant& vB) {
  Variant mode;
  Variant amount;
  bool a_empty = vA.Text().empty();
  bool b_empty = vB.Text().empty();
  if (a_empty && b_empty) {
    amount = 100;
    mode = "";
  } else if (!a_empty && !b_empty) {
    mode = vA;
    amount = vB;
  } else if (lib.IsNum(vA)) {
    amount = vA;
    mode = "";
  } else {
    mode = vA;
    amount = 100;
  }
  Options options;
  double value = lib.IsNum(amount) ? std::floor(amount.ToDouble()) : 100;
  // Limits the value while it is still a double, because converting one outside the range of int
  // is undefined. 150.7 has become 150 by now, and 50 is raised to 100.
  options.amount = value < 100 ? 100 : value > 100000 ? 100000 : static_cast<int>(value);
  options.background = mode.Text();
  options.mode = LCase(options.background);
  return options;
}

// Floating-point division by zero would quietly give infinity or NaN. Raising instead lets
// MakeThumbnail's handler turn a zero width or height into an Errmsg.
double Divide(double a, double b) {
  if (b == 0) Raise(err::kDivisionByZero);
  return a / b;
}

Variant Call(Object& object, std::string_view name, std::vector<Variant> args = {}) {
  return object.Invoke(name, CallKind::Method, args);
}
double Get(Object& object, std::string_view name) { return object.Invoke(name, CallKind::PropertyGet, {}).ToDouble(); }
void Let(Object& object, std::string_view name, Variant value) {
  std::vector<Variant> args{std::move(value)};
  object.Invoke(name, CallKind::PropertyLet, args);
}

// A 16-bit whole number with halves to even, as the crop geometry is computed (6 when too large).
double AsInteger(double v) { return Variant(v).ToInteger(); }

}  // namespace

// Settles the cases that need no image work first, then sizes the picture by cropping or fitting,
// sharpens and saves it, and lastly may reopen the saved file to lay it on a background. The
// source is checked before the target, so a missing source gives the empty value even when its
// thumbnail exists.
Variant MakeThumbnail(const Variant& vSource, const Variant& vSaveAS, const Variant& vWidth, const Variant& vHeight,
                      const Variant& vA, const Variant& vB) {
  Lib& lib = RequireCurrentLib();
  Options options = Decode(lib, vA, vB);
  std::string source = vSource.Text();
  std::string head = LCase(Left(source, 8));
  if (head.starts_with("http://") || head == "https://") return vSource;
  if (!lib.FileExist(vSource)) return Variant();
  if (lib.FileExist(vSaveAS)) return vSaveAS;

  RegisterJpegComponent();
  try {
    // The conversions stand inside the try block so that a width or height that is not a number is
    // reported through Errmsg too.
    double W = vWidth.ToDouble();
    double H = vHeight.ToDouble();
    ObjectPtr jpeg = HostServer().CreateObject(kJpegProgId);
    Call(*jpeg, "Open", {Variant(ResolvePath(source))});
    bool crop = options.mode == "crop";
    double new_w = 0;
    double new_h = 0;
    if (crop) {
      double ow = Get(*jpeg, "OriginalWidth");
      double oh = Get(*jpeg, "OriginalHeight");
      double x0, y0, x1, y1;
      // The source is relatively wider than the box, so the height is matched and the surplus
      // width cut evenly. For 800 x 600 into 200 x 200, new_w is 266.67 rounded to 267, x0 is
      // floor(67 / 2) = 33 and x1 is 233.
      if (Divide(ow, oh) >= Divide(W, H)) {
        new_w = AsInteger(H * ow / oh);
        new_h = H;
        x0 = std::floor((new_w - W) / 2);
        y0 = 0;
        x1 = x0 + W;
        y1 = H;
      } else {
        // The mirror case: the width is matched and the surplus height is cut at top and bottom.
        new_w = W;
        new_h = AsInteger(W * oh / ow);
        x0 = 0;
        y0 = std::floor((new_h - H) / 2);
        x1 = W;
        y1 = y0 + H;
      }
      // The crop coordinates were computed for the scaled picture, so the new size has to be set
      // before Crop.
      Let(*jpeg, "Width", new_w);
      Let(*jpeg, "Height", new_h);
      Call(*jpeg, "Crop", {Variant(x0), Variant(y0), Variant(x1), Variant(y1)});
    } else {
      double w = Get(*jpeg, "Width");
      double h = Get(*jpeg, "Height");
      // A factor of 0 marks a side that already fits, so a picture smaller than the box is not
      // enlarged. For 800 x 600 into 200 x 200 the factors are 4 and 3; the larger one decides,
      // giving 200 x 150.
      double fx = w > W ? Divide(w, W) : 0;
      double fy = h > H ? Divide(h, H) : 0;
      new_w = w;
      new_h = h;
      if (fx != 0 || fy != 0) {
        if (fx > fy) {
          new_w = W;
          new_h = Divide(h, w) * W;
        } else {
          new_w = Divide(w, h) * H;
          new_h = H;
        }
        Let(*jpeg, "Width", new_w);
        Let(*jpeg, "Height", new_h);
      }
    }
    if (options.amount > 100) Call(*jpeg, "Sharpen", {Variant(int32_t{1}), Variant(int32_t{options.amount})});
    std::string target = vSaveAS.Text();
    CreateFolderChain(target, true);
    Call(*jpeg, "Save", {Variant(ResolvePath(target))});
    // Lets go of the first image object before the saved file is opened again below.
    jpeg.reset();

    // A background is needed only when the fitted picture leaves part of the box uncovered; a
    // cropped one fills it.
    if (!crop && (new_w != W || new_h != H) && !options.mode.empty() && lib.FileExist(options.background)) {
      ObjectPtr background = HostServer().CreateObject(kJpegProgId);
      ObjectPtr foreground = HostServer().CreateObject(kJpegProgId);
      Call(*background, "Open", {Variant(ResolvePath(options.background))});
      Call(*foreground, "Open", {Variant(ResolvePath(target))});
      // The background is set to exactly the box size, whatever its own proportions. A 200 x 150
      // thumbnail in a 200 x 200 box is then drawn at x = 0, y = 25, and the result overwrites the
      // thumbnail file.
      Let(*background, "Width", W);
      Let(*background, "Height", H);
      double x = (W - Get(*foreground, "Width")) / 2;
      double y = (H - Get(*foreground, "Height")) / 2;
      Call(*background, "DrawImage", {Variant(x), Variant(y), Variant(foreground)});
      Call(*background, "Save", {Variant(ResolvePath(target))});
    }
  } catch (const ScriptError& e) {
    lib.Errmsg = e.description();
    return vSource;
  } catch (const std::exception& e) {
    lib.Errmsg = std::string(e.what());
    return vSource;
  }
  // Clears a message left by an earlier call, so that Errmsg describes this one.
  lib.Errmsg = "";
  return vSaveAS;
}

Variant Lib::Jpeg(const Variant& vSource, const Variant& vSaveAS, const Variant& vWidth, const Variant& vHeight,
                  const Variant& vA, const Variant& vB) {
  return MakeThumbnail(vSource, vSaveAS, vWidth, vHeight, vA, vB);
}

}  // namespace vrel
