#pragma once

// The display list as the renderer reads it: instances by depth, each with its character's
// definition and the properties its placement gives, and the children of sprites and buttons.
// Only the player changes it; readers get const references that stay valid until the player
// next advances, seeks or runs scripts.

#include <cstdint>
#include <map>
#include <memory>
#include <variant>

#include "swf/format/definitions.h"
#include "swf/player/timeline_index.h"

namespace swf {

class DisplayList;
class MovieClip;

// One instance on stage. The Placement base holds its character id, matrix, colour transform,
// ratio, clip depth, name, blend mode, filters, cache-as-bitmap and visibility.
class DisplayObject : public Placement {
  public:
    int depth = 0;
    // Unique among the instances a player ever creates: a cache keyed by it never confuses a
    // new instance with the one it replaced.
    std::uint64_t id = 0;
    // The character's definition in the movie's dictionary; never null on a display list.
    const Definition* definition = nullptr;

    template <class T>
    const T* as() const {
        return std::get_if<T>(definition);
    }
    bool isSprite() const { return as<SpriteDefinition>() != nullptr; }
    bool isButton() const { return as<ButtonDefinition>() != nullptr; }

    // The instances inside a sprite or a button (its up state); null for other characters.
    const DisplayList* children() const;
    // A sprite's own playhead, from 1; other characters have one frame.
    int currentFrame() const;
    int frameCount() const;
    bool isPlaying() const;

    // The live timeline of a sprite or button, for the player and scripts; null otherwise.
    MovieClip* clip() const { return clip_.get(); }

  private:
    friend class MovieClip;
    std::shared_ptr<MovieClip> clip_;
};

// Instances in drawing order (ascending depth); a clip layer (clipDepth > 0) masks the
// instances after it up to and including its clip depth.
class DisplayList {
    using Map = std::map<int, DisplayObject>;

  public:
    class Iterator {
      public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = DisplayObject;
        using difference_type = std::ptrdiff_t;
        using pointer = const DisplayObject*;
        using reference = const DisplayObject&;

        Iterator() = default;
        explicit Iterator(Map::const_iterator it) : it_(it) {}
        reference operator*() const { return it_->second; }
        pointer operator->() const { return &it_->second; }
        Iterator& operator++() {
            ++it_;
            return *this;
        }
        Iterator operator++(int) { return Iterator(it_++); }
        Iterator& operator--() {
            --it_;
            return *this;
        }
        Iterator operator--(int) { return Iterator(it_--); }
        bool operator==(const Iterator&) const = default;

      private:
        Map::const_iterator it_;
    };

    Iterator begin() const { return Iterator(objects_.begin()); }
    Iterator end() const { return Iterator(objects_.end()); }
    std::size_t size() const { return objects_.size(); }
    bool empty() const { return objects_.empty(); }
    // The instance at a depth, or null.
    const DisplayObject* at(int depth) const {
        auto it = objects_.find(depth);
        return it == objects_.end() ? nullptr : &it->second;
    }

  private:
    friend class MovieClip;
    Map objects_;
};

}  // namespace swf
