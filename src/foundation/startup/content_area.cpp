#include "foundation/startup/content_area.hpp"

#include <algorithm>
#include <cstdint>
#include <source_location>

namespace foundation {

ContentArea contentAreaFor(int pixelWidth, int pixelHeight) {
    ContentArea area;
    int64_t pw = std::max(1, pixelWidth), ph = std::max(1, pixelHeight);
    area.aspectRatio = static_cast<double>(ph) / static_cast<double>(pw);
    // ratio > 1.5  <=>  ph * 2 > pw * 3, compared exactly.
    bool taller = ph * 2 > pw * 3;
    bool shorter = ph * 2 < pw * 3;
    // 480 / ratio and 320 * ratio, raised to the next whole number.
    area.width = taller ? 320 : static_cast<int>((480 * pw + ph - 1) / ph);
    area.height = shorter ? 480 : static_cast<int>((320 * ph + pw - 1) / pw);
    return area;
}

const char* contentAreaSourceFile() {
    return std::source_location::current().file_name();
}

}  // namespace foundation
