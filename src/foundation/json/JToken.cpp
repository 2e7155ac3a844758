#include "foundation/json/JToken.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "foundation/json/JsonText.h"

namespace ludo {

namespace json_detail {
void ThrowEmptyReference() { throw JsonException("Empty token reference"); }
std::string CastError(std::string_view from) {
    return "Can not cast from " + std::string(from) + " to ludo::JToken!";
}
}  // namespace json_detail

namespace {

// AsString returns a reference, so a JString without text needs a string that outlives the call.
const std::string kEmpty;

// Truncation toward zero; outside the range saturates, NaN gives 0.
template <class I, class F>
I Truncate(F v) {
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(v)) return 0;
    constexpr F hi = static_cast<F>(std::numeric_limits<I>::max());  // rounds up to 2^(bits-1)
    constexpr F lo = static_cast<F>(std::numeric_limits<I>::min());
    // Must be >= and not >: for float to int32, hi is 2147483648, one above the largest int32, so
    // a value equal to hi may not be cast.
    if (v >= hi) return std::numeric_limits<I>::max();
    if (v <= lo) return std::numeric_limits<I>::min();
    return static_cast<I>(v);
}

}  // namespace

// ---- JToken ----

namespace {
// Open containers of a tree being freed; mostly fits the inline part.
struct FreeStack {
    JToken* inlineSlots[64];
    size_t count = 0;
    std::vector<JToken*> more;
    void Push(JToken* t) {
        if (count < std::size(inlineSlots)) inlineSlots[count++] = t;
        else more.push_back(t);
    }
    JToken* Top() const {
        if (!more.empty()) return more.back();
        return count ? inlineSlots[count - 1] : nullptr;
    }
    void Pop() {
        if (!more.empty()) more.pop_back();
        else --count;
    }
};
bool IsContainer(const JToken* t) { return t->Type == JType::Object || t->Type == JType::Array; }
}  // namespace

// A container is taken apart from its last member backwards with an explicit stack: freeing never
// recurses, however deep the tree, and blocks go back in the reverse of the order a parse made them,
// so the next parse gets them again in address order.
void JToken::Destroy(const JToken* token) noexcept {
    if (!IsContainer(token)) {
        delete token;
        return;
    }
    FreeStack open;
    open.Push(const_cast<JToken*>(token));
    while (JToken* t = open.Top()) {
        JToken* child = nullptr;
        if (t->Type == JType::Array) {
            auto& list = static_cast<JArray*>(t)->list_;
            if (!list.empty()) {
                child = list.back().Detach();
                list.pop_back();
            }
        } else {
            auto& dict = static_cast<JObject*>(t)->dict_;
            if (!dict.empty()) {
                child = dict.back().value.Detach();
                dict.pop_back();
            }
        }
        if (!child) {
            open.Pop();
            delete t;
            continue;
        }
        if (--child->refs_ != 0) continue;
        if (IsContainer(child)) open.Push(child);
        else delete child;
    }
}

// Identity is the default; the scalar types below compare by value instead, and each overrides the
// hash along with it so that equal tokens hash alike.
bool JToken::Equals(const JToken& other) const { return this == &other; }
size_t JToken::GetHashCode() const { return std::hash<const void*>()(this); }

std::string JToken::ToString() const {
    JsonWriter w;
    w.Reserve(256);  // a typical message fits without regrowing
    Write(w);
    return w.TakeText();
}

std::string JToken::ToFormatString() const {
    JsonWriter w;
    w.PrettyPrint = true;
    Write(w);
    return w.TakeText();
}

// Must not return: the accessors below end with this call and have no return value of their own.
// For Count on a token named hp the message starts with "Try to do Count() on" and ends with
// (name="hp").
void JToken::ThrowInvalid(std::string_view op) const {
    std::string m = "Try to do ";
    m += op;
    m += "() on ";
    m += JTypeName(Type);
    m += " token! (name=\"";
    m += Name;
    m += "\")";
    throw JInvalidTypeException(m);
}

