// HTTP replies of the back-office link, arriving in pieces: any bytes must read as a
// reply, an unfinished one or no HTTP at all, never crash or overflow; a finished body
// is never longer than what arrived.
#include "HttpChannelReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ACondition)
{
    if (!ACondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    if (ASize == 0)
        return 0;
    // The first byte says how large the pieces are in which the rest arrives.
    const size_t piece = size_t(AData[0]) + 1;
    const char *bytes = reinterpret_cast<const char *>(AData + 1);
    const size_t size = ASize - 1;

    THttpChannelReader reader;
    bool valid = true;
    for (size_t at = 0; at < size && valid && !reader.complete; at += piece) {
        reader.data.append(bytes + at, qsizetype(std::min(piece, size - at)));
        valid = reader.Parse();
        reader.TooLarge(1);
        reader.TooLarge(1024 * 1024);
    }
    if (valid && !reader.complete)
        reader.FinishAtClose();
    if (reader.complete)
        check(reader.body.size() <= reader.data.size());
    return 0;
}
