/*
 * Looks up the text for kind tags and token codes by switch or by table position. A value with no
 * entry never fails: the first two functions answer "Unknown", the last one answers the number
 * itself.
 */
#include <string>

#include "foundation/json/JType.h"
#include "foundation/json/JsonToken.h"

namespace ludo {

std::string_view JTypeName(JType type) {
    switch (type) {
        case JType::None: return "None";
        case JType::Null: return "Null";
        case JType::Bool: return "Bool";
        case JType::Number: return "Number";
        case JType::String: return "String";
        case JType::Object: return "Object";
        case JType::Array: return "Array";
    }
    return "Unknown";
}

std::string_view JsonTokenName(JsonToken token) {
    static constexpr std::string_view names[] = {"None",  "ObjectStart", "PropertyName", "ObjectEnd", "ArrayStart",
                                                 "ArrayEnd", "Int", "Long", "Float", "Double", "String", "Boolean",
                                                 "Null"};
    // The entries follow the enumerator values, so a new token needs its name at the same
    // position. A negative value would turn into a huge index and fail the same bound check.
    auto i = static_cast<size_t>(token);
    return i < std::size(names) ? names[i] : "Unknown";
}

std::string ParserTokenName(int32_t token) {
    static constexpr const char* names[] = {"None", "Number", "True", "False", "Null", "CharSeq", "Char",
                                            "Text", "Object", "ObjectPrime", "Pair", "PairRest", "Array",
                                            "ArrayPrime", "Value", "ValueRest", "String", "End", "Epsilon"};
    // Codes count from ParserToken::None.
    int32_t i = token - static_cast<int32_t>(ParserToken::None);
    if (i >= 0 && i < static_cast<int32_t>(std::size(names))) return names[i];
    return std::to_string(token);
}

}  // namespace ludo
