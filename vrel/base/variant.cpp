#include "vrel/base/variant.h"

#include <cfloat>
#include <cmath>

#include "vrel/base/date_value.h"
#include "vrel/base/error.h"
#include "vrel/base/number_text.h"
#include "vrel/base/numeric_text.h"
#include "vrel/base/variant_array.h"

namespace vrel {
namespace {

// A whole number from a double, rounding halves to even; 6 outside [lo, hi] (and for NaN).
int64_t RoundToRange(double v, int64_t lo, int64_t hi) {
  // Rounding comes before the range test: for a 16-bit target 32767.4 becomes 32767 and passes,
  // while 32767.5 becomes 32768 and raises.
  double r = RoundHalfEven(v);
  // Both comparisons are false for NaN, so the negated form rejects it too. The test must precede
  // the cast, because converting an out-of-range double to an integer is undefined.
  if (!(r >= static_cast<double>(lo) && r <= static_cast<double>(hi))) Raise(err::kOverflow);
  return static_cast<int64_t>(r);
}

// A whole number from a Currency, rounding halves to even; 6 outside [lo, hi].
int64_t RoundCurrency(int64_t scaled, int64_t lo, int64_t hi) {
  // Division truncates toward zero and the remainder keeps the sign. 25000 gives q = 2 with half =
  // 5000 and stays 2; 35000 gives q = 3, which is odd, and becomes 4; -35000 becomes -4.
  int64_t q = scaled / 10000;
  int64_t r = scaled % 10000;
  // The direction comes from scaled, not q, since q can be 0 for a negative amount: -6000 gives q
  // = 0 and must round to -1.
  int64_t step = scaled < 0 ? -1 : 1;
  int64_t half = r < 0 ? -r : r;
  if (half > 5000 || (half == 5000 && q % 2 != 0)) q += step;
  if (q < lo || q > hi) Raise(err::kOverflow);
  return q;
}

// Only `text` is folded, so lower_word must already be lower case. Bytes outside A-Z are compared
// as they are.
bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
    if (c != lower_word[i]) return false;
  }
  return true;
}

// The result is a view into s and lives no longer than its text. Blank text is answered early, so
// both searches have a hit when substr runs.
std::string_view TrimSpaces(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// "True" / "False" in any case, with spaces around; nullopt for other text.
std::optional<bool> BooleanWord(std::string_view text) {
  std::string_view t = TrimSpaces(text);
  if (EqualsIgnoringAsciiCase(t, "true")) return true;
  if (EqualsIgnoringAsciiCase(t, "false")) return false;
  return std::nullopt;
}

// Raise does not return, so each path either yields a number or leaves by an error: overflow for
// numeric text too large, type mismatch for the rest.
double NumberFromText(const std::string& text) {
  NumericTextResult r = ScanNumericText(text);
  if (r.status == NumericTextStatus::kNumber) return r.value;
  Raise(r.status == NumericTextStatus::kOverflow ? err::kOverflow : err::kTypeMismatch);
}

bool IsNumberType(VarType t) {
  switch (t) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte:
      return true;
    default:
      return false;
  }
}

// The value of `text` when it is compared with the non-text value `other`.
double TextAgainst(const Variant& other, const std::string& text) {
  // Only a date on the other side makes text read as a date; text that does not parse as one is
  // still tried as a number.
  if (other.IsDateType()) {
    if (std::optional<double> serial = ParseDateText(text)) return *serial;
  }
  NumericTextResult r = ScanNumericText(text);
  if (r.status == NumericTextStatus::kNumber) return r.value;
  // Tried after the number scan, whose status still picks the error if the word does not match
  // either. The values -1 and 0 are those ConvertToDouble gives for a Boolean.
  if (other.IsBoolean()) {
    if (std::optional<bool> b = BooleanWord(text)) return *b ? -1 : 0;
  }
  Raise(r.status == NumericTextStatus::kOverflow ? err::kOverflow : err::kTypeMismatch);
}

