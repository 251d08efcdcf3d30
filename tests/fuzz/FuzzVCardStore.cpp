// The stand-in's reading of a vCard store file (.vcf): FuzzStore.h.

#include "FuzzStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzStoreFile(FileKind::VCard, data, size);
    return 0;
}
