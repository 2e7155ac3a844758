#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ludo {

// The read-only packaged files (build file, key assets, ...). The root is, in order: the folder set in
// code (tests, a command-line option), the LUDO_ASSETS environment variable, the folder assembled at
// build time (LUDO_ASSETS_DIR).
class PackageAssets {
public:
    static std::string Root();
    // An empty folder goes back to the environment / build-time choice.
    static void SetRoot(std::string folder);
    // Root joined with a relative name such as "Config.json".
    static std::string Path(std::string_view name);
    // The file that is read for `name`: its downloaded replacement if there is one, else Path(name).
    static std::string Resolve(std::string_view name);
    // The whole file, or nothing when it is missing or cannot be read. A downloaded replacement named
    // by the replacement lookup is read instead of the packaged file.
    static std::optional<std::string> ReadText(std::string_view name);

    // The update layer's lookup: the full path of a downloaded file that replaces the packaged `name`,
    // or nothing. Empty = packaged files only.
    using ReplacementLookup = std::function<std::optional<std::string>(std::string_view name)>;
    static void SetReplacementLookup(ReplacementLookup lookup);
};

}  // namespace ludo