// NaN has no order, so it yields nullopt just as Null does in Compare, and Equals then answers
// false.
std::optional<int> CompareNumbers(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return std::nullopt;
  return (x > y) - (x < y);
}

}  // namespace

// ---- Construction and assignment ----------------------------------------------------------------

Variant::Variant(VariantArray a)
    : type_(VarType::Array), a_(std::make_shared<VariantArray>(std::move(a))) {}

// A default-constructed Variant holds an inline member, so this and the factories below can retag
// it and write another inline member with nothing to destroy.
Variant Variant::Null() noexcept {
  Variant v;
  v.type_ = VarType::Null;
  return v;
}

Variant Variant::Byte(uint8_t value) noexcept {
  Variant v;
  v.type_ = VarType::Byte;
  v.by_ = value;
  return v;
}

Variant Variant::Currency(int64_t scaled10000) noexcept {
  Variant v;
  v.type_ = VarType::Currency;
  v.cy_ = scaled10000;
  return v;
}

Variant Variant::FromCurrency(double value) {
  // NaN and infinity come through the rounding unchanged and fail the range test below. An input
  // of 1.5 is stored as 15000.
  double scaled = RoundHalfEven(value * 10000.0);
  // 2^63 is exact as a double; the largest Currency lies just below it.
  if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) Raise(err::kOverflow);
  return Currency(static_cast<int64_t>(scaled));
}

Variant Variant::Date(double serial) {
  // A Date value originates here, so its d_ has passed this check, and ToDate can return it
  // without testing again.
  if (!IsValidDateSerial(serial)) Raise(err::kOverflow);
  Variant v;
  v.type_ = VarType::Date;
  v.d_ = serial;
  return v;
}

// Values outside the 32-bit range become a Double, which may round them once their magnitude
// exceeds 2^53.
Variant Variant::FromInt64(int64_t value) noexcept {
  if (value >= INT32_MIN && value <= INT32_MAX) return Variant(static_cast<int32_t>(value));
  return Variant(static_cast<double>(value));
}

// Constructs the member in raw storage, so no heap member may be alive in this Variant. The caller
// sets type_ itself. For an array only the pointer is copied; the elements stay shared.
void Variant::CopyHeap(const Variant& o) {
  switch (o.type_) {
    case VarType::String: new (&s_) std::string(o.s_); break;
    case VarType::Object: new (&o_) ObjectPtr(o.o_); break;
    case VarType::Array: new (&a_) std::shared_ptr<VariantArray>(o.a_); break;
    default: break;
  }
}

// Passes this Variant's address rather than its value: the question is where it is stored. Both
// assignment operators ask it before taking an array.
bool Variant::InsideArrayOf(const Variant& o) const {
  return o.type_ == VarType::Array && o.a_ && o.a_->Holds(this);
}

// Assigning goes through a temporary because the source may live inside the value being replaced
// (an element of this array, a member of this object). An array assigned into one of its own
// elements is copied first, so that no array ever holds itself.
Variant& Variant::operator=(const Variant& o) {
  if (this == &o) return *this;
  // Neither side owns anything, so there is nothing to destroy or construct. The eight bytes of
  // cy_ cover the widest inline members.
  if (!HoldsHeap() && !o.HoldsHeap()) {
    type_ = o.type_;
    std::memcpy(&cy_, &o.cy_, sizeof cy_);
    return *this;
  }
  if (type_ == VarType::String && o.type_ == VarType::String) {
    s_ = o.s_;  // keeps this string's buffer
    return *this;
  }
  // The old value is destroyed only after this line, so if copying throws, this Variant is
  // unchanged.
  Variant copy = InsideArrayOf(o) ? Variant(VariantArray(*o.a_)) : Variant(o);
  if (HoldsHeap()) DestroyHeap();
  // The tag is read before TakeFrom, which turns `copy` Empty when it held a heap member.
  type_ = copy.type_;
  TakeFrom(copy);
  return *this;
}

