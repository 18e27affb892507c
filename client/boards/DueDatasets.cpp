/*
 * Registers the reminder data sets while the program's static objects are initialised.
 */
#include "client/boards/DueSets.h"

namespace {
const Datasets::Registration registration(DueSets::definitions);
}  // namespace
