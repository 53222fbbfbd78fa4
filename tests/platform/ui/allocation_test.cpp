// The pointer router's steady state allocates nothing: hit tests, hover, drags reuse buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ui_fixture.h"

// The replacements below pair malloc with free; the compiler, seeing the standard operators
// inlined into this file, takes them for mismatched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of this test program; only the window the test opens is read.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace kw::test {
namespace {

using AllocationTest = UiTest;

TEST_F(AllocationTest, HeldDragsOverManyWidgetsAllocateNothingPerFrame) {
    // Two canvases; slots that take enter and exit; a scroll view of forty rows under a group.
    std::string slots, rows;
    for (int i = 0; i < 20; ++i)
        slots +=
            (i ? "," : "") +
            widget(fmt::format("Slot{}", i), {i * 90.0f, 600}, {i * 90.0f + 80, 700},
                   R"({"type": "Image"}, {"type": "PointerProbe", "takes": ["Enter", "Exit"]})");
    for (int i = 0; i < 40; ++i)
        rows += (i ? "," : "") + widget(fmt::format("Row{}", i), {0, 4000.0f - 100.0f * (i + 1)},
                                        {800, 4000.0f - 100.0f * i},
                                        R"({"type": "Image"}, {"type": "Button"})",
                                        R"([{"name": "Label", "components": [{"type": "Text"}]}])");
    load(R"([{"name": "Board", "components": [{"type": "Canvas"}], "children": [)" + slots +
         R"(]}, {"name": "Menu", "components": [{"type": "Canvas", "sortingOrder": 2}],
              "children": [)" +
         widget("List", {0, 0}, {800, 500},
                R"({"type": "Image"}, {"type": "ClipRect"}, {"type": "WidgetGroup"},
                   {"type": "ScrollView", "content": "./Content", "horizontal": false})",
                "[" + widget("Content", {0, 0}, {800, 4000}, "", "[" + rows + "]") + "]") +
         "]}]");
    PointerProbe::journal = nullptr;

    auto frame = [&](int i) {
        input.beginFrame();
        // Back and forth across the list (dragging it) and then across the slots (hovering).
        if (i == 0)
            input.pointerPress({400, 100});
        else if (i < 100)
            input.pointerMove({400, 100.0f + (i % 20) * 20});
        else if (i == 100)
            input.pointerRelease({400, 100});
        else
            input.pointerMove({(i % 50) * 36.0f, 650});
        router.onInput(engine);
    };
    for (int i = 0; i < 200; ++i)
        frame(i);  // warm-up: buffers reach their size
    long before = allocations.load();
    for (int i = 0; i < 200; ++i)
        frame(i);
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_LT(get<ScrollView>("/Menu/List").normalizedPosition.y, 1.0f) << "the list was dragged";
}

}  // namespace
}  // namespace kw::test
