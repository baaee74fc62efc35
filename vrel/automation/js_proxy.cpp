#include "vrel/automation/js_proxy.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "vrel/automation/cesu8.h"
#include "vrel/automation/class_tables.h"
#include "vrel/automation/js_engine.h"
#include "vrel/automation/js_hidden_keys.h"
#include "vrel/automation/js_native.h"
#include "vrel/automation/js_realm.h"
#include "vrel/automation/js_safe.h"
#include "vrel/automation/js_script_object.h"
#include "vrel/automation/js_values.h"
#include "vrel/base/error.h"

namespace vrel::js {
namespace {

struct ObjectHolder {
  ObjectPtr object;
  const MemberTable* table;  // null: the class answers Invoke on its own
};

// What a proxy's target keeps besides the object: the names its page read or wrote, and the
// member functions it handed out, so that a name used again goes to its member (and a method to
// its function) without being converted, folded and looked up again. A name is known by the
// address of the engine's interned string and checked against its text, since a string the
// engine freed may leave its address to another; the functions are pinned by the target's cache.
struct ProxyTarget {
  struct KnownName {
    const void* key;
    std::string text;  // CESU-8, as the engine holds it
    const Member* member;
  };
  struct KnownFunction {
    const Member* member;  // null for a class without a table: then `folded` names it
    CallKind kind;
    std::string folded;
    void* function;
  };
  // A proxy whose page uses more names than this looks the others up each time.
  static constexpr size_t kMostNames = 32;

  ObjectHolder holder;
  std::vector<KnownName> names;
  std::vector<KnownFunction> functions;
  void* cache = nullptr;  // an array holding the pinned functions, once made
  duk_uarridx_t pinned = 0;

