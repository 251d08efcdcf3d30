#pragma once
// A header of the format room that reaches up into the store: the include-order check must name it.
#include "platform/outlook/store/StoreFile.h"
