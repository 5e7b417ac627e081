#pragma once

// The display list: instances by depth, each with its character's definition and its own live
// properties, and the children of clips and buttons. The renderer reads it through const
// references, which stay valid until the player next advances, seeks or runs scripts; scripts
// change instances through the setters below, which count each change in the player's version
// and tell the timeline what it may no longer change.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "swf/format/definitions.h"
#include "swf/player/bitmap_surface.h"
#include "swf/player/drawing.h"
#include "swf/player/instance_handle.h"
#include "swf/player/timeline_index.h"

namespace swf {

class DisplayList;
class MovieClip;
class TextField;
struct PlayerContext;

enum class InstanceKind : std::uint8_t {
    Shape,
    MorphShape,
    Clip,  // a sprite, the movie's main timeline, or an empty clip a script made
    Button,
    StaticText,
    EditText,  // also the fields scripts create
    Bitmap,
    Video,
    Other,
};

// One instance on stage. The Placement base holds its character id, matrix, colour transform,
// ratio, clip depth, name, blend mode, filters, cache-as-bitmap, visibility and clip event
// handlers; `serial` is the timeline tag that placed it (0 when a script made it).
class DisplayObject : public Placement {
  public:
    DisplayObject();
    ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    int depth = 0;
    // Unique among the instances a player ever creates, and growing: a cache keyed by it never
    // confuses a new instance with the one it replaced, and it orders instances by birth.
    std::uint64_t id = 0;
    // The character's definition (the movie's dictionary, or the player's own for the main
    // timeline and what scripts create); never null on a display list.
    const Definition* definition = nullptr;

    template <class T>
    const T* as() const {
        return std::get_if<T>(definition);
    }
    InstanceKind kind() const;
    bool isSprite() const { return kind() == InstanceKind::Clip; }
    bool isButton() const { return kind() == InstanceKind::Button; }

    InstanceHandle handle() const { return handle_; }
    // Counts the changes made to the instance through the setters below (and any other change
    // to how it draws that its character alone does not tell), so that whoever keeps a picture
    // of it knows to draw it again.
    std::uint64_t changes() const {
        return changes_ + (bitmap_ ? bitmap_->revision() : 0) +
               (drawing_ ? drawing_->bitmapRevisions() : 0);
    }
    // The clip this instance is a child of; null for a level (the main timeline is level 0).
    DisplayObject* parent() const { return parent_; }
    // The instances inside a clip or a button (its up state); null for other characters.
    const DisplayList* children() const;
    // The live timeline of a clip or button, for the player and scripts; null otherwise.
    MovieClip* clip() const { return clip_.get(); }
    // A clip's own playhead, from 1; other characters have one frame.
    int currentFrame() const;
    int frameCount() const;
    bool isPlaying() const;

    // True while the timeline that placed it still places, moves and removes it; false for
    // what a script made and for what a script moved to another depth.
    bool placedByTimeline() const { return timelineOwned_; }
    // Once a script has changed the matrix or colour transform, the timeline's moves leave
    // both alone (a replace or a removal still applies).
    bool isScriptTransformed() const { return (scriptSet_ & (kSetMatrix | kSetColor)) != 0; }

    // Changes by scripts. Positions are twips; scales are fractions (1 is 100%); rotation is
    // degrees, clockwise as on screen. Scales and rotation are kept as set, so that setting
    // one does not round the others through the matrix.
    void setMatrix(const Matrix& matrix);
    void setColorTransform(const ColorTransform& transform);
    void setVisible(bool visible);
    void setName(std::string name);
    double x() const { return matrix.translateX; }
    double y() const { return matrix.translateY; }
    void setX(double twips);
    void setY(double twips);
    double xScale() const;
    double yScale() const;
    double rotation() const;
    void setXScale(double scale);
    void setYScale(double scale);
    void setRotation(double degrees);
    // alphaMult as a fraction (1 is opaque).
    double alpha() const { return colorTransform.alphaMult / 256.0; }
    void setAlpha(double alpha);