// Defaults for tokens that are not containers: element access and Count throw, while a path lookup
// gives a JNone made with the whole path.
JTokenPtr JToken::GetAt(int32_t) const { ThrowInvalid("Get[int]"); }
void JToken::SetAt(int32_t, JTokenPtr) { ThrowInvalid("Set[int]"); }
JTokenPtr JToken::GetByName(std::string_view) const { ThrowInvalid("Get[string]"); }
void JToken::SetByName(std::string_view, JTokenPtr) { ThrowInvalid("Set[string]"); }
JTokenPtr JToken::Get(std::string_view path) const { return JNone::New(path); }
int32_t JToken::Count() const { ThrowInvalid("Count"); }

// The As family is strict: a type that does not override a conversion throws.
JScalar JToken::AsValue() const { ThrowInvalid("AsValue"); }
bool JToken::AsBool() const { ThrowInvalid("AsBool"); }
int32_t JToken::AsInt() const { ThrowInvalid("AsInt"); }
int64_t JToken::AsLong() const { ThrowInvalid("AsLong"); }
float JToken::AsFloat() const { ThrowInvalid("AsFloat"); }
double JToken::AsDouble() const { ThrowInvalid("AsDouble"); }
const std::string& JToken::AsString() const { ThrowInvalid("AsString"); }
JCollectionPtr JToken::AsCollection() const { ThrowInvalid("AsCollection"); }
JArrayPtr JToken::AsArray() const { ThrowInvalid("AsArray"); }
JObjectPtr JToken::AsObject() const { ThrowInvalid("AsObject"); }

// The Get family reports an unsupported conversion as an empty optional or reference, without
// throwing.
std::optional<JScalar> JToken::GetValue() const { return std::nullopt; }
std::optional<bool> JToken::GetBool() const { return std::nullopt; }
std::optional<int32_t> JToken::GetInt() const { return std::nullopt; }
std::optional<int64_t> JToken::GetLong() const { return std::nullopt; }
std::optional<float> JToken::GetFloat() const { return std::nullopt; }
std::optional<double> JToken::GetDouble() const { return std::nullopt; }
std::optional<std::string> JToken::GetString() const { return std::nullopt; }
JCollectionPtr JToken::GetCollection() const { return nullptr; }
JArrayPtr JToken::GetArray() const { return nullptr; }
JObjectPtr JToken::GetObject() const { return nullptr; }

// The Opt family answers an unsupported conversion with the caller's default.
JScalar JToken::OptValue(JScalar def) const { return def; }
bool JToken::OptBool(bool def) const { return def; }
int32_t JToken::OptInt(int32_t def) const { return def; }
int64_t JToken::OptLong(int64_t def) const { return def; }
float JToken::OptFloat(float def) const { return def; }
double JToken::OptDouble(double def) const { return def; }
std::string JToken::OptString(std::string_view def) const { return std::string(def); }
JCollectionPtr JToken::OptCollection(JCollectionPtr def) const { return def; }
JArrayPtr JToken::OptArray(JArrayPtr def) const { return def; }
JObjectPtr JToken::OptObject(JObjectPtr def) const { return def; }

// Asks the overridable form with an empty default to learn whether there is a collection. The
// replacement is a new array that is not attached to this token, so additions to it do not show up
// in the tree.
JCollectionPtr JToken::OptCollection() const {
    JCollectionPtr c = OptCollection(JCollectionPtr());
    return c ? c : JCollectionPtr(JArray::New());
}
JArrayPtr JToken::OptArray() const {
    JArrayPtr a = OptArray(JArrayPtr());
    return a ? a : JArray::New();
}
JObjectPtr JToken::OptObject() const {
    JObjectPtr o = OptObject(JObjectPtr());
    return o ? o : JObject::New();
}

// ---- parsing ----

JTokenPtr JToken::Parse(std::string_view json) {
    // ParseToken expects the reader to stand on a token already, hence the first Read here. Input
    // without any token gives an empty reference, not an exception.
    JsonReader reader(json);
    if (!reader.Read()) return nullptr;
    return ParseToken(reader);
}

