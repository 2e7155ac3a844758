// Numbers as the program hands them to the writer, not only those the reader made: every float and
// double must be written as a text that reads back (NaN and the infinities as null), near the value
// as far as 7 or 15 significant digits go, and written again as the same text after one round trip.
// The plain text form must parse back the same way.
//
// Input: 9 bytes per value, a choice of neighbourhood and 8 bytes of bits or offset. Neighbourhoods
// keep the fuzzer near the edges, where rounding to the digits changes the exponent or leaves the range.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "foundation/json/Json.h"
#include "foundation/json/JsonText.h"

using namespace ludo;

namespace {

[[noreturn]] void Fail(const char* what, double value, const std::string& text) {
    std::fprintf(stderr, "%s\nvalue %.17g\ntext %s\n", what, value, text.c_str());
    std::abort();
}

template <class F, class Bits>
F FromBits(Bits b) {
    F f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

template <class F, class Bits>
Bits ToBits(F f) {
    Bits b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// x moved by `steps` representable values towards +infinity (negative: towards zero), staying
// finite and on x's side of zero. x is finite and not negative.
template <class F, class Bits>
F Step(F x, int64_t steps) {
    const auto max = static_cast<int64_t>(ToBits<F, Bits>(std::numeric_limits<F>::max()));
    int64_t b = static_cast<int64_t>(ToBits<F, Bits>(x)) + steps;
    if (b < 0) b = 0;
    if (b > max) b = max;
    return FromBits<F, Bits>(static_cast<Bits>(b));
}

// A value of type F from a neighbourhood and 64 bits.
template <class F, class Bits>
F Pick(uint8_t where, uint64_t n) {
    using L = std::numeric_limits<F>;
    const bool negative = (n >> 63) & 1;
    const auto near = static_cast<int64_t>(n % 4096) - 2048;
    F x;
    switch (where % 4) {
        case 0: x = FromBits<F, Bits>(static_cast<Bits>(n)); break;
        case 1: x = Step<F, Bits>(L::max(), -static_cast<int64_t>(n % 65536)); break;
        case 2: x = Step<F, Bits>((n >> 20) & 1 ? L::min() : L::denorm_min(), near); break;
        default: {
            // Near a power of ten, where the digit count or the exponent of the text changes.
            const int low = L::min_exponent10 - L::digits10 - 2, high = L::max_exponent10;
            const int k = low + static_cast<int>((n >> 16) % static_cast<uint64_t>(high - low + 1));
            F p = static_cast<F>(std::pow(10.0L, k));
            if (std::isinf(p)) p = L::max();
            x = Step<F, Bits>(p, near);
        }
    }
    if (where % 4 != 0 && negative) x = -x;
    return x;
}

template <class F>
std::string InArray(F value) {
    JsonWriter w;
    w.WriteArrayStart();
    w.Write(value);
    w.WriteArrayEnd();
    return w.TakeText();
}

bool Close(double written, double read, double relative) {
    return written == read || std::fabs(written - read) <= relative * std::fabs(written) ||
           std::fabs(written - read) <= 1e-45;  // a float below its normal range
}

template <class F>
void Check(F value) {
    const bool isFloat = sizeof(F) == sizeof(float);
    const double v = static_cast<double>(value);
    const std::string text = InArray(value);
    JTokenPtr back;
    try {
        back = JToken::Parse(text);
    } catch (const JsonException& e) {
        Fail(e.what(), v, text);
    }
    JTokenPtr item = back->AsArray()->Items().at(0);
    if (!std::isfinite(value)) {
        if (!item->IsNull()) Fail("a non-finite number is not written as null", v, text);
        return;
    }
    // A double that fits the float range reads as a float.
    const bool readAsFloat = dynamic_cast<const JFloat*>(item.Raw()) != nullptr;
    const double relative = isFloat || readAsFloat ? 6e-7 : 1e-14;
    if (!Close(v, item->AsDouble(), relative)) Fail("the number read back is too far off", v, text);
    JsonWriter w1;
    back->Write(w1);
    const std::string second = w1.TakeText();
    JsonWriter w2;
    JToken::Parse(second)->Write(w2);
    if (w2.TakeText() != second) Fail("writing is not stable", v, second);

    std::string plain;
    F parsed{};
    bool ok;
    if constexpr (std::is_same_v<F, float>) {
        json_text::AppendFloat(plain, value, false);
        ok = json_text::ParseFloat(plain, parsed);
    } else {
        json_text::AppendDouble(plain, value, false);
        ok = json_text::ParseDouble(plain, parsed);
    }
    if (!ok) Fail("the plain text does not parse", v, plain);
    if (!Close(v, static_cast<double>(parsed), isFloat ? 6e-7 : 1e-14)) Fail("the plain text reads too far off", v, plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 9 <= size; i += 9) {
        uint64_t n;
        std::memcpy(&n, data + i + 1, sizeof n);
        Check(Pick<double, uint64_t>(data[i], n));
        Check(Pick<float, uint32_t>(data[i], n));
    }
    return 0;
}
