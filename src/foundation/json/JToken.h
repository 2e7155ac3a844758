#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/json/JType.h"
#include "foundation/json/JsonPool.h"
#include "foundation/json/JsonException.h"
#include "foundation/json/JsonReader.h"
#include "foundation/json/JsonWriter.h"

namespace ludo {

class JToken;
class JValue;
class JBool;
class JInt;
class JLong;
class JFloat;
class JDouble;
class JString;
class JNone;
class JNull;
class JCollection;
class JObject;
class JArray;

// A scalar as a dynamically typed value; monostate stands for an absent text.
using JScalar = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string>;

namespace json_detail {
[[noreturn]] void ThrowEmptyReference();
std::string CastError(std::string_view from);

template <class T>
constexpr std::string_view TypeName() {
    std::string_view f = __PRETTY_FUNCTION__;
    auto start = f.find("T = ") + 4;
    auto end = f.find_first_of(";]", start);
    return f.substr(start, end - start);
}
}  // namespace json_detail

// Shared handle to a token: pointer syntax, explicit bool, nullptr for the empty reference.
// == and != between handles follow token equality (two empty handles are equal, an empty and a
// non-empty one never are, else the left token's Equals). The count is not atomic: a tree belongs to
// one thread at a time.
template <class T>
class JRef {
public:
    using element_type = T;

