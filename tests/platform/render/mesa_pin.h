// Keeps Mesa's GL libraries loaded to the end of the process (see mesa_pin.cpp).
#pragma once

namespace kw::test {

// Pins whichever Mesa libraries are loaded now. Runs after every test by itself; a fixture that
// closes its window in TearDown calls it first.
void pinMesaLibraries();

}  // namespace kw::test