  // The entry of the string at `key`: it names the member when its text is still the string's.
  KnownName* Find(const void* key) {
    for (KnownName& name : names) {
      if (name.key == key) return &name;
    }
    return nullptr;
  }
};

// The heap's shared pieces, looked up once per thread: the heap stash keeps them as long as the
// heap, which lives as long as the thread.
struct HeapPieces {
  duk_context* heap = nullptr;
  void* handler = nullptr;
  void* holder_finalizer = nullptr;
  void* function_finalizer = nullptr;
};

const HeapPieces& PiecesOfHeap(duk_context* ctx) {
  thread_local HeapPieces pieces;
  Engine& engine = ThreadEngine();
  if (pieces.heap != engine.heap()) {
    auto find = [&](const char* name) {
      engine.PushStashed(ctx, name);
      void* piece = duk_get_heapptr(ctx, -1);
      duk_pop(ctx);
      return piece;
    };
    pieces = {engine.heap(), find("handler"), find("holderFinalizer"), find("functionFinalizer")};
  }
  return pieces;
}

// A member read as a function. It holds the object itself, so that it may outlive the proxy
// (var write = Response.Write) and the proxy need not hold it: no cycle delays their release.
struct FunctionData {
  ObjectHolder holder;
  const Member* member;  // null for a class without a table
  std::string name;
  CallKind kind;  // Method, or PropertyGet for a property with index parameters
};

// The native data of the object at `index` kept under `key`: by its heap pointer while the engine
// knows it, else (an object of someone else, the heap going) from the property.
template <class T>
T* NativeData(duk_context* ctx, duk_idx_t index, HiddenKey key) {
  if (Engine* engine = ThreadEngineIfAlive()) {
    auto it = engine->native_data.find(duk_get_heapptr(ctx, index));
    if (it != engine->native_data.end()) return static_cast<T*>(it->second);
  }
  T* data = nullptr;
  if (GetHidden(ctx, index, key)) data = static_cast<T*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  return data;
}

// Sets the native data of the object at `index` (and on the stack top, popped).
void SetNativeData(duk_context* ctx, duk_idx_t index, HiddenKey key, void* data) {
  index = duk_normalize_index(ctx, index);
  if (Engine* engine = ThreadEngineIfAlive()) {
    if (data) {
      engine->native_data[duk_get_heapptr(ctx, index)] = data;
    } else {
      engine->native_data.erase(duk_get_heapptr(ctx, index));
    }
  }
  duk_push_pointer(ctx, data);
  PutHidden(ctx, index, key);
}

ProxyTarget& TargetOf(duk_context* ctx, duk_idx_t index) {
  ProxyTarget* target = NativeData<ProxyTarget>(ctx, index, HiddenKey::Holder);
  if (!target) Raise(err::kObjectRequired);
  return *target;
}

// Keeps the value at `value` alive as long as the proxy target at `target_index`.
void Pin(duk_context* ctx, duk_idx_t target_index, ProxyTarget& target, duk_idx_t value) {
  value = duk_normalize_index(ctx, value);
  if (!target.cache) {
    target_index = duk_normalize_index(ctx, target_index);
    // An array: its elements by index need no key strings.
    duk_push_array(ctx);
    target.cache = duk_get_heapptr(ctx, -1);
    PutHidden(ctx, target_index, HiddenKey::Cache);
  }
  duk_push_heapptr(ctx, target.cache);
  duk_dup(ctx, value);
  duk_put_prop_index(ctx, -2, target.pinned++);
  duk_pop(ctx);
}

FunctionData& FunctionDataOf(duk_context* ctx, duk_idx_t index) {
  FunctionData* data =
      duk_is_function(ctx, index) ? NativeData<FunctionData>(ctx, index, HiddenKey::Function) : nullptr;
  if (!data) Raise(err::kNoSuchMember);
  return *data;
}

std::string KeyName(duk_context* ctx, duk_idx_t index) {
  duk_size_t length = 0;
  const char* key = duk_get_lstring(ctx, index, &length);
  return Cesu8ToUtf8(std::string_view(key, length));
}

// The member of the table that the name at `key` (a string, not a symbol) names, remembered on
// the target; null for "" and for a name the table lacks. `name` gets the name where it had to
// be read.
const Member* MemberNamed(duk_context* ctx, ProxyTarget& target, duk_idx_t key, std::string& name) {
  const void* interned = duk_get_heapptr(ctx, key);
  duk_size_t length = 0;
  const char* bytes = duk_get_lstring(ctx, key, &length);
  std::string_view text(bytes, length);
  ProxyTarget::KnownName* known = target.Find(interned);
  if (known && known->text == text) return known->member;
  name = Cesu8ToUtf8(text);
  if (name.empty()) return nullptr;
  const Member* member = target.holder.table->Find(name);
  if (!member) return nullptr;
  if (known) {
    *known = {interned, std::string(text), member};
  } else if (target.names.size() < ProxyTarget::kMostNames) {
    target.names.push_back({interned, std::string(text), member});
  }
  return member;
}

// Calls a member with the script arguments at [first, first + count) of the stack and pushes
// the result.
void CallFromScript(duk_context* ctx, const ObjectHolder& holder, const Member* member, std::string_view name,
                    CallKind kind, duk_idx_t first, duk_idx_t count) {
  // Most calls pass a few arguments: those need no vector.
  constexpr duk_idx_t kInline = 8;
  Variant inline_args[kInline];
  std::vector<Variant> many;
  std::span<Variant> args;
  if (count <= kInline) {
    args = std::span<Variant>(inline_args, static_cast<size_t>(count));
  } else {
    many.resize(static_cast<size_t>(count));
    args = many;
  }
  std::vector<duk_idx_t> boxes;
  for (duk_idx_t i = 0; i < count; ++i) {
    if (IsByRefBox(ctx, first + i)) {
      boxes.resize(count, -1);
      boxes[i] = first + i;
    }
    args[i] = ToVariant(ctx, first + i);
  }
  Object& object = *holder.object;
  Variant result;
  if (member) {
    result = MemberTable::Call(*member, object, kind, args);
  } else if (holder.table) {
    result = holder.table->Invoke(object, name, kind, args);
  } else {
    result = object.Invoke(name, kind, args);
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i] < 0) continue;
    // A class without a table may have changed any argument; with one, only a by-reference one.
    bool by_ref = member ? i < member->params.size() && member->params[i].by_ref : !holder.table;
    if (!by_ref) continue;
    PushVariant(ctx, args[i]);
    if (!SafePut(ctx, boxes[i], "value")) ThrowScriptValue(ctx);
  }
  PushVariant(ctx, result);
}

duk_ret_t CallMember(duk_context* ctx) {
  duk_idx_t count = duk_get_top(ctx);
  duk_push_current_function(ctx);
  FunctionData& data = FunctionDataOf(ctx, -1);
  duk_pop(ctx);
  CallFromScript(ctx, data.holder, data.member, data.name, data.kind, 0, count);
  return 1;
}

