// ludo-config-crypt encrypt|decrypt --key-asset FILE IN OUT
//
// encrypt: IN is a plain JSON object; OUT gets Base64 of its DES-CBC (PKCS#7) cipher text with the key
//          and vector of the key asset FILE ({"key": 8 ASCII bytes, "iv": 8 ASCII bytes}).
// decrypt: the reverse. IN or OUT may be "-" for standard input / output.
#include "foundation/crypto/Crypto.h"
#include "foundation/crypto/DES.h"
#include "foundation/json/Json.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

int Usage() {
    std::cerr << "usage: ludo-config-crypt encrypt|decrypt --key-asset FILE IN OUT\n"
                 "  IN or OUT may be - for standard input / output\n";
    return 2;
}

std::optional<std::string> ReadAll(const std::string& path) {
    std::ostringstream s;
    if (path == "-") {
        s << std::cin.rdbuf();
        return s.str();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    s << in.rdbuf();
    return s.str();
}

// Writes next to the target and renames, so an interrupted build never leaves half a file.
bool WriteAll(const std::string& path, const std::string& data) {
    if (path == "-") {
        std::cout << data;
        return static_cast<bool>(std::cout.flush());
    }
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!(out << data) || !out.flush()) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ludo;
    if (argc != 6 || std::string_view(argv[2]) != "--key-asset") return Usage();
    std::string mode = argv[1];
    if (mode != "encrypt" && mode != "decrypt") return Usage();
    std::string keyFile = argv[3], in = argv[4], out = argv[5];

    try {
        auto keyText = ReadAll(keyFile);
        if (!keyText) {
            std::cerr << "ludo-config-crypt: cannot read key asset " << keyFile << "\n";
            return 1;
        }
        JObjectPtr keyAsset = JObject::OptParse(*keyText, JObjectPtr());
        auto key = keyAsset ? keyAsset["key"]->GetString() : std::nullopt;
        auto iv = keyAsset ? keyAsset["iv"]->GetString() : std::nullopt;
        if (!key || !iv) {
            std::cerr << "ludo-config-crypt: " << keyFile << " needs the text fields key and iv\n";
            return 1;
        }
        auto input = ReadAll(in);
        if (!input) {
            std::cerr << "ludo-config-crypt: cannot read " << in << "\n";
            return 1;
        }
        std::string result;
        if (mode == "encrypt") {
            // A typo in the settings would otherwise ship as a build that silently uses all defaults.
            if (!JObject::OptParse(*input, JObjectPtr())) {
                std::cerr << "ludo-config-crypt: " << in << " is not a JSON object\n";
                return 1;
            }
            result = DES::Encrypt(*input, *key, *iv) + "\n";
        } else {
            result = DES::Decrypt(*input, *key, *iv);
        }
        if (!WriteAll(out, result)) {
            std::cerr << "ludo-config-crypt: cannot write " << out << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "ludo-config-crypt: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
