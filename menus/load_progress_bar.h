// The menu's loading bar: how far the background load of the match scene has come.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class Image;
class Text;
class UI;

// Fills `fill` with the menu's preload progress, scaled so that a scene built and waiting to be
// started reads full, and writes the state into `label`.
class LoadProgressBar : public Component {
public:
    Ref<UI> menu;
    Ref<Image> fill;
    Ref<Text> label;

    static void describe(TypeBuilder<LoadProgressBar>& t);

    void update() override;

private:
    int shownPercent_ = -1;
};

}  // namespace kw
