#pragma once
// Programming errors stop the program with the text of the failed condition. Unlike assert(), the
// check stays in every build: a broken invariant must never let the program go on with bad data.

#define CX_ASSERT(condition)                                                                         \
    do {                                                                                             \
        if (!(condition))                                                                            \
            CxAssertFailed(#condition, __FILE__, __LINE__);                                          \
    } while (0)

[[noreturn]] void CxAssertFailed(const char* condition, const char* file, int line);
