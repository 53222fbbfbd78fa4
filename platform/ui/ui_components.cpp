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

// Adds the widget component classes to the registry, each under a literal string equal to its
// class name. Content refers to components by these strings, so changing one breaks content that
// uses the old spelling, while renaming only the C++ class does not.
void registerUiComponents(TypeRegistry& registry) {
    registry.add<WidgetRect>("WidgetRect");
    registry.add<Canvas>("Canvas");
    registry.add<WidgetGroup>("WidgetGroup");
    registry.add<ClipRect>("ClipRect");
    registry.add<Text>("Text");
    registry.add<Image>("Image");
    registry.add<Button>("Button");
    registry.add<TextField>("TextField");
    registry.add<ScrollView>("ScrollView");
    registry.add<WorldText>("WorldText");
}

}  // namespace kw