    JRef() noexcept = default;
    JRef(std::nullptr_t) noexcept {}
    // Takes a share of p (a freshly made token starts with no shares).
    explicit JRef(T* p) noexcept : p_(p) {
        if (p_) p_->AddRef();
    }
    JRef(const JRef& o) noexcept : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    JRef(JRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    JRef(const JRef<U>& o) noexcept : p_(o.Raw()) {
        if (p_) p_->AddRef();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    JRef(JRef<U>&& o) noexcept : p_(o.Detach()) {}
    ~JRef() {
        if (p_) p_->Release();
    }
    JRef& operator=(const JRef& o) noexcept {
        JRef(o).Swap(*this);
        return *this;
    }
    JRef& operator=(JRef&& o) noexcept {
        JRef(std::move(o)).Swap(*this);
        return *this;
    }
    JRef& operator=(std::nullptr_t) noexcept {
        JRef().Swap(*this);
        return *this;
    }

    // Dereferencing an empty handle raises JsonException instead of crashing.
    T* operator->() const {
        if (!p_) json_detail::ThrowEmptyReference();
        return p_;
    }
    T& operator*() const {
        if (!p_) json_detail::ThrowEmptyReference();
        return *p_;
    }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    T* Raw() const noexcept { return p_; }
    // Gives up the share without releasing it.
    T* Detach() noexcept { return std::exchange(p_, nullptr); }
    void Swap(JRef& o) noexcept { std::swap(p_, o.p_); }
    // The same token as a U, or an empty handle when it is not one.
    template <class U>
    JRef<U> Cast() const {
        return JRef<U>(dynamic_cast<U*>(p_));
    }

    // Shortcuts for (*ref)[name] and (*ref)[index].
    JRef<JToken> operator[](std::string_view name) const;
    JRef<JToken> operator[](const char* name) const;
    JRef<JToken> operator[](int32_t index) const;

private:
    T* p_ = nullptr;
};

using JTokenPtr = JRef<JToken>;
using JValuePtr = JRef<JValue>;
using JBoolPtr = JRef<JBool>;
using JIntPtr = JRef<JInt>;
using JLongPtr = JRef<JLong>;
using JFloatPtr = JRef<JFloat>;
using JDoublePtr = JRef<JDouble>;
using JStringPtr = JRef<JString>;
using JNonePtr = JRef<JNone>;
using JNullPtr = JRef<JNull>;
using JCollectionPtr = JRef<JCollection>;
using JObjectPtr = JRef<JObject>;
using JArrayPtr = JRef<JArray>;

template <class T>
struct IsJRef : std::false_type {};
template <class T>
struct IsJRef<JRef<T>> : std::true_type {};

// Records that convert themselves to a JSON object.
class IToJson {
public:
    virtual ~IToJson() = default;
    virtual JObjectPtr ToJson() const = 0;
};

// A node of a JSON tree. Tokens are shared through JRef handles; a container holds shares of its
// members. A tree must not contain itself (it would never be freed; writing it raises).
class JToken {
public:
    // The key under which the token was last stored in an object, or the missing key/path of a
    // JNone; empty when it has none.
    std::string Name;
    const JType Type;

    JToken(const JToken&) = delete;
    JToken& operator=(const JToken&) = delete;
    virtual ~JToken() = default;

    // Token equality (see JRef) and a hash that agrees with it.
    virtual bool Equals(const JToken& other) const;
    virtual size_t GetHashCode() const;
    // Compact JSON text; a scalar gives its plain text (see JValue), JNone and JNull "null".
    virtual std::string ToString() const;
    // Indented JSON text; only an object or an array can be a whole text, anything else raises
    // "Can't add a value here".
    std::string ToFormatString() const;

    // Index get / set by integer and by name. Object members missing give a JNone named by the key.
    JTokenPtr operator[](int32_t index) const { return GetAt(index); }
    JTokenPtr operator[](std::string_view name) const { return GetByName(name); }
    JTokenPtr operator[](const char* name) const { return GetByName(name); }
    void Set(int32_t index, JTokenPtr value) { SetAt(index, std::move(value)); }
    void Set(std::string_view name, JTokenPtr value) { SetByName(name, std::move(value)); }
    template <class V>
        requires(!std::is_convertible_v<V, JTokenPtr>)
    void Set(int32_t index, V&& value);
    template <class V>
        requires(!std::is_convertible_v<V, JTokenPtr>)
    void Set(std::string_view name, V&& value);

    // Walks "a.b.0" through objects and arrays; a JNone when a step finds no collection.
    virtual JTokenPtr Get(std::string_view path) const;
    virtual int32_t Count() const;

    // Kind predicates.
    bool Is(JType type) const { return Type == type; }
    bool IsNone() const { return Type == JType::None; }
    bool IsNull() const { return Type == JType::Null; }
    bool IsValid() const { return Type != JType::None && Type != JType::Null; }
    bool IsValue() const { return Type == JType::Bool || Type == JType::Number || Type == JType::String; }
    bool IsBool() const { return Type == JType::Bool; }
    bool IsNumber() const { return Type == JType::Number; }
    bool IsString() const { return Type == JType::String; }
    bool IsObject() const { return Type == JType::Object; }
    bool IsArray() const { return Type == JType::Array; }

    // As…: the value, or JInvalidTypeException on a wrong kind.
    virtual JScalar AsValue() const;
    virtual bool AsBool() const;
    virtual int32_t AsInt() const;
    virtual int64_t AsLong() const;
    virtual float AsFloat() const;
    virtual double AsDouble() const;
    // An absent text gives the empty text.
    virtual const std::string& AsString() const;
    virtual JCollectionPtr AsCollection() const;
    virtual JArrayPtr AsArray() const;
    virtual JObjectPtr AsObject() const;

    // Get…: no value on a wrong kind.
    virtual std::optional<JScalar> GetValue() const;
    virtual std::optional<bool> GetBool() const;
    virtual std::optional<int32_t> GetInt() const;
    virtual std::optional<int64_t> GetLong() const;
    virtual std::optional<float> GetFloat() const;
    virtual std::optional<double> GetDouble() const;
    virtual std::optional<std::string> GetString() const;
    virtual JCollectionPtr GetCollection() const;
    virtual JArrayPtr GetArray() const;
    virtual JObjectPtr GetObject() const;

    // Opt…: the caller's default on a wrong kind. A JString's text is parsed for the bool and number
    // forms, culture-independently ("." is the decimal point, booleans in any letter case).
    virtual JScalar OptValue(JScalar def) const;
    virtual bool OptBool(bool def) const;
    virtual int32_t OptInt(int32_t def) const;
    virtual int64_t OptLong(int64_t def) const;
    virtual float OptFloat(float def) const;
    virtual double OptDouble(double def) const;
    virtual std::string OptString(std::string_view def) const;
    std::string OptString() const { return OptString(std::string_view()); }
    virtual JCollectionPtr OptCollection(JCollectionPtr def) const;
    virtual JArrayPtr OptArray(JArrayPtr def) const;
    virtual JObjectPtr OptObject(JObjectPtr def) const;
    // A new empty collection when the kind is wrong.
    JCollectionPtr OptCollection() const;
    JArrayPtr OptArray() const;
    JObjectPtr OptObject() const;

    template <class E>
    E AsEnum() const {
        return static_cast<E>(AsInt());
    }
    template <class E>
    E OptEnum(E def) const {
        return static_cast<E>(OptInt(static_cast<int32_t>(def)));
    }
    template <class E>
    std::optional<E> GetEnum() const {
        auto v = GetInt();
        if (!v) return std::nullopt;
        return static_cast<E>(*v);
    }

    virtual void Write(JsonWriter& writer) const = 0;

    // The first value of the text as a tree; an empty reference when the text holds no token.
    // Reader errors raise JsonException.
    static JTokenPtr Parse(std::string_view json);
    // Parse, or def on any error.
    static JTokenPtr OptParse(std::string_view json, JTokenPtr def);
    // Builds one token from the reader's current token (reads further for arrays and objects).
    static JTokenPtr ParseToken(JsonReader& reader);

    // Converts a value to a token: bool, int32, int64, float, double, text, optionals of those,
    // tokens (themselves), sequences (arrays, recursively). Anything else raises
    // JInvalidTypeException "Can not cast from {0} to {1}!".
    static JTokenPtr Create(std::nullptr_t);
    static JTokenPtr Create(bool value);
    static JTokenPtr Create(int32_t value);
    static JTokenPtr Create(int64_t value);
    static JTokenPtr Create(float value);
    static JTokenPtr Create(double value);
    static JTokenPtr Create(std::string_view value);
    static JTokenPtr Create(const char* value);  // nullptr gives JNull
    static JTokenPtr Create(const std::string& value);
    static JTokenPtr Create(std::string&& value);
    static JTokenPtr Create(const JScalar& value);
    template <class T>
    static JTokenPtr Create(const JRef<T>& token) {
        return token ? JTokenPtr(token) : Create(nullptr);
    }
    template <class T>
    static JTokenPtr Create(const std::optional<T>& value) {
        if (!value) return Create(nullptr);
        return Create(*value);
    }
    template <class E>
    static JTokenPtr Create(std::initializer_list<E> values);
    template <class T>
    static JTokenPtr Create(const T& value);

    static void* operator new(size_t size) { return json_detail::PoolAlloc(size); }
    static void operator delete(void* p, size_t size) noexcept { json_detail::PoolFree(p, size); }

    // Intrusive share count (see JRef).
    void AddRef() const noexcept { ++refs_; }
    void Release() const noexcept {
        if (--refs_ == 0) Destroy(this);
    }
    uint32_t RefCount() const noexcept { return refs_; }

protected:
    explicit JToken(JType type) : Type(type) {}
    explicit JToken(JType type, std::string name) : Name(std::move(name)), Type(type) {}

    virtual JTokenPtr GetAt(int32_t index) const;
    virtual void SetAt(int32_t index, JTokenPtr value);
    virtual JTokenPtr GetByName(std::string_view name) const;
    virtual void SetByName(std::string_view name, JTokenPtr value);

    // JInvalidTypeException "Try to do {op}() on {Type} token! (name=\"{Name}\")".
    [[noreturn]] void ThrowInvalid(std::string_view op) const;
    // A share of this token.
    template <class T = JToken>
    JRef<T> Self() const {
        return JRef<T>(static_cast<T*>(const_cast<JToken*>(this)));
    }

private:
    static void Destroy(const JToken* token) noexcept;
    mutable uint32_t refs_ = 0;
};

// A scalar: bool, number or text.
class JValue : public JToken {
public:
    // The scalar as a dynamically typed value.
    virtual JScalar Value() const = 0;

    JScalar AsValue() const override { return Value(); }
    std::optional<JScalar> GetValue() const override { return Value(); }
    JScalar OptValue(JScalar) const override { return Value(); }

    // The six plain conversions typed as JValue; an absent text gives a JString without a value.
    static JValuePtr Create(bool value);
    static JValuePtr Create(int32_t value);
    static JValuePtr Create(int64_t value);
    static JValuePtr Create(float value);
    static JValuePtr Create(double value);
    static JValuePtr Create(std::string_view value);
    static JValuePtr Create(const std::string& value);
    static JValuePtr Create(const char* value);
    static JValuePtr Create(const std::optional<std::string>& value);

protected:
    using JToken::JToken;
};

class JBool final : public JValue {
public:
    bool value;
    explicit JBool(bool v) : JValue(JType::Bool), value(v) {}
    static JBoolPtr New(bool v) { return JBoolPtr(new JBool(v)); }

    JScalar Value() const override { return value; }
    bool Equals(const JToken& other) const override;
    size_t GetHashCode() const override;
    // "True" or "False".
    std::string ToString() const override;
    bool AsBool() const override { return value; }
    std::optional<bool> GetBool() const override { return value; }
    bool OptBool(bool) const override { return value; }
    std::string OptString(std::string_view) const override { return ToString(); }
    using JToken::OptString;
    void Write(JsonWriter& writer) const override { writer.Write(value); }
};

// The four number classes share their conversions.
class JNumber : public JValue {
public:
    std::string OptString(std::string_view) const override { return ToString(); }
    using JToken::OptString;
    std::optional<int32_t> GetInt() const override { return AsInt(); }
    std::optional<int64_t> GetLong() const override { return AsLong(); }
    std::optional<float> GetFloat() const override { return AsFloat(); }
    std::optional<double> GetDouble() const override { return AsDouble(); }
    int32_t OptInt(int32_t) const override { return AsInt(); }
    int64_t OptLong(int64_t) const override { return AsLong(); }
    float OptFloat(float) const override { return AsFloat(); }
    double OptDouble(double) const override { return AsDouble(); }

protected:
    JNumber() : JValue(JType::Number) {}
};

class JInt final : public JNumber {
public:
    int32_t value;
    explicit JInt(int32_t v) : value(v) {}
    static JIntPtr New(int32_t v) { return JIntPtr(new JInt(v)); }

    JScalar Value() const override { return value; }
    bool Equals(const JToken& other) const override;
    size_t GetHashCode() const override;
    std::string ToString() const override;
    int32_t AsInt() const override { return value; }
    int64_t AsLong() const override { return value; }
    float AsFloat() const override { return static_cast<float>(value); }
    double AsDouble() const override { return value; }
    void Write(JsonWriter& writer) const override { writer.Write(value); }
};

class JLong final : public JNumber {
public:
    int64_t value;
    explicit JLong(int64_t v) : value(v) {}
    static JLongPtr New(int64_t v) { return JLongPtr(new JLong(v)); }

    JScalar Value() const override { return value; }
    bool Equals(const JToken& other) const override;
    size_t GetHashCode() const override;
    std::string ToString() const override;
    // Keeps the low 32 bits.
    int32_t AsInt() const override { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
    int64_t AsLong() const override { return value; }
    float AsFloat() const override { return static_cast<float>(value); }
    double AsDouble() const override { return static_cast<double>(value); }
    void Write(JsonWriter& writer) const override { writer.Write(value); }
};

// Float and double convert to integers by truncation toward zero; values outside the integer's range
// saturate and NaN gives 0.
class JFloat final : public JNumber {
public:
    float value;
    explicit JFloat(float v) : value(v) {}
    static JFloatPtr New(float v) { return JFloatPtr(new JFloat(v)); }

    JScalar Value() const override { return value; }
    bool Equals(const JToken& other) const override;
    size_t GetHashCode() const override;
    // At most 7 significant digits ("3", "0.1", "1.234568E+07").
    std::string ToString() const override;
    int32_t AsInt() const override;
    int64_t AsLong() const override;
    float AsFloat() const override { return value; }
    double AsDouble() const override { return value; }
    void Write(JsonWriter& writer) const override { writer.Write(value); }
};

class JDouble final : public JNumber {
public:
    double value;
    explicit JDouble(double v) : value(v) {}
    static JDoublePtr New(double v) { return JDoublePtr(new JDouble(v)); }

    JScalar Value() const override { return value; }
    bool Equals(const JToken& other) const override;
    size_t GetHashCode() const override;
    // At most 15 significant digits.
    std::string ToString() const override;
    int32_t AsInt() const override;
    int64_t AsLong() const override;
    float AsFloat() const override;
    double AsDouble() const override { return value; }
    void Write(JsonWriter& writer) const override { writer.Write(value); }
};

// Text in UTF-8; an absent value (only from JValue::Create of an absent text) writes as null.
class JString final : public JValue {
public:
    std::optional<std::string> value;
    explicit JString(std::string v) : JValue(JType::String), value(std::move(v)) {}
    explicit JString(std::optional<std::string> v) : JValue(JType::String), value(std::move(v)) {}
    // Takes over the text without an intermediate copy.
    JString(std::in_place_t, std::string&& v) : JValue(JType::String), value(std::in_place, std::move(v)) {}
    JString(std::in_place_t, std::string_view v) : JValue(JType::String), value(std::in_place, v) {}
    static JStringPtr New(std::string v) { return JStringPtr(new JString(std::move(v))); }
    static JStringPtr New(std::string_view v) { return JStringPtr(new JString(std::string(v))); }
    static JStringPtr New(const char* v) { return JStringPtr(new JString(std::string(v ? v : ""))); }
    static JStringPtr New(std::optional<std::string> v) { return JStringPtr(new JString(std::move(v))); }

    JScalar Value() const override;
    bool Equals(const JToken& other) const override;
    size_t GetHashCode() const override;
    // The text without quotes.
    std::string ToString() const override;
    const std::string& AsString() const override;
    std::optional<std::string> GetString() const override { return value; }
    std::string OptString(std::string_view def) const override;
    using JToken::OptString;
    bool OptBool(bool def) const override;
    int32_t OptInt(int32_t def) const override;
    int64_t OptLong(int64_t def) const override;
    float OptFloat(float def) const override;
    double OptDouble(double def) const override;
    void Write(JsonWriter& writer) const override;
};

// No such value: a missing key, path or element. Equal to every JNone.
class JNone final : public JToken {
public:
    JNone() : JToken(JType::None) {}
    explicit JNone(std::string name) : JToken(JType::None, std::move(name)) {}
    static JNonePtr New() { return JNonePtr(new JNone()); }
    static JNonePtr New(std::string_view name) { return JNonePtr(new JNone(std::string(name))); }

    bool Equals(const JToken& other) const override { return other.Type == JType::None; }
    size_t GetHashCode() const override { return 0; }
    std::string ToString() const override { return "null"; }
    void Write(JsonWriter& writer) const override { writer.WriteNull(); }
};

// An explicit JSON null. Equal to every JNull.
class JNull final : public JToken {
public:
    JNull() : JToken(JType::Null) {}
    explicit JNull(std::string name) : JToken(JType::Null, std::move(name)) {}
    static JNullPtr New() { return JNullPtr(new JNull()); }
    static JNullPtr New(std::string_view name) { return JNullPtr(new JNull(std::string(name))); }

    bool Equals(const JToken& other) const override { return other.Type == JType::Null; }
    size_t GetHashCode() const override { return 0; }
    std::string ToString() const override { return "null"; }
    void Write(JsonWriter& writer) const override { writer.WriteNull(); }
};

// An object or an array: countable and enumerable in order.
class JCollection : public JToken {
public:
    int32_t Count() const override = 0;
    // The element or member at a position in enumeration order (0 <= position < Count).
    virtual JTokenPtr ItemAt(int32_t position) const = 0;

    JTokenPtr Get(std::string_view path) const override;
    JCollectionPtr AsCollection() const override { return Self<JCollection>(); }
    JCollectionPtr GetCollection() const override { return Self<JCollection>(); }
    JCollectionPtr OptCollection(JCollectionPtr) const override { return Self<JCollection>(); }
    using JToken::OptCollection;

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = JTokenPtr;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const JCollection* c, int32_t i) : c_(c), i_(i) {}
        JTokenPtr operator*() const { return c_->ItemAt(i_); }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator t = *this;
            ++i_;
            return t;
        }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }

