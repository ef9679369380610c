#include "engine/base/random.hpp"

#include "engine/core/context.hpp"

namespace engine {

uint32_t random() {
    return context().random().next();
}

}  // namespace engine