duk_ret_t FinalizeFunction(duk_context* ctx) {
  delete NativeData<FunctionData>(ctx, 0, HiddenKey::Function);
  SetNativeData(ctx, 0, HiddenKey::Function, nullptr);
  return 0;
}

duk_ret_t FinalizeHolder(duk_context* ctx) {
  delete NativeData<ProxyTarget>(ctx, 0, HiddenKey::Holder);
  SetNativeData(ctx, 0, HiddenKey::Holder, nullptr);
  return 0;
}

// The bytes of a pointer as a property key: only this layer's own caches are keyed so.
template <typename T>
std::string PointerKey(char prefix, const T* pointer) {
  std::string key(1 + sizeof pointer, prefix);
  std::memcpy(key.data() + 1, &pointer, sizeof pointer);
  return key;
}

// Pushes the function of a member, made once per proxy: every spelling of a name in a table is
// one member, so a member is known by itself; a class without a table by the folded name.
void PushMemberFunction(duk_context* ctx, duk_idx_t target_index, ProxyTarget& target, const Member* member,
                        const std::string& name, CallKind kind) {
  std::string folded = member ? std::string() : FoldMemberName(name);
  for (const ProxyTarget::KnownFunction& known : target.functions) {
    if (known.member == member && known.kind == kind && known.folded == folded) {
      duk_push_heapptr(ctx, known.function);
      return;
    }
  }
  duk_push_c_function(ctx, Native<CallMember>, DUK_VARARGS);
  SetNativeData(ctx, -1, HiddenKey::Function, new FunctionData{target.holder, member, name, kind});
  duk_push_heapptr(ctx, PiecesOfHeap(ctx).function_finalizer);
  duk_set_finalizer(ctx, -2);
  if (kind == CallKind::PropertyGet) {
    PushRealmValue(ctx, "PropertyFunction");
    duk_set_prototype(ctx, -2);
  }
  Pin(ctx, target_index, target, -1);
  target.functions.push_back({member, kind, std::move(folded), duk_get_heapptr(ctx, -1)});
}

bool IsConversionName(const std::string& name) { return name == "valueOf" || name == "toString"; }

// Names the engine and common scripts read on any object; without such a member they are
// undefined rather than an error (JSON.stringify asks for toJSON).
bool IsProbeName(const std::string& name) {
  return name == "toJSON" || name == "constructor" || name == "prototype";
}

duk_ret_t Get(duk_context* ctx) {
  if (!duk_is_string(ctx, 1) || duk_is_symbol(ctx, 1)) {
    duk_push_undefined(ctx);
    return 1;
  }
  ProxyTarget& target = TargetOf(ctx, 0);
  ObjectHolder& holder = target.holder;
  std::string name;
  if (const MemberTable* table = holder.table) {
    if (const Member* m = MemberNamed(ctx, target, 1, name)) {
      if (m->kinds & kMethod) {
        PushMemberFunction(ctx, 0, target, m, name, CallKind::Method);
      } else if (!(m->kinds & kGet)) {
        Raise(err::kNoSuchMember);
      } else if (m->params.empty()) {
        CallFromScript(ctx, holder, m, name, CallKind::PropertyGet, duk_get_top(ctx), 0);
      } else {
        PushMemberFunction(ctx, 0, target, m, name, CallKind::PropertyGet);
      }
      return 1;
    }
    if (table->has_fallback() && !IsConversionName(name) && !IsProbeName(name)) {
      CallFromScript(ctx, holder, nullptr, name, CallKind::PropertyGet, duk_get_top(ctx), 0);
      return 1;
    }
  } else {
    name = KeyName(ctx, 1);
  }
  if (IsConversionName(name)) {
    PushRealmValue(ctx, name.c_str());
    return 1;
  }
  if (IsProbeName(name)) {
    duk_push_undefined(ctx);
    return 1;
  }
  if (holder.table) Raise(err::kNoSuchMember);
  try {
    PushVariant(ctx, holder.object->Invoke(name, CallKind::PropertyGet, {}));
  } catch (const ScriptError& e) {
    if (e.number() == err::kNoSuchMember) {
      PushMemberFunction(ctx, 0, target, nullptr, name, CallKind::Method);
    } else if (e.number() == err::kWrongArgumentCount) {
      PushMemberFunction(ctx, 0, target, nullptr, name, CallKind::PropertyGet);
    } else {
      throw;
    }
  }
  return 1;
}