// The default stands in for an exception only; input without a token still returns the empty
// reference from Parse. The OptParse functions of JObject and JArray cover that case with their
// own check.
JTokenPtr JToken::OptParse(std::string_view json, JTokenPtr def) {
    try {
        return Parse(json);
    } catch (const std::exception&) {
        return def;
    }
}

namespace {

// A scalar from the reader's current token; an empty reference for structural tokens.
JToken* MakeScalar(JsonReader& reader) {
    // The empty result for a structural token is a signal that ParseToken relies on to close the
    // current container.
    switch (reader.Token()) {
        case JsonToken::Null: return new JNull();
        case JsonToken::String:
            // Text that stands unchanged in the input is built straight from that slice; otherwise
            // the reader's own decoded string is used.
            if (reader.StringInInput()) return new JString(std::in_place, reader.StringView());
            return new JString(std::in_place, reader.TakeString());
        case JsonToken::Boolean: return new JBool(reader.BoolValue());
        case JsonToken::Int: return new JInt(reader.IntValue());
        // For example 18446744073709551615 becomes a double near 1.8446744073709552e19, where an
        // int64 would hold -1.
        case JsonToken::Long:
            // Above the int64 range a JLong would wrap to a wrong value; the nearest double keeps it.
            if (reader.IsUnsigned()) return new JDouble(static_cast<double>(reader.ULongValue()));
            return new JLong(reader.LongValue());
        case JsonToken::Float: return new JFloat(reader.FloatValue());
        case JsonToken::Double: return new JDouble(reader.DoubleValue());
        default: return nullptr;
    }
}

}  // namespace

