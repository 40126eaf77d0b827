// What the phone remote reads of a request, on any bytes a client may send in one read: the
// request line, its target's path and query, and the numbers in the query. Nothing crashes,
// a number read is finite, and an integer read is also a decimal.
#include "FuzzSupport.h"

#include "RemoteNumber.h"
#include "RequestLine.h"
#include "RequestTarget.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    // The query decoder and the number readers also take what the line reader would refuse.
    const std::optional<QByteArray> target = RequestLine::target(bytes);
    const std::optional<RemoteRequest> request = RequestTarget::read(target ? *target : bytes);
    if (!request)
        return 0;
    for (auto it = request->parameters.cbegin(); it != request->parameters.cend(); ++it) {
        const std::optional<double> decimal = RemoteNumber::decimal(it.value());
        FUZZ_CHECK(!decimal || std::isfinite(*decimal), "a decimal read is finite");
        if (RemoteNumber::integer(it.value()))
            FUZZ_CHECK(RemoteNumber::decimal(it.value()).has_value(), "an integer is a decimal too");
    }
    return 0;
}