duk_ret_t Set(duk_context* ctx) {
  if (duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1)) {
    ProxyTarget& target = TargetOf(ctx, 0);
    ObjectHolder& holder = target.holder;
    std::string name;
    const Member* member = holder.table ? MemberNamed(ctx, target, 1, name) : nullptr;
    if (!holder.table) name = KeyName(ctx, 1);
    Variant value = ToVariant(ctx, 2);
    CallKind kind = value.IsObject() ? CallKind::PropertySet : CallKind::PropertyLet;
    std::span<Variant> args(&value, 1);
    if (member) {
      MemberTable::Call(*member, *holder.object, kind, args);
    } else if (holder.table) {
      holder.table->Invoke(*holder.object, name, kind, args);
    } else {
      holder.object->Invoke(name, kind, args);
    }
  }
  duk_push_true(ctx);
  return 1;
}

duk_ret_t Has(duk_context* ctx) {
  bool found = false;
  if (duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1)) {
    ObjectHolder& holder = TargetOf(ctx, 0).holder;
    std::string name = KeyName(ctx, 1);
    found = holder.table && (holder.table->Find(name) || holder.table->has_fallback());
  }
  duk_push_boolean(ctx, found);
  return 1;
}

duk_ret_t Apply(duk_context* ctx) {
  ObjectHolder& holder = TargetOf(ctx, 0).holder;
  duk_size_t count = duk_get_length(ctx, 2);  // an array the engine made: plain data
  duk_idx_t first = duk_get_top(ctx);
  for (duk_size_t i = 0; i < count; ++i) duk_get_prop_index(ctx, 2, static_cast<duk_uarridx_t>(i));
  duk_idx_t n = static_cast<duk_idx_t>(count);
  if (holder.table) {
    const Member* m = holder.table->Find("");
    if (!m) Raise(err::kNoSuchMember);
    CallFromScript(ctx, holder, m, "", (m->kinds & kMethod) ? CallKind::Method : CallKind::PropertyGet, first, n);
    return 1;
  }
  try {
    CallFromScript(ctx, holder, nullptr, "", CallKind::PropertyGet, first, n);
  } catch (const ScriptError& e) {
    if (e.number() != err::kNoSuchMember) throw;
    CallFromScript(ctx, holder, nullptr, "", CallKind::Method, first, n);
  }
  return 1;
}

duk_ret_t Construct(duk_context*) { Raise(err::kNoSuchMember); }

duk_ret_t DeleteProperty(duk_context* ctx) {
  duk_push_false(ctx);
  return 1;
}

// The target of a proxy is never called: the apply trap takes every call.
duk_ret_t Unreachable(duk_context*) { Raise(err::kNoSuchMember); }

// `this` of the conversions: a proxy, or a property function.
std::optional<Variant> ConversionValue(duk_context* ctx, std::string& type_name) {
  duk_push_this(ctx);
  duk_idx_t self = duk_get_top_index(ctx);
  if (ObjectPtr object = ProxiedObject(ctx, self)) {
    type_name = object->TypeName();
    duk_pop(ctx);
    return DefaultValue(*object);
  }
  FunctionData& data = FunctionDataOf(ctx, self);
  duk_pop(ctx);
  type_name = data.holder.object->TypeName();
  CallFromScript(ctx, data.holder, data.member, data.name, data.kind, duk_get_top(ctx), 0);
  Variant value = ToVariant(ctx, -1);
  duk_pop(ctx);
  return value;
}

duk_ret_t ValueOf(duk_context* ctx) {
  std::string type_name;
  std::optional<Variant> value = ConversionValue(ctx, type_name);
  if (value) {
    PushVariant(ctx, *value);
  } else {
    duk_push_this(ctx);
  }
  return 1;
}

duk_ret_t ToString(duk_context* ctx) {
  std::string type_name;
  std::optional<Variant> value = ConversionValue(ctx, type_name);
  std::string text = !value || value->IsObject() || value->IsArray() ? "[object " + type_name + "]" : value->Text();
  PushVariant(ctx, Variant(std::move(text)));
  return 1;
}

}  // namespace

ObjectPtr ProxiedObject(duk_context* ctx, duk_idx_t index) {
  if (!duk_is_object(ctx, index)) return nullptr;
  ProxyTarget* target = nullptr;
  if (GetHidden(ctx, index, HiddenKey::Holder)) target = static_cast<ProxyTarget*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  return target ? target->holder.object : nullptr;
}

