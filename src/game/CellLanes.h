#pragma once
// Up to sixteen small codes of the board's pieces side by side (their cells, or their rows), one
// byte each, so that "which of them hold this cell" is one compare for all of them. The passes
// over the board's pieces ask that for every piece or stack; with a branch per piece, whose
// outcome follows the dice, the processor guesses wrong often enough to cost those passes more
// than their work.
#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ludo {

class CellLanes {
public:
    static constexpr size_t kLanes = 16;

    // Lane i holds code(i) for i < n. False when n is above kLanes or a code is outside 0..255 (no
    // real board has either): the lanes are then unusable and callers take their plain path.
    template <class Code>
    bool Load(size_t n, Code code) {
        if (n > kLanes) return false;
        unsigned any = 0;  // a code outside 0..255 (negative ones too) sets a bit above the low eight
        for (size_t i = 0; i < n; ++i) {
            const unsigned c = static_cast<unsigned>(code(i));
            any |= c;
            bytes_[i] = static_cast<uint8_t>(c);
        }
        used_ = n == kLanes ? 0xFFFFu : (1u << n) - 1u;
        return any <= 0xFFu;
    }
    int Code(size_t lane) const { return bytes_[lane]; }

    // Bit i set when lane i holds `code`.
    uint32_t Holding(int code) const {
#if defined(__SSE2__)
        if (static_cast<unsigned>(code) > 0xFFu) return 0;
        const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes_));
        const __m128i eq = _mm_cmpeq_epi8(lanes, _mm_set1_epi8(static_cast<char>(code)));
        return static_cast<uint32_t>(_mm_movemask_epi8(eq)) & used_;
#else
        return HoldingPlain(code);
#endif
    }
    // The same one lane after the other: the form for targets without SSE2 (ARM phones).
    uint32_t HoldingPlain(int code) const {
        if (static_cast<unsigned>(code) > 0xFFu) return 0;
        uint32_t m = 0;
        for (size_t i = 0; i < kLanes; ++i) m |= static_cast<uint32_t>(bytes_[i] == code) << i;
        return m & used_;
    }

    // Bit i set when lane i holds a code above `code`.
    uint32_t Above(int code) const {
#if defined(__SSE2__)
        if (code < 0) return used_;
        if (code > 0xFF) return 0;
        const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes_));
        const __m128i c = _mm_set1_epi8(static_cast<char>(code));
        const __m128i notAbove = _mm_cmpeq_epi8(_mm_max_epu8(lanes, c), c);  // no unsigned byte compare
        return ~static_cast<uint32_t>(_mm_movemask_epi8(notAbove)) & used_;
#else
        return AbovePlain(code);
#endif
    }
    uint32_t AbovePlain(int code) const {
        uint32_t m = 0;
        for (size_t i = 0; i < kLanes; ++i) m |= static_cast<uint32_t>(bytes_[i] > code) << i;
        return m & used_;
    }

    // Bit i set when lane i differs from lane i of `other`: another code, or used in one only.
    uint32_t Differing(const CellLanes& other) const {
#if defined(__SSE2__)
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes_));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(other.bytes_));
        const uint32_t same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
        return (~same & used_ & other.used_) | (used_ ^ other.used_);
#else
        return DifferingPlain(other);
#endif
    }
    uint32_t DifferingPlain(const CellLanes& other) const {
        uint32_t m = 0;
        for (size_t i = 0; i < kLanes; ++i) m |= static_cast<uint32_t>(bytes_[i] != other.bytes_[i]) << i;
        return (m & used_ & other.used_) | (used_ ^ other.used_);
    }

    // The lanes that hold the same code as an earlier lane, and as a later one, leaving out lanes
    // of code 0 (which the empty ones hold too): each lane against all the others by shifting the
    // lanes past themselves.
    struct Repeats {
        uint32_t earlier = 0, later = 0;
    };
    Repeats Repeated() const {
#if defined(__SSE2__)
        return RepeatedBy(std::make_integer_sequence<int, kLanes - 1>{});
#else
        return RepeatedPlain();
#endif
    }
    Repeats RepeatedPlain() const {
        Repeats r;
        for (size_t i = 0; i < kLanes; ++i)
            for (size_t j = 0; j < kLanes; ++j) {
                const bool same = j != i && bytes_[i] == bytes_[j];
                r.earlier |= static_cast<uint32_t>(same & (j < i)) << i;
                r.later |= static_cast<uint32_t>(same & (j > i)) << i;
            }
        const uint32_t coded = used_ & ~HoldingPlain(0);
        r.earlier &= coded;
        r.later &= coded;
        return r;
    }

    // How many lanes a mask of them names. Written out: the baseline instruction set has no
    // population count, and the standard one becomes a library call.
    static int Count(uint32_t lanes) {
        uint32_t x = lanes & 0xFFFFu;
        x -= (x >> 1) & 0x5555u;
        x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
        x = (x + (x >> 4)) & 0x0F0Fu;
        return static_cast<int>((x + (x >> 8)) & 0x1Fu);
    }

private:
#if defined(__SSE2__)
    template <int... K>
    Repeats RepeatedBy(std::integer_sequence<int, K...>) const {
        const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes_));
        __m128i earlier = _mm_setzero_si128(), later = _mm_setzero_si128();
        // Lane i meets lane i - (K + 1) and lane i + (K + 1); lanes shifted in from outside read as
        // code 0, which only an unused lane or a code 0 matches.
        ((earlier = _mm_or_si128(earlier, _mm_cmpeq_epi8(lanes, _mm_slli_si128(lanes, K + 1)))), ...);
        ((later = _mm_or_si128(later, _mm_cmpeq_epi8(lanes, _mm_srli_si128(lanes, K + 1)))), ...);
        const uint32_t coded = used_ & ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes, _mm_setzero_si128())));
        return {static_cast<uint32_t>(_mm_movemask_epi8(earlier)) & coded, static_cast<uint32_t>(_mm_movemask_epi8(later)) & coded};
    }
#endif
    alignas(16) uint8_t bytes_[kLanes] = {};
    uint32_t used_ = 0;
};

}  // namespace ludo