// Builds with an explicit stack of open containers instead of recursion, so the depth of the input
// is bounded by the reader's limit and never by the thread's stack. Elements and members wait on
// shared stacks until their container closes, which then takes them in one exactly sized block.
JTokenPtr JToken::ParseToken(JsonReader& reader) {
    JsonToken first = reader.Token();
    if (first != JsonToken::ArrayStart && first != JsonToken::ObjectStart) return JTokenPtr(MakeScalar(reader));

    struct Open {
        JToken* container;
        size_t start;  // first pending element / member of this container
        bool array;
    };
    // A member waiting for its object to close. Its key is a slice of the input, or of keys when it
    // had escapes (kept as an offset, the buffer grows).
    struct Pending {
        const char* key;
        uint32_t size;
        uint32_t offset;
        JTokenPtr value;
    };
    struct Scratch {
        std::vector<Open> open;
        std::vector<JTokenPtr> items;
        std::vector<Pending> members;
        std::string keys;
    };
    thread_local Scratch scratch;
    // Leaves the shared stacks empty however the build ends.
    struct Reset {
        Scratch& s;
        ~Reset() {
            s.open.clear();
            s.items.clear();
            s.members.clear();
            s.keys.clear();
        }
    } reset{scratch};
    auto& open = scratch.open;
    auto& items = scratch.items;
    auto& members = scratch.members;
    auto& keys = scratch.keys;

    auto close = [&]() {
        Open o = open.back();
        open.pop_back();
        if (o.array) {
            auto* a = static_cast<JArray*>(o.container);
            a->list_.reserve(items.size() - o.start);
            for (size_t i = o.start; i < items.size(); ++i) a->list_.push_back(std::move(items[i]));
            items.resize(o.start);
        } else {
            auto* obj = static_cast<JObject*>(o.container);
            obj->dict_.reserve(members.size() - o.start);
            // Repeated names are rare: a small signature of length and end letters rules most out.
            uint64_t seen = 0;
            for (size_t i = o.start; i < members.size(); ++i) {
                Pending& m = members[i];
                std::string_view key(m.key ? m.key : keys.data() + m.offset, m.size);
                unsigned sig = (static_cast<unsigned>(m.size) * 7u +
                                (m.size ? static_cast<unsigned char>(key[0]) * 3u + static_cast<unsigned char>(key[m.size - 1]) : 0u)) & 63u;
                bool mayExist = (seen >> sig) & 1u;
                seen |= uint64_t{1} << sig;
                obj->SetParsed(key, std::move(m.value), mayExist);
            }
            members.resize(o.start);
        }
    };

    JTokenPtr root(first == JsonToken::ArrayStart ? static_cast<JToken*>(new JArray())
                                                  : static_cast<JToken*>(new JObject()));
    open.push_back({root.Raw(), first == JsonToken::ArrayStart ? items.size() : members.size(),
                    first == JsonToken::ArrayStart});
    while (!open.empty()) {
        if (!reader.Read()) break;
        JsonToken t = reader.Token();
        const bool inArray = open.back().array;
        if (inArray) {
            if (t == JsonToken::ArrayEnd) {
                close();
                continue;
            }
        } else {
            if (t == JsonToken::ObjectEnd) {
                close();
                continue;
            }
            if (t != JsonToken::PropertyName) continue;
            std::string_view k = reader.StringView();
            if (reader.StringInInput()) {
                members.push_back(Pending{k.data(), static_cast<uint32_t>(k.size()), 0, nullptr});
            } else {
                members.push_back(Pending{nullptr, static_cast<uint32_t>(k.size()), static_cast<uint32_t>(keys.size()), nullptr});
                keys.append(k);
            }
            if (!reader.Read()) {
                members.pop_back();
                break;
            }
            t = reader.Token();
        }
        JToken* item;
        bool container = false;
        if (t == JsonToken::ArrayStart) {
            item = new JArray();
            container = true;
        } else if (t == JsonToken::ObjectStart) {
            item = new JObject();
            container = true;
        } else {
            item = MakeScalar(reader);
            if (!item) {
                if (!inArray) members.pop_back();
                close();
                continue;
            }
        }
        if (inArray) {
            items.emplace_back(item);
        } else {
            Pending& m = members.back();
            // The token is fresh: its name is written once here, not assigned again on close.
            item->Name.assign(m.key ? m.key : keys.data() + m.offset, m.size);
            m.value = JTokenPtr(item);
        }
        if (container) open.push_back({item, t == JsonToken::ArrayStart ? items.size() : members.size(), t == JsonToken::ArrayStart});
    }
    // Input that ended early: the containers still open keep what they have.
    while (!open.empty()) close();
    return root;
}

// ---- Create ----

JTokenPtr JToken::Create(std::nullptr_t) { return JNull::New(); }
JTokenPtr JToken::Create(bool value) { return JBool::New(value); }
JTokenPtr JToken::Create(int32_t value) { return JInt::New(value); }
JTokenPtr JToken::Create(int64_t value) { return JLong::New(value); }
JTokenPtr JToken::Create(float value) { return JFloat::New(value); }
JTokenPtr JToken::Create(double value) { return JDouble::New(value); }
JTokenPtr JToken::Create(std::string_view value) { return JString::New(std::string(value)); }
// Checked before the conversion, as building a std::string from a null pointer is undefined.
JTokenPtr JToken::Create(const char* value) {
    if (!value) return JNull::New();
    return JString::New(std::string(value));
}
JTokenPtr JToken::Create(const std::string& value) { return JString::New(value); }
JTokenPtr JToken::Create(std::string&& value) { return JString::New(std::move(value)); }
// Visits the held alternative and lets overload resolution pick the matching Create; the empty
// state has no overload to go to and is mapped to JNull by hand.
JTokenPtr JToken::Create(const JScalar& value) {
    return std::visit(
        [](const auto& v) -> JTokenPtr {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) return JNull::New();
            else return Create(v);
        },
        value);
}

