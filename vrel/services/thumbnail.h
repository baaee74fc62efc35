// Thumbnails of uploaded pictures: the procedure behind Lib's Jpeg.
//
//   MakeThumbnail("/up/a.jpg", "/up/s_a.jpg", 200, 200, "", "")      -> fitted into 200 x 200
//   MakeThumbnail(..., "crop", 150)                                   -> cropped to fill, sharpened
//   MakeThumbnail(..., "/images/bg.gif", "")                          -> fitted, centred on bg.gif
//
// The thumbnail is made once: an existing vSaveAS is returned as it is. A remote source ("http://"
// or "https://") is returned unchanged, a missing source gives the empty value. Processing goes
// through "Persits.Jpeg" (Server.CreateObject); its failures are absorbed: the result is vSource
// and the current Lib's Errmsg says why.
#pragma once

#include "vrel/base/variant.h"

namespace vrel {

Variant MakeThumbnail(const Variant& vSource, const Variant& vSaveAS, const Variant& vWidth, const Variant& vHeight,
                      const Variant& vA, const Variant& vB);

}  // namespace vrel