    private:
        const JCollection* c_ = nullptr;
        int32_t i_ = 0;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, Count()); }

protected:
    using JToken::JToken;
};

// Name/value members in insertion order; names are case-sensitive.
class JObject final : public JCollection, public IToJson {
public:
    struct Member {
        std::string key;
        JTokenPtr value;
        Member() = default;
        Member(std::string k, JTokenPtr v) : key(std::move(k)), value(std::move(v)) {}
        Member(std::string_view k, JTokenPtr&& v) : key(k), value(std::move(v)) {}
    };
    using MemberList = std::vector<Member, json_detail::PoolAllocator<Member>>;

    JObject() : JCollection(JType::Object) {}
    ~JObject() override;
    static JObjectPtr New() { return JObjectPtr(new JObject()); }

    // Stores value under name (replacing a member in place, else appending) and sets its Name;
    // an empty reference stores a new JNull.
    void Add(std::string_view name, JTokenPtr value) { SetByName(name, std::move(value)); }
    template <class V>
        requires(!std::is_convertible_v<V, JTokenPtr>)
    void Add(std::string_view name, V&& value) {
        SetByName(name, Create(std::forward<V>(value)));
    }
    bool Remove(std::string_view name);
    void Clear();
    int32_t Count() const override { return static_cast<int32_t>(dict_.size()); }
    std::vector<std::string> Keys() const;
    bool ContainsKey(std::string_view name) const { return FindIndex(name) >= 0; }
    // The member, or an empty reference when there is none.
    JTokenPtr Find(std::string_view name) const;
    // The members with the keys they are stored under.
    const MemberList& Members() const { return dict_; }
    JTokenPtr ItemAt(int32_t position) const override;

