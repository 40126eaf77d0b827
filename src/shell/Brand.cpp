#include "Brand.h"

namespace Brand {

// Placeholder addresses under the reserved example domains until the real ones are chosen.
const QUrl &supportURL()
{
    static const QUrl url(QStringLiteral("https://pay.example.com/vantelo"));
    return url;
}

const QUrl &websiteURL()
{
    static const QUrl url(QStringLiteral("https://vantelo.example.org"));
    return url;
}

const QUrl &contactURL()
{
    static const QUrl url(QStringLiteral("mailto:support@vantelo.example.org"));
    return url;
}

} // namespace Brand
