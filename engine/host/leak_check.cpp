#include "engine/host/leak_check.hpp"

#ifdef TW_SANITIZED
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace engine {

void LeakCheck::keepGlDriverMapped() {
#ifdef TW_SANITIZED
    // Mesa's drivers live in .../dri/NAME_dri.so; a no-load open that asks for
    // no-delete marks the loaded one so that its unload is a no-op.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace engine