    class MemberIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = JTokenPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const JTokenPtr*;
        using reference = const JTokenPtr&;
        MemberIterator() = default;
        explicit MemberIterator(MemberList::const_iterator it) : it_(it) {}
        const JTokenPtr& operator*() const { return it_->value; }
        const JTokenPtr* operator->() const { return &it_->value; }
        MemberIterator& operator++() {
            ++it_;
            return *this;
        }
        MemberIterator operator++(int) {
            MemberIterator t = *this;
            ++it_;
            return t;
        }
        bool operator==(const MemberIterator& o) const { return it_ == o.it_; }

    private:
        MemberList::const_iterator it_;
    };
    MemberIterator begin() const { return MemberIterator(dict_.begin()); }
    MemberIterator end() const { return MemberIterator(dict_.end()); }

    JObjectPtr AsObject() const override { return Self<JObject>(); }
    JObjectPtr GetObject() const override { return Self<JObject>(); }
    JObjectPtr OptObject(JObjectPtr) const override { return Self<JObject>(); }
    using JToken::OptObject;
    JObjectPtr ToJson() const override { return Self<JObject>(); }

    // The text's first value when it is an object, else an empty reference (reader errors raise).
    static JObjectPtr Parse(std::string_view json);
    // As Parse, but any error or a non-object gives a new empty object (or def).
    static JObjectPtr OptParse(std::string_view json);
    static JObjectPtr OptParse(std::string_view json, JObjectPtr def);

    void Write(JsonWriter& writer) const override;

    // Room for n members without reallocation.
    void Reserve(size_t n) { dict_.reserve(n); }

