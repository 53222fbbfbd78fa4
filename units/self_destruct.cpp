// Timed removal of effect objects.
#include "units/self_destruct.h"

#include "platform/core/engine.h"

namespace kw {

void SelfDestruct::describe(TypeBuilder<SelfDestruct>& t) {
    t.field("selfdestruct_in", &SelfDestruct::selfdestruct_in);
}

void SelfDestruct::start() {
    if (selfdestruct_in != 0)
        engine().destroy(gameObject(), selfdestruct_in);
}

}  // namespace kw