Variant& Variant::operator=(Variant&& o) noexcept {
  if (this == &o) return *this;
  if (InsideArrayOf(o)) {  // leave `o` alone: it owns the array this element lives in
    Variant copy(VariantArray(*o.a_));
    DestroyHeap();
    type_ = copy.type_;
    TakeFrom(copy);
    return *this;
  }
  if (type_ == VarType::String && o.type_ == VarType::String) {
    s_ = std::move(o.s_);
    // A moved-from string is still a live object. It has to be destroyed before the tag becomes
    // Empty, because afterwards the destructor of `o` would no longer do it.
    o.DestroyHeap();
    o.type_ = VarType::Empty;
    return *this;
  }
  // An inline value owns nothing that `o` could live in, so `o` can be taken directly, without the
  // temporary used below.
  if (!HoldsHeap()) {
    type_ = o.type_;
    TakeFrom(o);
    return *this;
  }
  Variant moved(std::move(o));
  DestroyHeap();
  type_ = moved.type_;
  TakeFrom(moved);
  return *this;
}

// ---- Tests -------------------------------------------------------------------------------------

bool Variant::IsNumber() const { return IsNumberType(type_); }

// Boolean and Empty are answered here because IsNumberType excludes them; Date, Null, objects and
// arrays reach the default and give false.
bool Variant::IsNumeric() const {
  switch (type_) {
    case VarType::Empty:
    case VarType::Boolean:
      return true;
    case VarType::String:
      return ScanNumericText(s_).status == NumericTextStatus::kNumber;
    default:
      return IsNumberType(type_);
  }
}

bool Variant::IsDate() const {
  if (type_ == VarType::Date) return true;
  return type_ == VarType::String && ParseDateText(s_).has_value();
}

std::string Variant::TypeName() const {
  switch (type_) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Integer: return "Integer";
    case VarType::Long: return "Long";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    // The object names its own class; a null pointer is the value Nothing.
    case VarType::Object: return o_ ? o_->TypeName() : "Nothing";
    case VarType::Boolean: return "Boolean";
    case VarType::Byte: return "Byte";
    case VarType::Array: return "Variant()";
  }
  return "Unknown";
}

// ---- Conversions -------------------------------------------------------------------------------

void Variant::RaiseTypeMismatch() { Raise(err::kTypeMismatch); }

std::string Variant::ToString() const& {
  switch (type_) {
    case VarType::Empty: return std::string();
    // Raise does not return, so control never falls into the next case. The same holds for the
    // Null cases in the other conversions.
    case VarType::Null: Raise(err::kInvalidUseOfNull);
    case VarType::Integer: return FormatInteger(i_);
    case VarType::Long: return FormatInteger(l_);
    case VarType::Byte: return FormatInteger(by_);
    case VarType::Single: return FormatSingle(f_);
    case VarType::Double: return FormatDouble(d_);
    case VarType::Currency: return FormatCurrency(cy_);
    case VarType::Date: return FormatDateText(d_);
    case VarType::Boolean: return b_ ? "True" : "False";
    case VarType::String: return s_;
    case VarType::Object:
    case VarType::Array: break;
  }
  Raise(err::kTypeMismatch);
}

std::string Variant::ToString() && {
  // The Variant keeps its String tag, and its text is left valid but unspecified, so it should be
  // assigned again before its text is used.
  if (type_ == VarType::String) return std::move(s_);
  return static_cast<const Variant&>(*this).ToString();
}

std::string Variant::Text() const {
  // Null is caught here because ToString raises on it. Objects and arrays still go on to ToString
  // and raise a type mismatch.
  if (type_ == VarType::Empty || type_ == VarType::Null) return std::string();
  return ToString();
}