JValuePtr JValue::Create(bool value) { return JBool::New(value); }
JValuePtr JValue::Create(int32_t value) { return JInt::New(value); }
JValuePtr JValue::Create(int64_t value) { return JLong::New(value); }
JValuePtr JValue::Create(float value) { return JFloat::New(value); }
JValuePtr JValue::Create(double value) { return JDouble::New(value); }
JValuePtr JValue::Create(std::string_view value) { return JString::New(std::string(value)); }
JValuePtr JValue::Create(const std::string& value) { return JString::New(value); }
// A null pointer gives a JString without text here, whereas JToken::Create gives a JNull for it.
// Both calls return a token, never an empty reference.
JValuePtr JValue::Create(const char* value) {
    if (!value) return JString::New(std::optional<std::string>());
    return JString::New(std::string(value));
}
JValuePtr JValue::Create(const std::optional<std::string>& value) { return JString::New(value); }

// ---- scalars ----

bool JBool::Equals(const JToken& other) const {
    // The cast makes the type part of equality, here and in the other scalars: a JInt 1 and a
    // JLong 1 are not equal.
    auto* o = dynamic_cast<const JBool*>(&other);
    return o && o->value == value;
}
size_t JBool::GetHashCode() const { return value ? 1 : 2; }
// Plain text for display and not JSON, whose literals are lower case.
std::string JBool::ToString() const { return value ? "True" : "False"; }

bool JInt::Equals(const JToken& other) const {
    auto* o = dynamic_cast<const JInt*>(&other);
    return o && o->value == value;
}
size_t JInt::GetHashCode() const { return std::hash<int32_t>()(value); }
std::string JInt::ToString() const { return std::to_string(value); }

bool JLong::Equals(const JToken& other) const {
    auto* o = dynamic_cast<const JLong*>(&other);
    return o && o->value == value;
}
size_t JLong::GetHashCode() const { return std::hash<int64_t>()(value); }
std::string JLong::ToString() const { return std::to_string(value); }

// Same value: NaN equals NaN and 0 equals -0, with hashes to match.
template <class F>
static bool SameReal(F a, F b) {
    // Plain == is false for two NaNs, which would leave a NaN token unequal even to itself.
    return a == b || (std::isnan(a) && std::isnan(b));
}
template <class F>
static size_t RealHash(F v) {
    // NaN has many bit patterns that SameReal treats as one value, so they all need one hash.
    if (std::isnan(v)) return 0x7FC00000u;
    // Also true for -0, which gives both zeros the same hash.
    if (v == 0) return 0;
    return std::hash<F>()(v);
}

bool JFloat::Equals(const JToken& other) const {
    auto* o = dynamic_cast<const JFloat*>(&other);
    return o && SameReal(o->value, value);
}
size_t JFloat::GetHashCode() const { return RealHash(value); }
std::string JFloat::ToString() const {
    std::string s;
    json_text::AppendFloat(s, value, false);
    return s;
}
// 3.9 gives 3, -3.9 gives -3, and 1e10 gives 2147483647 because it is clamped to the range.
int32_t JFloat::AsInt() const { return Truncate<int32_t>(value); }
int64_t JFloat::AsLong() const { return Truncate<int64_t>(value); }

bool JDouble::Equals(const JToken& other) const {
    auto* o = dynamic_cast<const JDouble*>(&other);
    return o && SameReal(o->value, value);
}
size_t JDouble::GetHashCode() const { return RealHash(value); }
std::string JDouble::ToString() const {
    std::string s;
    json_text::AppendDouble(s, value, false);
    return s;
}
int32_t JDouble::AsInt() const { return Truncate<int32_t>(value); }
int64_t JDouble::AsLong() const { return Truncate<int64_t>(value); }
float JDouble::AsFloat() const {
    // NaN fails the range comparison but converts to a float NaN, so it is let through explicitly.
    if (std::fabs(value) <= FLT_MAX || std::isnan(value)) return static_cast<float>(value);
    // Beyond the float range: round to nearest, as the hardware would, without the undefined cast.
    const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    // FLT_MAX is 2^128 - 2^104, so the limit lies halfway between it and 2^128. A value below it
    // rounds back to FLT_MAX; from the halfway point on the result is infinity, so 3.5e38 gives
    // infinity.
    float r = std::fabs(value) < limit ? FLT_MAX : std::numeric_limits<float>::infinity();
    // The choice above used the magnitude only; the sign is put back here.
    return value < 0 ? -r : r;
}

