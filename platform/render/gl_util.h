// Small helpers over OpenGL ES 3: shader programs and error text. Only the renderer includes it.
#pragma once

#include <string>

#include <GLES3/gl3.h>

namespace kw::gl {

// Compiles and links a program; 0 with the compiler's log in `error` on failure.
GLuint program(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace kw::gl
