/*
 * Turns an urlencoded body into an action name and its JSON text, or into an error text that
 * ServiceApi::HandleBody sends back. ParseApiForm cuts the body into fields, decodes each key and
 * value with FormDecode and checks the action with IsAction. The JSON itself is not looked at
 * here. Nothing is kept between calls.
 */
#include "server/services/core/FormRequest.h"

namespace ludo::services {

namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly one dot with something on both sides: "Client.Alive" passes, while "Client.", ".Alive"
// and "A.B.C" do not.
bool IsAction(std::string_view a) {
    if (a.empty() || a.size() > MaxActionBytes) return false;
    size_t dot = a.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == a.size() || a.find('.', dot + 1) != std::string_view::npos)
        return false;
    for (char c : a)
        if (c != '.' && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

std::optional<std::string> FormDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text. In "%41" i is 0 and 2 is below the size 3,
            // giving 4 * 16 + 1 = 65, an "A"; "%4" has size 2 and is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = Hex(text[i + 1]), lo = Hex(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

Result<ApiRequest> ParseApiForm(std::string_view body) {
    if (body.size() > MaxBodyBytes) {
        return Fail("request too large");
    }
    std::optional<std::string> a, p;
    while (!body.empty()) {
        // Fields are split before decoding, so an escaped "%26" or "%3D" stays part of its value.
        size_t amp = body.find('&');
        std::string_view field = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (field.empty()) continue;
        size_t eq = field.find('=');
        auto key = FormDecode(field.substr(0, eq));
        auto value = FormDecode(eq == std::string_view::npos ? std::string_view() : field.substr(eq + 1));
        if (!key || !value) {
            return Fail("bad form encoding");
        }
        if (*key == "A" || *key == "P") {
            // The optional tells an empty field from an absent one: "P=" keeps its empty text and
            // does not get the default "{}".
            auto& slot = *key == "A" ? a : p;
            if (slot) {
                return Fail("field " + *key + " given twice");
            }
            slot = std::move(*value);
        }
    }
    if (!a || !IsAction(*a)) {
        return Fail(a ? "bad action name" : "no action");
    }
    return ApiRequest{std::move(*a), p ? std::move(*p) : std::string("{}")};
}

}  // namespace ludo::services