// A JString can exist without text, which differs from holding an empty string; here it becomes
// the empty state of JScalar.
JScalar JString::Value() const {
    if (!value) return std::monostate{};
    return *value;
}
// Compares the optionals: two strings without text are equal, but neither equals "".
bool JString::Equals(const JToken& other) const {
    auto* o = dynamic_cast<const JString*>(&other);
    return o && o->value == value;
}
size_t JString::GetHashCode() const { return value ? std::hash<std::string>()(*value) : 1; }
std::string JString::ToString() const { return value ? *value : std::string(); }
// The reference points into this token, so it is valid only while the token lives and its text is
// left alone.
const std::string& JString::AsString() const { return value ? *value : kEmpty; }
// The default replaces missing text only; an empty string is returned as it is.
std::string JString::OptString(std::string_view def) const { return value ? *value : std::string(def); }
// Converts the text on demand, as do the numeric forms below. The local is read only after the
// parser reported success; missing or unparsable text gives the default.
bool JString::OptBool(bool def) const {
    bool v;
    return value && json_text::ParseBool(*value, v) ? v : def;
}
int32_t JString::OptInt(int32_t def) const {
    int32_t v;
    return value && json_text::ParseInt32(*value, v) ? v : def;
}
int64_t JString::OptLong(int64_t def) const {
    int64_t v;
    return value && json_text::ParseInt64(*value, v) ? v : def;
}
float JString::OptFloat(float def) const {
    float v;
    return value && json_text::ParseFloat(*value, v) ? v : def;
}
double JString::OptDouble(double def) const {
    double v;
    return value && json_text::ParseDouble(*value, v) ? v : def;
}
// Missing text is written as a JSON null, so it stays distinct from "" in the output.
void JString::Write(JsonWriter& writer) const {
    if (value) writer.Write(std::string_view(*value));
    else writer.WriteNull();
}

// ---- JCollection ----

JTokenPtr JCollection::Get(std::string_view path) const {
    // Walks one segment per round: "a.b.0" looks up a, then b in the result, then 0 in that. The
    // reference in current keeps each intermediate token alive while the next is fetched.
    JTokenPtr current = Self();
    size_t start = 0;
    for (;;) {
        size_t dot = path.find('.', start);
        std::string_view segment = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // A scalar or a missing member cannot be searched further, so the walk ends with a JNone
        // made with the segment that could not be looked up.
        if (current->Type != JType::Object && current->Type != JType::Array) return JNone::New(segment);
        current = (*current)[segment];
        if (dot == std::string_view::npos) return current;
        // A dot always splits, so a member whose own name contains one cannot be reached by path.
        // After a trailing dot start equals the length, which substr accepts, and the last segment
        // is empty.
        start = dot + 1;
    }
}

// ---- JObject ----

namespace {
constexpr size_t kIndexFrom = 12;  // members before a hash index pays off
// Word-at-a-time mix; keys are short.
size_t KeyHash(std::string_view key) {
    const char* p = key.data();
    size_t n = key.size();
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
        p += 8;
        n -= 8;
    }
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * 0x94D049BB133111EBull;
    h ^= h >> 29;
    return static_cast<size_t>(h);
}
}  // namespace

JObject::~JObject() = default;

void JObject::BuildIndex() const {
    size_t cap = 32;
    while (cap < dict_.size() * 2) cap *= 2;
    index_.assign(cap, 0);
    for (uint32_t i = 0; i < dict_.size(); ++i) IndexInsert(i);
}

void JObject::IndexInsert(uint32_t position) const {
    size_t mask = index_.size() - 1;
    size_t h = KeyHash(dict_[position].key) & mask;
    while (index_[h] != 0) h = (h + 1) & mask;
    index_[h] = position + 1;
}

