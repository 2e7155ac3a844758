#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ludo {

// Kinds of the tokens the reader yields.
enum class JsonToken : int32_t {
    None = 0,
    ObjectStart = 1,
    PropertyName = 2,
    ObjectEnd = 3,
    ArrayStart = 4,
    ArrayEnd = 5,
    Int = 6,
    Long = 7,
    Float = 8,
    Double = 9,
    String = 10,
    Boolean = 11,
    Null = 12,
};

// Grammar symbols of the reader. Single-character tokens are represented by their character code.
enum class ParserToken : int32_t {
    None = 65536,
    Number,
    True,
    False,
    Null,
    CharSeq,
    Char,
    Text,
    Object,
    ObjectPrime,
    Pair,
    PairRest,
    Array,
    ArrayPrime,
    Value,
    ValueRest,
    String,
    End,
    Epsilon,
};

std::string_view JsonTokenName(JsonToken token);

// The symbol's name ("Number", "CharSeq"), or the decimal code for a character token ("93").
std::string ParserTokenName(int32_t token);

}  // namespace ludo
