// Variant: the dynamic value that page scripts and the library pass to each other.
//
// Subtypes as the classic automation host has them: Empty, Null, Integer (16-bit), Long (32-bit),
// Single, Double, Currency (a 64-bit count of ten-thousandths), Date (serial days, see date_value.h),
// String (UTF-8), Object (a late-bound Object), Boolean, Byte and Array (see variant_array.h).
// Numbers are held inline; strings are moved where possible; arrays are shared and copied only when
// written (copy-on-write), so copying any Variant is cheap.
//
// The conversions follow the host's rules and raise ScriptError with the classic numbers: 13 type
// mismatch, 6 overflow, 94 invalid use of Null, 424 object required.
// - Text to number: numeric text as numeric_text.h defines it.
// - To Integer / Long / Byte / Currency: halves round to the even neighbour, out of range is 6.
// - To text: Empty gives "", Null raises 94; numbers as number_text.h prints them, Booleans
//   "True"/"False", dates as date_value.h prints them.
// - IsNumeric: numbers, Booleans, Empty and numeric text whose value fits a Double. Dates are not
//   numeric (the host answers False for a date), nor are Null, empty text, arrays and objects.
// - IsDate: date values, and text that reads as a date and/or time. Numbers are not dates.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "vrel/base/object.h"

namespace vrel {

class VariantArray;

enum class VarType : uint16_t {
  Empty = 0,
  Null = 1,
  Integer = 2,
  Long = 3,
  Single = 4,
  Double = 5,
  Currency = 6,
  Date = 7,
  String = 8,
  Object = 9,
  Boolean = 11,
  Byte = 17,
  Array = 0x2000,
};

class Variant {
 public:
  Variant() noexcept : type_(VarType::Empty), cy_(0) {}
  Variant(bool v) noexcept : type_(VarType::Boolean), b_(v) {}
  Variant(int16_t v) noexcept : type_(VarType::Integer), i_(v) {}
  Variant(int32_t v) noexcept : type_(VarType::Long), l_(v) {}
  Variant(double v) noexcept : type_(VarType::Double), d_(v) {}
  Variant(float v) noexcept : type_(VarType::Single), f_(v) {}
  // unsigned char is a Byte; other integers are a Long when they fit, else a Double.
  template <std::integral T>
  Variant(T v) noexcept : Variant(FromIntegral(v)) {}
  Variant(char) = delete;  // a character is not a number here: pass text
  Variant(std::nullptr_t) = delete;
  template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>)
  Variant(T*) = delete;  // would silently become a Boolean

  Variant(const char* s) : type_(VarType::String), s_(s ? s : "") {}
  Variant(char* s) : Variant(static_cast<const char*>(s)) {}
  Variant(std::string s) noexcept : type_(VarType::String), s_(std::move(s)) {}
  Variant(std::string_view s) : type_(VarType::String), s_(s) {}
  // A null pointer gives the object Nothing: IsObject() is true and ToObject() returns nullptr.
  Variant(ObjectPtr o) noexcept : type_(VarType::Object), o_(std::move(o)) {}
  template <class T>
    requires std::is_base_of_v<Object, T>
  Variant(std::shared_ptr<T> o) noexcept : Variant(ObjectPtr(std::move(o))) {}
  Variant(VariantArray a);

  static Variant Null() noexcept;
  static Variant Byte(uint8_t v) noexcept;
  static Variant Currency(int64_t scaled10000) noexcept;
  static Variant FromCurrency(double v);  // rounds to 4 decimals (half to even); 6 out of range
  static Variant Date(double serial);     // 6 outside the valid dates
  static Variant FromInt64(int64_t v) noexcept;  // Long when it fits, else Double

