// Showing the preload of the match scene on the main menu.
#include "menus/load_progress_bar.h"

#include <algorithm>

#include <fmt/format.h>

#include "menus/ui.h"
#include "platform/core/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kw {

void LoadProgressBar::describe(TypeBuilder<LoadProgressBar>& t) {
    t.field("menu", &LoadProgressBar::menu)
        .field("fill", &LoadProgressBar::fill)
        .field("label", &LoadProgressBar::label);
}

void LoadProgressBar::update() {
    UI* ui = menu.get();
    if (!ui)
        return;
    const float done = std::clamp(ui->loadProgress() / SceneLoad::kHeldProgress, 0.0f, 1.0f);
    if (Image* bar = fill.get())
        bar->fillAmount = done;
    if (Text* t = label.get()) {
        // Formatting every frame would allocate; the text changes only with the percentage.
        const int percent = static_cast<int>(done * 100.0f);
        if (percent != shownPercent_) {
            shownPercent_ = percent;
            t->text = percent >= 100 ? std::string("Battlefield ready")
                                     : fmt::format("Preparing the battlefield {}%", percent);
        }
    }
}

}  // namespace kw
