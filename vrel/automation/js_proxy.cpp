#include "vrel/automation/js_proxy.h"

#include <cstring>
#include <string>
#include <vector>

#include "vrel/automation/cesu8.h"
#include "vrel/automation/class_tables.h"
#include "vrel/automation/js_engine.h"
#include "vrel/automation/js_native.h"
#include "vrel/automation/js_realm.h"
#include "vrel/automation/js_safe.h"
#include "vrel/automation/js_script_object.h"
#include "vrel/automation/js_values.h"
#include "vrel/base/error.h"

namespace vrel::js {
namespace {

#define VREL_HIDDEN(name) "\xff" "vrel" name
constexpr const char* kFunctionKey = VREL_HIDDEN("Function");  // member function -> FunctionData*
constexpr const char* kCacheKey = VREL_HIDDEN("Cache");        // proxy target -> its member functions
#undef VREL_HIDDEN

struct ObjectHolder {
  ObjectPtr object;
  const MemberTable* table;  // null: the class answers Invoke on its own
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

ObjectHolder& HolderOf(duk_context* ctx, duk_idx_t index) {
  ObjectHolder* holder = nullptr;
  if (duk_get_prop_string(ctx, index, kHolderKey)) holder = static_cast<ObjectHolder*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  if (!holder) Raise(err::kObjectRequired);
  return *holder;
}

FunctionData& FunctionDataOf(duk_context* ctx, duk_idx_t index) {
  FunctionData* data = nullptr;
  if (duk_is_function(ctx, index) && duk_get_prop_string(ctx, index, kFunctionKey)) {
    data = static_cast<FunctionData*>(duk_get_pointer(ctx, -1));
  }
  duk_pop(ctx);
  if (!data) Raise(err::kNoSuchMember);
  return *data;
}

std::string KeyName(duk_context* ctx, duk_idx_t index) {
  duk_size_t length = 0;
  const char* key = duk_get_lstring(ctx, index, &length);
  return Cesu8ToUtf8(std::string_view(key, length));
}

// Calls a member with the script arguments at [first, first + count) of the stack and pushes
// the result.
void CallFromScript(duk_context* ctx, const ObjectHolder& holder, const Member* member, std::string_view name,
                    CallKind kind, duk_idx_t first, duk_idx_t count) {
  std::vector<Variant> args;
  args.reserve(count);
  std::vector<duk_idx_t> boxes;
  for (duk_idx_t i = 0; i < count; ++i) {
    if (IsByRefBox(ctx, first + i)) {
      boxes.resize(count, -1);
      boxes[i] = first + i;
    }
    args.push_back(ToVariant(ctx, first + i));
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
  if (duk_get_prop_string(ctx, 0, kFunctionKey)) delete static_cast<FunctionData*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  duk_push_pointer(ctx, nullptr);
  duk_put_prop_string(ctx, 0, kFunctionKey);
  return 0;
}

duk_ret_t FinalizeHolder(duk_context* ctx) {
  if (duk_get_prop_string(ctx, 0, kHolderKey)) delete static_cast<ObjectHolder*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  duk_push_pointer(ctx, nullptr);
  duk_put_prop_string(ctx, 0, kHolderKey);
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
// one member, so a member is keyed by itself; a class without a table by the folded name.
void PushMemberFunction(duk_context* ctx, duk_idx_t target, const ObjectHolder& holder, const Member* member,
                        const std::string& name, CallKind kind) {
  target = duk_normalize_index(ctx, target);
  char prefix = kind == CallKind::Method ? 'm' : 'p';
  std::string key = member ? PointerKey(prefix, member) : prefix + FoldMemberName(name);
  if (!duk_get_prop_string(ctx, target, kCacheKey)) {
    duk_pop(ctx);
    duk_push_bare_object(ctx);
    duk_dup(ctx, -1);
    duk_put_prop_string(ctx, target, kCacheKey);
  }
  if (duk_get_prop_lstring(ctx, -1, key.data(), key.size())) {
    duk_remove(ctx, -2);
    return;
  }
  duk_pop(ctx);
  duk_push_c_function(ctx, Native<CallMember>, DUK_VARARGS);
  duk_push_pointer(ctx, new FunctionData{holder, member, name, kind});
  duk_put_prop_string(ctx, -2, kFunctionKey);
  duk_push_heapptr(ctx, PiecesOfHeap(ctx).function_finalizer);
  duk_set_finalizer(ctx, -2);
  if (kind == CallKind::PropertyGet) {
    PushRealmValue(ctx, "PropertyFunction");
    duk_set_prototype(ctx, -2);
  }
  duk_dup(ctx, -1);
  duk_put_prop_lstring(ctx, -3, key.data(), key.size());
  duk_remove(ctx, -2);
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
  ObjectHolder& holder = HolderOf(ctx, 0);
  std::string name = KeyName(ctx, 1);
  if (const MemberTable* table = holder.table) {
    if (const Member* m = name.empty() ? nullptr : table->Find(name)) {
      if (m->kinds & kMethod) {
        PushMemberFunction(ctx, 0, holder, m, name, CallKind::Method);
      } else if (!(m->kinds & kGet)) {
        Raise(err::kNoSuchMember);
      } else if (m->params.empty()) {
        CallFromScript(ctx, holder, m, name, CallKind::PropertyGet, duk_get_top(ctx), 0);
      } else {
        PushMemberFunction(ctx, 0, holder, m, name, CallKind::PropertyGet);
      }
      return 1;
    }
    if (table->has_fallback() && !IsConversionName(name) && !IsProbeName(name)) {
      CallFromScript(ctx, holder, nullptr, name, CallKind::PropertyGet, duk_get_top(ctx), 0);
      return 1;
    }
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
      PushMemberFunction(ctx, 0, holder, nullptr, name, CallKind::Method);
    } else if (e.number() == err::kWrongArgumentCount) {
      PushMemberFunction(ctx, 0, holder, nullptr, name, CallKind::PropertyGet);
    } else {
      throw;
    }
  }
  return 1;
}

duk_ret_t Set(duk_context* ctx) {
  if (duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1)) {
    ObjectHolder& holder = HolderOf(ctx, 0);
    std::string name = KeyName(ctx, 1);
    Variant value = ToVariant(ctx, 2);
    CallKind kind = value.IsObject() ? CallKind::PropertySet : CallKind::PropertyLet;
    std::span<Variant> args(&value, 1);
    if (holder.table) {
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
    ObjectHolder& holder = HolderOf(ctx, 0);
    std::string name = KeyName(ctx, 1);
    found = holder.table && (holder.table->Find(name) || holder.table->has_fallback());
  }
  duk_push_boolean(ctx, found);
  return 1;
}

duk_ret_t Apply(duk_context* ctx) {
  ObjectHolder& holder = HolderOf(ctx, 0);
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
  ObjectHolder* holder = nullptr;
  if (duk_get_prop_string(ctx, index, kHolderKey)) holder = static_cast<ObjectHolder*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  return holder ? holder->object : nullptr;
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
  duk_push_pointer(ctx, new ObjectHolder{std::move(object), table});
  duk_put_prop_string(ctx, -2, kHolderKey);
  const HeapPieces& pieces = PiecesOfHeap(ctx);
  duk_push_heapptr(ctx, pieces.holder_finalizer);
  duk_set_finalizer(ctx, -2);
  duk_push_heapptr(ctx, pieces.handler);
  duk_push_proxy(ctx, 0);
}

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
  std::string key = PointerKey('o', object.get());
  if (duk_get_prop_lstring(ctx, -1, key.data(), key.size())) {
    duk_remove(ctx, -2);
    return;
  }
  duk_pop(ctx);
  PushNewProxy(ctx, std::move(object));
  duk_dup(ctx, -1);
  duk_put_prop_lstring(ctx, -3, key.data(), key.size());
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
