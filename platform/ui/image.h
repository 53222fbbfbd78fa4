// An image widget: a picture drawn in its rectangle, tinted by its colour.
#pragma once

#include "platform/ui/graphic.h"
#include "platform/ui/picture.h"

namespace kw {

class Image : public Graphic {
public:
    Picture sprite;           // no picture draws a plain rectangle of the colour
    float fillAmount = 1.0f;  // 0..1: the part drawn, from the left (health bars, timers)
    bool preserveAspect = false;

    static void describe(TypeBuilder<Image>& t) {
        t.field("sprite", &Image::sprite)
            .field("fillAmount", &Image::fillAmount)
            .field("preserveAspect", &Image::preserveAspect);
        describeGraphic(t);
    }
};

}  // namespace kw
