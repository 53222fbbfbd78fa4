// The teams the store sells: their store entries, virtual goods, prices and owned-team keys.
#pragma once

#include <cstdint>

namespace kw::store {

struct Team {
    const char* entry;  // child of the store's team panel
    const char* good;   // virtual good on the account
    int64_t price;      // in diamonds
    const char* key;    // settings key, 1 when owned
};

// Humans are always available and so are not sold.
inline constexpr Team kTeams[] = {{"Orcs", "orc", 1000, "OrcOwned"},
                                  {"Nature", "nature", 2000, "NatureOwned"},
                                  {"Undead", "undead", 3000, "UndeadOwned"},
                                  {"Prophet", "prophet", 5000, "ProphetOwned"},
                                  {"Random", "randomteam", 5000, "RandomOwned"}};

}  // namespace kw::store