protected:
    JTokenPtr GetAt(int32_t index) const override;
    void SetAt(int32_t index, JTokenPtr value) override;
    JTokenPtr GetByName(std::string_view name) const override;
    void SetByName(std::string_view name, JTokenPtr value) override;

private:
    friend class JToken;
    int32_t FindIndex(std::string_view name) const;
    void BuildIndex() const;
    void IndexInsert(uint32_t position) const;
    // Appends without looking for an existing member (the caller knows there is none).
    void AppendNew(std::string_view key, JTokenPtr&& value);
    // Stores a parsed member whose Name is already the key; mayExist false when the key is new.
    void SetParsed(std::string_view key, JTokenPtr&& value, bool mayExist);

    MemberList dict_;
    // Open-addressing table of positions + 1, built once an object grows beyond a few members.
    mutable std::vector<uint32_t, json_detail::PoolAllocator<uint32_t>> index_;
};

using JTokenList = std::vector<JTokenPtr, json_detail::PoolAllocator<JTokenPtr>>;

// Ordered elements.
class JArray final : public JCollection {
public:
    JArray() : JCollection(JType::Array) {}
    ~JArray() override;
    static JArrayPtr New() { return JArrayPtr(new JArray()); }
    // A new array with each element of the sequence converted by Create, in order.
    template <class R>
    static JArrayPtr New(const R& sequence) {
        JArrayPtr a = New();
        a->AddRange(sequence);
        return a;
    }
    template <class E>
    static JArrayPtr New(std::initializer_list<E> sequence) {
        JArrayPtr a = New();
        a->AddRange(sequence);
        return a;
    }

