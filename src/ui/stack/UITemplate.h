#pragma once
#include <functional>
#include <memory>
#include <string>

namespace ludo {

class Node;

// A screen template: the layout a screen's instances are built from, under its resource path
// ("UI/CommonDialog"). One object per loaded template, so the pool can tell instances of the same
// template by the template's identity.
struct UITemplate {
    std::string name;    // resource path, for messages
    std::string layout;  // layout file text (see src/engine/README.md "Layout files")
    // Run on every new instance before it is used (components given by code rather than the file).
    std::function<void(ludo::Node*)> setup;
};

using UITemplatePtr = std::shared_ptr<const UITemplate>;

inline UITemplatePtr MakeUITemplate(std::string name, std::string layout, std::function<void(Node*)> setup = nullptr) {
    return std::make_shared<const UITemplate>(UITemplate{std::move(name), std::move(layout), std::move(setup)});
}

}  // namespace ludo
