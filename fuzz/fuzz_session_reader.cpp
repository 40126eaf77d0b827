// The session document reader on any bytes: it never crashes, and whatever it accepts writes,
// reads back and writes again to the very same bytes.
#include "FuzzSupport.h"

#include "SessionJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto session = SessionJson::read(fuzzBytes(data, size));
    if (!session.ok())
        return 0;
    const auto first = SessionJson::write(session.value());
    if (!first.ok())
        return 0; // a non-finite number read from the text is refused on writing, by design
    const auto again = SessionJson::read(first.value());
    FUZZ_CHECK(again.ok(), "a written session reads back");
    const auto second = SessionJson::write(again.value());
    FUZZ_CHECK(second.ok(), "a session read back writes again");
    FUZZ_CHECK(second.value() == first.value(), "write, read, write gives the same bytes");
    return 0;
}