    bool IsReadOnly() const { return false; }
    int32_t Count() const override { return static_cast<int32_t>(list_.size()); }
    JTokenPtr ItemAt(int32_t position) const override;
    // Element 0 / the last element, or an empty reference when the array is empty.
    JTokenPtr First() const { return list_.empty() ? JTokenPtr() : list_.front(); }
    JTokenPtr Last() const { return list_.empty() ? JTokenPtr() : list_.back(); }

    // An empty reference becomes a new JNull. The element's Name is left alone.
    void Add(JTokenPtr item);
    template <class V>
        requires(!std::is_convertible_v<V, JTokenPtr>)
    void Add(V&& value) {
        Add(Create(std::forward<V>(value)));
    }
    void Insert(int32_t index, JTokenPtr item);
    template <class V>
        requires(!std::is_convertible_v<V, JTokenPtr>)
    void Insert(int32_t index, V&& value) {
        Insert(index, Create(std::forward<V>(value)));
    }
    template <class R>
    void AddRange(const R& sequence) {
        std::vector<JTokenPtr> converted;
        for (const auto& e : sequence) converted.push_back(Create(e));
        AppendAll(std::move(converted));
    }
    template <class E>
    void AddRange(std::initializer_list<E> sequence) {
        std::vector<JTokenPtr> converted;
        for (const auto& e : sequence) converted.push_back(Create(e));
        AppendAll(std::move(converted));
    }
    // Token equality.
    bool Remove(const JTokenPtr& item);
    void RemoveAt(int32_t index);
    void Clear();
    int32_t IndexOf(const JTokenPtr& item) const;
    bool Contains(const JTokenPtr& item) const { return IndexOf(item) >= 0; }
    // Copies the elements into array from position start; raises JIndexOutOfRangeException when
    // they do not fit.
    void CopyTo(std::span<JTokenPtr> array, int32_t start) const;
    void Reserve(size_t n) { list_.reserve(n); }

