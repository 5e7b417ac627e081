#include "swf/script/heap.h"

#include <algorithm>

#include "swf/script/object.h"

namespace swf::script {

void Tracer::mark(const Value& v) {
    if (v.isString()) {
        mark(v.asString());
    } else if (v.isObject()) {
        mark(v.asObject());
    }
}

Heap::~Heap() {
    for (GcCell* c = cells_; c;) {
        GcCell* next = c->gcNext_;
        delete c;
        c = next;
    }
}

void Heap::charge(std::size_t bytes) {
    sinceCollection_ += bytes;
    // A single claim beyond what could ever fit fails now rather than after allocating it.
    if (bytes > limit_ || liveBytes_ + sinceCollection_ > limit_ + limit_ / 2) {
        sinceCollection_ -= bytes;
        throw HeapExhausted();
    }
}

void Heap::drain(Tracer& tracer) {
    while (!tracer.stack_.empty()) {
        GcCell* cell = tracer.stack_.back();
        tracer.stack_.pop_back();
        cell->trace(tracer);
    }
}

void Heap::sweep() {
    std::size_t live = 0;
    std::size_t count = 0;
    GcCell** link = &cells_;
    while (GcCell* c = *link) {
        if (c->gcMarked_) {
            c->gcMarked_ = false;
            live += c->gcSize_ + c->extraBytes();
            ++count;
            link = &c->gcNext_;
        } else {
            *link = c->gcNext_;
            delete c;
        }
    }
    count_ = count;
    liveBytes_ = live;
    sinceCollection_ = 0;
    ++collections_;
    // The next collection comes once as much again has been made (at least 4 MiB), so the
    // cost of collecting stays in proportion to the work that made garbage.
    threshold_ = std::max<std::size_t>(4u << 20, live);
    if (live > limit_) throw HeapExhausted();
}

}  // namespace swf::script
