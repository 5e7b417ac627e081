#pragma once

// The script heap: every string and object a movie's scripts make, collected by tracing from
// the roots (mark and sweep), so cycles (a clip's handler that refers to the clip) go too.
// The heap has a byte limit; going over it after a collection throws HeapExhausted, which ends
// the movie's scripts.
//
// Collection runs only when the machine asks for it at a safe point (between two actions);
// allocation merely notes that one is due. Native code that makes cells and then runs script
// keeps them reachable meanwhile (Vm::Rooted).

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "swf/script/value.h"

namespace swf::script {

class Tracer;

class GcCell {
  public:
    GcCell() = default;
    GcCell(const GcCell&) = delete;
    GcCell& operator=(const GcCell&) = delete;
    virtual ~GcCell() = default;
    // Marks every cell this one refers to.
    virtual void trace(Tracer&) {}
    // Bytes held outside the object itself (vectors, text), for the heap's accounting.
    virtual std::size_t extraBytes() const { return 0; }

  private:
    friend class Heap;
    friend class Tracer;
    GcCell* gcNext_ = nullptr;
    std::uint32_t gcSize_ = 0;
    bool gcMarked_ = false;
};

class Tracer {
  public:
    void mark(GcCell* cell) {
        if (cell && !cell->gcMarked_) {
            cell->gcMarked_ = true;
            stack_.push_back(cell);
        }
    }
    void mark(const Value& v);
    template <class Range>
    void markAll(const Range& values) {
        for (const auto& v : values) mark(v);
    }

  private:
    friend class Heap;
    std::vector<GcCell*> stack_;
};

// Thrown when the live heap stays over its limit after a collection.
class HeapExhausted : public std::runtime_error {
  public:
    HeapExhausted() : std::runtime_error("script heap exhausted") {}
};

class Heap {
  public:
    explicit Heap(std::size_t limitBytes) : limit_(limitBytes) {}
    ~Heap();
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    template <class T, class... Args>
    T* make(Args&&... args) {
        charge(sizeof(T));
        T* cell = new T(std::forward<Args>(args)...);
        cell->gcSize_ = static_cast<std::uint32_t>(sizeof(T));
        cell->gcNext_ = cells_;
        cells_ = cell;
        ++count_;
        return cell;
    }

    // Counts bytes a cell is about to hold outside itself (a growing array); throws
    // HeapExhausted at once when even a collection could not make room for them.
    void charge(std::size_t bytes);
    bool collectionDue() const { return sinceCollection_ > threshold_; }
    // Marks from the roots the callback marks, frees every unmarked cell, and throws
    // HeapExhausted if what lives is over the limit. `beforeSweep` sees the marks (weak
    // tables drop their dead entries there).
    template <class MarkRoots, class BeforeSweep>
    void collect(MarkRoots&& markRoots, BeforeSweep&& beforeSweep) {
        Tracer tracer;
        markRoots(tracer);
        drain(tracer);
        beforeSweep();
        sweep();
    }
    static bool isMarked(const GcCell* cell) { return cell->gcMarked_; }

    std::size_t liveBytes() const { return liveBytes_; }
    std::size_t cellCount() const { return count_; }
    std::size_t limit() const { return limit_; }
    std::size_t collections() const { return collections_; }

  private:
    void drain(Tracer& tracer);
    void sweep();

    GcCell* cells_ = nullptr;
    std::size_t count_ = 0;
    std::size_t limit_;
    std::size_t liveBytes_ = 0;         // after the last collection
    std::size_t sinceCollection_ = 0;   // charged since then
    std::size_t threshold_ = 4u << 20;  // charge that makes a collection due
    std::size_t collections_ = 0;
};

}  // namespace swf::script