int32_t JObject::FindIndex(std::string_view name) const {
    if (dict_.size() < kIndexFrom) {
        for (size_t i = 0; i < dict_.size(); ++i)
            if (dict_[i].key == name) return static_cast<int32_t>(i);
        return -1;
    }
    if (index_.empty()) BuildIndex();
    size_t mask = index_.size() - 1;
    for (size_t h = KeyHash(name) & mask; index_[h] != 0; h = (h + 1) & mask) {
        uint32_t p = index_[h] - 1;
        if (dict_[p].key == name) return static_cast<int32_t>(p);
    }
    return -1;
}

void JObject::AppendNew(std::string_view key, JTokenPtr&& value) {
    dict_.emplace_back(key, std::move(value));
    if (!index_.empty()) {
        if (dict_.size() * 2 > index_.size()) BuildIndex();
        else IndexInsert(static_cast<uint32_t>(dict_.size() - 1));
    }
}

void JObject::SetByName(std::string_view name, JTokenPtr value) {
    if (!value) value = JNull::New();
    value->Name.assign(name);
    int32_t i = FindIndex(name);
    if (i >= 0) dict_[static_cast<size_t>(i)].value = std::move(value);
    else AppendNew(name, std::move(value));
}

void JObject::SetParsed(std::string_view key, JTokenPtr&& value, bool mayExist) {
    // Past the index threshold the lookup is cheap and keeps the index up to date.
    int32_t i = (mayExist || dict_.size() >= kIndexFrom) ? FindIndex(key) : -1;
    if (i >= 0) dict_[static_cast<size_t>(i)].value = std::move(value);
    else AppendNew(key, std::move(value));
}

JTokenPtr JObject::GetByName(std::string_view name) const {
    int32_t i = FindIndex(name);
    if (i >= 0) return dict_[static_cast<size_t>(i)].value;
    return JNone::New(name);
}

// The number is used as a name: GetAt(3) looks for the member "3", while ItemAt(3) takes the
// fourth member.
JTokenPtr JObject::GetAt(int32_t index) const { return GetByName(std::to_string(index)); }
void JObject::SetAt(int32_t index, JTokenPtr value) { SetByName(std::to_string(index), std::move(value)); }

JTokenPtr JObject::Find(std::string_view name) const {
    int32_t i = FindIndex(name);
    return i >= 0 ? dict_[static_cast<size_t>(i)].value : JTokenPtr();
}

bool JObject::Remove(std::string_view name) {
    int32_t i = FindIndex(name);
    if (i < 0) return false;
    dict_.erase(dict_.begin() + i);
    index_.clear();
    return true;
}

void JObject::Clear() {
    dict_.clear();
    index_.clear();
}

std::vector<std::string> JObject::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(dict_.size());
    for (const auto& m : dict_) keys.push_back(m.key);
    return keys;
}

JTokenPtr JObject::ItemAt(int32_t position) const {
    if (position < 0 || static_cast<size_t>(position) >= dict_.size())
        throw JIndexOutOfRangeException("Index " + std::to_string(position) + " out of object range! (count=" +
                                        std::to_string(dict_.size()) + ",name=\"" + Name + "\")");
    return dict_[static_cast<size_t>(position)].value;
}

// Members live in blocks of their own: fetching a few ahead overlaps the cache misses.
constexpr size_t kPrefetchAhead = 4;

void JObject::Write(JsonWriter& writer) const {
    writer.WriteObjectStart();
    const size_t n = dict_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kPrefetchAhead < n) __builtin_prefetch(dict_[i + kPrefetchAhead].value.Raw());
        const JToken* v = dict_[i].value.Raw();
        writer.WritePropertyName(v->Name);
        v->Write(writer);
    }
    writer.WriteObjectEnd();
}

JObjectPtr JObject::Parse(std::string_view json) { return JToken::Parse(json).Cast<JObject>(); }
// An exception, input without a token and an empty cast all arrive here as an empty reference, so
// one check covers them and the caller always gets an object.
JObjectPtr JObject::OptParse(std::string_view json) {
    JObjectPtr o = JToken::OptParse(json, nullptr).Cast<JObject>();
    return o ? o : New();
}
JObjectPtr JObject::OptParse(std::string_view json, JObjectPtr def) {
    JObjectPtr o = JToken::OptParse(json, nullptr).Cast<JObject>();
    return o ? o : def;
}

