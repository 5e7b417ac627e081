#pragma once

// Hit testing on the display list: which instance a stage point falls on, by the real shapes
// (shape_hit.h) through every matrix and mask. A button is hit by its hit state's characters,
// read from its definition (a sprite there by its first frame); a clip by its children; text,
// bitmaps and video by their bounds. Invisible instances never take the pointer. As in the classic
// player, only active objects (buttons, and clips the script engine makes act as buttons) take
// the pointer: a shape in front of a button does not hide it, and a clip that is active itself
// takes the pointer from everything inside it.

#include <functional>
#include <optional>

#include "swf/format/geometry.h"
#include "swf/player/display_list.h"
#include "swf/player/shape_hit.h"

namespace swf {

class MovieClip;
struct PlayerContext;

// The point in the coordinates inside `m` (the inverse of m applied); none for a matrix that
// flattens everything.
std::optional<HitPoint> inverseMap(const Matrix& m, HitPoint p);
HitPoint map(const Matrix& m, HitPoint p);
// A stage point in an instance's own coordinates (those its content is drawn in), through
// its matrix and scrollRect and its parents'.
std::optional<HitPoint> stageToLocal(const DisplayObject& o, HitPoint stage);

class HitTester {
  public:
    // What the search asks of each instance it meets: whether it takes the pointer, and where
    // it is hit (a clip's hitArea); null for the instance itself.
    struct Active {
        std::function<bool(const DisplayObject&)> takesPointer;
        std::function<const DisplayObject*(const DisplayObject&)> hitArea;
        // Left out with everything inside it (a dragged instance looking for what is under it).
        const DisplayObject* skip = nullptr;
        // Whether a clip's own drawing answers for the clip where none of its children does.
        bool drawings = false;
    };

    HitTester(PlayerContext& context, HitBudget& budget) : context_(context), budget_(budget) {}

    // Whether a point in the instance's own coordinates falls on what it shows (its current
    // button state for a button). `fillsOnly` for masks, which hide by their fills.
    bool hitsContent(const DisplayObject& o, HitPoint local, bool fillsOnly = false);
    // Whether a stage point falls on the instance's shapes, through its parents' matrices and
    // scrollRects and the masks over it and its parents (clip layers and setMask). As
    // hitTest(x, y, true) has it, visibility plays no part: the instance, its parents and
    // what lies inside them are tested hidden or not (masks still mask with what they show).
    bool hitsAtStage(const DisplayObject& o, HitPoint stage, bool fillsOnly = false);
    // Whether a point in a button's own coordinates falls on its hit state.
    // `slice`: the warp of a nine-sliced button, which its shapes follow.
    bool hitsButtonArea(const ButtonDefinition& button, HitPoint local, int nesting = 0,
                        const SliceWarp* slice = nullptr);

    // The topmost active instance under a stage point over the levels, or null.
    DisplayObject* topmostActive(const DisplayList& levels, HitPoint stage, const Active& active);
    // The topmost instance under a stage point that shows something of its own (a shape, text,
    // a bitmap, a button), whether active or not; none inside `skip`.
    DisplayObject* topmostShown(const DisplayList& levels, HitPoint stage,
                                const DisplayObject* skip = nullptr);

  private:
    // The chain from the level down to the instance walked whether shown or not.
    bool hitsAt(const DisplayObject& o, HitPoint stage, bool fillsOnly);
    // `slice`: the warp of the nine-sliced clip whose list this is, for the shapes in it.
    bool hitsList(const DisplayList& list, HitPoint p, bool fillsOnly, int nesting,
                  const SliceWarp* slice = nullptr);
    bool hitsObject(const DisplayObject& o, HitPoint local, bool fillsOnly, int nesting);
    // A shape placed in a nine-sliced clip, as it is drawn there; `p` in the clip's content
    // twips. False for anything else.
    bool hitsSliced(const DisplayObject& o, HitPoint p, const SliceWarp& slice, bool fillsOnly);
    bool hitsSlicedShape(const Definition& d, const Matrix& placed, std::uint16_t ratio, HitPoint p,
                         const SliceWarp& slice, bool fillsOnly);
    static bool isSliced(const DisplayObject& o);
    static bool isShapeDefinition(const Definition& d);
    bool hitsCharacter(std::uint16_t id, HitPoint local, int nesting);
    bool hitsDrawing(const DisplayObject& o, HitPoint local, ShapeHitOptions options,
                     const SliceWarp* slice = nullptr);
    DisplayObject* topmostIn(const DisplayList& list, HitPoint p, HitPoint stage,
                             const Active& active, int nesting, const SliceWarp* slice = nullptr);
    bool takes(const DisplayObject& o, HitPoint local, HitPoint stage, const Active& active,
               int nesting);

    PlayerContext& context_;
    HitBudget& budget_;
    // The timeline whose movie's dictionary hitsCharacter reads (null: the first movie).
    const MovieClip* scope_ = nullptr;
    int maskNesting_ = 0;     // masks set by scripts being looked into
    bool hiddenToo_ = false;  // instances hidden by _visible are tested too (hitsAtStage)
    // Masks are judged by what they show, whatever is being tested.
    class JudgingMask {
      public:
        explicit JudgingMask(HitTester& t) : t_(t), saved_(t.hiddenToo_) { t.hiddenToo_ = false; }
        ~JudgingMask() { t_.hiddenToo_ = saved_; }
        JudgingMask(const JudgingMask&) = delete;
        JudgingMask& operator=(const JudgingMask&) = delete;

      private:
        HitTester& t_;
        bool saved_;
    };
    bool skips(const DisplayObject& o) const { return !o.visible && !hiddenToo_; }
};

}  // namespace swf
