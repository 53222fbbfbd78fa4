// The one place that reads the build's version definition, so every user sees the same string.
#include "platform/core/version.h"

#ifndef KW_APP_VERSION
#define KW_APP_VERSION "0.1.0"
#endif

namespace kw {

std::string_view appVersion() {
    return KW_APP_VERSION;
}

}  // namespace kw