    JTokenList::const_iterator begin() const { return list_.begin(); }
    JTokenList::const_iterator end() const { return list_.end(); }
    const JTokenList& Items() const { return list_; }

    // func applied to each element in order.
    template <class F>
    auto ToList(F&& func) const {
        std::vector<std::invoke_result_t<F&, const JTokenPtr&>> out;
        out.reserve(list_.size());
        for (const auto& e : list_) out.push_back(func(e));
        return out;
    }
    // An empty list with room for Count elements.
    template <class R>
    std::vector<R> ToList() const {
        std::vector<R> out;
        out.reserve(list_.size());
        return out;
    }

    JArrayPtr AsArray() const override { return Self<JArray>(); }
    JArrayPtr GetArray() const override { return Self<JArray>(); }
    JArrayPtr OptArray(JArrayPtr) const override { return Self<JArray>(); }
    using JToken::OptArray;

    static JArrayPtr Parse(std::string_view json);
    static JArrayPtr OptParse(std::string_view json);
    static JArrayPtr OptParse(std::string_view json, JArrayPtr def);

    void Write(JsonWriter& writer) const override;

protected:
    JTokenPtr GetAt(int32_t index) const override;
    void SetAt(int32_t index, JTokenPtr value) override;
    JTokenPtr GetByName(std::string_view name) const override;
    void SetByName(std::string_view name, JTokenPtr value) override;

private:
    friend class JToken;
    void AppendAll(std::vector<JTokenPtr> items);
    [[noreturn]] void ThrowRange(int64_t index) const;
    JTokenList list_;
};

