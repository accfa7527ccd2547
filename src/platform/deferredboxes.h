#pragma once

#include <functional>
#include <utility>
#include <vector>

// While one is in force, an error or information that the program would show
// (by the widget kit or by its own message boxes) waits instead, in order,
// until the one who made it shows what it kept. A box runs an event loop of
// its own until the user answers it: shown amid a grid cell's commit, that
// loop would let the view close and delete the editor the commit still works
// on. Questions are asked all the same, their answer is needed at once.
class DeferredBoxes {
public:
    DeferredBoxes() : m_outer(innermost()) { innermost() = this; }
    ~DeferredBoxes() { innermost() = m_outer; }
    DeferredBoxes(const DeferredBoxes&) = delete;
    DeferredBoxes& operator=(const DeferredBoxes&) = delete;

    static DeferredBoxes* current() { return innermost(); }
    // `show` shows the box later as it would have been shown now.
    void keep(std::function<void()> show) { m_kept.push_back(std::move(show)); }
    // What was kept, in order; from then on nothing is kept here.
    std::vector<std::function<void()>> take() { return std::exchange(m_kept, {}); }

private:
    static DeferredBoxes*& innermost() {
        static DeferredBoxes* boxes = nullptr;
        return boxes;
    }

    std::vector<std::function<void()>> m_kept;
    DeferredBoxes* m_outer;
};
