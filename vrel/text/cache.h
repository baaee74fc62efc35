// The application cache: time-stamped entries in the host's Application state, shared by every
// request of the site.
//
//   lib.Cache("news_count", 95);                  // store (under the CachePre setting + name)
//   if (lib.CacheExist("news_count", 60)) n = lib.Cache("news_count");
//   lib.ClsCache();                               // removes every entry of this site's prefix
//
// An entry is a two-element array: the value exactly as given, and the local date and time of the
// store. Entries never expire by themselves; CacheExist judges their age against the lifetime the
// caller gives, and a lifetime below 1 accepts no cached copy. Stores and sweeps take
// Application.Lock; reads take none, and since an entry is always replaced whole a reader sees
// either the old pair or the new one. The Lib members Cache, CacheExist and ClsCache are defined
// in cache.cpp.
#pragma once

namespace vrel {

// The value of Cache's second argument that means "no value given": Cache reads instead of storing.
inline constexpr const char* kCacheReadMarker = "-999999999999999999#";

}  // namespace vrel