double Variant::ConvertToDouble() const {
  switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Null: Raise(err::kInvalidUseOfNull);
    case VarType::Integer: return i_;
    case VarType::Long: return l_;
    case VarType::Byte: return by_;
    case VarType::Single: return f_;
    case VarType::Double:
    case VarType::Date: return d_;
    // The result may be rounded for large amounts, so the integer conversions, ToCurrency and
    // Currency-to-Currency comparison work on cy_ instead.
    case VarType::Currency: return static_cast<double>(cy_) / 10000.0;
    case VarType::Boolean: return b_ ? -1 : 0;
    case VarType::String: return NumberFromText(s_);
    case VarType::Object:
    case VarType::Array: break;
  }
  Raise(err::kTypeMismatch);
}

float Variant::ToSingle() const {
  double v = ToDouble();
  // Tested on the double, before narrowing. Infinity and NaN are let through; only a finite value
  // beyond the float range raises.
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) Raise(err::kOverflow);
  return static_cast<float>(v);
}

int16_t Variant::ToInteger() const {
  switch (type_) {
    case VarType::Integer: return i_;
    case VarType::Byte: return by_;
    case VarType::Boolean: return b_ ? -1 : 0;
    case VarType::Currency: return static_cast<int16_t>(RoundCurrency(cy_, INT16_MIN, INT16_MAX));
    default: return static_cast<int16_t>(RoundToRange(ToDouble(), INT16_MIN, INT16_MAX));
  }
}

int32_t Variant::ConvertToLong() const {
  switch (type_) {
    case VarType::Integer: return i_;
    case VarType::Long: return l_;
    case VarType::Byte: return by_;
    case VarType::Boolean: return b_ ? -1 : 0;
    // RoundCurrency has already limited the result to the 32-bit range, so the narrowing cast
    // keeps its value.
    case VarType::Currency: return static_cast<int32_t>(RoundCurrency(cy_, INT32_MIN, INT32_MAX));
    default: return static_cast<int32_t>(RoundToRange(ToDouble(), INT32_MIN, INT32_MAX));
  }
}

uint8_t Variant::ToByte() const {
  if (type_ == VarType::Byte) return by_;
  if (type_ == VarType::Currency) return static_cast<uint8_t>(RoundCurrency(cy_, 0, 255));
  // Rounded first, then checked: -0.5 becomes 0 and is accepted, while 255.5 becomes 256 and
  // raises.
  return static_cast<uint8_t>(RoundToRange(ToDouble(), 0, 255));
}

int64_t Variant::ToCurrency() const {
  switch (type_) {
    case VarType::Currency: return cy_;
    case VarType::Integer: return int64_t{i_} * 10000;
    // Widened before the multiplication, since 2147483647 * 10000 does not fit in 32 bits.
    case VarType::Long: return int64_t{l_} * 10000;
    case VarType::Byte: return int64_t{by_} * 10000;
    case VarType::Boolean: return b_ ? -10000 : 0;
    // FromCurrency does the rounding and the range check; only the scaled count is taken from its
    // result.
    default: return FromCurrency(ToDouble()).cy_;
  }
}

bool Variant::ToBool() const {
  switch (type_) {
    case VarType::Empty: return false;
    case VarType::Null: Raise(err::kInvalidUseOfNull);
    case VarType::Boolean: return b_;
    case VarType::Integer: return i_ != 0;
    case VarType::Long: return l_ != 0;
    case VarType::Byte: return by_ != 0;
    case VarType::Single: return f_ != 0;
    case VarType::Double:
    case VarType::Date: return d_ != 0;
    case VarType::Currency: return cy_ != 0;
    case VarType::String:
      // The words come first; any other text has to be numeric, and NumberFromText raises if it is
      // not.
      if (std::optional<bool> word = BooleanWord(s_)) return *word;
      return NumberFromText(s_) != 0;
    case VarType::Object:
    case VarType::Array: break;
  }
  Raise(err::kTypeMismatch);
}

double Variant::ToDate() const {
  switch (type_) {
    case VarType::Date: return d_;
    case VarType::Null: Raise(err::kInvalidUseOfNull);
    case VarType::String:
      // Text must parse as a date here; it is not retried as a plain number.
      if (std::optional<double> serial = ParseDateText(s_)) return *serial;
      Raise(err::kTypeMismatch);
    case VarType::Object:
    case VarType::Array: Raise(err::kTypeMismatch);
    // The remaining subtypes are taken as a serial day count, with Empty as 0 and True as -1, and
    // must still be a valid date.
    default: {
      double v = ToDouble();
      if (!IsValidDateSerial(v)) Raise(err::kOverflow);
      return v;
    }
  }
}

