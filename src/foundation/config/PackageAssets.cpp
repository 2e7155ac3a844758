/*
 * Turns a packaged file's name into a path and reads that file whole. ReadText goes through
 * Resolve, which asks the replacement lookup first and otherwise joins the name to Root. The
 * folder override and the lookup are process-wide and consulted on each call, so a change takes
 * effect at the next read.
 */
#include "foundation/config/PackageAssets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef LUDO_ASSETS_DIR
#define LUDO_ASSETS_DIR "assets"
#endif

namespace ludo {
namespace {
std::string& Override() {
    static std::string folder;
    return folder;
}

PackageAssets::ReplacementLookup& Lookup() {
    static PackageAssets::ReplacementLookup lookup;
    return lookup;
}
}  // namespace

std::string PackageAssets::Root() {
    if (!Override().empty()) return Override();
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("LUDO_ASSETS"); env && *env) return env;
    return LUDO_ASSETS_DIR;
}

void PackageAssets::SetRoot(std::string folder) { Override() = std::move(folder); }

std::string PackageAssets::Path(std::string_view name) {
    std::string root = Root();
    // Both "assets" and "assets/" give "assets/Config.json".
    if (!root.empty() && root.back() != '/') root += '/';
    return root.append(name);
}

void PackageAssets::SetReplacementLookup(ReplacementLookup lookup) { Lookup() = std::move(lookup); }

std::string PackageAssets::Resolve(std::string_view name) {
    if (Lookup())
        if (auto replacement = Lookup()(name)) return *replacement;
    return Path(name);
}

std::optional<std::string> PackageAssets::ReadText(std::string_view name) {
    std::ifstream in(Resolve(name), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // Inserting an empty file sets failbit on text, not badbit on in, so an empty file gives an
    // empty string, not nullopt.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

}  // namespace ludo
