// reader -> tree -> writer -> reader: whatever the input, nothing may crash, and what we write must
// read back as the same tree. Object and array equality in the model is identity, so trees are
// compared structurally here.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json/Json.h"

using namespace ludo;

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// A text as the UTF-16 units the writer emits for it: UTF-8 (with surrogates in three bytes) decoded,
// any other byte read as Latin-1.
std::u16string Units(std::string_view s) {
    std::u16string out;
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    auto cont = [&](size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    for (size_t i = 0; i < s.size();) {
        unsigned char c = b(i);
        uint32_t cp = c;
        size_t len = 1;
        if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
            cp = ((c & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu);
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2) && !(c == 0xE0 && b(i + 1) < 0xA0)) {
            cp = ((c & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
            len = 3;
        } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3) &&
                   !(c == 0xF0 && b(i + 1) < 0x90) && !(c == 0xF4 && b(i + 1) >= 0x90)) {
            cp = ((c & 0x07u) << 18) | ((b(i + 1) & 0x3Fu) << 12) | ((b(i + 2) & 0x3Fu) << 6) | (b(i + 3) & 0x3Fu);
            len = 4;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

// Members by written name; names that write the same replace the earlier member in place, as the
// reader does with a repeated name.
std::vector<std::pair<std::u16string, JTokenPtr>> Members(const JObject& o) {
    std::vector<std::pair<std::u16string, JTokenPtr>> out;
    for (const JTokenPtr& m : o) {
        std::u16string key = Units(m->Name);
        bool replaced = false;
        for (auto& e : out) {
            if (e.first == key) {
                e.second = m;
                replaced = true;
                break;
            }
        }
        if (!replaced) out.emplace_back(std::move(key), m);
    }
    return out;
}

bool IsInteger(const JToken& t) { return dynamic_cast<const JInt*>(&t) || dynamic_cast<const JLong*>(&t); }

// strict: same classes and values bit for bit; loose: numbers may change class and lose what 7
// (float) or 15 (double) significant digits cannot hold, texts compare as the units written.
bool Same(const JTokenPtr& a, const JTokenPtr& b, bool strict) {
    if (!a || !b) return !a && !b;
    if (a->Type != b->Type) return false;
    switch (a->Type) {
        case JType::None:
        case JType::Null: return true;
        case JType::Bool: return a->AsBool() == b->AsBool();
        case JType::String:
            if (strict) return a == b;
            return Units(a->AsString()) == Units(b->AsString());
        case JType::Number: {
            if (strict) return a == b;
            if (IsInteger(*a) || IsInteger(*b)) return IsInteger(*a) && IsInteger(*b) && a->AsLong() == b->AsLong();
            double x = a->AsDouble(), y = b->AsDouble();
            if (x == y) return true;
            double scale = std::fmax(std::fabs(x), std::fabs(y));
            return std::fabs(x - y) <= 2e-6 * scale || std::fabs(x - y) <= 1e-44;
        }
        case JType::Array: {
            const auto& x = a->AsArray()->Items();
            const auto& y = b->AsArray()->Items();
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i)
                if (!Same(x[i], y[i], strict)) return false;
            return true;
        }
        case JType::Object: {
            if (strict) {
                const auto& x = a->AsObject()->Members();
                const auto& y = b->AsObject()->Members();
                if (x.size() != y.size()) return false;
                for (size_t i = 0; i < x.size(); ++i)
                    if (x[i].value->Name != y[i].value->Name || !Same(x[i].value, y[i].value, true)) return false;
                return true;
            }
            auto x = Members(*a->AsObject());
            auto y = Members(*b->AsObject());
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i)
                if (x[i].first != y[i].first || !Same(x[i].second, y[i].second, false)) return false;
            return true;
        }
    }
    return false;
}

std::string Write(const JTokenPtr& t, bool pretty) {
    JsonWriter w;
    w.PrettyPrint = pretty;
    w.Validate = t->IsObject() || t->IsArray();
    t->Write(w);
    return w.TakeText();
}

JTokenPtr ReadBack(const std::string& text, const std::string& source) {
    try {
        JTokenPtr t = JToken::Parse(text);
        if (!t) Fail("written text holds no token", source, text);
        return t;
    } catch (const JsonException& e) {
        Fail(e.what(), source, text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    JTokenPtr first;
    try {
        first = JToken::Parse(input);
    } catch (const JsonException&) {
        if (JToken::OptParse(input, JInt::New(1)) != JInt::New(1)) Fail("OptParse ignored an error", input, "");
        return 0;
    }
    if (!first) return 0;

    std::string text1 = Write(first, false);
    JTokenPtr second = ReadBack(text1, input);
    if (!Same(first, second, false)) Fail("second read differs from the first", text1, Write(second, false));

    // A double that fits a float reads back as a float, and a float read from more than 7 digits may
    // move once more on its first rewrite; after that every round trip must be exact.
    std::string text2 = Write(second, false);
    JTokenPtr third = ReadBack(text2, text1);
    if (!Same(second, third, false)) Fail("third read differs from the second", text2, Write(third, false));
    std::string text3 = Write(third, false);
    JTokenPtr fourth = ReadBack(text3, text2);
    if (!Same(third, fourth, true)) Fail("fourth read differs from the third", text3, Write(fourth, false));
    if (Write(fourth, false) != text3) Fail("writing is not stable", text3, Write(fourth, false));

    std::string pretty = Write(third, true);
    if (!Same(third, ReadBack(pretty, text3), true)) Fail("pretty text reads differently", text3, pretty);

    // Walking the tree through the accessors: lenient ones never fail, strict ones fail only with
    // the JSON layer's exceptions.
    if (JCollectionPtr c = second->GetCollection()) {
        for (JTokenPtr item : *c) {
            (void)item->OptString();
            (void)item->OptDouble(0);
            (void)item->GetLong();
            try {
                (void)second->Get(item->Name);
                (void)item->AsInt();
            } catch (const JsonException&) {
            }
        }
    }
    return 0;
}