ObjectPtr Variant::ToObject() const {
  if (type_ != VarType::Object) Raise(err::kObjectRequired);
  return o_;
}

const VariantArray& Variant::Array() const {
  if (type_ != VarType::Array) Raise(err::kTypeMismatch);
  return *a_;
}

VariantArray& Variant::MutableArray() {
  if (type_ != VarType::Array) Raise(err::kTypeMismatch);
  // use_count() can only overstate sharing here: no other owner can appear without a copy of this
  // Variant, and a stale count merely costs one extra copy.
  if (a_.use_count() > 1) a_ = std::make_shared<VariantArray>(*a_);
  // Other Variants that shared the array keep the old one, so writes through this reference do not
  // show in them.
  return *a_;
}

// ---- Operators ---------------------------------------------------------------------------------

std::optional<int> Compare(const Variant& a, const Variant& b) {
  // Null is tested before the subtypes, so Null against an array or object gives nullopt instead
  // of raising.
  if (a.IsNull() || b.IsNull()) return std::nullopt;
  if (a.IsArray() || a.IsObject() || b.IsArray() || b.IsObject()) Raise(err::kTypeMismatch);
  if (a.IsString() && b.IsString()) {
    int c = a.s_.compare(b.s_);  // byte order of UTF-8 is code point order
    // compare() promises only a sign, which is reduced here to -1, 0 or 1.
    return (c > 0) - (c < 0);
  }
  if (a.IsString()) {
    // Must come before TextAgainst, which would try to read the text as a number. Empty acts as ""
    // here, so any non-empty text is greater.
    if (b.IsEmpty()) return a.s_.empty() ? 0 : 1;
    return CompareNumbers(TextAgainst(b, a.s_), b.ToDouble());
  }
  if (b.IsString()) {
    if (a.IsEmpty()) return b.s_.empty() ? 0 : -1;
    // The mirror of the case above: the text is converted on the right, so the sign still
    // describes a relative to b.
    return CompareNumbers(a.ToDouble(), TextAgainst(a, b.s_));
  }
  // As doubles, the scaled counts 9007199254740993 and 9007199254740992 would become equal.
  // Currency against another subtype does go through doubles.
  if (a.type_ == VarType::Currency && b.type_ == VarType::Currency) {
    return (a.cy_ > b.cy_) - (a.cy_ < b.cy_);  // exact beyond 2^53
  }
  return CompareNumbers(a.ToDouble(), b.ToDouble());
}

bool Equals(const Variant& a, const Variant& b) {
  std::optional<int> c = Compare(a, b);
  return c && *c == 0;
}

Variant Concat(const Variant& a, const Variant& b) {
  // Has to be decided before Text() is called, because Text() turns Null into "".
  if (a.IsNull() && b.IsNull()) return Variant::Null();
  std::string text = a.Text();
  // Str() gives a reference, so the right-hand text is appended without first making a copy of it.
  if (b.IsString()) {
    text += b.Str();
  } else {
    text += b.Text();
  }
  return Variant(std::move(text));
}

// Int and Fix differ only for negative fractions: Int(-2.5) is -3, Fix(-2.5) is -2.
double Int(double v) { return std::floor(v); }

double Fix(double v) { return std::trunc(v); }

double RoundHalfEven(double v) {
  double whole = std::floor(v);
  double fraction = v - whole;  // exact for every finite double
  // floor never lies above v, so one step up is enough for either sign. For -2.5, whole is -3 and
  // odd, giving -2; for 2.5, whole is 2 and stays. fmod gives -1 for a negative odd number, hence
  // the test against 0 and not 1.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return whole;
}

}  // namespace vrel
