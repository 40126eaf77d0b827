#include "Aspect.h"

#include <array>
#include <cmath>

namespace Aspect {

namespace {

struct Shape {
    double ratio;
    const char *label;
};

// Order matters: a ratio near two rows takes the first. 64:27 is the cinema shape also
// sold as "21:9", next to the 7:3 of row three.
const std::array<Shape, 9> shapes{{
    {16.0 / 9.0, "16:9"},
    {32.0 / 9.0, "32:9"},
    {21.0 / 9.0, "21:9"},
    {16.0 / 10.0, "16:10"},
    {4.0 / 3.0, "4:3"},
    {9.0 / 16.0, "9:16"},
    {1.0 / 1.0, "1:1"},
    {48.0 / 9.0, "48:9"},
    {64.0 / 27.0, "21:9"},
}};

} // namespace

QString label(double width, double height)
{
    // Written so that NaN fails the test too.
    if (!(width > 0 && height > 0))
        return QStringLiteral("?");
    const double r = width / height;
    for (const Shape &shape : shapes) {
        if (std::fabs(r - shape.ratio) / shape.ratio < 0.02)
            return QString::fromLatin1(shape.label);
    }
    return QString::asprintf("%.2f:1", r);
}

bool mismatch(double videoWidth, double videoHeight, double screenWidth, double screenHeight)
{
    if (!(videoWidth > 0 && videoHeight > 0 && screenWidth > 0 && screenHeight > 0))
        return false;
    const double video = videoWidth / videoHeight;
    const double screen = screenWidth / screenHeight;
    return std::fabs(video - screen) / screen > 0.03;
}

} // namespace Aspect
