/*
 * Holds one shared Services, made empty on first use and swapped by Install.
 */
#include "platform/services.h"

#include <utility>

namespace bw {

Services& Services::Get() {
    static Services services;
    return services;
}

Services Services::Install(Services services) {
    // References from earlier Get() calls stay valid and see the new services.
    return std::exchange(Get(), std::move(services));
}

}  // namespace bw