  Variant(const Variant& o) : type_(o.type_) {
    if (o.HoldsHeap()) {
      CopyHeap(o);
    } else {
      std::memcpy(&cy_, &o.cy_, sizeof cy_);
    }
  }
  Variant(Variant&& o) noexcept : type_(o.type_) { TakeFrom(o); }
  Variant& operator=(const Variant& o);
  Variant& operator=(Variant&& o) noexcept;
  ~Variant() {
    if (HoldsHeap()) DestroyHeap();
  }

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }
  bool IsNull() const { return type_ == VarType::Null; }
  bool IsString() const { return type_ == VarType::String; }
  bool IsArray() const { return type_ == VarType::Array; }
  bool IsObject() const { return type_ == VarType::Object; }
  bool IsBoolean() const { return type_ == VarType::Boolean; }
  bool IsDateType() const { return type_ == VarType::Date; }
  // A numeric subtype: Integer, Long, Single, Double, Currency or Byte (not Boolean, not Date).
  bool IsNumber() const;
  bool IsNumeric() const;
  bool IsDate() const;
  // The host's TypeName: "Empty", "Null", "Integer", ..., "Variant()" for arrays, and the class
  // name (or "Nothing") for objects.
  std::string TypeName() const;

  // Conversions in the host's rules (CStr, CDbl, CSng, CInt, CLng, CByte, CCur, CBool, CDate).
  std::string ToString() const&;
  std::string ToString() &&;  // moves the text out of a String
  std::string Text() const;   // as concatenation sees it: Empty and Null give ""
  double ToDouble() const {
    if (type_ == VarType::Double) return d_;
    return ConvertToDouble();
  }
  float ToSingle() const;
  int16_t ToInteger() const;
  int32_t ToLong() const {
    if (type_ == VarType::Long) return l_;
    return ConvertToLong();
  }
  uint8_t ToByte() const;
  int64_t ToCurrency() const;  // scaled by 10000
  bool ToBool() const;
  double ToDate() const;

  // The text of a String without a copy; 13 for any other subtype.
  const std::string& Str() const {
    if (type_ != VarType::String) RaiseTypeMismatch();
    return s_;
  }
  ObjectPtr ToObject() const;  // 424 when not an object
  const VariantArray& Array() const;  // 13 when not an array
  // Writable access; detaches a shared array first. The reference stays valid until this Variant
  // is copied, assigned or destroyed.
  VariantArray& MutableArray();

 private:
  template <std::integral T>
  static Variant FromIntegral(T v) noexcept {
    if constexpr (std::is_same_v<T, unsigned char>) {
      return Byte(v);
    } else if constexpr (std::is_signed_v<T>) {
      return FromInt64(static_cast<int64_t>(v));
    } else if constexpr (sizeof(T) < sizeof(int64_t)) {
      return FromInt64(static_cast<int64_t>(v));
    } else {
      return v <= static_cast<T>(INT64_MAX) ? FromInt64(static_cast<int64_t>(v))
                                            : Variant(static_cast<double>(v));
    }
  }

  bool HoldsHeap() const {
    return type_ == VarType::String || type_ == VarType::Object || type_ == VarType::Array;
  }
  void CopyHeap(const Variant& o);
  // Moves `o` into this (uninitialised) Variant and leaves `o` Empty.
  void TakeFrom(Variant& o) noexcept {
    switch (o.type_) {
      case VarType::String:
        new (&s_) std::string(std::move(o.s_));
        break;
      case VarType::Object:
        new (&o_) ObjectPtr(std::move(o.o_));
        break;
      case VarType::Array:
        new (&a_) std::shared_ptr<VariantArray>(std::move(o.a_));
        break;
      default:
        std::memcpy(&cy_, &o.cy_, sizeof cy_);
        return;
    }
    o.DestroyHeap();
    o.type_ = VarType::Empty;
  }
  void DestroyHeap() noexcept {
    switch (type_) {
      case VarType::String: std::destroy_at(&s_); break;
      case VarType::Object: std::destroy_at(&o_); break;
      case VarType::Array: std::destroy_at(&a_); break;
      default: break;
    }
  }
  bool InsideArrayOf(const Variant& o) const;
  double ConvertToDouble() const;
  int32_t ConvertToLong() const;
  [[noreturn]] static void RaiseTypeMismatch();

  VarType type_;
  union {
    bool b_;
    int16_t i_;
    int32_t l_;
    float f_;
    double d_;    // Double and Date
    int64_t cy_;  // Currency, and the bytes copied for every inline subtype
    uint8_t by_;
    std::string s_;
    ObjectPtr o_;
    std::shared_ptr<VariantArray> a_;
  };

  friend std::optional<int> Compare(const Variant& a, const Variant& b);
};

// Compares in the host's rules: nullopt when either side is Null; a number (or Boolean, date, Empty)
// against text converts the text to a number, raising 13 when it is not numeric (against a date,
// date text reads as a date; against a Boolean, "True"/"False" read as -1/0); text against text is
// exact and case-sensitive, in code point order; Empty is 0 against a number and "" against text.
// Arrays and objects raise 13. Result: negative, 0 or positive.
std::optional<int> Compare(const Variant& a, const Variant& b);

// Compare() == 0: false when either side is Null; raises as Compare does.
bool Equals(const Variant& a, const Variant& b);

// The "&" operator: Empty and Null count as "", and Null & Null is Null.
Variant Concat(const Variant& a, const Variant& b);

// Integer part toward minus infinity (Int) and toward zero (Fix).
double Int(double v);
double Fix(double v);

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double v);

}  // namespace vrel