// ---- JArray ----

JArray::~JArray() = default;

void JArray::ThrowRange(int64_t index) const {
    throw JIndexOutOfRangeException("Index " + std::to_string(index) + " out of array range! (count=" +
                                    std::to_string(list_.size()) + ",name=\"" + Name + "\")");
}

JTokenPtr JArray::GetAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= list_.size()) ThrowRange(index);
    return list_[static_cast<size_t>(index)];
}

void JArray::SetAt(int32_t index, JTokenPtr value) {
    if (index < 0 || static_cast<size_t>(index) >= list_.size()) ThrowRange(index);
    if (!value) value = JNull::New();
    list_[static_cast<size_t>(index)] = std::move(value);
}

// The name must be a number: "3" reads element 3. Text that does not parse throws the invalid type
// error, while a number outside the array throws the range error from GetAt.
JTokenPtr JArray::GetByName(std::string_view name) const {
    int32_t i;
    if (!json_text::ParseInt32(name, i)) ThrowInvalid("Get[string]");
    return GetAt(i);
}

void JArray::SetByName(std::string_view name, JTokenPtr value) {
    int32_t i;
    if (!json_text::ParseInt32(name, i)) ThrowInvalid("Set[string]");
    SetAt(i, std::move(value));
}

JTokenPtr JArray::ItemAt(int32_t position) const { return GetAt(position); }

void JArray::Add(JTokenPtr item) {
    if (!item) item = JNull::New();
    list_.push_back(std::move(item));
}

void JArray::Insert(int32_t index, JTokenPtr item) {
    if (index < 0 || static_cast<size_t>(index) > list_.size()) ThrowRange(index);
    if (!item) item = JNull::New();
    list_.insert(list_.begin() + index, std::move(item));
}

void JArray::AppendAll(std::vector<JTokenPtr> items) {
    list_.reserve(list_.size() + items.size());
    for (auto& t : items) list_.push_back(t ? std::move(t) : JTokenPtr(JNull::New()));
}

int32_t JArray::IndexOf(const JTokenPtr& item) const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i] == item) return static_cast<int32_t>(i);
    return -1;
}

bool JArray::Remove(const JTokenPtr& item) {
    int32_t i = IndexOf(item);
    if (i < 0) return false;
    list_.erase(list_.begin() + i);
    return true;
}

void JArray::RemoveAt(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list_.size()) ThrowRange(index);
    list_.erase(list_.begin() + index);
}

void JArray::Clear() { list_.clear(); }

void JArray::CopyTo(std::span<JTokenPtr> array, int32_t start) const {
    if (start < 0 || static_cast<size_t>(start) > array.size() || array.size() - static_cast<size_t>(start) < list_.size())
        ThrowRange(start);
    for (size_t i = 0; i < list_.size(); ++i) array[static_cast<size_t>(start) + i] = list_[i];
}

void JArray::Write(JsonWriter& writer) const {
    writer.WriteArrayStart();
    const size_t n = list_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kPrefetchAhead < n) __builtin_prefetch(list_[i + kPrefetchAhead].Raw());
        list_[i].Raw()->Write(writer);
    }
    writer.WriteArrayEnd();
}

JArrayPtr JArray::Parse(std::string_view json) { return JToken::Parse(json).Cast<JArray>(); }
// As with objects, failed or empty input ends in a new empty array.
JArrayPtr JArray::OptParse(std::string_view json) {
    JArrayPtr a = JToken::OptParse(json, nullptr).Cast<JArray>();
    return a ? a : New();
}
JArrayPtr JArray::OptParse(std::string_view json, JArrayPtr def) {
    JArrayPtr a = JToken::OptParse(json, nullptr).Cast<JArray>();
    return a ? a : def;
}

}  // namespace ludo
