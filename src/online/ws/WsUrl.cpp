#include <cctype>

#include "online/ws/WsTransport.h"

namespace ludo {
namespace {

bool IsUnreserved(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Checks percent escapes and that every character may stand in a URI at all.
bool IsUriText(std::string_view s, std::string_view extra) {
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            // An escape needs two hex digits after it, so "%4" at the end of the text fails here
            // before s[i + 2] could be read past the end.
            if (i + 2 >= s.size() || !IsHex(s[i + 1]) || !IsHex(s[i + 2])) return false;
            i += 2;
            continue;
        }
        if (IsUnreserved(c)) continue;
        if (extra.find(c) != std::string_view::npos) continue;
        return false;
    }
    return true;
}

constexpr std::string_view SubDelims = "!$&'()*+,;=";

}  // namespace

std::optional<WsUrl> ParseWsUrl(std::string_view url) {
    constexpr std::string_view scheme = "ws://";
    if (url.size() < scheme.size()) return std::nullopt;
    for (size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return std::nullopt;
    }
    std::string_view rest = url.substr(scheme.size());
    size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);

    // User information would be sent nowhere; refuse it rather than drop it silently.
    if (authority.find('@') != std::string_view::npos) return std::nullopt;

    WsUrl out;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // For "[::1]:9000" close is 4, so the literal is "::1" and what follows the bracket is
        // ":9000".
        std::string_view literal = authority.substr(1, close - 1);
        if (literal.empty()) return std::nullopt;
        for (char c : literal) {
            if (!IsHex(c) && c != ':' && c != '.') return std::nullopt;
        }
        out.Host = std::string(literal);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            portText = after.substr(1);
        }
    } else {
        // Splitting at the last colon leaves any earlier one in the host, where IsUriText refuses
        // it: "a:b:80" gives the host "a:b" and fails.
        size_t colon = authority.rfind(':');
        std::string_view host = authority.substr(0, colon);
        if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
        if (host.empty() || !IsUriText(host, SubDelims)) return std::nullopt;
        out.Host = std::string(host);
    }
    if (!portText.empty()) {
        // Five digits reach at most 99999, so the sum below cannot overflow. An empty port, as in
        // "host:", skips this block and keeps the default 80.
        if (portText.size() > 5) return std::nullopt;
        unsigned port = 0;
        for (char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            port = port * 10 + static_cast<unsigned>(c - '0');
        }
        if (port == 0 || port > 65535) return std::nullopt;
        out.Port = static_cast<uint16_t>(port);
    }

    // The fragment never travels; path and query do.
    std::string_view target = tail.substr(0, tail.find('#'));
    std::string_view fragment = tail.size() > target.size() ? tail.substr(target.size() + 1) : std::string_view{};
    if (!IsUriText(target, "!$&'()*+,;=:@/?")) return std::nullopt;
    if (!IsUriText(fragment, "!$&'()*+,;=:@/?")) return std::nullopt;
    if (target.empty() || target.front() != '/') out.Target.push_back('/');
    out.Target.append(target);
    return out;
}

}  // namespace ludo
