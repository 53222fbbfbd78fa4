// The widget component classes, as content names them.
#include "platform/ui/ui_components.h"

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/clip_rect.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "platform/ui/widget_group.h"
#include "platform/ui/widget_rect.h"
#include "platform/ui/world_text.h"

namespace kw {

namespace {
template <class C>
void add(TypeRegistry& registry, const char* name) {
    if (!registry.find(name))
        registry.add<C>(name);
}
}  // namespace

void registerUiComponents(TypeRegistry& registry) {
    add<WidgetRect>(registry, "WidgetRect");
    add<Canvas>(registry, "Canvas");
    add<WidgetGroup>(registry, "WidgetGroup");
    add<ClipRect>(registry, "ClipRect");
    add<Text>(registry, "Text");
    add<Image>(registry, "Image");
    add<Button>(registry, "Button");
    add<TextField>(registry, "TextField");
    add<ScrollView>(registry, "ScrollView");
    add<WorldText>(registry, "WorldText");
}

}  // namespace kw