    // Effects scripts set (blendMode, filters, cacheAsBitmap); once set, the timeline's moves
    // leave them alone.
    void setBlendMode(BlendMode mode);
    void setFilters(std::vector<Filter> filters);
    void setCacheAsBitmap(bool cache);
    // setMask: the instance whose fills mask this one (an empty handle for none). A mask
    // masks one instance; giving it to another takes it from the first.
    void setScriptMask(DisplayObject* mask);
    // Nine-slice scaling of a clip's shapes (twips of its own): outside the grid the corners
    // keep their size under the clip's scale, the edges stretch one way and the centre both.
    // From the movie's DefineScalingGrid for the character, or set by a script; empty for none.
    const std::optional<Rect>& scale9Grid() const { return scale9Grid_; }
    void setScale9Grid(std::optional<Rect> grid);
    // scrollRect (twips of its own): the clip shows only this part of its content, moved to
    // its origin; empty for all of it.
    const std::optional<Rect>& scrollRect() const { return scrollRect_; }
    void setScrollRect(std::optional<Rect> rect);
    // opaqueBackground: a colour filling the clip's bounds behind its content; empty for none.
    const std::optional<Rgba>& opaqueBackground() const { return backgroundColor; }
    void setOpaqueBackground(std::optional<Rgba> color);
    // The live instance masking this one by setMask, or null.
    const DisplayObject* scriptMask() const;
    // True while this instance masks another by setMask: it is not drawn itself.
    bool isScriptMask() const;

    // What scripts drew into this clip with the drawing methods, shown under its children;
    // null until a script draws.
    const Drawing* drawing() const { return drawing_.get(); }
    // The drawing for a drawing method to change, made on first use; counts as a change.
    Drawing& editDrawing();

    // The live text of a text field (EditText instances); null for other characters.
    TextField* textField() const { return text_.get(); }
    // The bitmap a script attached (attachBitmap), shown live as it changes; null otherwise.
    const BitmapSurface* attachedBitmap() const { return bitmap_.get(); }
    bool smoothsAttachedBitmap() const { return bitmapSmoothing_; }

    // Whether the instance gets an enterFrame call every tick; set by the player for clips
    // with an onClipEvent(enterFrame) handler, and by a script engine for onEnterFrame.
    bool wantsEnterFrame() const { return wantsEnterFrame_; }
    void setWantsEnterFrame(bool wants);

  private:
    friend class MovieClip;
    friend class Player;
    friend struct PlayerContext;
    friend class TextField;
    enum : std::uint8_t {
        kSetMatrix = 1,
        kSetColor = 2,
        kSetVisible = 4,
        kSetName = 8,
        kSetBlend = 16,
        kSetFilters = 32,
        kSetCache = 64,
        kSetBackground = 128
    };
    struct Parts {
        double xScale = 1, yScale = 1, rotation = 0, skew = 0;
    };
    Parts parts() const;
    void setParts(const Parts& parts);
    void changed();
    // The timeline's newer state of this instance, short of what scripts have set.
    void applyTimeline(const Placement& placement);
    // Every change of name goes here, so that the parent's index of names follows.
    void rename(std::string newName);

    PlayerContext* context_ = nullptr;
    DisplayObject* parent_ = nullptr;
    std::unique_ptr<MovieClip> clip_;
    std::unique_ptr<Definition> ownDefinition_;  // text fields made by scripts
    std::unique_ptr<Drawing> drawing_;
    std::unique_ptr<TextField> text_;
    std::shared_ptr<const BitmapSurface> bitmap_;
    bool bitmapSmoothing_ = false;
    std::optional<Rect> scale9Grid_, scrollRect_;
    InstanceHandle mask_, masked_;  // setMask's pair: what masks this, what this masks
    InstanceHandle handle_;
    std::uint64_t bornTick_ = 0;
    std::uint64_t changes_ = 0;
    bool timelineOwned_ = true;
    bool wantsEnterFrame_ = false;
    std::uint8_t scriptSet_ = 0;
    bool partsKept_ = false;
    Parts parts_;
};

// Instances in drawing order (ascending depth); a clip layer (clipDepth > 0) masks the
// instances after it up to and including its clip depth.
class DisplayList {
    using Map = std::map<int, std::unique_ptr<DisplayObject>>;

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
        reference operator*() const { return *it_->second; }
        pointer operator->() const { return it_->second.get(); }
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
        return it == objects_.end() ? nullptr : it->second.get();
    }

  private:
    friend class MovieClip;
    friend class Player;
    Map objects_;
};

}  // namespace swf
