/*
 * Keeps one process-wide list of frame factories, filled by registration and searched from the
 * front, ignoring case, on creation.
 */
#include "platform/ui/FrameRegistry.h"

#include <vector>

#include "platform/rtl/Text.h"

namespace tallyra::ui {
namespace {

struct TFrameClass {
    std::string name;
    TFrameFactory factory;
};

// The list is built on first use, so a static initializer in another unit can register whatever
// order the units are initialized in.
std::vector<TFrameClass>& FrameClasses() {
    static std::vector<TFrameClass> classes;
    return classes;
}

const TFrameClass* FindFrameClass(std::string_view className) {
    for (const TFrameClass& c : FrameClasses())
        if (SameText(c.name, className)) return &c;
    return nullptr;
}

}  // namespace

bool RegisterFrameClass(std::string_view className, TFrameFactory factory) {
    if (!FindFrameClass(className)) FrameClasses().push_back({std::string(className), std::move(factory)});
    return true;
}

bool FrameClassRegistered(std::string_view className) { return FindFrameClass(className) != nullptr; }

TUniFrame* CreateFrameByName(std::string_view className, TUniControl& parent) {
    const TFrameClass* c = FindFrameClass(className);
    return c ? &c->factory(parent) : nullptr;
}

}  // namespace tallyra::ui
