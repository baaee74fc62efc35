// Hidden property keys, read through strings the heap keeps interned.
//
// A key with a leading 0xFF byte is one scripts can neither see nor forge; this layer keeps its
// own data on objects under such keys. Reading one by its C string hashes and interns the key on
// every read; these push the string the heap already holds, by pointer.
#pragma once

#include <duktape.h>

namespace vrel::js {

enum class HiddenKey { Holder, Function, Cache, Array, ByRef, Realm };

// The key's text (for definitions made once).
const char* HiddenKeyText(HiddenKey key);

void PushHiddenKey(duk_context* ctx, HiddenKey key);

// Pushes the value of the hidden property `key` of the object at `index`; true when it has one.
bool GetHidden(duk_context* ctx, duk_idx_t index, HiddenKey key);
// Sets the hidden property `key` of the object at `index` to the value on the stack top (popped).
void PutHidden(duk_context* ctx, duk_idx_t index, HiddenKey key);

}  // namespace vrel::js
