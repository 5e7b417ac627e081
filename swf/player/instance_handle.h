#pragma once

// A handle a script can keep to an instance: a slot and the generation of that slot. When an
// instance leaves the stage its slot's generation moves on, so an old handle finds nothing
// instead of a stranger; slots are reused and stay small and dense (a script engine can key a
// vector by them).

#include <cstdint>
#include <vector>

namespace swf {

class DisplayObject;

struct InstanceHandle {
    std::uint32_t slot = 0;  // 0: no instance
    std::uint32_t generation = 0;
    explicit operator bool() const { return slot != 0; }
    bool operator==(const InstanceHandle&) const = default;
};

class InstanceRegistry {
  public:
    InstanceHandle add(DisplayObject* object);
    void remove(InstanceHandle handle);
    // The live instance, or null once it has left (or for a null handle).
    DisplayObject* find(InstanceHandle handle) const {
        if (handle.slot == 0 || handle.slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[handle.slot];
        return s.generation == handle.generation ? s.object : nullptr;
    }

  private:
    struct Slot {
        DisplayObject* object = nullptr;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots_ = std::vector<Slot>(1);  // slot 0 stays empty
    std::vector<std::uint32_t> free_;
};

}  // namespace swf
