// The bodies of the stb functions the renderer uses. The desktop links Debian's compiled
// libstb; the browser build compiles them from the same package's headers, with the rectangle
// packer in front of the font baker, as that library has it.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
