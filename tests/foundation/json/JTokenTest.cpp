/*
 * Checks a JSON tree whose nodes are shared through handles: building it from C++ values, parsing,
 * lookup, reading, comparing and writing. Three families of readers recur: As-methods throw when
 * the token has the wrong kind, Get-methods return an empty result, and Opt-methods fall back to a
 * default. A missing member comes back as a None token carrying the requested name, so lookups can
 * be chained and the error appears at the read. A scalar's own ToString gives bare text, while
 * inside an array or object it is written as JSON, so many checks wrap it in an array first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <unordered_set>

#include "foundation/json/Json.h"
#include "foundation/json/JsonTestUtil.h"

namespace ludo {
namespace {

TEST(JToken, MissingKeyGivesNamedNone) {
    JObjectPtr o = JObject::Parse(R"({"a":1})");
    JTokenPtr coin = o["coin"];
    ASSERT_TRUE(coin);
    EXPECT_TRUE(coin->IsNone());
    EXPECT_EQ(coin->Name, "coin");
    EXPECT_EQ(coin->OptInt(5), 5);
    EXPECT_FALSE(coin->GetInt().has_value());
    // A None token is a real object behind the handle, so it is not equal to an empty handle.
    EXPECT_NE(coin, JTokenPtr());
    EXPECT_EQ(o->Count(), 1);  // the lookup does not add a member
    EXPECT_EQ(ErrorOf([&] { coin->AsInt(); }), "Try to do AsInt() on None token! (name=\"coin\")");
    EXPECT_THROW(coin->AsInt(), JInvalidTypeException);
}

TEST(JToken, EmptyReferenceIsStoredAsNull) {
    JObjectPtr o = JObject::New();
    o->Set("a", JTokenPtr());
    EXPECT_TRUE(o["a"]->IsNull());
    EXPECT_EQ(o->ToString(), R"({"a":null})");
    JArrayPtr a = JArray::New();
    a->Add(JTokenPtr());
    // An empty handle and a plain nullptr both end up as Null tokens, so a container never hands
    // out an empty handle for them.
    a->Insert(0, nullptr);
    EXPECT_EQ(a->ToString(), "[null,null]");
}

TEST(JToken, StringHoldingNumber) {
    JTokenPtr s = JString::New("42");
    // Only the Opt-methods look into the text of a string. As and Get go by the token's kind, so
    // they refuse "42" as an integer.
    EXPECT_EQ(s->OptInt(0), 42);
    EXPECT_THROW(s->AsInt(), JInvalidTypeException);
    EXPECT_FALSE(s->GetInt());
    EXPECT_EQ(s->ToString(), "42");
    // The formatted writer accepts a scalar only inside an array or object, unlike ToString just
    // above.
    EXPECT_EQ(ErrorOf([&] { s->ToFormatString(); }), "Can't add a value here");
    EXPECT_EQ(s->AsString(), "42");
}

TEST(JToken, NumberAndBoolAccessors) {
    JTokenPtr i = JInt::New(7);
    EXPECT_EQ(i->OptString(), "7");
    EXPECT_EQ(ErrorOf([&] { i->AsString(); }), "Try to do AsString() on Number token! (name=\"\")");
    // Number classes convert among each other even in the strict accessors; crossing to string or
    // bool is what they refuse.
    EXPECT_EQ(i->AsDouble(), 7.0);
    EXPECT_FALSE(i->GetString());
    EXPECT_TRUE(i->OptBool(true));
    EXPECT_EQ(i->OptInt(99), 7);  // the default is ignored for numbers

    JTokenPtr b = JBool::New(true);
    EXPECT_EQ(b->OptString(), "True");
    // The bare text of a bool is capitalized, but the JSON form inside an array is the lower-case
    // literal.
    EXPECT_EQ(b->ToString(), "True");
    JArrayPtr a = JArray::New();
    a->Add(b);
    EXPECT_EQ(a->ToString(), "[true]");
    EXPECT_EQ(b->OptInt(3), 3);
}

TEST(JToken, NumericConversions) {
    // The value is 4294967301, that is 2^32 + 5. Narrowing a long drops the upper half and leaves
    // 5, whereas the floating conversions below clamp to the range limits.
    EXPECT_EQ(JLong::New(0x1'0000'0005LL)->AsInt(), 5);  // low 32 bits
    EXPECT_EQ(JLong::New(-1)->AsInt(), -1);
    // Fractions are cut toward zero, so -2.9 becomes -2 and not -3.
    EXPECT_EQ(JDouble::New(-2.9)->AsInt(), -2);
    EXPECT_EQ(JFloat::New(2.9f)->AsLong(), 2);
    EXPECT_EQ(JDouble::New(1e20)->AsInt(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(JDouble::New(-1e300)->AsLong(), std::numeric_limits<int64_t>::min());
    // NaN has no nearest integer, so it is mapped to 0 explicitly; a plain C++ cast would be
    // undefined.
    EXPECT_EQ(JDouble::New(std::nan(""))->AsInt(), 0);
    EXPECT_EQ(JDouble::New(0.1)->AsFloat(), 0.1f);
    EXPECT_EQ(JDouble::New(1e300)->AsFloat(), std::numeric_limits<float>::infinity());
    // Widening keeps the float's rounding error, so the expected value is the float 0.1f cast to
    // double, not the double 0.1.
    EXPECT_EQ(JFloat::New(0.1f)->AsDouble(), static_cast<double>(0.1f));
    EXPECT_EQ(JInt::New(3)->GetFloat(), 3.0f);
    EXPECT_EQ(JLong::New(1LL << 40)->AsDouble(), 1099511627776.0);
}

TEST(JToken, StringOptParsesAreCultureIndependent) {
    // Each row gives one text and its four expected results, where the default in a numeric column
    // means the text was refused. "3000000000" overflows int32 but fits int64, and "1e3" counts as
    // a double only, not as an integer.
    struct Case {
        const char* text;
        int32_t i;
        int64_t l;
        double d;
        bool b;
    };
    // Defaults: i = -1, l = -1, d = -1, b = false.
    const Case cases[] = {
        {"42", 42, 42, 42, false},
        {" -7 ", -7, -7, -7, false},
        {"+5", 5, 5, 5, false},
        {"1.5", -1, -1, 1.5, false},
        {"1,5", -1, -1, -1, false},
        {"3000000000", -1, 3000000000LL, 3e9, false},
        {"TRUE", -1, -1, -1, true},
        {" false ", -1, -1, -1, false},
        {"", -1, -1, -1, false},
        {"+-1", -1, -1, -1, false},
        {"1e3", -1, -1, 1000, false},
        {"0x10", -1, -1, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JStringPtr s = JString::New(c.text);
        EXPECT_EQ(s->OptInt(-1), c.i);
        EXPECT_EQ(s->OptLong(-1), c.l);
        EXPECT_EQ(s->OptDouble(-1), c.d);
        EXPECT_EQ(s->OptBool(false), c.b);
    }
    EXPECT_TRUE(JString::New("True")->OptBool(false));
    EXPECT_EQ(JString::New("0.1")->OptFloat(0), 0.1f);
    // Text beyond the float range yields the default, while converting an oversized double token
    // gives infinity.
    EXPECT_EQ(JString::New("1e39")->OptFloat(7), 7.0f);  // beyond the float range
    // An absent text gives the defaults too.
    JTokenPtr absent = JValue::Create(std::optional<std::string>());
    EXPECT_EQ(absent->OptInt(4), 4);
    EXPECT_EQ(absent->OptString(), "");
    EXPECT_EQ(absent->ToString(), "");
    // A string token without text prints as nothing on its own, but inside a container it has to
    // be a valid JSON value, so it is written as null.
    JArrayPtr a = JArray::New();
    a->Add(absent);
    EXPECT_EQ(a->ToString(), "[null]");
}

TEST(JToken, ArrayIndexing) {
    JArrayPtr a = JArray::Parse("[10,20]");
    ASSERT_TRUE(a);
    // The name is set by hand so that the messages below can show that errors quote it.
    a->Name = "list";
    EXPECT_EQ(ErrorOf([&] { (*a)[2]; }), "Index 2 out of array range! (count=2,name=\"list\")");
    EXPECT_EQ(ErrorOf([&] { (*a)[-1]; }), "Index -1 out of array range! (count=2,name=\"list\")");
    // Index 2 equals the count, so Set cannot be used to append.
    EXPECT_THROW(a->Set(2, 1), JIndexOutOfRangeException);
    // A text index is parsed as an integer, with blanks around it allowed. Text that is not a
    // number is reported as a string access on an array, not as a bad index.
    EXPECT_EQ(a["1"]->AsInt(), 20);
    EXPECT_EQ(a[" 1 "]->AsInt(), 20);
    EXPECT_EQ(ErrorOf([&] { a["x"]; }), "Try to do Get[string]() on Array token! (name=\"list\")");
    EXPECT_EQ(ErrorOf([&] { a->Set("x", 1); }), "Try to do Set[string]() on Array token! (name=\"list\")");
    a->Set("0", 5);
    EXPECT_EQ(a[0]->AsInt(), 5);
    EXPECT_EQ(a->First()->AsInt(), 5);
    EXPECT_EQ(a->Last()->AsInt(), 20);
    // An empty array has no first or last item and answers with an empty handle instead of
    // throwing.
    EXPECT_FALSE(JArray::New()->First());
    EXPECT_FALSE(JArray::New()->Last());
}

TEST(JToken, ScalarsRejectIndexersAndCount) {
    JTokenPtr i = JInt::New(1);
    EXPECT_EQ(ErrorOf([&] { (*i)[0]; }), "Try to do Get[int]() on Number token! (name=\"\")");
    EXPECT_EQ(ErrorOf([&] { i->Set(0, 1); }), "Try to do Set[int]() on Number token! (name=\"\")");
    EXPECT_EQ(ErrorOf([&] { i["a"]; }), "Try to do Get[string]() on Number token! (name=\"\")");
    EXPECT_EQ(ErrorOf([&] { i->Set("a", 1); }), "Try to do Set[string]() on Number token! (name=\"\")");
    EXPECT_EQ(ErrorOf([&] { i->Count(); }), "Try to do Count() on Number token! (name=\"\")");
    EXPECT_EQ(ErrorOf([&] { JNull::New("n")->AsObject(); }), "Try to do AsObject() on Null token! (name=\"n\")");
    EXPECT_FALSE(i->GetObject());
    // Without an argument, the Opt-methods for containers supply a new empty one, so the result
    // can be used directly. An explicit nullptr is respected and comes back as an empty handle.
    EXPECT_EQ(i->OptObject()->Count(), 0);
    EXPECT_TRUE(i->OptArray()->IsArray());
    EXPECT_TRUE(i->OptCollection()->IsArray());
    EXPECT_FALSE(i->OptArray(nullptr));
}

TEST(JToken, PathLookup) {
    JObjectPtr o = JObject::Parse(R"({"a":{"b":[5]},"s":"x"})");
    // The path is split at the dots: "a" and "b" are member names, and "0" is an index because the
    // token reached by then is an array.
    JTokenPtr five = o->Get("a.b.0");
    EXPECT_EQ(five, JInt::New(5));
    // "c" is already missing, yet the lookup does not throw. The None token it returns carries the
    // last part of the path, "d".
    JTokenPtr d = o->Get("a.c.d");
    EXPECT_TRUE(d->IsNone());
    EXPECT_EQ(d->Name, "d");
    EXPECT_EQ(o->Get("s.x")->Name, "x");
    JTokenPtr s = JString::New("text");
    // A scalar as the starting point does not split the path, so the whole text "a.b" becomes the
    // name.
    EXPECT_EQ(s->Get("a.b")->Name, "a.b");
    EXPECT_TRUE(s->Get("a.b")->IsNone());
    // Inside an array a bad step throws instead of giving None: "x" is no index, and 3 lies
    // outside the single item.
    EXPECT_THROW(o->Get("a.b.x"), JInvalidTypeException);
    EXPECT_THROW(o->Get("a.b.3"), JIndexOutOfRangeException);
    EXPECT_EQ(o->Get("a")->Name, "a");
}

TEST(JToken, ParseNumberClasses) {
    EXPECT_NE(JToken::Parse("1.5").Cast<JFloat>(), nullptr);
    EXPECT_NE(JToken::Parse("2").Cast<JInt>(), nullptr);
    // The token class follows from the value: 3000000000 is above the int32 maximum and becomes a
    // long, and 1e39 is above the float maximum of about 3.4e38 and becomes a double.
    EXPECT_EQ(JToken::Parse("3000000000"), JLong::New(3000000000LL));
    EXPECT_EQ(JToken::Parse("1e39"), JDouble::New(1e39));
    // Above int64: the nearest double rather than a wrapped integer.
    EXPECT_EQ(JToken::Parse("18446744073709551615"), JDouble::New(18446744073709551615.0));
    EXPECT_EQ(JToken::Parse("123456789012345678901234"), JDouble::New(123456789012345678901234.0));
}

TEST(JToken, ParseAndOptParse) {
    EXPECT_FALSE(JToken::Parse(""));
    EXPECT_FALSE(JToken::Parse("  \n\t"));
    // Empty input counts as a successful parse with no token, so the default is not used. Only
    // malformed text, like the open brace below, brings it in.
    EXPECT_FALSE(JToken::OptParse("", JInt::New(1)));
    EXPECT_THROW(JToken::Parse("{"), JsonException);
    EXPECT_EQ(JToken::OptParse("{", JInt::New(1)), JInt::New(1));
    // The text is valid JSON but the wrong kind of container, which gives an empty handle and no
    // exception.
    EXPECT_FALSE(JObject::Parse("[1]"));
    EXPECT_EQ(JObject::OptParse("[1]")->Count(), 0);
    EXPECT_EQ(JObject::OptParse("oops", nullptr), nullptr);
    EXPECT_EQ(JArray::OptParse("{}")->Count(), 0);
    EXPECT_EQ(JArray::Parse("[1,2]")->Count(), 2);
    // A repeated name replaces the earlier member in place.
    EXPECT_EQ(JToken::Parse(R"({"a":1,"b":2,"a":3})")->ToString(), R"({"a":3,"b":2})");
}

TEST(JToken, Equality) {
    // Scalars are equal when class and value both match, so an int 1 differs from a long 1.
    // Containers are equal only to themselves, and None tokens match whatever their names are.
    struct Case {
        JTokenPtr a, b;
        bool equal;
    };
    JObjectPtr o = JObject::New();
    const Case cases[] = {
        {JInt::New(1), JLong::New(1), false},
        {JInt::New(1), JDouble::New(1.0), false},
        {JInt::New(1), JInt::New(1), true},
        {JFloat::New(0.5f), JFloat::New(0.5f), true},
        {JDouble::New(0.0), JDouble::New(-0.0), true},
        {JDouble::New(NAN), JDouble::New(NAN), true},
        {JString::New("a"), JString::New("a"), true},
        {JString::New("a"), JString::New("A"), false},
        {JBool::New(true), JBool::New(true), true},
        {JNone::New("x"), JNone::New("y"), true},
        {JNull::New(), JNull::New(), true},
        {JNone::New(), JNull::New(), false},
        {JObject::New(), JObject::New(), false},
        {o, o, true},
        {JArray::New(), JArray::New(), false},
        {JTokenPtr(), JTokenPtr(), true},
        {JNone::New(), JTokenPtr(), false},
    };
    std::hash<JTokenPtr> hash;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        if (c.equal) {
            // Equal tokens must hash alike or hash sets would lose them. The delicate rows are 0.0
            // with -0.0, which differ in their bits, and NaN, which C++ itself never treats as
            // equal.
            EXPECT_EQ(hash(c.a), hash(c.b));
        }
    }
    std::unordered_set<JTokenPtr> set{JString::New("k"), JInt::New(1)};
    EXPECT_EQ(set.count(JString::New("k")), 1u);
    EXPECT_EQ(set.count(JLong::New(1)), 0u);
}

TEST(JToken, WritingScalars) {
    // Wraps the token in an array to get its JSON form and cuts off the two brackets, so "[3.0]"
    // gives "3.0".
    auto write = [](JTokenPtr t) {
        JArrayPtr a = JArray::New();
        a->Add(t);
        std::string s = a->ToString();
        return s.substr(1, s.size() - 2);
    };
    EXPECT_EQ(write(JDouble::New(3)), "3.0");
    EXPECT_EQ(write(JFloat::New(0.1f)), "0.1");
    EXPECT_EQ(write(JDouble::New(1e20)), "1E+20");
    EXPECT_EQ(write(JLong::New(-9223372036854775807LL - 1)), "-9223372036854775808");
    EXPECT_EQ(write(JNone::New()), "null");
    // Characters outside ASCII are written as escapes, so the two UTF-8 bytes of this letter
    // become one four-digit code.
    EXPECT_EQ(write(JString::New("\t\"é")), R"("\t\"\u00E9")");
    EXPECT_EQ(JDouble::New(3)->ToString(), "3");
    // The bare text of a float is rounded to seven significant digits: 12345678 becomes
    // 1.234568E+07.
    EXPECT_EQ(JFloat::New(12345678.0f)->ToString(), "1.234568E+07");
    EXPECT_EQ(JNone::New()->ToString(), "null");
    EXPECT_EQ(JNull::New()->ToString(), "null");
}

TEST(JToken, MemberNamesFollowTheLastKey) {
    JTokenPtr v = JInt::New(1);
    JObjectPtr o = JObject::New();
    o->Set("a", v);
    EXPECT_EQ(v->Name, "a");
    // The name is stored in the token, not in the object, so adding the same token under a second
    // key renames it for both places.
    o->Set("b", v);
    EXPECT_EQ(v->Name, "b");
    // The object still finds it under both keys but writes it under its current name.
    EXPECT_EQ(o["a"], v);
    EXPECT_EQ(o->ToString(), R"({"b":1,"b":1})");
    JArrayPtr arr = JArray::New();
    arr->Add(v);
    EXPECT_EQ(v->Name, "b");  // arrays leave names alone
}

TEST(JToken, ObjectOperations) {
    JObjectPtr o = JObject::New();
    for (int i = 0; i < 40; ++i) o->Add(std::string("k").append(std::to_string(i)), i);
    o->Set("k3", "three");  // replaced in place, order kept
    EXPECT_EQ(o->Count(), 40);
    EXPECT_EQ(o->Keys()[3], "k3");
    EXPECT_EQ(o["k3"]->AsString(), "three");
    EXPECT_EQ(o["k39"]->AsInt(), 39);
    // Removing the first member moves all later ones. The lookup of k39 afterwards shows that keys
    // still lead to the right member.
    EXPECT_TRUE(o->Remove("k0"));
    EXPECT_FALSE(o->Remove("k0"));
    EXPECT_EQ(o->Count(), 39);
    EXPECT_EQ(o["k39"]->AsInt(), 39);
    EXPECT_TRUE(o["k0"]->IsNone());
    EXPECT_EQ(o->Keys().front(), "k1");
    o->Set(7, true);  // integer keys are their decimal text
    EXPECT_TRUE(o["7"]->AsBool());
    EXPECT_TRUE((*o)[7]->AsBool());
    EXPECT_TRUE(o->ContainsKey("7"));
    EXPECT_FALSE(o->Find("nope"));
    int n = 0;
    for (const JTokenPtr& m : *o) {
        EXPECT_FALSE(m->Name.empty());
        ++n;
    }
    EXPECT_EQ(n, o->Count());
    // Walking through the common collection type must visit the same members as walking the object
    // directly.
    JCollectionPtr c = o;
    n = 0;
    for (JTokenPtr m : *c) n += m ? 1 : 0;
    EXPECT_EQ(n, o->Count());
    EXPECT_EQ(o->ToJson(), o);
    o->Clear();
    EXPECT_EQ(o->Count(), 0);
    // Clear has to drop the key lookup along with the members, or an old key would lead to a
    // member that is gone.
    EXPECT_TRUE(o["k5"]->IsNone());
}

TEST(JToken, ArrayOperations) {
    JArrayPtr a = JArray::New(std::vector<int>{1, 2, 3});
    a->Insert(0, JString::New("x"));
    a->AddRange(std::vector<std::string>{"y", "z"});
    EXPECT_EQ(a->ToString(), R"(["x",1,2,3,"y","z"])");
    EXPECT_EQ(a->IndexOf(JInt::New(2)), 2);
    // The search uses token equality, so a long 2 does not match the int 2 in the array.
    EXPECT_EQ(a->IndexOf(JLong::New(2)), -1);
    EXPECT_TRUE(a->Contains(JString::New("z")));
    EXPECT_TRUE(a->Remove(JInt::New(1)));
    EXPECT_FALSE(a->Remove(JInt::New(1)));
    a->RemoveAt(0);
    EXPECT_EQ(a->ToString(), R"([2,3,"y","z"])");
    // Four items are left at this point, so 4 is no valid position to remove, and 5 lies beyond
    // the end for an insertion.
    EXPECT_THROW(a->RemoveAt(4), JIndexOutOfRangeException);
    EXPECT_THROW(a->Insert(5, 1), JIndexOutOfRangeException);
    // Four items copied from offset 2 fill the six slots exactly and leave the first two
    // untouched; from offset 3 they would need a seventh slot.
    std::vector<JTokenPtr> copy(6);
    a->CopyTo(copy, 2);
    EXPECT_EQ(copy[2], JInt::New(2));
    EXPECT_FALSE(copy[1]);
    EXPECT_THROW(a->CopyTo(copy, 3), JIndexOutOfRangeException);
    auto texts = a->ToList([](const JTokenPtr& t) { return t->OptString(); });
    EXPECT_EQ(texts, (std::vector<std::string>{"2", "3", "y", "z"}));
    EXPECT_TRUE(a->ToList<int>().empty());
    EXPECT_FALSE(a->IsReadOnly());
    // A failed AddRange leaves the array as it was.
    EXPECT_THROW(a->AddRange(std::vector<unsigned>{1u}), JInvalidTypeException);
    EXPECT_EQ(a->Count(), 4);
    a->Clear();
    EXPECT_EQ(a->ToString(), "[]");
}

// The values are written out because the JSON text holds the number, and 2 has to come back as
// Blue.
enum class Color { Red = 0, Green = 1, Blue = 2 };

TEST(JToken, Enums) {
    JObjectPtr o = JObject::Parse(R"({"c":2})");
    EXPECT_EQ(o["c"]->AsEnum<Color>(), Color::Blue);
    EXPECT_EQ(o["x"]->OptEnum(Color::Green), Color::Green);
    EXPECT_EQ(o["c"]->GetEnum<Color>(), Color::Blue);
}

// The C++ type of the argument picks the token class. int64_t and long long are tested separately
// because they can be distinct types of the same width.
TEST(JToken, Create) {
    EXPECT_EQ(JToken::Create(true), JBool::New(true));
    EXPECT_EQ(JToken::Create(5), JInt::New(5));
    EXPECT_EQ(JToken::Create(int64_t{5}), JLong::New(5));
    EXPECT_EQ(JToken::Create(5LL), JLong::New(5));
    EXPECT_EQ(JToken::Create(1.5f), JFloat::New(1.5f));
    EXPECT_EQ(JToken::Create(1.5), JDouble::New(1.5));
    EXPECT_EQ(JToken::Create("s"), JString::New("s"));
    EXPECT_EQ(JToken::Create(std::string("s")), JString::New("s"));
    // A null text pointer becomes a Null token here, whereas JValue::Create further down keeps it
    // as a string token without text.
    EXPECT_TRUE(JToken::Create(static_cast<const char*>(nullptr))->IsNull());
    EXPECT_TRUE(JToken::Create(nullptr)->IsNull());
    EXPECT_TRUE(JToken::Create(std::optional<int>())->IsNull());
    EXPECT_EQ(JToken::Create(std::optional<int>(3)), JInt::New(3));
    EXPECT_EQ(JToken::Create(JScalar(std::string("v"))), JString::New("v"));
    EXPECT_TRUE(JToken::Create(JScalar())->IsNull());
    JTokenPtr t = JInt::New(1);
    // The raw pointers are compared because equality would also accept a copy; an existing token
    // must be passed through as the same object.
    EXPECT_EQ(JToken::Create(t).Raw(), t.Raw());
    EXPECT_EQ(JToken::Create(std::vector<std::vector<int>>{{1}, {2, 3}})->ToString(), "[[1],[2,3]]");
    EXPECT_EQ(JToken::Create({1.5, 2.5})->ToString(), "[1.5,2.5]");
    std::string cast = ErrorOf([] { JToken::Create(static_cast<unsigned short>(1)); });
    // How the type is spelled in the message depends on the compiler, so only its start, its end
    // and the word "short" are checked.
    EXPECT_EQ(cast.rfind("Can not cast from ", 0), 0u) << cast;
    EXPECT_NE(cast.find("short"), std::string::npos) << cast;
    EXPECT_TRUE(cast.ends_with(" to ludo::JToken!")) << cast;
    EXPECT_THROW(JToken::Create(std::map<int, int>{{1, 2}}), JInvalidTypeException);
    EXPECT_TRUE(JValue::Create(static_cast<const char*>(nullptr))->IsString());
    EXPECT_EQ(JValue::Create(2)->Value(), JScalar(int32_t{2}));
    EXPECT_EQ(JInt::New(2)->AsValue(), JScalar(int32_t{2}));
    EXPECT_FALSE(JNull::New()->GetValue());
    EXPECT_EQ(JNull::New()->OptValue(JScalar(true)), JScalar(true));
}

TEST(JToken, EmptyHandleDereferenceRaises) {
    JTokenPtr empty;
    // Even a simple query through an empty handle must throw an exception that callers can catch,
    // not dereference a null pointer.
    EXPECT_THROW(empty->IsNone(), JsonException);
    EXPECT_THROW(empty["a"], JsonException);
}

TEST(JToken, DeepTreesAreFreedAndWrittenSafely) {
    // Far deeper than the nesting limit: freeing must not recurse per level.
    JArrayPtr root = JArray::New();
    JArrayPtr cur = root;
    for (int i = 0; i < 200000; ++i) {
        JArrayPtr next = JArray::New();
        cur->Add(next);
        cur = next;
    }
    // The innermost array is still held by this handle. Letting go of it leaves the root as sole
    // owner, so clearing the root later frees the whole chain.
    cur = nullptr;
    EXPECT_EQ(ErrorOf([&] { root->ToString(); }),
              "Nesting too deep: more than 512 levels of arrays and objects");
    root = nullptr;

    // A tree that contains itself is refused by the writer, not followed forever.
    JArrayPtr loop = JArray::New();
    loop->Add(loop);
    EXPECT_THROW(loop->ToString(), JsonException);
    loop->Clear();  // break the cycle so it is freed
}

TEST(JToken, NestingAtTheLimitRoundTrips) {
    // The limit is inclusive: 512 levels parse and write back unchanged, and one more pair of
    // brackets is refused.
    std::string text = std::string(512, '[') + std::string(512, ']');
    JTokenPtr t = JToken::Parse(text);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ToString(), text);
    EXPECT_THROW(JToken::Parse("[" + text + "]"), JsonException);
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// The idioms shown at the top of Json.h.
TEST(JToken, UsageIdioms) {
    JObjectPtr msg = JObject::Parse(R"({"P":{"coin":5,"name":"Ann"}})");
    ASSERT_TRUE(msg);
    // Indexing works on the handle itself as well as on the dereferenced object, and each result
    // can be indexed again.
    EXPECT_EQ(msg["P"]["coin"]->AsInt(), 5);
    EXPECT_EQ((*msg)["bet"]->OptInt(100), 100);
    EXPECT_EQ(msg->Get("P.name")->GetString(), "Ann");
    // The missing member is a None token, so the exception comes from the strict read and not from
    // the lookup.
    EXPECT_THROW(msg["P"]["missing"]->AsInt(), JInvalidTypeException);

    JObjectPtr req = JObject::New();
    // Plain C++ values are converted to tokens on the way in, and members are written in the order
    // they were added.
    req->Add("A", "Desk.Join");
    req->Set("ID", 7);
    JArrayPtr seats = JArray::New({0, 1});
    req->Add("seats", seats);
    EXPECT_EQ(req->ToString(), R"({"A":"Desk.Join","ID":7,"seats":[0,1]})");
    // The formatted form puts each value on its own line, indents by one tab per level and adds a
    // space after the colon; the compact form above has none of these.
    EXPECT_EQ(req->ToFormatString(), "{\n\t\"A\": \"Desk.Join\",\n\t\"ID\": 7,\n\t\"seats\": [\n\t\t0,\n\t\t1\n\t]\n}");
}

}  // namespace
}  // namespace ludo