namespace {

void PushNewProxy(duk_context* ctx, ObjectPtr object) {
  const MemberTable* table = MemberTableOf(*object);
  bool callable = !table || table->Find("") != nullptr;
  if (callable) {
    duk_push_c_function(ctx, Native<Unreachable>, DUK_VARARGS);
  } else {
    duk_push_object(ctx);
  }
  SetNativeData(ctx, -1, HiddenKey::Holder, new ProxyTarget{{std::move(object), table}, {}, {}, nullptr, 0});
  const HeapPieces& pieces = PiecesOfHeap(ctx);
  duk_push_heapptr(ctx, pieces.holder_finalizer);
  duk_set_finalizer(ctx, -2);
  duk_push_heapptr(ctx, pieces.handler);
  duk_push_proxy(ctx, 0);
}

// The proxies of the running page's realm by library object, as its Proxies object holds them
// (which keeps each alive until the page ends): found here without a key made and interned.
struct KeptProxies {
  uint64_t generation = 0;
  void* realm_proxies = nullptr;
  std::unordered_map<const Object*, void*> by_object;
};

}  // namespace

void PushProxy(duk_context* ctx, ObjectPtr object) {
  // This argument and the caller's value hold it: anything more means the object outlives the
  // call that handed it over. An object made for the call (a field, a new component) gets a
  // proxy of its own, so that a loop over such objects does not pile them up until the page ends.
  bool held_elsewhere = object.use_count() > 2;
  if (!held_elsewhere || !PushRealmProxies(ctx)) {
    PushNewProxy(ctx, std::move(object));
    return;
  }
  thread_local KeptProxies kept;
  uint64_t generation = ThreadEngine().generation();
  void* realm_proxies = duk_get_heapptr(ctx, -1);
  if (kept.generation != generation || kept.realm_proxies != realm_proxies) {
    kept.by_object.clear();
    kept.generation = generation;
    kept.realm_proxies = realm_proxies;
  }
  if (auto it = kept.by_object.find(object.get()); it != kept.by_object.end()) {
    duk_pop(ctx);
    duk_push_heapptr(ctx, it->second);
    return;
  }
  std::string key = PointerKey('o', object.get());
  const Object* address = object.get();
  PushNewProxy(ctx, std::move(object));
  duk_dup(ctx, -1);
  duk_put_prop_lstring(ctx, -3, key.data(), key.size());
  kept.by_object.emplace(address, duk_get_heapptr(ctx, -1));
  duk_remove(ctx, -2);
}

void PushProxyHandler(duk_context* ctx) {
  struct Trap {
    const char* name;
    duk_c_function function;
    duk_idx_t nargs;
  };
  const Trap kTraps[] = {
      {"get", Native<Get>, 3},         {"set", Native<Set>, 4},
      {"has", Native<Has>, 2},         {"apply", Native<Apply>, 3},
      {"construct", Native<Construct>, 3}, {"deleteProperty", Native<DeleteProperty>, 2},
  };
  duk_push_bare_object(ctx);
  for (const Trap& trap : kTraps) {
    duk_push_c_function(ctx, trap.function, trap.nargs);
    duk_put_prop_string(ctx, -2, trap.name);
  }
}

void PushHolderFinalizer(duk_context* ctx) { duk_push_c_function(ctx, Finalizer<FinalizeHolder>, 2); }

void PushFunctionFinalizer(duk_context* ctx) { duk_push_c_function(ctx, Finalizer<FinalizeFunction>, 2); }

void PushPropertyFunctionPrototype(duk_context* ctx) {
  duk_push_object(ctx);
  duk_get_global_string(ctx, "Function");
  duk_get_prop_string(ctx, -1, "prototype");
  duk_set_prototype(ctx, -3);
  duk_pop(ctx);
  duk_push_c_function(ctx, Native<ValueOf>, 0);
  duk_put_prop_string(ctx, -2, "valueOf");
  duk_push_c_function(ctx, Native<ToString>, 0);
  duk_put_prop_string(ctx, -2, "toString");
}

void PushProxyValueOf(duk_context* ctx) { duk_push_c_function(ctx, Native<ValueOf>, 0); }
void PushProxyToString(duk_context* ctx) { duk_push_c_function(ctx, Native<ToString>, 0); }

}  // namespace vrel::js
