/*
 * Routes engine::random() through a replaceable source function; with none installed, or after a
 * null one, draws come from a generator seeded with 1.
 */
#include "engine/base/random.hpp"

namespace engine {

namespace {

Random& fallbackRandom() {
    static Random random(1);
    return random;
}

RandomSource g_source = &fallbackRandom;

}  // namespace

void setRandomSource(RandomSource source) {
    g_source = source ? source : &fallbackRandom;
}

Random& currentRandom() {
    return g_source();
}

uint32_t random() {
    return currentRandom().next();
}

}  // namespace engine