// ---- inline definitions that need the complete classes ----

template <class A, class B>
bool operator==(const JRef<A>& a, const JRef<B>& b) {
    if (!a || !b) return !a && !b;
    return a.Raw()->Equals(*b.Raw());
}
template <class A>
bool operator==(const JRef<A>& a, std::nullptr_t) noexcept {
    return !a;
}

template <class T>
JRef<JToken> JRef<T>::operator[](std::string_view name) const {
    return (**this)[name];
}
template <class T>
JRef<JToken> JRef<T>::operator[](const char* name) const {
    return (**this)[std::string_view(name)];
}
template <class T>
JRef<JToken> JRef<T>::operator[](int32_t index) const {
    return (**this)[index];
}

template <class V>
    requires(!std::is_convertible_v<V, JTokenPtr>)
void JToken::Set(int32_t index, V&& value) {
    SetAt(index, Create(std::forward<V>(value)));
}
template <class V>
    requires(!std::is_convertible_v<V, JTokenPtr>)
void JToken::Set(std::string_view name, V&& value) {
    SetByName(name, Create(std::forward<V>(value)));
}

template <class E>
JTokenPtr JToken::Create(std::initializer_list<E> values) {
    return JArray::New(values);
}

template <class T>
JTokenPtr JToken::Create(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, long long> || (std::is_same_v<U, long> && sizeof(long) == 8)) {
        return Create(static_cast<int64_t>(value));
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        return Create(std::string_view(value));
    } else if constexpr (std::ranges::range<U>) {
        return JArray::New(value);
    } else {
        throw JInvalidTypeException(json_detail::CastError(json_detail::TypeName<U>()));
    }
}

}  // namespace ludo

template <class T>
struct std::hash<ludo::JRef<T>> {
    size_t operator()(const ludo::JRef<T>& r) const { return r ? r.Raw()->GetHashCode() : 0; }
};
