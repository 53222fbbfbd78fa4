// The splash screen's hand-over to the start scene.
#include "menus/splash_wait_script.h"

#include "platform/core/engine.h"

namespace kw {

void SplashWaitScript::describe(TypeBuilder<SplashWaitScript>& t) {
    t.routine("ChangeScene", &SplashWaitScript::ChangeScene);
}

void SplashWaitScript::start() {
    startRoutine("ChangeScene", ChangeScene());
}

Routine SplashWaitScript::ChangeScene() {
    co_await waitRealSeconds(kSplashSeconds);
    engine().loadSceneAsync("StartScene");
}

}  // namespace kw
