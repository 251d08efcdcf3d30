/*
 * Reports a failed CX_ASSERT on stderr and flushes it, because abort may not.
 */
#include "common/misc/CxAssert.h"

#include <cstdio>
#include <cstdlib>

void CxAssertFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, file, line);
    std::fflush(stderr);
    std::abort();
}
