#pragma once

// The children of one clip by instance name, so that a script's lookup of a name costs the
// same with two children or two thousand. Under each name folded to ASCII lower case are the
// children of that name by depth: a lookup that ignores case takes the lowest depth, one that
// does not takes the lowest depth whose name is the same byte for byte. The clip keeps the
// index up to date on every change of a child's name or depth and on every child that comes
// or goes.

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace swf {

class DisplayObject;

class ChildNames {
  public:
    // Indexes `child` under its name and depth as they are now.
    void add(DisplayObject& child);
    // Takes `child` out from under `name` at `depth` (the name and depth it was added with);
    // false when it was not there.
    bool remove(const DisplayObject& child, std::string_view name, int depth);
    bool remove(const DisplayObject& child);
    DisplayObject* find(std::string_view name, bool caseSensitive) const;
    bool empty() const { return byName_.empty(); }

  private:
    std::unordered_map<std::string, std::map<int, DisplayObject*>> byName_;
};

}  // namespace swf
